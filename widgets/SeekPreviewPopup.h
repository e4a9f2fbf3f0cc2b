#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

// The small box above a seek bar that shows the picture and the time under the
// pointer: a child of the window that holds the bar, drawn over its other
// children. It never takes the focus or the mouse. GUI thread only.
//
// While pictures arrive (a video playing), a change waits for the next one, so
// the box moves and repaints together with the video under it (repainted whole
// for the picture anyway) instead of costing a repaint of its own.
class SeekPreviewPopup : public QWidget {
    Q_OBJECT
public:
    explicit SeekPreviewPopup(QWidget *parent);

    // Where the next showing stands: its bottom edge's middle just above `anchor`
    // (in the parent's coordinates), moved inside the parent.
    void setAnchor(const QPoint &anchor) { m_anchor = anchor; }
    // Shows `picture` (null: the time alone) over `time` at the anchor.
    void showPreview(const QImage &picture, const QString &time);
    // Hides the box, and drops a change still waiting.
    void dismiss();

    const QImage &picture() const { return m_picture; }
    const QString &timeText() const { return m_time; }

public slots:
    // A picture of the video under the box has arrived (its repaint is due).
    void pictureArrived();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void apply();
    int timeWidth(const QString &time);

    QPoint m_anchor;
    // Text widths by the time's shape (its digits as eights).
    QHash<QString, int> m_timeWidths;
    QImage m_picture;
    QString m_time;
    bool m_contentChanged = false;
    QElapsedTimer m_sinceLastPicture;
    // Runs while a change waits; applies it when no picture comes after all.
    QTimer m_noPicture;
};
