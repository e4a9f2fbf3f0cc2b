#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>

// The small window above a seek bar that shows the picture and the time under the
// pointer. It never takes the focus or the mouse. GUI thread only.
class SeekPreviewPopup : public QWidget {
    Q_OBJECT
public:
    explicit SeekPreviewPopup(QWidget *parent = nullptr);

    // Where the next showing stands: its bottom edge's middle just above `anchor`
    // (global coordinates), moved inside the screen's free area.
    void setAnchor(const QPoint &anchor) { m_anchor = anchor; }
    // Shows `picture` (null: the time alone) over `time` at the anchor.
    void showPreview(const QImage &picture, const QString &time);

    const QImage &picture() const { return m_picture; }
    const QString &timeText() const { return m_time; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int timeWidth(const QString &time);

    QPoint m_anchor;
    // Text widths by the time's shape (its digits as eights).
    QHash<QString, int> m_timeWidths;
    QImage m_picture;
    QString m_time;
};
