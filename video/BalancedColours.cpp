/*
 * Turns brightness, contrast, saturation and hue into one matrix and offset per output channel,
 * then runs rows of pixels through them. The factories build the mapping in floating point as an
 * Affine, and the private constructor rounds it to integers once, both as plain coefficients and
 * as packed 16-bit pairs for SIMD. yuvRow goes through AVX2, SSE2 and finally pixel(), all giving
 * the same bytes, while bgrxRow uses pixel() alone. The input columns differ, so an object from
 * forYuv belongs with yuvRow and one from forRgb with bgrxRow. Rows only read the finished tables.
 */
#include "video/BalancedColours.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "video/X86Simd.h"

namespace {

// SIMD holds each weight in a signed 16-bit half, so with 12 fraction bits a coefficient must stay
// within -8 to just under 8. More fraction bits would narrow that range.
constexpr int kFractionBits = 12;
constexpr double kOne = 1 << kFractionBits;

// out = m in + offset on raw 8-bit values, in floating point.
struct Affine {
    double m[3][3]{};
    double offset[3]{};

    // Substituting one map into the other gives m (first.m in + first.offset) + offset, so first's
    // offset has to pass through this matrix too. The sums rely on both.m starting at zero.
    Affine after(const Affine &first) const {
        Affine both;
        for (int r = 0; r < 3; ++r) {
            both.offset[r] = offset[r];
            for (int c = 0; c < 3; ++c) {
                both.offset[r] += m[r][c] * first.offset[c];
                for (int k = 0; k < 3; ++k)
                    both.m[r][c] += m[r][k] * first.m[k][c];
            }
        }
        return both;
    }
};

// The clamps bound the coefficients: at most 2 x 255/219, about 2.33, for luma and a little over 4
// for chroma with BT.601 weights, well inside the 16-bit pairs. kr + kb must be below 1, as
// green's weights divide by kg.
Affine balancedYuvToRgb(const MediaGraph::ColorBalance &balance, double kr, double kb,
                        bool fullRange) {
    const double brightness = std::clamp(balance.brightness, -1., 1.);
    const double contrast = std::clamp(balance.contrast, 0., 2.);
    const double saturation = std::clamp(balance.saturation, 0., 2.);
    const double turn = std::numbers::pi * std::clamp(balance.hue, -1., 1.);
    const double kg = 1 - kr - kb;
    // One luma level and one chroma level in RGB levels, and luma's black.
    const double luma = fullRange ? 1 : 255. / 219;
    const double chroma = fullRange ? 1 : 255. / 224;
    // Only the black level depends on the range; contrast pivots on 16 either way. In full range
    // at contrast 2 the offset is 16 - 32 = -16, so Y = 16 stays at 2 x 16 - 16 = 16.
    const double black = fullRange ? 0 : 16;
    // The weights of the balanced Cb and Cr in red, green and blue.
    const double weights[3][2] = {
        {0, 2 * (1 - kr)}, {-2 * (1 - kb) * kb / kg, -2 * (1 - kr) * kr / kg}, {2 * (1 - kb), 0}};
    // Cb' = s (cos Cb + sin Cr), Cr' = s (-sin Cb + cos Cr), both about 128.
    const double c = std::cos(turn) * saturation;
    const double s = std::sin(turn) * saturation;
    Affine rgb;
    for (int ch = 0; ch < 3; ++ch) {
        const double wb = chroma * weights[ch][0];
        const double wr = chroma * weights[ch][1];
        rgb.m[ch][0] = luma * contrast;
        // Comes from putting Cb' and Cr' into wb Cb' + wr Cr' and collecting the terms in Cb, then
        // those in Cr on the next line. At a hue of 0.5 the cosine is 0 and the sine 1, so each
        // channel swaps its two chroma weights, one of them negated.
        rgb.m[ch][1] = wb * c - wr * s;
        rgb.m[ch][2] = wb * s + wr * c;
        // Affine works on raw samples, so the 128 centre of both chroma inputs is moved into the
        // offset here. It uses the two coefficients just set and must follow them.
        rgb.offset[ch] = luma * (16 - 16 * contrast + 255 * brightness - black) -
                         128 * (rgb.m[ch][1] + rgb.m[ch][2]);
    }
    return rgb;
}

// The pair of 16-bit weights (low, high) as one 32-bit lane.
std::int32_t weightPair(std::int32_t low, std::int32_t high) {
    // Casting to 16 bits first keeps a negative low weight from spreading its sign over the high
    // one: (-1, 2) packs to 0x0002FFFF. Values outside 16 bits would wrap silently.
    return static_cast<std::int32_t>(std::uint32_t(std::uint16_t(high)) << 16 | std::uint16_t(low));
}

} // namespace

BalancedColours::BalancedColours(const double (&matrix)[3][3], const double (&offsets)[3]) {
    for (std::size_t ch = 0; ch < 3; ++ch) {
        for (std::size_t i = 0; i < 3; ++i)
            m_matrix[ch][i] = static_cast<std::int32_t>(std::lround(matrix[ch][i] * kOne));
        // Inputs 1 and 2 are taken about 128; half a level rounds.
        const double offset = offsets[ch] + 128 * (matrix[ch][1] + matrix[ch][2]) + 0.5;
        // Rounding to 64/4096 of a level lets the kernels rebuild the offset exactly as 64 x
        // (offset / 64). pixel() uses the same rounded value, which keeps the scalar tail equal to
        // the SIMD part. For neutral limited-range BT.601 the offset is -18.63 + 0.5 = -18.13
        // levels, stored as -1160 x 64 = -74240.
        m_offset[ch] = static_cast<std::int32_t>(std::lround(offset * kOne / 64)) * 64;
        m_yuPairs[ch] = weightPair(m_matrix[ch][0], m_matrix[ch][1]);
        // A signed 16-bit count of 1/64 levels reaches about 512 levels either way.
        m_vPairs[ch] = weightPair(m_matrix[ch][2], std::clamp(m_offset[ch] / 64, -32768, 32767));
    }
}

BalancedColours BalancedColours::forYuv(const MediaGraph::ColorBalance &balance, double kr,
                                        double kb, bool fullRange) {
    const Affine rgb = balancedYuvToRgb(balance, kr, kb, fullRange);
    return BalancedColours(rgb.m, rgb.offset);
}

BalancedColours BalancedColours::forRgb(const MediaGraph::ColorBalance &balance) {
    // videobalance's RGB path: limited-range BT.601 both ways, in integers of
    // 1/256 that drop the fraction (half a level low on average) at each step.
    const Affine toYcc{{{66. / 256, 129. / 256, 25. / 256},
                        {-38. / 256, -74. / 256, 112. / 256},
                        {112. / 256, -94. / 256, -18. / 256}},
                       {16 - 0.5, 128 - 0.5, 128 - 0.5}};
    // Limited range whatever the caller's picture is, because toYcc produces luma from 16 and
    // chroma about 128.
    Affine balanced = balancedYuvToRgb(balance, 0.299, 0.114, false);
    for (double &offset : balanced.offset)
        offset -= 0.5;
    // The order matters: toYcc acts on the pixel first and the balance on its result. Composing
    // them leaves one matrix whose inputs are red, green and blue.
    const Affine rgb = balanced.after(toYcc);
    return BalancedColours(rgb.m, rgb.offset);
}

// Channels 0, 1, 2 are red, green, blue. The right shift rounds down, also for negative sums, and
// the half level in the offset makes that round to nearest. With neutral limited BT.601 and grey
// chroma, Y = 235 gives (4769 x 235 - 74240) >> 12 = 255, and Y = 16 gives 2064 >> 12 = 0.
int BalancedColours::pixel(int channel, int in0, int in1, int in2) const {
    const auto &k = m_matrix[std::size_t(channel)];
    const int sum =
        k[0] * in0 + k[1] * (in1 - 128) + k[2] * (in2 - 128) + m_offset[std::size_t(channel)];
    return std::clamp(sum >> kFractionBits, 0, 255);
}

#if defined(__x86_64__)
namespace {

// Sixteen chroma samples, less 128, for pixels x .. x + 15.
QIMS_AVX2 inline __m256i chromaWords(const std::uint8_t *plane, int x, int chromaShift) {
    __m128i bytes;
    // Any shift other than 0 is handled as halved chroma, so chromaShift must be 0 or 1. Eight
    // samples are loaded and each doubled to cover two pixels, which needs an even x.
    if (chromaShift) {
        bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(plane + (x >> 1)));
        bytes = _mm_unpacklo_epi8(bytes, bytes);
    } else {
        bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + x));
    }
    return _mm256_sub_epi16(_mm256_cvtepu8_epi16(bytes), _mm256_set1_epi16(128));
}

// One channel of sixteen pixels: each 128-bit lane holds eight, the "low"
// pairs the first four of each lane and the "high" pairs the last four. The
// bytes come out in each lane's low half.
QIMS_AVX2 inline __m256i channelBytes(__m256i yuLow, __m256i yuHigh, __m256i vLow, __m256i vHigh,
                                      __m256i yuWeights, __m256i vWeights) {
    // Each 32-bit lane becomes Y m0 + (Cb - 128) m1 + (Cr - 128) m2 + 64 (offset / 64), the same
    // sum pixel() forms.
    const __m256i low = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(yuLow, yuWeights), _mm256_madd_epi16(vLow, vWeights)),
        kFractionBits);
    const __m256i high = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(yuHigh, yuWeights), _mm256_madd_epi16(vHigh, vWeights)),
        kFractionBits);
    // The two saturating packs replace pixel()'s clamp: -20 ends as 0 and 300 as 255. They work
    // within 128-bit lanes, as the unpacks did, so pixel order is restored.
    const __m256i words = _mm256_packs_epi32(low, high); // pixels 0-7 | 8-15
    return _mm256_packus_epi16(words, words);
}

// The AVX2 kernel: sixteen pixels a step, byte for byte as the SSE2 one does
// eight. Returns how many pixels of the row it wrote.
QIMS_AVX2 int yuvRowAvx2(const std::array<std::int32_t, 3> &yuPairs,
                         const std::array<std::int32_t, 3> &vPairs, const std::uint8_t *y,
                         const std::uint8_t *u, const std::uint8_t *v, int chromaShift,
                         std::uint8_t *out, int width) {
    const __m256i sixtyFour = _mm256_set1_epi16(64);
    const __m256i opaque = _mm256_set1_epi8(-1);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i luma =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(y + x)));
        const __m256i cb = chromaWords(u, x, chromaShift);
        const __m256i cr = chromaWords(v, x, chromaShift);
        const __m256i yuLow = _mm256_unpacklo_epi16(luma, cb);
        const __m256i yuHigh = _mm256_unpackhi_epi16(luma, cb);
        const __m256i vLow = _mm256_unpacklo_epi16(cr, sixtyFour);
        const __m256i vHigh = _mm256_unpackhi_epi16(cr, sixtyFour);
        __m256i bgr[3];
        // Channels are stored reversed because the output bytes run blue, green, red.
        for (std::size_t ch = 0; ch < 3; ++ch)
            bgr[2 - ch] = channelBytes(yuLow, yuHigh, vLow, vHigh, _mm256_set1_epi32(yuPairs[ch]),
                                       _mm256_set1_epi32(vPairs[ch]));
        const __m256i bg = _mm256_unpacklo_epi8(bgr[0], bgr[1]);
        const __m256i ra = _mm256_unpacklo_epi8(bgr[2], opaque);
        const __m256i first = _mm256_unpacklo_epi16(bg, ra);  // pixels 0-3 | 8-11
        const __m256i second = _mm256_unpackhi_epi16(bg, ra); // pixels 4-7 | 12-15
        // The unpacks left pixels 0-3 and 8-11 together, so the low lanes of both registers are
        // joined for the first 32 bytes and the high lanes for the next.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * x),
                            _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * x + 32),
                            _mm256_permute2x128_si256(first, second, 0x31));
    }
    return x;
}

} // namespace
#endif

// Each stage continues at the x where the last one stopped. With AVX2 a row of 30 pixels takes 16
// there, 8 in SSE2 and 6 in the scalar loop; without it SSE2 does 24.
void BalancedColours::yuvRow(const std::uint8_t *y, const std::uint8_t *u, const std::uint8_t *v,
                             int chromaShift, std::uint8_t *out, int width) const {
    int x = 0;
#if defined(__x86_64__)
    if (processorHasAvx2())
        x = yuvRowAvx2(m_yuPairs, m_vPairs, y, u, v, chromaShift, out, width);
    // Eight pixels at a time (SSE2, which every x86-64 has).
    __m128i yuWeights[3];
    __m128i vWeights[3];
    for (std::size_t ch = 0; ch < 3; ++ch) {
        yuWeights[ch] = _mm_set1_epi32(m_yuPairs[ch]);
        vWeights[ch] = _mm_set1_epi32(m_vPairs[ch]);
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i centre = _mm_set1_epi16(128);
    const __m128i sixtyFour = _mm_set1_epi16(64);
    const __m128i opaque = _mm_set1_epi8(-1);
    // Captures x by reference, so every call reads at the loop's current position.
    const auto chromaOf = [&](const std::uint8_t *plane) {
        __m128i bytes;
        if (chromaShift) {
            std::int32_t four;
            // Exactly four bytes serve eight pixels at halved chroma; a wider load could run past
            // the end of the plane. memcpy also asks for no alignment.
            std::memcpy(&four, plane + (x >> 1), sizeof four);
            bytes = _mm_cvtsi32_si128(four);
            bytes = _mm_unpacklo_epi8(bytes, bytes);
        } else {
            bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(plane + x));
        }
        return _mm_sub_epi16(_mm_unpacklo_epi8(bytes, zero), centre);
    };
    for (; x + 8 <= width; x += 8) {
        const __m128i luma =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(y + x)), zero);
        const __m128i cb = chromaOf(u);
        const __m128i cr = chromaOf(v);
        const __m128i yuLow = _mm_unpacklo_epi16(luma, cb);
        const __m128i yuHigh = _mm_unpackhi_epi16(luma, cb);
        const __m128i vLow = _mm_unpacklo_epi16(cr, sixtyFour);
        const __m128i vHigh = _mm_unpackhi_epi16(cr, sixtyFour);
        const auto channel = [&](std::size_t ch) {
            const __m128i low = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yuLow, yuWeights[ch]),
                                                             _mm_madd_epi16(vLow, vWeights[ch])),
                                               kFractionBits);
            const __m128i high = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yuHigh, yuWeights[ch]),
                                                              _mm_madd_epi16(vHigh, vWeights[ch])),
                                                kFractionBits);
            const __m128i words = _mm_packs_epi32(low, high);
            return _mm_packus_epi16(words, words);
        };
        const __m128i bg = _mm_unpacklo_epi8(channel(2), channel(1));
        const __m128i ra = _mm_unpacklo_epi8(channel(0), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * x), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * x + 16), _mm_unpackhi_epi16(bg, ra));
    }
#endif
    // Handles what is left of the row, or all of it off x86-64. At width 5 and shift 1 the last
    // pixel, x = 4, reads chroma sample 2, which is why the planes need their count rounded up.
    for (; x < width; ++x) {
        const int c = x >> chromaShift;
        std::uint8_t *px = out + 4 * x;
        px[0] = std::uint8_t(pixel(2, y[x], u[c], v[c]));
        px[1] = std::uint8_t(pixel(1, y[x], u[c], v[c]));
        px[2] = std::uint8_t(pixel(0, y[x], u[c], v[c]));
        px[3] = 255;
    }
}

void BalancedColours::bgrxRow(const std::uint8_t *in, std::uint8_t *out, int width) const {
    for (int x = 0; x < width; ++x) {
        // All three colours are read before anything is written, which is what allows out to equal
        // in. The fourth input byte is ignored.
        const int b = in[4 * x];
        const int g = in[4 * x + 1];
        const int r = in[4 * x + 2];
        std::uint8_t *px = out + 4 * x;
        // Red, green, blue is the column order of forRgb's matrix. pixel() takes 128 off green and
        // blue as it does for chroma, and the constructor has already made up for that in the
        // offset.
        px[0] = std::uint8_t(pixel(2, r, g, b));
        px[1] = std::uint8_t(pixel(1, r, g, b));
        px[2] = std::uint8_t(pixel(0, r, g, b));
        px[3] = 255;
    }
}
