#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where an overlay panel opens and how its rounded border lies: plain arithmetic
// in screen or client pixels.
namespace PanelGeometry {

enum class Placement {
    Centred,   // in the middle of the video window
    RightEdge, // right edges flush, centred vertically
};

// The panel's top-left screen position for a video window whose client area
// covers `video` (screen pixels). Each half is truncated separately before
// adding; the result is not limited to the screen or to the video window.
QPoint panelTopLeft(Placement placement, const QRect &video, QSize panel);

// The panel's rounded border for a client area of `client`: the rectangle from
// (1, 1) to (w - 1, h - 1) (right and bottom exclusive) with round corners whose
// ellipse diameters are each a quarter of the shorter of w - 2 and h - 2.
struct RoundRect {
    QRect rect;
    int cornerDiameter = 0;
};
RoundRect borderOf(QSize client);

// The width of the border's lime pen in pixels.
constexpr int BorderPenWidth = 3;

} // namespace PanelGeometry
