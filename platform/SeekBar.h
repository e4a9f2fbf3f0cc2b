#pragma once

#include <QSlider>

class MediaGraph;
class QTimer;

// The seek bar bound to the media graph. While the graph runs it refreshes itself
// every second (range 0 .. duration in whole seconds, position the current second),
// except while the left button is held on it; releasing the button seeks to
// stop position × bar position ÷ bar maximum. Keys do not reach it through the
// main window's key handler. GUI thread only.
class SeekBar : public QSlider {
    Q_OBJECT
public:
    explicit SeekBar(QWidget *parent = nullptr);
    void setFilterGraph(MediaGraph *graph);
    // Reads the range and position from the graph once (an empty range when it has
    // none), unless the left button is held on the bar. Done by itself while the
    // graph runs and whenever its state changes.
    void refresh();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void graphStateChanged(int state);

    MediaGraph *m_graph = nullptr;
    QTimer *m_timer = nullptr;
    bool m_leftButtonDown = false;
};
