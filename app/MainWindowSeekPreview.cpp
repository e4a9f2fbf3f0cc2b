// The seek bar's preview: the picture and the time under the pointer.
#include <QImage>

#include "app/MainWindow.h"
#include "player/Player.h"
#include "widgets/ErrorGuard.h"
#include "widgets/SeekBar.h"
#include "widgets/SeekPreviewPopup.h"
#include "widgets/SeekPreviewer.h"
#include "widgets/VideoWindow.h"

// Meant to be called once, after the seek bar and video window exist: each call makes a new
// previewer and popup and connects them again. The window is the parent of both.
void MainWindow::setPreviewSource(PreviewSource *source) {
    m_seekPreviewer = new SeekPreviewer(source, {}, this);
    m_seekPreviewPopup = new SeekPreviewPopup(this);
    connect(&m_videoWindow->frames(), &FrameMailbox::frameArrived, m_seekPreviewPopup,
            &SeekPreviewPopup::pictureArrived);
    connectGuarded(m_seekBar, &SeekBar::pointerHovered, this, [this](RefTime position, int x) {
        // Sound alone has no picture to show: the time only, and no decoding.
        m_seekPreviewer->setMedia(m_player->currentFile(),
                                  !m_player->graph().videoSize().isEmpty());
        // x is in the bar's coordinates, while the popup is placed in the window's.
        m_seekPreviewPopup->setAnchor(m_seekBar->mapTo(this, QPoint(x, 0)));
        m_seekPreviewer->hover(position);
    });
    connectGuarded(m_seekBar, &SeekBar::pointerLeft, this, [this] {
        m_seekPreviewer->leave();
        m_seekPreviewPopup->dismiss();
    });
    // The time is formatted from the position delivered with the picture, so the two match even if
    // the pointer has moved on.
    connectGuarded(m_seekPreviewer, &SeekPreviewer::previewChanged, this,
                   [this](RefTime position, const QImage &picture) {
                       m_seekPreviewPopup->showPreview(picture, m_player->timeText(position));
                   });
}
