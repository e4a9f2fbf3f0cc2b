// The commands that open the colour control, goto-position and marker list panels.
#include "app/MainWindow.h"
#include "core/TimeValues.h"
#include "panels/ColorControlPanel.h"
#include "panels/GotoPositionPanel.h"
#include "panels/MarkerListPanel.h"
#include "widgets/Action.h"

void MainWindow::CheckColorControlSupport() {
    // Once enabled, the command stays available for the rest of the run.
    colorControlAction->setEnabled(true);
}

void MainWindow::showColorControl() {
    if (m_graph->state() != MediaGraph::NoGraph && m_panels.colorControl)
        m_panels.colorControl->showPanel();
}

void MainWindow::showGotoPosition() {
    if (m_graph->state() != MediaGraph::NoGraph && m_panels.gotoPosition)
        m_panels.gotoPosition->showPanel();
}

void MainWindow::showMarkerList() {
    if (m_graph->state() != MediaGraph::NoGraph && m_panels.markerList)
        m_panels.markerList->showPanel();
}

RefTime MainWindow::ReadTimeText(const QString &text) const {
    return ::TimeToRefTime(::ParseTimeText(text, *m_timeFormat));
}
