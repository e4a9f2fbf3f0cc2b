#pragma once

#include <QColor>
#include <QWidget>

// The client area of an overlay panel and the parent of its controls: the
// panel's background with the lime rounded border (`border`) on it. GUI thread only.
class PanelSurface : public QWidget {
    Q_OBJECT
public:
    PanelSurface(const QColor &color, QWidget *parent);

    QColor color() const { return m_color; }
    // The background and the border's fill.
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
