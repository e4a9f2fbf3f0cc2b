// Transport: opening, playing, pausing, stopping, stepping, the position poll and
// the end of the media.
#include "app/MainWindow.h"
#include "core/FilePaths.h"
#include "core/TimeValues.h"
#include "panels/PlayListPanel.h"
#include "player/RecentFiles.h"
#include "widgets/Action.h"
#include "widgets/SeekBar.h"
#include "widgets/VideoWindow.h"

namespace {

constexpr RefTime Step = 300'000'000; // 30 s

} // namespace

void MainWindow::OpenMedia(const QString &path) {
    if (!m_graph->active())
        m_graph->setActive(true);
    if (!m_currentFile.isEmpty())
        SaveMarkers();
    m_graph->clear();
    m_currentFile = path;
    // Until a file has been chosen in it, the open dialog starts in this file's folder.
    m_openDialog.fallbackFolder = ExtractFilePath(m_currentFile);
    if (m_graph->renderFile(m_currentFile))
        m_recentFiles->add(m_currentFile);
    // Each file starts at its own level; a mute that is on silences it (level 0).
    if (m_muted)
        m_graph->setVolume(-10000);
    emit playerStateChanged();
    loadMarkersOfCurrentFile();
    if (m_panels.playList)
        m_panels.playList->AddFile(m_currentFile);
}

void MainWindow::SetPosition(RefTime target) {
    if (m_graph->state() == MediaGraph::NoGraph)
        return;
    keepLoopAround(target);
    m_graph->setPositions(target);
    // The seek bar follows by itself only while the graph runs.
    if (m_graph->state() != MediaGraph::Running)
        m_seekBar->refresh();
}

void MainWindow::openFile() {
    if (!m_openDialog.choose(this))
        return;
    OpenMedia(m_openDialog.fileName);
    m_openDialog.initialFolder = ExtractFilePath(m_currentFile);
}

void MainWindow::playPause() {
    switch (m_graph->state()) {
    case MediaGraph::Running:
        m_graph->pause();
        UpdateOSD();
        m_osdDirty = true;
        break;
    case MediaGraph::Stopped:
    case MediaGraph::Paused:
        m_graph->run();
        CheckColorControlSupport();
        UpdateOSD();
        m_osdDirty = true;
        if (fullScreenAction->checked() && !m_videoWindow->fullScreen())
            m_videoWindow->setFullScreen(true);
        break;
    default:
        break;
    }
}

void MainWindow::executePlayPause() {
    playPauseAction->trigger();
}

void MainWindow::stop() {
    const MediaGraph::State state = m_graph->state();
    if (state != MediaGraph::Paused && state != MediaGraph::Running)
        return;
    SetPosition(0);
    m_graph->stop();
    UpdateOSD();
    m_osdDirty = true;
}

void MainWindow::stepForward() {
    SetPosition(m_position + Step);
}

void MainWindow::stepBack() {
    SetPosition(m_position - Step);
}

void MainWindow::pollPosition() {
    // Notices drawn before any file was loaded (aspect mode, zoom) are wiped too.
    if (m_osdDirty) {
        m_videoWindow->repaintNow();
        m_osdDirty = false;
    }
    if (m_graph->state() == MediaGraph::NoGraph)
        return;
    // A failed read leaves the previous value.
    m_graph->currentPosition(m_position);
    const RefTime knownDuration = m_stopPosition;
    m_graph->stopPosition(m_stopPosition);
    // The duration becomes known here; the ticks follow it.
    if (m_stopPosition != knownDuration)
        showMarkersOnSeekBar();
    if (osdAction->checked())
        UpdateOSD();
    emit playerStateChanged();
}

void MainWindow::onGraphComplete() {
    stopAction->trigger();
    if (m_panels.playList)
        m_panels.playList->PlayNext();
}

QString MainWindow::TimeText(RefTime time) const {
    return ::TimeText(::RefTimeToTime(time), *m_timeFormat);
}
