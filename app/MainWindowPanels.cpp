// The panels' side of the main window: the commands that open the colour control,
// goto-position and marker list panels, and PanelHost, which the core carries.
#include "app/MainWindow.h"
#include "panels/ColorControlPanel.h"
#include "panels/GotoPositionPanel.h"
#include "panels/MarkerListPanel.h"
#include "panels/PlayListPanel.h"
#include "player/Player.h"
#include "widgets/Action.h"

// Works with nothing loaded, unlike the other three panels, since the list is a way to get a file
// loaded. A panel that was not set is passed over.
void MainWindow::showPlayList() {
    if (m_panels.playList)
        m_panels.playList->showPanel();
}

// Needs a graph as well as the panel; with no file loaded the command does nothing. The next two
// commands keep the same rule.
void MainWindow::showColorControl() {
    if (m_player->state() != MediaGraph::NoGraph && m_panels.colorControl)
        m_panels.colorControl->showPanel();
}

void MainWindow::showGotoPosition() {
    if (m_player->state() != MediaGraph::NoGraph && m_panels.gotoPosition)
        m_panels.gotoPosition->showPanel();
}

void MainWindow::showMarkerList() {
    if (m_player->state() != MediaGraph::NoGraph && m_panels.markerList)
        m_panels.markerList->showPanel();
}

MediaGraph::State MainWindow::graphState() const {
    return m_player->state();
}

QString MainWindow::currentFile() const {
    return m_player->currentFile();
}

void MainWindow::OpenMedia(const QString &path) {
    m_player->open(path);
}

// Triggers the action instead of calling the player, so a panel's request runs whatever is
// connected to the button.
void MainWindow::executePlayPause() {
    playPauseAction->trigger();
}

void MainWindow::executeFullscreen() {
    fullScreenAction->trigger();
}

RefTime MainWindow::position() const {
    return m_player->position();
}

RefTime MainWindow::stopPosition() const {
    return m_player->stopPosition();
}

// The target counts units of 100 ns, so 30 seconds are 300,000,000.
void MainWindow::SetPosition(RefTime target) {
    m_player->setPosition(target);
}

QString MainWindow::TimeText(RefTime time) const {
    return m_player->timeText(time);
}

// Reading goes through the player just as TimeText does, so panels need no time format of their
// own.
RefTime MainWindow::ReadTimeText(const QString &text) const {
    return m_player->readTimeText(text);
}
