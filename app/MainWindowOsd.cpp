// Drawing over the video: the status block, notices, the volume meter, and the
// display modes that announce themselves there.
#include <QCoreApplication>

#include "app/ButtonImages.h"
#include "app/MainWindow.h"
#include "app/OsdGeometry.h"
#include "core/FilePaths.h"
#include "core/RegionalTimeFormat.h"
#include "core/TimeValues.h"
#include "player/Player.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

// Indexed by the numeric value of MediaGraph::State in UpdateOSD, so the order has to follow that
// enumeration and a state added there needs a caption here.
const char *const StateCaptions[4] = {"", "Stop", "Pause", "Play"};
// Indexed by the video window's aspectRatio(); the three captions go with the modulo 3 in
// cycleAspectRatio.
const char *const AspectCaptions[3] = {"STRETCHED", "LETTER BOX", "CROP"};

Canvas::Font statusFont() {
    Canvas::Font font;
    font.name = QStringLiteral("Tahoma");
    font.pointSize = 14;
    font.color = QColor(164, 164, 255); // 16753828
    return font;
}

} // namespace

// A null font selects the green 12-point one. Either way the canvas keeps the font after the call.
// The coordinates are unsigned, so a caller must pass a point that is not left of or above the
// origin.
void MainWindow::DrawOSDText(std::uint16_t X, std::uint16_t Y, const Canvas::Font *font,
                             const QString &Text) {
    Canvas &canvas = m_videoWindow->canvas();
    if (font) {
        canvas.setFont(*font);
    } else {
        canvas.font().color = QColor(0, 255, 0);
        canvas.font().pointSize = 12;
        canvas.font().name = QStringLiteral("Tahoma");
    }
    canvas.setBrushColor(m_videoWindow->colorKey());
    canvas.textOut(X, Y, Text);
}

// Also keeps the play/pause action in step with the graph, whether or not the display is switched
// on. That is why playPause and stop call it unconditionally and then set m_osdDirty: the next
// poll wipes the block, and draws it again only if osdAction is checked.
void MainWindow::UpdateOSD() {
    const Player &player = *m_player;
    if (player.state() == MediaGraph::Running) {
        // Picture and caption name what a press will do next, not the present state, so a running
        // graph shows "Pause".
        playPauseAction->setImageIndex(2, ButtonImages::icon(2));
        playPauseAction->setCaption(QStringLiteral("Pause"));
    } else {
        playPauseAction->setImageIndex(3, ButtonImages::icon(3));
        playPauseAction->setCaption(QStringLiteral("Play"));
    }
    const Canvas::Font font = statusFont();
    m_videoWindow->canvas().setFont(font);
    const int W = m_videoWindow->width();
    const int H = m_videoWindow->height();
    const OsdRows rows = osdRows(W, H);
    DrawOSDText(rows.fileName.x(), rows.fileName.y(), &font, ExtractFileName(player.currentFile()));
    DrawOSDText(rows.state.x(), rows.state.y(), &font,
                QLatin1String(StateCaptions[static_cast<int>(player.state())]));
    DrawOSDText(rows.positionCaption.x(), rows.positionCaption.y(), nullptr,
                QStringLiteral("Position "));
    DrawOSDText(rows.position.x(), rows.position.y(), nullptr,
                OsdTimeText(player.position(), player.timeFormat()));
    DrawOSDText(rows.totalCaption.x(), rows.totalCaption.y(), nullptr, QStringLiteral("Total "));
    DrawOSDText(rows.total.x(), rows.total.y(), nullptr,
                OsdTimeText(player.stopPosition(), player.timeFormat()));
    drawSpeedOnOsd();
}

// Nothing is drawn here. Switched on, the block appears with the next poll of a loaded file;
// switched off, the dirty mark makes that poll repaint the video window and so remove it.
void MainWindow::toggleOsd() {
    osdAction->setChecked(!osdAction->checked());
    if (!osdAction->checked())
        m_osdDirty = true;
}

// The meter pictures are rendered on the key colour, so both must be made again when it changes;
// drawVolumeMeter copies them as they are.
void MainWindow::onColorKeyChanged() {
    m_volumeMeterBackground = m_videoWindow->colorKey();
    m_volumeMeter = {ButtonImages::volumeMeter(0, m_volumeMeterBackground),
                     ButtonImages::volumeMeter(1, m_volumeMeterBackground)};
}

void MainWindow::drawVolumeMeter(std::uint16_t level) {
    const int H = m_videoWindow->height();
    Canvas &canvas = m_videoWindow->canvas();
    const QRect source(0, 0, 104, 23);
    // The whole 104 pixel picture goes first: it covers a longer bar left by a higher level before
    // the left w pixels of the second picture are laid over it.
    canvas.copyRect(meterRect(H, 104), m_volumeMeter[0], source);
    const int w = meterWidth(level);
    canvas.copyRect(meterRect(H, w), m_volumeMeter[1], QRect(0, 0, w, 23));
    m_osdDirty = true;
}

void MainWindow::toggleFullScreen() {
    if (m_player->state() == MediaGraph::NoGraph)
        return;
    m_videoWindow->setFullScreen(!m_videoWindow->fullScreen());
    // Read back from the window, so the action shows the mode really in force. playPause relies on
    // this check mark to return to full screen.
    fullScreenAction->setChecked(m_videoWindow->fullScreen());
}

void MainWindow::setAspectMode(int tag) {
    m_videoWindow->setAspectRatio(tag);
}

void MainWindow::cycleAspectRatio() {
    // Runs 0, 1, 2 and back to 0.
    m_videoWindow->setAspectRatio((m_videoWindow->aspectRatio() + 1) % 3);
    const int mode = m_videoWindow->aspectRatio();
    drawCentreNotice(QStringLiteral("Display %1").arg(QLatin1String(AspectCaptions[mode])));
}

void MainWindow::zoomIn() {
    const int zoom = m_videoWindow->digitalZoom();
    // Steps of 2 that end at 99: 96 gives 98, then 98 gives 99.
    m_videoWindow->setDigitalZoom(zoom <= 96 ? zoom + 2 : 99);
    drawCentreNotice(QStringLiteral("Zoom %1 %").arg(m_videoWindow->digitalZoom()));
}

void MainWindow::zoomOut() {
    const int zoom = m_videoWindow->digitalZoom();
    // Stops at 0: from 99 the way down is odd, ending 3, 1, 0, while 2 goes straight to 0.
    m_videoWindow->setDigitalZoom(zoom > 2 ? zoom - 2 : 0);
    drawCentreNotice(QStringLiteral("Zoom %1 %").arg(m_videoWindow->digitalZoom()));
}

void MainWindow::drawCentreNotice(const QString &Text) {
    DrawOSDText(static_cast<std::uint16_t>(m_videoWindow->width() / 2),
                static_cast<std::uint16_t>(m_videoWindow->height() / 2), nullptr, Text);
    // Makes the next position poll wipe the notice, so it needs no timer of its own.
    m_osdDirty = true;
}
