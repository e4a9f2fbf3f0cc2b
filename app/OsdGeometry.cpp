/*
 * Computes from the window's size where the status texts and the level meter are drawn, in whole
 * pixels.
 */
#include "app/OsdGeometry.h"

OsdRows osdRows(int W, int H) {
    const auto wrap = [](int v) { return static_cast<int>(static_cast<std::uint16_t>(v)); };
    return {{10, 5}, {wrap(W - 80), wrap(H - 30)}, {10, 30}, {100, 30}, {10, 50}, {100, 50}};
}

int meterWidth(std::uint16_t level) {
    return level * 104 / 10000;
}

QRect meterRect(int H, int width) {
    return {10, H - 65, 2 * width, 38};
}
