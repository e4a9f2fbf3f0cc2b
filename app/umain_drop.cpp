/*
 * Files dropped anywhere on the main window are handed to the playlist one by one, and the first
 * regular file among them is opened and started.
 */
#include "app/umain.h"
#include "panels/PlayListControl.h"
#include "playlist/PlayListModel.h"
#include "widgets/Action.h"
#include "widgets/FileDropTarget.h"

void TfMain::createDropTarget() {
    // The whole window takes drops: the video, the tool bar, the seek bar.
    DropFileTarget = new FileDropTarget(this);
    DropFileTarget->setTarget(this);
    DropFileTarget->setOnDrop([this](const QStringList &paths) { DropFileTargetDrop(paths); });
}

void TfMain::DropFileTargetDrop(const QStringList &paths) {
    if (!PlayListForm)
        return;
    QString first;
    for (const QString &path : paths) {
        PlayListForm->AddFile(path);
        if (first.isEmpty() && PlayListModel::isRegularFile(path))
            first = path;
    }
    // Without a regular file the current media is left alone.
    if (first.isEmpty())
        return;
    OpenMedia(first);
    // OpenMedia only renders the file; this command runs it.
    a_Play_Pause->Execute();
}
