// Drawing over the video: the status block, notices, the volume meter, and the
// display modes that announce themselves there.
#include <QCoreApplication>

#include "app/ButtonImages.h"
#include "app/OsdGeometry.h"
#include "app/umain.h"
#include "core/FilePaths.h"
#include "core/RegionalTimeFormat.h"
#include "core/TimeValues.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

// Indexed by the graph state's numeric value, so the order must match MediaGraph::State, and a new
// state needs a caption here.
const char *const StateCaptions[4] = {"", "Stop", "Pause", "Play"};
const char *const AspectCaptions[3] = {"STRETCHED", "LETTER BOX", "CROP"};

Canvas::Font statusFont() {
    Canvas::Font font;
    font.name = QStringLiteral("Tahoma");
    font.pointSize = 14;
    // The decimal number is the same colour with blue in the high byte: 255 * 65536 + 164 * 256 +
    // 164.
    font.color = QColor(164, 164, 255); // 16753828
    return font;
}

} // namespace

// A null font selects green 12 point Tahoma on the canvas itself. X and Y are unsigned, so a
// negative coordinate would wrap, -1 becoming 65535.
void TfMain::DrawOSDText(std::uint16_t X, std::uint16_t Y, const Canvas::Font *font,
                         const QString &Text) {
    Canvas &canvas = DSVideoWindowEx1->canvas();
    if (font) {
        canvas.setFont(*font);
    } else {
        canvas.font().color = QColor(0, 255, 0);
        canvas.font().pointSize = 12;
        canvas.font().name = QStringLiteral("Tahoma");
    }
    canvas.setBrushColor(DSVideoWindowEx1->colorKey());
    canvas.textOut(X, Y, Text);
}

// Draws whether or not a_OSD is checked: the play and stop commands call it for brief feedback and
// set FOSDDirty, so the next Timer1Timer tick wipes it. With a_OSD checked, the tick redraws it
// while a graph is loaded.
void TfMain::UpdateOSD() {
    if (FilterGraph1->state() == MediaGraph::Running) {
        a_Play_Pause->setImageIndex(2, ButtonImages::icon(2));
        a_Play_Pause->setCaption(QStringLiteral("Pause"));
    } else {
        a_Play_Pause->setImageIndex(3, ButtonImages::icon(3));
        a_Play_Pause->setCaption(QStringLiteral("Play"));
    }
    const Canvas::Font font = statusFont();
    DSVideoWindowEx1->canvas().setFont(font);
    const int W = DSVideoWindowEx1->width();
    const int H = DSVideoWindowEx1->height();
    const OsdRows rows = osdRows(W, H);
    DrawOSDText(rows.fileName.x(), rows.fileName.y(), &font, ExtractFileName(FCurrentFile));
    DrawOSDText(rows.state.x(), rows.state.y(), &font,
                QLatin1String(StateCaptions[static_cast<int>(FilterGraph1->state())]));
    DrawOSDText(rows.positionCaption.x(), rows.positionCaption.y(), nullptr,
                QStringLiteral("Position "));
    DrawOSDText(rows.position.x(), rows.position.y(), nullptr, OsdTimeText(FPosition, *timeFormat));
    DrawOSDText(rows.totalCaption.x(), rows.totalCaption.y(), nullptr, QStringLiteral("Total "));
    DrawOSDText(rows.total.x(), rows.total.y(), nullptr, OsdTimeText(FStopPosition, *timeFormat));
}

void TfMain::a_OSDExecute() {
    a_OSD->setChecked(!a_OSD->checked());
    // Switching off leaves the block on screen until the next tick erases it; switching on leaves
    // the drawing to that tick.
    if (!a_OSD->checked())
        FOSDDirty = true;
}

// The meter pictures are built with the key colour as their background, so a new key means
// building both again.
void TfMain::DSVideoWindowEx1ColorKeyChanged() {
    imgVolBackground = DSVideoWindowEx1->colorKey();
    imgVol = {ButtonImages::volumeMeter(0, imgVolBackground),
              ButtonImages::volumeMeter(1, imgVolBackground)};
}

// Shifts the graph's range of -10000 to 0 up to 0 to 10000, so -2500 reads as 7500. A failed read
// also gives 0, the same as silence.
std::uint16_t TfMain::GetVolume() const {
    int centibels = 0;
    if (!FilterGraph1->volume(centibels))
        return 0;
    return static_cast<std::uint16_t>(centibels + 10000);
}

// Expects Level within 0 to 10000 and leaves FMuted alone; the callers clamp the level and keep
// the flag.
void TfMain::ApplyVolume(std::uint16_t Level) {
    const int H = DSVideoWindowEx1->height();
    Canvas &canvas = DSVideoWindowEx1->canvas();
    FilterGraph1->setVolume(Level - 10000);
    const QRect source(0, 0, 104, 23);
    // The full-width base goes first to cover a longer bar from before; the level's part, w pixels
    // wide, is then laid over it.
    canvas.copyRect(meterRect(H, 104), imgVol[0], source);
    const int w = meterWidth(Level);
    canvas.copyRect(meterRect(H, w), imgVol[1], QRect(0, 0, w, 23));
    FOSDDirty = true;
}

void TfMain::a_vol_plusExecute() {
    if (FilterGraph1->state() == MediaGraph::NoGraph)
        return;
    // Muting set the graph to 0, so the step starts from the saved level instead: 6000 saved gives
    // 6500, with the mute off.
    const std::uint16_t v = FMuted ? FSavedVolume : GetVolume();
    FMuted = false;
    ApplyVolume(v <= 9500 ? static_cast<std::uint16_t>(v + 500) : 10000);
}

void TfMain::a_vol_minusExecute() {
    if (FilterGraph1->state() == MediaGraph::NoGraph)
        return;
    const std::uint16_t v = FMuted ? FSavedVolume : GetVolume();
    FMuted = false;
    // Testing before subtracting keeps the unsigned level from wrapping: 300 goes to 0.
    ApplyVolume(v >= 500 ? static_cast<std::uint16_t>(v - 500) : 0);
}

void TfMain::SetVolumeLevel(std::uint16_t Level) {
    if (FilterGraph1->state() == MediaGraph::NoGraph)
        return;
    FMuted = false;
    ApplyVolume(Level > 10000 ? 10000 : Level);
}

void TfMain::a_volume_muteExecute() {
    if (FilterGraph1->state() == MediaGraph::NoGraph)
        return;
    if (FMuted) {
        ApplyVolume(FSavedVolume);
    } else {
        // Must be read before the level drops to 0, or unmuting would restore silence.
        FSavedVolume = GetVolume();
        ApplyVolume(0);
    }
    FMuted = !FMuted;
}

void TfMain::a_fullscreenExecute() {
    if (FilterGraph1->state() == MediaGraph::NoGraph)
        return;
    DSVideoWindowEx1->setFullScreen(!DSVideoWindowEx1->fullScreen());
    // Takes the window's actual state; a_Play_PauseExecute uses this check to return to full
    // screen when playing starts.
    a_fullscreen->setChecked(DSVideoWindowEx1->fullScreen());
}

void TfMain::executeFullscreen() {
    a_fullscreen->Execute();
}

void TfMain::DSVideoWindowEx1DblClick() {
    a_fullscreen->Execute();
}

void TfMain::Aspect_Change(int tag) {
    DSVideoWindowEx1->setAspectRatio(tag);
}

void TfMain::cycleAspectRatio() {
    DSVideoWindowEx1->setAspectRatio((DSVideoWindowEx1->aspectRatio() + 1) % 3);
    const int mode = DSVideoWindowEx1->aspectRatio();
    drawCentreNotice(QStringLiteral("Display %1").arg(QLatin1String(AspectCaptions[mode])));
}

void TfMain::DSVideoWindowEx1MouseWheelDown() {
    const int zoom = DSVideoWindowEx1->digitalZoom();
    // Steps of 2, capped at 99: 96 gives 98, while 97 and 98 both give 99.
    DSVideoWindowEx1->setDigitalZoom(zoom <= 96 ? zoom + 2 : 99);
    drawCentreNotice(QStringLiteral("Zoom %1 %").arg(DSVideoWindowEx1->digitalZoom()));
}

void TfMain::DSVideoWindowEx1MouseWheelUp() {
    const int zoom = DSVideoWindowEx1->digitalZoom();
    DSVideoWindowEx1->setDigitalZoom(zoom > 2 ? zoom - 2 : 0);
    drawCentreNotice(QStringLiteral("Zoom %1 %").arg(DSVideoWindowEx1->digitalZoom()));
}

void TfMain::drawCentreNotice(const QString &Text) {
    DrawOSDText(static_cast<std::uint16_t>(DSVideoWindowEx1->width() / 2),
                static_cast<std::uint16_t>(DSVideoWindowEx1->height() / 2), nullptr, Text);
    FOSDDirty = true;
}
