/*
 * Pure integer arithmetic that turns a video rectangle or a client size into a panel position or a
 * border outline, without touching a widget.
 */
#include "panels/PanelGeometry.h"

#include <algorithm>

namespace PanelGeometry {

QPoint panelTopLeft(Placement placement, const QRect &video, QSize panel) {
    // C++ integer division truncates toward zero, as the rule asks.
    const int left = placement == Placement::RightEdge
                         ? video.x() + video.width() - panel.width()
                         : video.x() + video.width() / 2 - panel.width() / 2;
    const int top = video.y() + video.height() / 2 - panel.height() / 2;
    return {left, top};
}

RoundRect borderOf(QSize client) {
    const int inset = BorderPenWidth / 2;
    // A 412 by 378 client gives a 410 by 376 rectangle at (1, 1) with corner diameter 94.
    const int w = client.width() - BorderPenWidth + 1;
    const int h = client.height() - BorderPenWidth + 1;
    return {QRect(inset, inset, w, h), std::min(w, h) / 4};
}

} // namespace PanelGeometry
