// Drawing over the video: the status block, notices, the volume meter, and the
// display modes that announce themselves there.
#include <QCoreApplication>

#include "app/ButtonImages.h"
#include "app/MainWindow.h"
#include "app/OsdGeometry.h"
#include "core/FilePaths.h"
#include "core/RegionalTimeFormat.h"
#include "core/TimeValues.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

const char *const StateCaptions[4] = {"", "Stop", "Pause", "Play"};
const char *const AspectCaptions[3] = {"STRETCHED", "LETTER BOX", "CROP"};

Canvas::Font statusFont() {
    Canvas::Font font;
    font.name = QStringLiteral("Tahoma");
    font.pointSize = 14;
    font.color = QColor(164, 164, 255); // 16753828
    return font;
}

} // namespace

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

void MainWindow::UpdateOSD() {
    if (m_graph->state() == MediaGraph::Running) {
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
    DrawOSDText(rows.fileName.x(), rows.fileName.y(), &font, ExtractFileName(m_currentFile));
    DrawOSDText(rows.state.x(), rows.state.y(), &font,
                QLatin1String(StateCaptions[static_cast<int>(m_graph->state())]));
    DrawOSDText(rows.positionCaption.x(), rows.positionCaption.y(), nullptr,
                QStringLiteral("Position "));
    DrawOSDText(rows.position.x(), rows.position.y(), nullptr,
                OsdTimeText(m_position, *m_timeFormat));
    DrawOSDText(rows.totalCaption.x(), rows.totalCaption.y(), nullptr, QStringLiteral("Total "));
    DrawOSDText(rows.total.x(), rows.total.y(), nullptr,
                OsdTimeText(m_stopPosition, *m_timeFormat));
    drawSpeedOnOsd();
}

void MainWindow::toggleOsd() {
    osdAction->setChecked(!osdAction->checked());
    if (!osdAction->checked())
        m_osdDirty = true;
}

void MainWindow::onColorKeyChanged() {
    m_volumeMeterBackground = m_videoWindow->colorKey();
    m_volumeMeter = {ButtonImages::volumeMeter(0, m_volumeMeterBackground),
                     ButtonImages::volumeMeter(1, m_volumeMeterBackground)};
}

std::uint16_t MainWindow::GetVolume() const {
    int centibels = 0;
    if (!m_graph->volume(centibels))
        return 0;
    return static_cast<std::uint16_t>(centibels + 10000);
}

void MainWindow::ApplyVolume(std::uint16_t Level) {
    const int H = m_videoWindow->height();
    Canvas &canvas = m_videoWindow->canvas();
    m_graph->setVolume(Level - 10000);
    const QRect source(0, 0, 104, 23);
    canvas.copyRect(meterRect(H, 104), m_volumeMeter[0], source);
    const int w = meterWidth(Level);
    canvas.copyRect(meterRect(H, w), m_volumeMeter[1], QRect(0, 0, w, 23));
    m_osdDirty = true;
}

void MainWindow::volumeUp() {
    if (m_graph->state() == MediaGraph::NoGraph)
        return;
    const std::uint16_t v = m_muted ? m_savedVolume : GetVolume();
    m_muted = false;
    ApplyVolume(v <= 9500 ? static_cast<std::uint16_t>(v + 500) : 10000);
}

void MainWindow::volumeDown() {
    if (m_graph->state() == MediaGraph::NoGraph)
        return;
    const std::uint16_t v = m_muted ? m_savedVolume : GetVolume();
    m_muted = false;
    ApplyVolume(v >= 500 ? static_cast<std::uint16_t>(v - 500) : 0);
}

void MainWindow::SetVolumeLevel(std::uint16_t Level) {
    if (m_graph->state() == MediaGraph::NoGraph)
        return;
    m_muted = false;
    ApplyVolume(Level > 10000 ? 10000 : Level);
}

void MainWindow::toggleMute() {
    if (m_graph->state() == MediaGraph::NoGraph)
        return;
    if (m_muted) {
        ApplyVolume(m_savedVolume);
    } else {
        m_savedVolume = GetVolume();
        ApplyVolume(0);
    }
    m_muted = !m_muted;
}

void MainWindow::toggleFullScreen() {
    if (m_graph->state() == MediaGraph::NoGraph)
        return;
    m_videoWindow->setFullScreen(!m_videoWindow->fullScreen());
    fullScreenAction->setChecked(m_videoWindow->fullScreen());
}

void MainWindow::executeFullscreen() {
    fullScreenAction->trigger();
}

void MainWindow::onVideoDoubleClicked() {
    fullScreenAction->trigger();
}

void MainWindow::setAspectMode(int tag) {
    m_videoWindow->setAspectRatio(tag);
}

void MainWindow::cycleAspectRatio() {
    m_videoWindow->setAspectRatio((m_videoWindow->aspectRatio() + 1) % 3);
    const int mode = m_videoWindow->aspectRatio();
    drawCentreNotice(QStringLiteral("Display %1").arg(QLatin1String(AspectCaptions[mode])));
}

void MainWindow::zoomIn() {
    const int zoom = m_videoWindow->digitalZoom();
    m_videoWindow->setDigitalZoom(zoom <= 96 ? zoom + 2 : 99);
    drawCentreNotice(QStringLiteral("Zoom %1 %").arg(m_videoWindow->digitalZoom()));
}

void MainWindow::zoomOut() {
    const int zoom = m_videoWindow->digitalZoom();
    m_videoWindow->setDigitalZoom(zoom > 2 ? zoom - 2 : 0);
    drawCentreNotice(QStringLiteral("Zoom %1 %").arg(m_videoWindow->digitalZoom()));
}

void MainWindow::drawCentreNotice(const QString &Text) {
    DrawOSDText(static_cast<std::uint16_t>(m_videoWindow->width() / 2),
                static_cast<std::uint16_t>(m_videoWindow->height() / 2), nullptr, Text);
    m_osdDirty = true;
}
