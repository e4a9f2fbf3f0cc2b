// The window follows the player core: each signal of the core becomes what the
// widgets show (the display, notices, the seek bar, the volume meter, the panels).
#include "app/ButtonImages.h"
#include "app/MainWindow.h"
#include "core/FilePaths.h"
#include "panels/MarkerListPanel.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "player/MarkerLoop.h"
#include "player/PlayListSteps.h"
#include "player/Player.h"
#include "player/PlayerMarkers.h"
#include "player/VolumeControl.h"
#include "widgets/Action.h"
#include "widgets/SeekBar.h"
#include "widgets/VideoWindow.h"

void MainWindow::followPlayer() {
    Player *player = m_player.get();
    connectGuarded(player, &Player::notice, this,
                   [this](const QString &text) { drawCentreNotice(text); });
    // Until a file has been chosen in it, the open dialog starts in the loaded file's folder.
    connectGuarded(player, &Player::loading, this, [this](const QString &path) {
        m_openDialog.fallbackFolder = ExtractFilePath(path);
    });
    connectGuarded(player, &Player::transportChanged, this,
                   [this](MediaGraph::State state) { followTransport(state); });
    // The seek bar follows by itself only while the graph runs.
    connectGuarded(player, &Player::sought, this, [this] {
        if (m_player->state() != MediaGraph::Running)
            m_seekBar->refresh();
    });
    connectGuarded(player, &Player::ticking, this, [this] {
        if (m_osdDirty) {
            m_videoWindow->repaintNow();
            m_osdDirty = false;
        }
    });
    connectGuarded(player, &Player::durationChanged, this, [this] { showMarkersOnSeekBar(); });
    connectGuarded(player, &Player::polled, this, [this] {
        if (osdAction->checked())
            UpdateOSD();
    });

    PlayerMarkers *markers = &m_player->markers();
    connectGuarded(markers, &PlayerMarkers::changed, this, [this] { showMarkersOnSeekBar(); });
    // An open marker list shows the new markers; a failing fill is reported here.
    connectGuarded(markers, &PlayerMarkers::replaced, this, [this] {
        if (m_panels.markerList)
            m_panels.markerList->MarkersReplaced();
    });
    connectGuarded(markers, &PlayerMarkers::savingChanged, this,
                   [this](bool on) { saveMarkersAction->setChecked(on); });
    MarkerLoop *loop = &m_player->loop();
    connectGuarded(loop, &MarkerLoop::changed, this, [this, loop] {
        loopAction->setChecked(loop->active());
        m_seekBar->setSpan(loop->start(), loop->end());
    });
    connectGuarded(&m_player->volume(), &VolumeControl::applied, this,
                   [this](std::uint16_t level) { drawVolumeMeter(level); });
    followPlayList();
}

void MainWindow::followTransport(MediaGraph::State state) {
    // The colour controls become available with the first play, for the rest of the run.
    if (state == MediaGraph::Running)
        colorControlAction->setEnabled(true);
    UpdateOSD();
    m_osdDirty = true;
    if (state == MediaGraph::Running && fullScreenAction->checked() && !m_videoWindow->fullScreen())
        m_videoWindow->setFullScreen(true);
}

// The playlist's entries are played by the core as a pick in the list plays them: the
// entry is selected, and the panel closes afterwards (storing the list).
void MainWindow::followPlayList() {
    PlayListSteps *steps = &m_player->playList();
    connectGuarded(steps, &PlayListSteps::entryChosen, this, [this](int index) {
        if (m_panels.playList)
            m_panels.playList->fileList->setItemIndex(index);
    });
    connectGuarded(steps, &PlayListSteps::entryPlayed, this, [this] {
        if (m_panels.playList)
            m_panels.playList->closePanel();
    });
    connectGuarded(steps, &PlayListSteps::endReached, this, [this] {
        if (m_panels.playList)
            m_panels.playList->showAtEnd();
    });
}

void MainWindow::openFile() {
    if (!m_openDialog.choose(this))
        return;
    m_player->open(m_openDialog.fileName);
    m_openDialog.initialFolder = ExtractFilePath(m_player->currentFile());
}
