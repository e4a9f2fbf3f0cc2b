#include "video/BilinearScale.h"

#include <algorithm>
#include <cassert>
#include <libyuv/planar_functions.h>

#include "video/X86Simd.h"

namespace bilinear {

namespace {

// Where output `i` of `to` samples lies in `from` samples, in 1/`unit` steps,
// rounded to the nearest step and clamped to the first and last sample.
int position(int i, int from, int to, int unit) {
    // ((2i + 1) from / 2to - 1/2) * unit, rounded.
    const std::int64_t twice = std::int64_t{2 * i + 1} * from * unit - std::int64_t{to} * unit;
    // Division truncates towards zero, which the clamp makes right below 0.
    const std::int64_t rounded = (twice + to) / (2 * std::int64_t{to});
    return int(std::clamp<std::int64_t>(rounded, 0, std::int64_t{from - 1} * unit));
}

// Outputs first .. last - 1 of a row, one at a time.
void plainOutputs(const RowTable &table, const std::uint8_t *src, std::uint8_t *dst, int first,
                  int last) {
    const std::vector<Group> &groups = table.groups();
    for (int i = first; i < last; ++i) {
        const Group &group = groups[std::size_t(i) / 8];
        const std::uint8_t *s = src + group.start;
        const int k = 2 * (i % 8);
        const int sum =
            s[group.pairs[k]] * group.weights[k] + s[group.pairs[k + 1]] * group.weights[k + 1];
        dst[i] = std::uint8_t((sum + 64) >> 7);
    }
}

// Outputs first .. last - 1 of a halved row, one at a time.
void plainHalves(const std::uint8_t *src, int samples, int channels, bool roundUp,
                 std::uint8_t *dst, int first, int last) {
    for (int i = first; i < last; ++i) {
        const int sample = i / channels;
        const int c = i % channels;
        const int left = 2 * sample;
        const int right = std::min(left + 1, samples - 1);
        const int sum = src[left * channels + c] + src[right * channels + c];
        dst[i] = std::uint8_t((sum + (roundUp ? 1 : 0)) >> 1);
    }
}

// How often a row of `from` samples halves to be no more than twice `to`.
int halvingsFor(int from, int to) {
    int halvings = 0;
    for (; from > 2 * to; from = (from + 1) / 2)
        ++halvings;
    return halvings;
}

int halved(int samples, int times) {
    for (int i = 0; i < times; ++i)
        samples = (samples + 1) / 2;
    return samples;
}

} // namespace

RowTable::RowTable(int rowFrom, int to, int channels)
    : m_rowFrom(rowFrom), m_halvings(halvingsFor(rowFrom, to)), m_from(halved(rowFrom, m_halvings)),
      m_to(to), m_channels(channels), m_groups(std::size_t(to * channels + 7) / 8) {
    const int from = m_from;
    const int sourceBytes = from * channels;
    const int bytes = to * channels;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        Group &group = m_groups[g];
        std::array<int, 16> source{};
        for (int k = 0; k < 8; ++k) {
            // Past the row's end the group repeats its last output.
            const int byte = std::min(int(g) * 8 + k, bytes - 1);
            const int x = position(byte / channels, from, to, 128);
            const int left = x >> 7;
            const int weight = x & 127;
            const int c = byte % channels;
            source[2 * k] = left * channels + c;
            // A whole left sample is taken twice at 64, as a weight of 128 is
            // out of a signed byte's reach.
            source[2 * k + 1] = weight ? source[2 * k] + channels : source[2 * k];
            group.weights[2 * k] = std::int8_t(weight ? 128 - weight : 64);
            group.weights[2 * k + 1] = std::int8_t(weight ? weight : 64);
        }
        // The 16 bytes read lie inside the row where it has that many.
        group.start = std::max(0, std::min(source[0], sourceBytes - 16));
        for (int k = 0; k < 16; ++k) {
            // Eight outputs span at most 16 bytes while the row shrinks to no less than half.
            assert(source[k] - group.start < 16);
            group.pairs[k] = std::uint8_t(source[k] - group.start);
        }
    }
}

void prefetch(const void *data, std::size_t bytes) {
    constexpr std::uintptr_t kCacheLine = 64;
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    for (std::uintptr_t line = first & ~(kCacheLine - 1); line < first + bytes; line += kCacheLine)
        __builtin_prefetch(reinterpret_cast<const void *>(line));
}

void plainRow(const RowTable &table, const std::uint8_t *src, std::uint8_t *dst) {
    plainOutputs(table, src, dst, 0, table.bytes());
}

void plainHalving(const std::uint8_t *src, int samples, int channels, bool roundUp,
                  std::uint8_t *dst) {
    plainHalves(src, samples, channels, roundUp, dst, 0, (samples + 1) / 2 * channels);
}

#ifdef QIMS_X86
namespace {

// Eight outputs of `group`, as 16-bit values.
QIMS_SSSE3 __m128i outputs(const std::uint8_t *src, const Group &group) {
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + group.start));
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i *>(group.pairs.data()));
    const __m128i weights =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(group.weights.data()));
    const __m128i sum = _mm_maddubs_epi16(_mm_shuffle_epi8(loaded, pairs), weights);
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(64)), 7);
}

// Two groups at a time while whole, then the tail with the plain kernel.
QIMS_SSSE3 void ssse3Row(const RowTable &table, const std::uint8_t *src, std::uint8_t *dst) {
    const int bytes = table.bytes();
    // A row shorter than one load is left to the plain kernel.
    const int whole = table.sourceBytes() >= 16 ? bytes / 8 : 0;
    const Group *groups = table.groups().data();
    int g = 0;
    for (; g + 2 <= whole; g += 2) {
        const __m128i packed =
            _mm_packus_epi16(outputs(src, groups[g]), outputs(src, groups[g + 1]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + g * 8), packed);
    }
    for (; g < whole; ++g) {
        const __m128i out = outputs(src, groups[g]);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + g * 8), _mm_packus_epi16(out, out));
    }
    plainOutputs(table, src, dst, g * 8, bytes);
}

// The means of the eight pairs of bytes the 16 at `src` hold, once `order` has
// put each pair side by side, as 16-bit values; `rounding` is added to each sum.
QIMS_SSSE3 __m128i pairMeans(const std::uint8_t *src, __m128i order, __m128i rounding) {
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    const __m128i sums = _mm_maddubs_epi16(_mm_shuffle_epi8(loaded, order), _mm_set1_epi8(1));
    return _mm_srli_epi16(_mm_add_epi16(sums, rounding), 1);
}

// Sixteen output bytes from each 32 of the row, then the tail with the plain kernel.
QIMS_SSSE3 void ssse3Halving(const std::uint8_t *src, int samples, int channels, bool roundUp,
                             std::uint8_t *dst) {
    // The bytes of a plane's pairs lie side by side; a UV pair's U (and V) two apart.
    const __m128i order = channels == 1
                              ? _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)
                              : _mm_setr_epi8(0, 2, 1, 3, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14, 13, 15);
    const __m128i rounding = _mm_set1_epi16(roundUp ? 1 : 0);
    const int whole = samples * channels / 32 * 16;
    for (int i = 0; i < whole; i += 16) {
        const __m128i halves = _mm_packus_epi16(pairMeans(src + 2 * i, order, rounding),
                                                pairMeans(src + 2 * i + 16, order, rounding));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), halves);
    }
    plainHalves(src, samples, channels, roundUp, dst, whole, (samples + 1) / 2 * channels);
}

} // namespace
#endif

RowKernel simdRow() {
#ifdef QIMS_X86
    if (processorHasSsse3())
        return ssse3Row;
#endif
    return nullptr;
}

HalvingKernel simdHalving() {
#ifdef QIMS_X86
    if (processorHasSsse3())
        return ssse3Halving;
#endif
    return nullptr;
}

void scaleRows(SourceRows &source, int fromRows, int toRows, int firstRow, int rows,
               const RowTable &table, std::uint8_t *dst, std::ptrdiff_t dstStride,
               std::vector<std::uint8_t> &rowBuffer) {
    static const RowKernel kernel = simdRow() ? simdRow() : plainRow;
    static const HalvingKernel halve = simdHalving() ? simdHalving() : plainHalving;
    // The blended row, then room for its first halving; later ones go back and
    // forth between the two.
    const std::size_t blendedBytes = std::size_t(table.rowBytes());
    rowBuffer.resize(blendedBytes + (blendedBytes + 1) / 2 + std::size_t(table.channels()));
    std::array<std::uint8_t *, 2> halves{rowBuffer.data() + blendedBytes, rowBuffer.data()};
    // How far ahead source rows are asked for; further ahead measured no better.
    constexpr int kRowsAhead = 2;
    for (int row = 0; row < rows; ++row) {
        if (firstRow + row + kRowsAhead < toRows) {
            const int ahead = position(firstRow + row + kRowsAhead, fromRows, toRows, 256);
            source.prefetchRow(ahead >> 8, table.rowBytes());
            if (ahead & 255)
                source.prefetchRow((ahead >> 8) + 1, table.rowBytes());
        }
        const int y = position(firstRow + row, fromRows, toRows, 256);
        const std::uint8_t *line = source.row(y >> 8);
        if (y & 255) {
            const std::uint8_t *next = source.row((y >> 8) + 1);
            libyuv::InterpolatePlane(line, 0, next, 0, rowBuffer.data(), 0, table.rowBytes(), 1,
                                     y & 255);
            line = rowBuffer.data();
        }
        int samples = table.rowBytes() / table.channels();
        for (int h = 0; h < table.halvings(); ++h) {
            std::uint8_t *half = halves[std::size_t(h % 2)];
            halve(line, samples, table.channels(), h % 2 == 0, half);
            line = half;
            samples = (samples + 1) / 2;
        }
        kernel(table, line, dst + row * dstStride);
    }
}

} // namespace bilinear
