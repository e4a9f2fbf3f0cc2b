/*
 * Keeps the speed as an index into a fixed table, so change() moves by index and set() snaps a
 * free value to the table before the graph gets it. Frame steps go to the graph directly and work
 * only while paused.
 */
#include "player/SpeedControl.h"

#include <algorithm>
#include <cmath>

#include <QTimer>

#include "player/Player.h"

namespace {

// The position is read again this long after a frame step.
constexpr int StepPollMs = 100;

} // namespace

const QList<double> &SpeedControl::steps() {
    static const QList<double> steps{0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4};
    return steps;
}

QString SpeedControl::text(double speed) {
    return QString::number(speed) + QChar(0x00D7);
}

SpeedControl::SpeedControl(Player &player) : m_player(player) {}

void SpeedControl::set(double speed) {
    int nearest = 0;
    // Only a strictly smaller distance wins, so a tie goes to the slower step: 1.75 becomes 1.5,
    // not 2.
    for (int i = 1; i < steps().size(); ++i)
        if (std::abs(steps().at(i) - speed) < std::abs(steps().at(nearest) - speed))
            nearest = i;
    m_step = nearest;
    m_player.graph().setRate(this->speed());
    emit m_player.notice(QStringLiteral("Speed %1").arg(text(this->speed())));
    emit changed();
    emit m_player.statusChanged();
}

void SpeedControl::change(int by) {
    const int step = std::clamp(m_step + by, 0, static_cast<int>(steps().size()) - 1);
    set(steps().at(step));
}

void SpeedControl::stepFrame(bool forward) {
    switch (m_player.state()) {
    case MediaGraph::Running:
        // The first press stops the picture where it is.
        m_player.playPause();
        return;
    case MediaGraph::Paused:
        break;
    default:
        return;
    }
    if (!m_player.graph().stepFrame(forward))
        return;
    emit frameStepped();
    // Reads the new position without waiting for the next regular tick. The timer enters from Qt,
    // hence the guard, and is dropped if this object is destroyed first.
    QTimer::singleShot(StepPollMs, this, [this] { m_player.guard([this] { m_player.poll(); }); });
}
