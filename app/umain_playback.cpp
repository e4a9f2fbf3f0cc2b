// Transport: opening, playing, pausing, stopping, stepping, the position poll,
// the end of the media and the main window's key handler.
#include "app/umain.h"
#include "core/FilePaths.h"
#include "core/TimeValues.h"
#include "panels/PlayListControl.h"
#include "widgets/Action.h"
#include "widgets/SeekBar.h"
#include "widgets/VideoWindow.h"

namespace {

constexpr RefTime Step = 300'000'000; // 30 s

} // namespace

void TfMain::OpenMedia(const QString &path) {
    if (!FilterGraph1->active())
        FilterGraph1->setActive(true);
    if (!FCurrentFile.isEmpty())
        SaveMarkers();
    FilterGraph1->clear();
    FCurrentFile = path;
    // Until a file has been chosen in it, the open dialog starts in this file's folder.
    OpenDialog1.FallbackDir = ExtractFilePath(FCurrentFile);
    FilterGraph1->renderFile(FCurrentFile);
    // Each file starts at its own level; a mute that is on silences it (level 0).
    if (FMuted)
        FilterGraph1->setVolume(-10000);
    emit playerStateChanged();
    loadMarkersOfCurrentFile();
    if (PlayListForm)
        PlayListForm->AddFile(FCurrentFile);
}

void TfMain::SetPosition(RefTime target) {
    if (FilterGraph1->state() == MediaGraph::NoGraph)
        return;
    FilterGraph1->setPositions(target);
    // The seek bar follows by itself only while the graph runs.
    if (FilterGraph1->state() != MediaGraph::Running)
        DSTrackBar1->refresh();
}

void TfMain::a_openExecute() {
    if (!OpenDialog1.Execute(this))
        return;
    OpenMedia(OpenDialog1.FileName);
    OpenDialog1.InitialDir = ExtractFilePath(FCurrentFile);
}

void TfMain::a_Play_PauseExecute() {
    switch (FilterGraph1->state()) {
    case MediaGraph::Running:
        FilterGraph1->pause();
        UpdateOSD();
        FOSDDirty = true;
        break;
    case MediaGraph::Stopped:
    case MediaGraph::Paused:
        FilterGraph1->run();
        CheckColorControlSupport();
        UpdateOSD();
        FOSDDirty = true;
        if (a_fullscreen->checked() && !DSVideoWindowEx1->fullScreen())
            DSVideoWindowEx1->setFullScreen(true);
        break;
    default:
        break;
    }
}

void TfMain::executePlayPause() {
    a_Play_Pause->Execute();
}

void TfMain::a_stopExecute() {
    const MediaGraph::State state = FilterGraph1->state();
    if (state != MediaGraph::Paused && state != MediaGraph::Running)
        return;
    SetPosition(0);
    FilterGraph1->stop();
    UpdateOSD();
    FOSDDirty = true;
}

void TfMain::a_FastForwardExecute() {
    SetPosition(FPosition + Step);
}

void TfMain::a_FastRewindExecute() {
    SetPosition(FPosition - Step);
}

void TfMain::Timer1Timer() {
    // Notices drawn before any file was loaded (aspect mode, zoom) are wiped too.
    if (FOSDDirty) {
        DSVideoWindowEx1->repaintNow();
        FOSDDirty = false;
    }
    if (FilterGraph1->state() == MediaGraph::NoGraph)
        return;
    // A failed read leaves the previous value.
    FilterGraph1->currentPosition(FPosition);
    const RefTime knownDuration = FStopPosition;
    FilterGraph1->stopPosition(FStopPosition);
    // The duration becomes known here; the ticks follow it.
    if (FStopPosition != knownDuration)
        showMarkersOnSeekBar();
    if (a_OSD->checked())
        UpdateOSD();
    emit playerStateChanged();
}

void TfMain::FilterGraph1GraphComplete() {
    a_stop->Execute();
    if (PlayListForm)
        PlayListForm->PlayNext();
}

double TfMain::RefTimeToTime(RefTime time) const {
    return ::RefTimeToTime(time);
}

RefTime TfMain::TimeToRefTime(double time) const {
    return ::TimeToRefTime(time);
}

QString TfMain::TimeText(RefTime time) const {
    return ::TimeText(::RefTimeToTime(time), *timeFormat);
}

void TfMain::FormKeyDown(std::uint16_t &Key, TShiftState Shift) {
    switch (Key) {
    case VK::Prior:
    case VK::Right:
        a_FastForward->Execute();
        break;
    case VK::Next:
    case VK::Left:
        a_FastRewind->Execute();
        break;
    case VK::Home:
    case VK::Up:
        a_vol_plus->Execute();
        break;
    case VK::End:
    case VK::Down:
        a_vol_minus->Execute();
        break;
    case VK::Back:
        cycleAspectRatio();
        break;
    case VK::Space:
        a_Play_Pause->Execute();
        break;
    case VK::Escape:
        // Esc only leaves full screen; in the window it passes on.
        if (!DSVideoWindowEx1->fullScreen())
            return;
        a_fullscreen->Execute();
        break;
    default:
        if (Key >= VK::Key0 && Key <= VK::Key9) {
            markerKey(Key - VK::Key0, Shift);
            break;
        }
        return;
    }
    Key = 0;
}
