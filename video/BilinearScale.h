#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Bilinear scaling of 8-bit planes with centred samples (output i samples the
// source at (i + 0.5) * from / to - 0.5, clamped to the plane), for rows that
// grow or shrink to no less than half. libyuv's general scaler gathers every
// pixel on its own across; here a table made once per size lets each group of
// 8 outputs come from one 16-byte load, a byte shuffle and a multiply-add.
namespace bilinear {

// Eight output bytes of a row: each takes two bytes of the 16 from `start`,
// weighted by 7-bit weights summing to 128.
struct Group {
    std::int32_t start = 0;
    std::array<std::uint8_t, 16> pairs{};  // each output's two bytes, from start
    std::array<std::int8_t, 16> weights{}; // and their weights
};

// Where the outputs of a row of `to` samples come from in a row of `from`
// (to no more than twice from). Samples have `channels` interleaved bytes, each
// filtered on its own: 1 for a plane, 2 for the UV pairs of NV12.
class RowTable {
public:
    RowTable() = default;
    RowTable(int from, int to, int channels);

    bool isFor(int from, int to, int channels) const {
        return from == m_from && to == m_to && channels == m_channels;
    }
    int sourceBytes() const { return m_from * m_channels; }
    int bytes() const { return m_to * m_channels; }
    const std::vector<Group> &groups() const { return m_groups; }

private:
    int m_from = 0;
    int m_to = 0;
    int m_channels = 0;
    std::vector<Group> m_groups; // the last may be partly used
};

// Whether rows of `from` samples scale to `to` through a RowTable.
inline bool fits(int from, int to) {
    return from <= 2 * to;
}

// One row of table.sourceBytes() bytes at `src` to table.bytes() at `dst`.
using RowKernel = void (*)(const RowTable &table, const std::uint8_t *src, std::uint8_t *dst);

// The portable kernel.
void plainRow(const RowTable &table, const std::uint8_t *src, std::uint8_t *dst);

// The SSSE3 kernel, byte for byte the same as plainRow and reading no byte past
// the row; null where the processor has no SSSE3.
RowKernel simdRow();

// Output rows firstRow .. firstRow + rows - 1 of a plane of `fromRows` rows at
// `src` scaled to `toRows` rows, across through `table`: each blends its two
// source rows (libyuv's InterpolatePlane) into `rowBuffer`, then scales that.
void scaleRows(const std::uint8_t *src, std::ptrdiff_t srcStride, int fromRows, int toRows,
               int firstRow, int rows, const RowTable &table, std::uint8_t *dst,
               std::ptrdiff_t dstStride, std::vector<std::uint8_t> &rowBuffer);

} // namespace bilinear
