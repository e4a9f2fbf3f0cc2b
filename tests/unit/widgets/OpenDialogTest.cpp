/*
 * Tests OpenDialog without showing a dialog: how its filter string becomes Qt name filters, which
 * folder it starts in, and when choose() accepts an answer. For the matching of patterns, setUp()
 * configures a real QFileDialog whose file system model is then read. Scripted answers take the
 * place of the user in the tests of choose().
 */
#include "widgets/OpenDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The filter alternates captions and patterns, separated by bars, with semicolons between
// patterns. The pattern *.* becomes *, because in Qt it would hide names without a dot.
TEST(OpenDialogTest, FilterShowsThePlainPatterns) {
    OpenDialog dialog;
    dialog.filter = QStringLiteral("Video|*.avi;*.mpeg|All|*.*");
    EXPECT_EQ(dialog.qtNameFilters(),
              QStringList({QStringLiteral("Video (*.avi *.mpeg)"), QStringLiteral("All (*)")}));
}

// The names the real (Qt) dialog lists in `folder` under the filter entry `index`.
QStringList listedNames(const QString &folder, const QString &filter, int index) {
    OpenDialog open;
    open.filter = filter;
    open.filterIndex = index;
    open.initialFolder = folder;
    QFileDialog dialog;
    open.setUp(dialog);
    // The model is a child of Qt's own dialog widget. Failures in this function are returned as
    // text in place of names, so a failed comparison prints the cause.
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return {QStringLiteral("no file system model")};
    // The model reads the folder on a thread of its own.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    // Signals for other folders may come too, so the wait looks for this one. Comparing QDir
    // objects ignores differences such as a trailing slash.
    const auto folderLoaded = [&] {
        for (const QList<QVariant> &signal : std::as_const(loaded))
            if (QDir(signal.value(0).toString()) == QDir(folder))
                return true;
        return false;
    };
    if (!QTest::qWaitFor(folderLoaded, 5000))
        return {QStringLiteral("the folder was not read")};
    QStringList names;
    const QModelIndex root = model->index(folder);
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
    // Sorting is case-sensitive and puts capitals first, hence B.AVI before a.avi in the expected
    // lists.
    names.sort();
    return names;
}

TEST(OpenDialogTest, PatternsMatchInAnyLetterCase) {
    QTemporaryDir dir;
    for (const char *name : {"a.avi", "B.AVI", "c.Mpeg", "d.txt", "e.MID", "f.midi", "g.mp3"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString filter = QStringLiteral("Video|*.avi;*.mpeg|MIDI|*.midi;*.mid|All|*.*");
    // Filter entries count from 1: 1 is Video and 2 is MIDI.
    EXPECT_EQ(listedNames(dir.path(), filter, 1), QStringList({"B.AVI", "a.avi", "c.Mpeg"}));
    EXPECT_EQ(listedNames(dir.path(), filter, 2), QStringList({"e.MID", "f.midi"}));
}

TEST(OpenDialogTest, StartsInTheFirstExistingOfInitialFallbackVideosAndHome) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Moves the home and configuration folders into the temporary folder, so the user's real
    // Videos folder cannot influence the result.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    OpenDialog dialog;
    EXPECT_EQ(dialog.startFolder(), home.path());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Videos")));
    EXPECT_EQ(dialog.startFolder(), home.filePath(QStringLiteral("Videos")));
    // A folder that does not exist is passed over for the next candidate.
    dialog.fallbackFolder = home.filePath(QStringLiteral("gone"));
    EXPECT_EQ(dialog.startFolder(), home.filePath(QStringLiteral("Videos")));
    // The added slash makes this differ from the plain home path, so the match proves that the
    // fallback itself was chosen and returned as written.
    dialog.fallbackFolder = home.path() + QLatin1Char('/');
    EXPECT_EQ(dialog.startFolder(), dialog.fallbackFolder);
    dialog.initialFolder = home.filePath(QStringLiteral("Videos"));
    EXPECT_EQ(dialog.startFolder(), dialog.initialFolder);
    qputenv("HOME", oldHome);
    // A variable that was not set comes back as a null array and is removed again; restoring it as
    // empty would leave it defined.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST(OpenDialogTest, ScriptedAnswerIsTakenOnlyForAnExistingFile) {
    QTemporaryDir dir;
    OpenDialog dialog;
    dialog.setScript([&](const OpenDialog &) { return dir.filePath(QStringLiteral("no.avi")); });
    EXPECT_FALSE(dialog.choose(nullptr));
    dialog.setScript([&](const OpenDialog &) { return dir.path(); });
    EXPECT_FALSE(dialog.choose(nullptr)) << "a folder is not a file";
    // An empty optional plays the part of a cancelled dialog.
    dialog.setScript([](const OpenDialog &) { return std::nullopt; });
    EXPECT_FALSE(dialog.choose(nullptr));
    EXPECT_TRUE(dialog.fileName.isEmpty());
}

} // namespace
