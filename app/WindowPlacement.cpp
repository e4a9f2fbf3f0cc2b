/*
 * Fits the main window, frame included, into a screen's free area by shrinking it first and moving
 * it second.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

#include <QMargins>

namespace {

const QRect designClient(235, 188, 848, 478);
// Borders and title bar around the client area at design (outer size 856 x 512).
const QMargins designFrame(4, 30, 4, 4);

} // namespace

QRect designClientRect(const QRect &available) {
    if (available.isEmpty())
        return designClient;
    QRect outer = designClient.marginsAdded(designFrame);
    outer.setWidth(std::min(outer.width(), available.width()));
    outer.setHeight(std::min(outer.height(), available.height()));
    // The width is capped already, so the upper bound cannot fall below the lower one; + 1 because
    // right() is left + width - 1.
    outer.moveLeft(
        std::clamp(outer.left(), available.left(), available.right() + 1 - outer.width()));
    outer.moveTop(
        std::clamp(outer.top(), available.top(), available.bottom() + 1 - outer.height()));
    return outer.marginsRemoved(designFrame);
}
