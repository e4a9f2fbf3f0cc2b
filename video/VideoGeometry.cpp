/*
 * Computes which part of a picture is shown and where in the window it lands. Zoom cuts a centred
 * part out of the picture; placing then fits such a part to the window, and crop mode may narrow
 * it further. All of it is integer arithmetic.
 */
#include "video/VideoGeometry.h"

#include <algorithm>
#include <cstdint>

namespace VideoGeometry {

namespace {

// a * b / c rounded to the nearest whole number, without overflow for window sizes.
int mulDivRound(int a, int b, int c) {
    const std::int64_t product = std::int64_t{a} * b;
    return static_cast<int>((product + c / 2) / c);
}

} // namespace

QRect zoomSourceRect(QSize video, int zoom) {
    if (video.isEmpty())
        return {};
    // The amount cut away is what gets truncated: 1919 pixels at zoom 10 lose 191 and keep 1728,
    // starting at 95.
    const int width = video.width() - zoom * video.width() / 100;
    const int height = video.height() - zoom * video.height() / 100;
    return {(video.width() - width) / 2, (video.height() - height) / 2, width, height};
}

Placement place(QSize area, QRect source, int mode) {
    if (area.isEmpty() || source.isEmpty())
        return {source, {}};
    const int aw = area.width();
    const int ah = area.height();
    const int sw = source.width();
    const int sh = source.height();
    // Compares aw/ah with sw/sh without division.
    const bool areaWider = std::int64_t{aw} * sh > std::int64_t{ah} * sw;
    switch (mode) {
    case rmLetterBox: {
        // A 1920 x 1080 source in a 1000 x 500 area keeps the height of 500 and becomes 889 wide,
        // starting at x = 55.
        const int w = areaWider ? std::max(1, mulDivRound(ah, sw, sh)) : aw;
        const int h = areaWider ? ah : std::max(1, mulDivRound(aw, sh, sw));
        return {source, {(aw - w) / 2, (ah - h) / 2, w, h}};
    }
    case rmCrop: {
        const int w = areaWider ? sw : std::max(1, mulDivRound(sh, aw, ah));
        const int h = areaWider ? std::max(1, mulDivRound(sw, ah, aw)) : sh;
        // The same sizes cropped keep all 1920 columns but only 960 rows, from 60 rows below the
        // source's top.
        const QRect kept(source.x() + (sw - w) / 2, source.y() + (sh - h) / 2, w, h);
        return {kept, {0, 0, aw, ah}};
    }
    default:
        return {source, {0, 0, aw, ah}};
    }
}

} // namespace VideoGeometry
