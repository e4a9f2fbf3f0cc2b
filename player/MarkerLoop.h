#pragma once

#include <QObject>

#include "core/RefTime.h"

class Player;

// R: the loop between the two markers around the position. The nearest marker at or
// before the position and the next one after it; marker 0 (where playback was left)
// takes part only when the others do not bracket the position. Pause and full screen
// keep the loop; a seek out of the span, R again or another file end it. GUI thread.
class MarkerLoop : public QObject {
    Q_OBJECT
public:
    explicit MarkerLoop(Player &player);

    bool active() const { return m_end > m_start; }
    // The looped span; empty (0, 0) when there is no loop.
    RefTime start() const { return m_start; }
    RefTime end() const { return m_end; }

    // Starts the loop, or ends the one running.
    void toggle();
    void stop();
    // A seek to `target` out of the span ends the loop.
    void keepAround(RefTime target);

signals:
    // The loop began or ended.
    void changed();

private:
    Player &m_player;
    RefTime m_start = 0;
    RefTime m_end = 0;
};
