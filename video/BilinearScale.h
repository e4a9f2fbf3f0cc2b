#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Bilinear scaling of 8-bit planes with centred samples (output i samples the
// source at (i + 0.5) * from / to - 0.5, clamped to the plane). libyuv's general
// scaler gathers every pixel on its own across; here a table made once per size
// lets each group of 8 outputs come from one 16-byte load, a byte shuffle and a
// multiply-add. A row shrunk to less than half is first halved across (each
// pair of samples averaged) until it is no more than twice the output, which
// also keeps its fine detail from aliasing as two taps alone would.
namespace bilinear {

// Eight output bytes of a row: each takes two bytes of the 16 from `start`,
// weighted by 7-bit weights summing to 128.
struct Group {
    std::int32_t start = 0;
    std::array<std::uint8_t, 16> pairs{};  // each output's two bytes, from start
    std::array<std::int8_t, 16> weights{}; // and their weights
};

// How a row of `from` samples becomes one of `to`: halved across `halvings()`
// times, then each output taken from the halved row through a table. Samples
// have `channels` interleaved bytes, each filtered on its own: 1 for a plane, 2
// for the UV pairs of NV12.
class RowTable {
public:
    RowTable() = default;
    RowTable(int from, int to, int channels);

    bool isFor(int from, int to, int channels) const {
        return from == m_rowFrom && to == m_to && channels == m_channels;
    }
    int rowBytes() const { return m_rowFrom * m_channels; } // of the row before halving
    int halvings() const { return m_halvings; }
    int channels() const { return m_channels; }
    int sourceBytes() const { return m_from * m_channels; } // of the row the groups read
    int bytes() const { return m_to * m_channels; }
    const std::vector<Group> &groups() const { return m_groups; }

private:
    int m_rowFrom = 0;
    int m_halvings = 0;
    int m_from = 0; // m_rowFrom halved m_halvings times: no more than twice m_to
    int m_to = 0;
    int m_channels = 0;
    std::vector<Group> m_groups; // the last may be partly used
};

// A row of `samples` samples of `channels` bytes at `src` halved across into
// (samples + 1) / 2 at `dst`: each the mean of a pair, rounded up or down as
// `roundUp` says (halvings in turn take turns, so that rounding does not add
// up), an odd last sample taken as it is.
using HalvingKernel = void (*)(const std::uint8_t *src, int samples, int channels, bool roundUp,
                               std::uint8_t *dst);

// The portable halving kernel.
void plainHalving(const std::uint8_t *src, int samples, int channels, bool roundUp,
                  std::uint8_t *dst);

// The SSSE3 halving kernel, byte for byte the same as plainHalving and reading
// no byte past the row; null where the processor has no SSSE3.
HalvingKernel simdHalving();

// Asks for the `bytes` bytes at `data` to be brought into the cache.
void prefetch(const void *data, std::size_t bytes);

// Where scaleRows reads the rows of its source plane.
class SourceRows {
public:
    // Row `y`, RowTable::rowBytes() bytes; it stays readable while row() is
    // asked for no more than one other row.
    virtual const std::uint8_t *row(int y) = 0;
    // Asks for what row(y) will read to be brought into the cache, ahead of
    // the call; `bytes` is RowTable::rowBytes().
    virtual void prefetchRow(int y, int bytes) = 0;

protected:
    ~SourceRows() = default;
};

// The rows of an 8-bit plane in memory.
class PlaneRows final : public SourceRows {
public:
    PlaneRows(const std::uint8_t *plane, std::ptrdiff_t stride)
        : m_plane(plane), m_stride(stride) {}
    const std::uint8_t *row(int y) override { return m_plane + y * m_stride; }
    void prefetchRow(int y, int bytes) override { prefetch(row(y), std::size_t(bytes)); }

private:
    const std::uint8_t *m_plane;
    std::ptrdiff_t m_stride;
};

// One row of table.sourceBytes() bytes at `src` to table.bytes() at `dst`.
using RowKernel = void (*)(const RowTable &table, const std::uint8_t *src, std::uint8_t *dst);

// The portable kernel.
void plainRow(const RowTable &table, const std::uint8_t *src, std::uint8_t *dst);

// The SSSE3 kernel, byte for byte the same as plainRow and reading no byte past
// the row; null where the processor has no SSSE3.
RowKernel simdRow();

// Output rows firstRow .. firstRow + rows - 1 of a plane of `fromRows` rows
// read from `source` scaled to `toRows` rows, across through `table`: each
// blends its two source rows (libyuv's InterpolatePlane) into `rowBuffer`,
// halves that as the table says, then scales it. The source rows of the output
// row after next are asked for ahead: a picture just decoded on another core
// is mostly outside this one's cache.
void scaleRows(SourceRows &source, int fromRows, int toRows, int firstRow, int rows,
               const RowTable &table, std::uint8_t *dst, std::ptrdiff_t dstStride,
               std::vector<std::uint8_t> &rowBuffer);

} // namespace bilinear
