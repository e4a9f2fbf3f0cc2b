// The cost of the on-screen display's work at one 500 ms tick on a 1920 × 1080
// video window: the erase (immediate repaint) and the status block.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "app/MainWindow.h"
#include "fakes/FakeMediaGraph.h"
#include "player/Player.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

// A playing 1080p window with its status block on, built before the timed loops start. dir is
// declared before window, so the window is destroyed first, while the folder of its INI file still
// exists.
struct Player {
    Player() {
        auto graph = std::make_unique<FakeMediaGraph>();
        graph->setVideoSize(QSize(1920, 1080));
        // Taken before the move below empties graph; the window then owns the object, and fake
        // merely points to it.
        fake = graph.get();
        window = std::make_unique<MainWindow>(std::move(graph), dir.filePath("bench.INI"));
        window->show();
        window->videoWindow().setFixedSize(1920, 1080);
        window->player().open(QStringLiteral("/nonexistent/clip.avi"));
        window->osdAction->setChecked(true);
        window->playPauseAction->trigger();
        window->player().poll();
    }
    QTemporaryDir dir;
    FakeMediaGraph *fake = nullptr;
    std::unique_ptr<MainWindow> window;
};

void BM_TickEraseAndStatus(benchmark::State &state) {
    Player player;
    for (auto _ : state) {
        player.window->videoWindow().repaintNow();
        player.window->UpdateOSD();
    }
}
BENCHMARK(BM_TickEraseAndStatus)->Unit(benchmark::kMicrosecond);

// The same set-up without the repaint, so the difference from BM_TickEraseAndStatus is roughly the
// cost of the erase.
void BM_StatusOnly(benchmark::State &state) {
    Player player;
    for (auto _ : state)
        player.window->UpdateOSD();
}
BENCHMARK(BM_StatusOnly)->Unit(benchmark::kMicrosecond);

} // namespace
