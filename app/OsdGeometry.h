#pragma once

#include <cstdint>

#include <QPoint>
#include <QRect>

// Where the status block's six texts stand in a video window of W × H pixels.
// Coordinates are unsigned 16-bit: the state caption of a window narrower than 80
// or lower than 30 pixels wraps to a large value and falls outside the window.
struct OsdRows {
    QPoint fileName, state, positionCaption, position, totalCaption, total;
};
OsdRows osdRows(int W, int H);

// The width in meter pixels (0..104) of the lime part for a level 0..65535.
int meterWidth(std::uint16_t level);
// The meter's rectangle on a video window of height H: `width` meter pixels from
// the left, scaled twice as wide and 38/23 as high, from (10, H - 65).
QRect meterRect(int H, int width);
