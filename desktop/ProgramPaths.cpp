/*
 * Derives the title and the places for settings and state from the executable's path, the
 * environment and the folder's permissions, asked anew on each call.
 */
#include "desktop/ProgramPaths.h"

#include <QDir>
#include <QFileInfo>

#include "core/FilePaths.h"

QString ApplicationTitle(const QString &executablePath) {
    const QString name = ExtractFileName(executablePath);
    const QString stem = name.left(
        name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    // A name such as ".bin" has nothing before its first dot.
    if (stem.isEmpty())
        return stem;
    return stem.left(1) + stem.mid(1).toLower();
}

QString SettingsFileName(const QString &executablePath) {
    const QString beside = ChangeFileExt(executablePath, QStringLiteral(".INI"));
    const QFileInfo folder(ExtractFilePath(executablePath));
    if (folder.isDir() && folder.isWritable())
        return beside;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString dir = config + QStringLiteral("/qimsplayer/");
    // Creates missing parents too, since writing a file does not create its folder.
    QDir().mkpath(dir);
    return dir + ExtractFileName(beside);
}

QString UserStateFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset or empty variable is not absolute either, so this one test covers it.
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/qimsplayer/");
}
