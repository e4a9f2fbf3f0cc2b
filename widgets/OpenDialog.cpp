/*
 * Builds a Qt file dialog from the stored filter and folders, runs it and keeps the chosen path.
 * choose asks the script if one is set, otherwise setUp prepares a real dialog; both answers pass
 * the same file check.
 */
#include "widgets/OpenDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

QStringList OpenDialog::qtNameFilters() const {
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are read in pairs, and a last text without patterns is dropped.
    // "Video|*.avi;*.mkv|All|*.*" gives "Video (*.avi *.mkv)" and "All (*)"; the lone star also
    // matches names without a dot.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed());
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

QString OpenDialog::startFolder() const {
    const QString candidates[] = {initialFolder, fallbackFolder,
                                  QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)};
    for (const QString &folder : candidates)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

void OpenDialog::setUp(QFileDialog &dialog) const {
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Qt's own dialog matches the patterns in any letter case; a desktop's native
    // dialog may not.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setDirectory(startFolder());
    const QStringList filters = qtNameFilters();
    dialog.setNameFilters(filters);
    // The index counts from 1, so 2 selects filters[1]. One outside the list selects nothing here.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
}

bool OpenDialog::choose(QWidget *parent) {
    std::optional<QString> chosen;
    if (m_script) {
        chosen = m_script(*this);
    } else {
        QFileDialog dialog(parent);
        setUp(dialog);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // On Cancel, or when the path names no existing file, fileName keeps its earlier value.
    if (!chosen || !QFileInfo(*chosen).isFile())
        return false;
    fileName = *chosen;
    return true;
}
