/*
 * Picks the span to loop over from the marker list, hands it to the media graph and keeps a copy
 * in m_start and m_end, from which active() is derived. keepAround() compares a seek's target with
 * that copy and ends the loop when it falls outside.
 */
#include "player/MarkerLoop.h"

#include <optional>
#include <utility>

#include "markers/Marker.h"
#include "player/Player.h"
#include "player/PlayerMarkers.h"

MarkerLoop::MarkerLoop(Player &player) : m_player(player) {}

void MarkerLoop::toggle() {
    if (active()) {
        stop();
        return;
    }
    MediaGraph &graph = m_player.graph();
    if (graph.state() == MediaGraph::NoGraph || m_player.currentFile().isEmpty())
        return;
    const RefTime now = m_player.livePosition();
    const MarkerList &markers = m_player.markers().list();
    auto bracket = [&](bool withLastPosition) -> std::optional<std::pair<RefTime, RefTime>> {
        std::optional<RefTime> before;
        std::optional<RefTime> after;
        for (int i = 0; i < markers.count(); ++i) {
            const Marker &marker = markers.at(i);
            if (marker.number() == 0 && !withLastPosition)
                continue;
            const RefTime at = marker.position();
            // The whole list is scanned, so its order does not matter. With markers at 10, 40 and
            // 70 s and the position at 40 s, the span is 40 to 70 s.
            if (at <= now && (!before || at > *before))
                before = at;
            if (at > now && (!after || at < *after))
                after = at;
        }
        if (!before || !after)
            return std::nullopt;
        return std::pair{*before, *after};
    };
    auto span = bracket(false);
    if (!span)
        span = bracket(true);
    if (!span || !graph.setLoop(span->first, span->second)) {
        emit m_player.notice(QStringLiteral("No two markers around the position to loop between"));
        return;
    }
    m_start = span->first;
    m_end = span->second;
    emit changed();
    emit m_player.notice(
        QStringLiteral("Loop %1 - %2").arg(m_player.timeText(m_start), m_player.timeText(m_end)));
}

void MarkerLoop::stop() {
    if (!active())
        return;
    // Emptied before the signal, so its receivers already see active() as false.
    m_start = m_end = 0;
    m_player.graph().clearLoop();
    emit changed();
}

void MarkerLoop::keepAround(RefTime target) {
    // The end lies outside the span: in a loop from 40 to 70 s, a seek to 40 s keeps it and one to
    // 70 s ends it.
    if (active() && (target < m_start || target >= m_end))
        stop();
}
