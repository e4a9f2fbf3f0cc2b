#pragma once

#include <QList>
#include <QObject>
#include <QString>

class Player;

// Playback speed, one of steps(), held across the files of a run; and the frame
// steps, which pause first. GUI thread.
class SpeedControl : public QObject {
    Q_OBJECT
public:
    // 0.25x to 4x; step NormalStep is 1x.
    static const QList<double> &steps();
    static constexpr int NormalStep = 3;
    // "1.5×", "0.25×", "2×".
    static QString text(double speed);

    explicit SpeedControl(Player &player);

    int step() const { return m_step; }
    double speed() const { return steps().at(m_step); }
    // Sets the step nearest to `speed` and confirms it in a notice.
    void set(double speed);
    // Moves `by` steps, stopping at either end.
    void change(int by);
    // While paused: shows the next picture (forward) or the one before it. While
    // running the first press pauses. A step asked for while the last is still on its
    // way is dropped by the graph, so a held key cannot queue up steps.
    void stepFrame(bool forward);

signals:
    // The speed was set (also to the one it was).
    void changed();
    // The graph shows another picture; the position follows once it is there.
    void frameStepped();

private:
    Player &m_player;
    int m_step = NormalStep;
};
