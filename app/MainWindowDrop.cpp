#include "app/MainWindow.h"
#include "panels/PlayListPanel.h"
#include "playlist/PlayListModel.h"
#include "widgets/Action.h"
#include "widgets/FileDropTarget.h"

void MainWindow::createDropTarget() {
    // The whole window takes drops: the video, the tool bar, the seek bar.
    m_dropTarget = new FileDropTarget(this);
    m_dropTarget->setTarget(this);
    m_dropTarget->setOnDrop([this](const QStringList &paths) { addDroppedFiles(paths); });
}

void MainWindow::addDroppedFiles(const QStringList &dropped) {
    if (dropSubtitleFile(dropped))
        return;
    // Chapter files become the loaded file's markers; the rest are media.
    QStringList paths;
    for (const QString &path : dropped)
        if (!importDroppedChapterFile(path))
            paths.append(path);
    if (!m_panels.playList)
        return;
    QString first;
    for (const QString &path : paths) {
        m_panels.playList->AddFile(path);
        if (first.isEmpty() && PlayListModel::isRegularFile(path))
            first = path;
    }
    if (first.isEmpty())
        return;
    OpenMedia(first);
    playPauseAction->trigger();
}
