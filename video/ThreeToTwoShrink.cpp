#include "video/ThreeToTwoShrink.h"

#include "video/X86Simd.h"

namespace threetotwo {

// Across, each output takes 3a + b of the two source samples nearest it in its
// row (at most 1020); down, 3 times that of the nearer outer row plus that of
// the middle row; one rounding at the end, dividing by 16.
void plainRows(const std::uint8_t *src, std::ptrdiff_t srcStride, std::uint8_t *dst,
               std::ptrdiff_t dstStride, int bytes, int channels) {
    const auto near = [](int a, int b) { return 3 * a + b; };
    const auto round = [](int sum) { return static_cast<std::uint8_t>((sum + 8) >> 4); };
    for (int x = 0; x < bytes; x += 2 * channels) {
        const std::uint8_t *group = src + x / 2 * 3;
        for (int c = 0; c < channels; ++c) {
            int left[3];
            int right[3];
            for (int row = 0; row < 3; ++row) {
                const std::uint8_t *s = group + row * srcStride + c;
                left[row] = near(s[0], s[channels]);
                right[row] = near(s[2 * channels], s[channels]);
            }
            dst[x + c] = round(near(left[0], left[1]));
            dst[x + channels + c] = round(near(right[0], right[1]));
            dst[dstStride + x + c] = round(near(left[2], left[1]));
            dst[dstStride + x + channels + c] = round(near(right[2], right[1]));
        }
    }
}

#ifdef QIMS_X86
namespace {

// Eight unrounded outputs across one row from the 16 bytes at `src`: pshufb
// lines up the pair of bytes each output takes, pmaddubsw weighs them.
QIMS_SSSE3 __m128i across(const std::uint8_t *src, __m128i order, __m128i weights) {
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    return _mm_maddubs_epi16(_mm_shuffle_epi8(loaded, order), weights);
}

// 3 near + middle, rounded: the vertical blend of rows made by across().
QIMS_SSSE3 __m128i down(__m128i nearRow, __m128i middle) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(nearRow, _mm_set1_epi16(3)), middle);
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(8)), 4);
}

// 16 output bytes of each row from 24 source bytes, read as two loads 8 apart.
QIMS_SSSE3 void ssse3Rows(const std::uint8_t *src, std::ptrdiff_t srcStride, std::uint8_t *dst,
                          std::ptrdiff_t dstStride, int bytes, int channels) {
    const bool pairs = channels == 2;
    const __m128i firstOrder =
        pairs ? _mm_setr_epi8(0, 2, 1, 3, 2, 4, 3, 5, 6, 8, 7, 9, 8, 10, 9, 11)
              : _mm_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11);
    // The second load starts 8 bytes on, its first group 4 bytes into it.
    const __m128i secondOrder = _mm_add_epi8(firstOrder, _mm_set1_epi8(4));
    const __m128i weights = pairs ? _mm_setr_epi8(3, 1, 3, 1, 1, 3, 1, 3, 3, 1, 3, 1, 1, 3, 1, 3)
                                  : _mm_setr_epi8(3, 1, 1, 3, 3, 1, 1, 3, 3, 1, 1, 3, 3, 1, 1, 3);
    int x = 0;
    for (; x + 16 <= bytes; x += 16) {
        __m128i rows[3][2];
        for (int row = 0; row < 3; ++row) {
            const std::uint8_t *group = src + row * srcStride + x / 2 * 3;
            rows[row][0] = across(group, firstOrder, weights);
            rows[row][1] = across(group + 8, secondOrder, weights);
        }
        const auto &[top, middle, bottom] = rows;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x),
                         _mm_packus_epi16(down(top[0], middle[0]), down(top[1], middle[1])));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + dstStride + x),
                         _mm_packus_epi16(down(bottom[0], middle[0]), down(bottom[1], middle[1])));
    }
    plainRows(src + x / 2 * 3, srcStride, dst + x, dstStride, bytes - x, channels);
}

} // namespace
#endif

RowKernel simdRows() {
#ifdef QIMS_X86
    if (processorHasSsse3())
        return ssse3Rows;
#endif
    return nullptr;
}

void shrinkPlane(const std::uint8_t *src, std::ptrdiff_t srcStride, std::uint8_t *dst,
                 std::ptrdiff_t dstStride, int bytes, int rows, int channels) {
    static const RowKernel kernel = simdRows() ? simdRows() : plainRows;
    for (int row = 0; row < rows; row += 2)
        kernel(src + row / 2 * 3 * srcStride, srcStride, dst + row * dstStride, dstStride, bytes,
               channels);
}

} // namespace threetotwo
