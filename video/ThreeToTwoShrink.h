#pragma once

#include <cstddef>
#include <cstdint>

// Shrinks 8-bit planes by exactly 3:2 in both directions, as bilinear filtering
// with centred samples does: output sample i lies at source 1.5 i + 0.25, so
// every 3 x 3 block of the source gives 2 x 2 outputs, each weighted 9:3:3:1
// towards its own corner and rounded once. This is 1080p shown 720 rows high (a
// 720p window or screen), where libyuv's general bilinear scaler, gathering
// every pixel on its own, costs several times the colour conversion.
namespace threetotwo {

// Three source rows at `src` to two output rows at `dst`, `bytes` long each (a
// multiple of 2 * channels). Samples have `channels` interleaved bytes, each
// filtered on its own: 1 for a plane, 2 for the UV pairs of NV12.
using RowKernel = void (*)(const std::uint8_t *src, std::ptrdiff_t srcStride, std::uint8_t *dst,
                           std::ptrdiff_t dstStride, int bytes, int channels);

// The portable kernel.
void plainRows(const std::uint8_t *src, std::ptrdiff_t srcStride, std::uint8_t *dst,
               std::ptrdiff_t dstStride, int bytes, int channels);

// The SSSE3 kernel, byte for byte the same as plainRows; null where the
// processor has no SSSE3.
RowKernel simdRows();

// `rows` output rows (even) from 3 * rows / 2 source rows, with the fastest kernel.
void shrinkPlane(const std::uint8_t *src, std::ptrdiff_t srcStride, std::uint8_t *dst,
                 std::ptrdiff_t dstStride, int bytes, int rows, int channels);

} // namespace threetotwo
