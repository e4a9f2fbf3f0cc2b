#pragma once

#include <cstdint>
#include <utility>

#include <QColor>
#include <QList>
#include <QSlider>
#include <QString>

#include "media/MediaGraph.h"
#include "widgets/ErrorGuard.h"

class QTimer;

// The seek bar bound to the media graph. While the graph runs it refreshes itself
// every second (range 0 .. duration in whole seconds, position the current second),
// except while the left button is held on it; releasing the button seeks to
// stop position × bar position ÷ bar maximum. Keys do not reach it through the
// main window's key handler. GUI thread only.
class SeekBar : public QSlider {
    Q_OBJECT
public:
    // A position shown as a tick of `colour` above the track; hovering it shows `text`.
    struct Mark {
        std::int64_t position = 0; // 100 ns units
        QColor colour;
        QString text;
        bool operator==(const Mark &) const = default;
    };

    explicit SeekBar(QWidget *parent = nullptr);
    void setFilterGraph(MediaGraph *graph);
    // Reads the range and position from the graph once (an empty range when it has
    // none), unless the left button is held on the bar. Done by itself while the
    // graph runs and whenever its state changes.
    void refresh();
    // Where the errors of its refreshes and seeks are shown; the standard error box until set.
    void setErrorBox(ErrorBox &box) { m_errorBox = &box; }
    ErrorBox &errorBox() const { return *m_errorBox; }

    // Shows `marks` as ticks above the track, placed in proportion to `duration`
    // (100 ns units) where the thumb stands at that time. Marks outside
    // 0..duration, and all marks while the duration is 0, are not shown. Repaints
    // only when something changed.
    void setMarks(std::int64_t duration, const QList<Mark> &marks);
    const QList<Mark> &marks() const { return m_marks; }
    // The x coordinate of the tick of marks()[index]; -1 when it is not shown.
    int markX(int index) const;
    // Ticks of their own below the track (the media's chapters), placed as the
    // marks are; hovering one shows its text.
    void setChapterMarks(const QList<Mark> &chapters);
    const QList<Mark> &chapterMarks() const { return m_chapterMarks; }
    // A span of the track drawn highlighted (a loop); start == end for none.
    void setSpan(std::int64_t start, std::int64_t end);
    std::pair<std::int64_t, std::int64_t> span() const { return {m_spanStart, m_spanEnd}; }
    // The x coordinate of `position` on the track; -1 outside 0..duration.
    int xOf(std::int64_t position) const;

signals:
    // The pointer is over the bar at `x`, where a click would seek to `position`
    // (100 ns units); not sent while the bar has no range, and sent for where the
    // pointer rests once the bar gets its range (a file still loading when it came).
    void pointerHovered(RefTime position, int x);
    void pointerLeft();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void graphStateChanged(MediaGraph::State state);
    // Tells where a click at `x` would seek (pointerHovered).
    void hoverAt(int x);

    // The rectangle of a shown tick, a little wider than drawn for the mouse.
    QRect markRect(int index) const;
    QRect chapterRect(int index) const;

    ErrorBox *m_errorBox = &ErrorBox::standard();
    MediaGraph *m_graph = nullptr;
    QTimer *m_timer = nullptr;
    bool m_leftButtonDown = false;
    RefTime m_duration = 0; // at the last refresh, which set the range from it
    std::int64_t m_markDuration = 0;
    QList<Mark> m_marks;
    QList<Mark> m_chapterMarks;
    std::int64_t m_spanStart = 0;
    std::int64_t m_spanEnd = 0;
};
