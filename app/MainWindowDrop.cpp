#include "app/MainWindow.h"
#include "panels/PlayListPanel.h"
#include "playlist/PlayListModel.h"
#include "widgets/Action.h"
#include "widgets/FileDropTarget.h"

void MainWindow::createDropTarget() {
    // The whole window takes drops: the video, the tool bar, the seek bar.
    DropFileTarget = new FileDropTarget(this);
    DropFileTarget->setTarget(this);
    DropFileTarget->setOnDrop([this](const QStringList &paths) { DropFileTargetDrop(paths); });
}

void MainWindow::DropFileTargetDrop(const QStringList &paths) {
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
    playPauseAction->Execute();
}
