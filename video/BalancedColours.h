#pragma once

#include <array>
#include <cstdint>

#include "media/MediaGraph.h"

// Y'CbCr to 32-bit RGB through a full 3 x 3 matrix plus offsets, so that the
// colour controls (brightness, contrast, saturation and a turn of the hue,
// which mixes Cb into red and Cr into blue) cost no pass of their own: they are
// folded into the conversion. Also turns packed RGB pixels through the same
// controls. Coefficients are fixed point with 12 fraction bits. Any thread.
class BalancedColours {
public:
    // The conversion of 8-bit pictures whose luma weighs red `kr` and blue `kb`,
    // in full (0..255) or limited (16..235, 16..240) range, after `balance`
    // applied the way GStreamer's videobalance applies it to Y'CbCr:
    //   Y' = 16 + (Y - 16) contrast + 255 brightness
    //   Cb', Cr' = (Cb, Cr) turned by hue half-turns, times saturation
    // (without its clamping of the balanced Y'CbCr, which only shows on colours
    // pushed out of range).
    static BalancedColours forYuv(const MediaGraph::ColorBalance &balance, double kr, double kb,
                                  bool fullRange);
    // `balance` on RGB pixels as videobalance applies it to them: through
    // limited-range BT.601 Y'CbCr and back.
    static BalancedColours forRgb(const MediaGraph::ColorBalance &balance);

    // One row of `width` pixels to B, G, R, 255 bytes at `out`. `u` and `v` hold
    // a sample for every (1 << chromaShift) pixels, the last one rounded up.
    void yuvRow(const std::uint8_t *y, const std::uint8_t *u, const std::uint8_t *v,
                int chromaShift, std::uint8_t *out, int width) const;
    // One row of `width` B, G, R, x pixels to B, G, R, 255 (in place is fine).
    void bgrxRow(const std::uint8_t *in, std::uint8_t *out, int width) const;

private:
    // Rounds the floating-point form out = matrix in + offsets to fixed point.
    BalancedColours(const double (&matrix)[3][3], const double (&offsets)[3]);

    // out[c] = (m[c][0] in0 + m[c][1] (in1 - 128) + m[c][2] (in2 - 128) + offset[c]) >> 12;
    // for Y'CbCr in0..2 are Y, Cb, Cr, with R, G, B out; offsets are multiples of
    // 64 there so the SIMD kernel carries them in 16 bits.
    std::array<std::array<std::int32_t, 3>, 3> m_matrix{};
    std::array<std::int32_t, 3> m_offset{};
    // The SIMD kernels take pixels as pairs (Y, Cb - 128) and (Cr - 128, 64) and
    // multiply-add them against these per channel: (m0, m1) and (m2, offset / 64).
    std::array<std::int32_t, 3> m_yuPairs{};
    std::array<std::int32_t, 3> m_vPairs{};

    int pixel(int channel, int in0, int in1, int in2) const;
};
