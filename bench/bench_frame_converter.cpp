// The cost of one decoded picture on its way to the screen: scaled and converted
// to 32-bit RGB of exactly the shown size, as the media graph's frame sink does
// on the streaming thread for every frame.
#include <vector>

#include <benchmark/benchmark.h>

#include "video/FrameConverter.h"

namespace {

// A 4:2:0 picture with some texture, so that no shortcut applies.
struct Picture420 {
    explicit Picture420(QSize size)
        : luma(std::size_t(size.width()) * size.height()),
          chroma(std::size_t((size.width() + 1) / 2) * ((size.height() + 1) / 2)) {
        for (std::size_t i = 0; i < luma.size(); ++i)
            luma[i] = std::uint8_t(16 + (i * 7 + i / 1920) % 220);
        for (std::size_t i = 0; i < chroma.size(); ++i)
            chroma[i] = std::uint8_t(64 + (i * 3) % 128);
        picture.format = PlanarPicture::Format::I420;
        picture.size = size;
        picture.planes = {luma.data(), chroma.data(), chroma.data()};
        picture.strides = {size.width(), (size.width() + 1) / 2, (size.width() + 1) / 2};
        picture.matrix = PlanarPicture::Matrix::BT709;
    }
    std::vector<std::uint8_t> luma;
    std::vector<std::uint8_t> chroma;
    PlanarPicture picture;
};

// Arguments: the picture's width and height, and the shown width and height.
void BM_ScaleAndConvert(benchmark::State &state) {
    const QSize from(int(state.range(0)), int(state.range(1)));
    const QSize to(int(state.range(2)), int(state.range(3)));
    const Picture420 picture(from);
    FrameConverter converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.convert(picture.picture, QRect(QPoint(), from), to));
}
BENCHMARK(BM_ScaleAndConvert)
    ->Args({1920, 1080, 1280, 720}) // 1080p in a 720p window
    ->Args({1920, 1080, 1280, 800}) // 1080p full screen on 1280 x 800, stretched
    ->Args({1280, 720, 693, 390})   // 720p in the main window at its design size
    ->Args({1280, 720, 1280, 720})  // 720p full screen on 1280 x 800: no scaling
    ->Args({1920, 1080, 693, 390})  // 1080p in the main window: shrunk to a third
    ->Args({320, 240, 1067, 800})   // a small clip full screen: enlarged
    ->Unit(benchmark::kMillisecond);

// The colour controls' share: arguments as above, then 0 for untouched controls
// or 1 for all four moved. Fixed iterations, so that an instruction count under
// callgrind divides by a known number.
void BM_ColourControls(benchmark::State &state) {
    const QSize from(int(state.range(0)), int(state.range(1)));
    const QSize to(int(state.range(2)), int(state.range(3)));
    const Picture420 picture(from);
    FrameConverter converter;
    if (state.range(4))
        converter.setBalance({0.1, 1.2, 0.3, 1.4});
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.convert(picture.picture, QRect(QPoint(), from), to));
}
BENCHMARK(BM_ColourControls)
    ->Args({1280, 720, 693, 390, 0}) // 720p in the main window: scaled in bands
    ->Args({1280, 720, 693, 390, 1})
    ->Args({1280, 720, 1280, 720, 0}) // 720p at its own size
    ->Args({1280, 720, 1280, 720, 1})
    ->Args({1920, 1080, 1280, 720, 0}) // 1080p shrunk by 3:2
    ->Args({1920, 1080, 1280, 720, 1})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

// A 10-bit 4:2:0 picture (I420_10LE, as HEVC Main 10 decodes) with texture.
struct Picture420Deep {
    explicit Picture420Deep(QSize size)
        : luma(std::size_t(size.width()) * size.height()),
          chroma(std::size_t((size.width() + 1) / 2) * ((size.height() + 1) / 2)) {
        for (std::size_t i = 0; i < luma.size(); ++i)
            luma[i] = std::uint16_t(64 + (i * 7 + i / 1920) % 876);
        for (std::size_t i = 0; i < chroma.size(); ++i)
            chroma[i] = std::uint16_t(256 + (i * 3) % 512);
        picture.format = PlanarPicture::Format::I420_10;
        picture.size = size;
        const auto *y = reinterpret_cast<const std::uint8_t *>(luma.data());
        const auto *c = reinterpret_cast<const std::uint8_t *>(chroma.data());
        picture.planes = {y, c, c};
        picture.strides = {2 * size.width(), 2 * ((size.width() + 1) / 2),
                           2 * ((size.width() + 1) / 2)};
        picture.matrix = PlanarPicture::Matrix::BT709;
    }
    std::vector<std::uint16_t> luma;
    std::vector<std::uint16_t> chroma;
    PlanarPicture picture;
};

void BM_ScaleAndConvert10Bit(benchmark::State &state) {
    const QSize from(int(state.range(0)), int(state.range(1)));
    const QSize to(int(state.range(2)), int(state.range(3)));
    const Picture420Deep picture(from);
    FrameConverter converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.convert(picture.picture, QRect(QPoint(), from), to));
}
BENCHMARK(BM_ScaleAndConvert10Bit)
    ->Args({1920, 1080, 693, 390})   // 1080p in the main window
    ->Args({1920, 1080, 1280, 720})  // 1080p full screen on 1280 x 800
    ->Args({1920, 1080, 1920, 1080}) // no scaling
    ->Args({1280, 720, 693, 390})    // 720p in the main window
    ->Unit(benchmark::kMillisecond);

// Pictures as playing meets them: each one new, so its planes come from memory,
// not from the cache a benchmark of one picture keeps them in. Arguments: the
// picture's width and height, the shown width and height, and the depth (8 or
// 10 bits). The pictures together are larger than the processor's caches.
template <typename Picture> void convertFromMemory(benchmark::State &state) {
    const QSize from(int(state.range(0)), int(state.range(1)));
    const QSize to(int(state.range(2)), int(state.range(3)));
    std::vector<Picture> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.emplace_back(from);
    FrameConverter converter;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            converter.convert(pictures[next].picture, QRect(QPoint(), from), to));
        next = (next + 1) % pictures.size();
    }
}

void BM_FromMemory(benchmark::State &state) {
    if (state.range(4) == 10)
        convertFromMemory<Picture420Deep>(state);
    else
        convertFromMemory<Picture420>(state);
}
BENCHMARK(BM_FromMemory)
    ->Args({1280, 720, 693, 390, 8})   // 720p in the main window
    ->Args({1280, 720, 693, 390, 10})  // the same in 10 bits
    ->Args({1920, 1080, 693, 390, 8})  // 1080p in the main window
    ->Args({1920, 1080, 693, 390, 10}) // the same in 10 bits
    ->Unit(benchmark::kMillisecond);

// Digital zoom 50 on 1080p: the middle quarter enlarged to 1280 x 720.
void BM_ZoomedPart(benchmark::State &state) {
    const Picture420 picture(QSize(1920, 1080));
    FrameConverter converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            converter.convert(picture.picture, QRect(480, 270, 960, 540), QSize(1280, 720)));
}
BENCHMARK(BM_ZoomedPart)->Unit(benchmark::kMillisecond);

} // namespace
