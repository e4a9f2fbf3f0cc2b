// Playback speed and frame steps: Control -> Speed, the speed and frame-step commands,
// and the speed on the on-screen display.
#include <algorithm>
#include <cmath>

#include <QActionGroup>
#include <QMenu>
#include <QTimer>

#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/SeekBar.h"
#include "widgets/VideoWindow.h"

namespace {

constexpr int kNormalStep = 3;

// "1.5×", "0.25×", "2×".
QString speedText(double speed) {
    return QString::number(speed) + QChar(0x00D7);
}

} // namespace

const QList<double> &MainWindow::speedSteps() {
    static const QList<double> steps{0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4};
    return steps;
}

double MainWindow::speed() const {
    return speedSteps().at(m_speedStep);
}

void MainWindow::setSpeed(double speed) {
    int nearest = 0;
    for (int i = 1; i < speedSteps().size(); ++i)
        if (std::abs(speedSteps().at(i) - speed) < std::abs(speedSteps().at(nearest) - speed))
            nearest = i;
    m_speedStep = nearest;
    m_graph->setRate(this->speed());
    for (QAction *entry : m_speedEntries->actions())
        entry->setChecked(entry->data().toInt() == m_speedStep);
    drawCentreNotice(QStringLiteral("Speed %1").arg(speedText(this->speed())));
    if (osdAction->checked() && m_graph->state() != MediaGraph::NoGraph)
        UpdateOSD();
    emit playerStateChanged();
}

void MainWindow::changeSpeed(int steps) {
    const int step = std::clamp(m_speedStep + steps, 0, static_cast<int>(speedSteps().size()) - 1);
    setSpeed(speedSteps().at(step));
}

void MainWindow::createSpeedMenu(QMenu *control) {
    QMenu *menu = control->addMenu(QStringLiteral("Speed"));
    m_speedEntries = new QActionGroup(this);
    for (int step = 0; step < speedSteps().size(); ++step) {
        QString caption = speedText(speedSteps().at(step));
        if (step == kNormalStep &&
            !m_commands->shownKeyText(QStringLiteral("speed-normal")).isEmpty())
            caption += u'\t' + m_commands->shownKeyText(QStringLiteral("speed-normal"));
        QAction *entry = menu->addAction(caption);
        entry->setCheckable(true);
        entry->setChecked(step == m_speedStep);
        entry->setData(step);
        m_speedEntries->addAction(entry);
        connectGuarded(entry, &QAction::triggered, this,
                       [this, step] { setSpeed(speedSteps().at(step)); });
    }
    m_commands->addTo(menu, {"-", "speed-slower", "speed-faster"});
}

void MainWindow::drawSpeedOnOsd() {
    if (m_speedStep == kNormalStep)
        return;
    const int W = m_videoWindow->width();
    const int H = m_videoWindow->height();
    DrawOSDText(static_cast<std::uint16_t>(W - 80), static_cast<std::uint16_t>(H - 50), nullptr,
                QStringLiteral("Speed %1").arg(speedText(speed())));
}

// A step asks the graph for one picture; a step asked for while the last is still
// on its way is dropped there, so a held key cannot queue up steps.
void MainWindow::stepFrame(bool forward) {
    switch (m_graph->state()) {
    case MediaGraph::Running:
        // The first press stops the picture where it is.
        playPauseAction->trigger();
        return;
    case MediaGraph::Paused:
        break;
    default:
        return;
    }
    if (!m_graph->stepFrame(forward))
        return;
    m_seekBar->refresh();
    // The position follows once the picture is there.
    QTimer::singleShot(100, this, [this] { guarded(errorBox(), [this] { pollPosition(); }); });
}
