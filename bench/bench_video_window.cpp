#include <memory>

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include "AwaitRender.h"
#include "desktop/FontRegistry.h"
#include "fakes/FakeMediaGraph.h"
#include "widgets/VideoWindow.h"

// The cost of the on-screen display on a full-HD video window: one erase plus the
// six status rows a timer tick draws, one composite paint of a new frame, and one
// overlay view for the largest panel.

namespace {

struct Row {
    int x;
    int y;
    int pointSize;
    QColor color;
    const char *text;
};

// The status block as a tick draws it: file name and state in the status font,
// position and total in the default font.
const Row statusRows[] = {
    {10, 5, 14, QColor(164, 164, 255), "holiday-2019-beach.avi"},
    {1840, 1050, 14, QColor(164, 164, 255), "Play"},
    {10, 30, 12, QColor(0, 255, 0), "Position "},
    {100, 30, 12, QColor(0, 255, 0), "00:01:23"},
    {10, 50, 12, QColor(0, 255, 0), "Total "},
    {100, 50, 12, QColor(0, 255, 0), "01:32:10"},
};

struct Fixture {
    FakeMediaGraph graph;
    VideoWindow window;
    QImage frame;

    Fixture() {
        // A 1920 x 1080 video, rendered and playing.
        graph.setVideoSize(QSize(1920, 1080));
        graph.setActive(true);
        renderAndWait(graph, QStringLiteral("/full-hd.avi"));
        graph.run();
        window.resize(1920, 1080);
        window.show();
        window.setFilterGraph(&graph);
        const FrameMailbox::View view = window.frames().view();
        frame = QImage(view.size, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        window.frames().post(frame, view.source);
        QCoreApplication::processEvents();
    }

    void drawStatus() {
        Canvas &canvas = window.canvas();
        for (const Row &row : statusRows) {
            canvas.font() = {QStringLiteral("Tahoma"), row.pointSize, row.color, false};
            canvas.setBrushColor(window.colorKey());
            canvas.textOut(row.x, row.y, QString::fromLatin1(row.text));
        }
    }
};

// Built after the QApplication and destroyed before it.
Fixture *theFixture = nullptr;

Fixture &fixture() {
    return *theFixture;
}

void BM_EraseAndStatusRows(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        f.window.repaintNow();
        f.drawStatus();
    }
}
BENCHMARK(BM_EraseAndStatusRows)->Unit(benchmark::kMicrosecond);

// Argument 1: the frame is made for the view and copied 1:1; 3: a third of its
// size (a frame from before a resize), scaled here.
void BM_CompositeNewFrame(benchmark::State &state) {
    Fixture &f = fixture();
    const QImage frame = f.frame.scaled(f.frame.size() / int(state.range(0)));
    const QRect source = f.window.frames().view().source;
    f.window.repaintNow();
    f.drawStatus();
    for (auto _ : state) {
        f.window.frames().post(frame, source);
        QCoreApplication::processEvents();
        f.window.repaint(f.window.videoRect());
    }
}
BENCHMARK(BM_CompositeNewFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerPlatformFonts(1.0);
    benchmark::Initialize(&argc, argv);
    auto fixture = std::make_unique<Fixture>();
    theFixture = fixture.get();
    benchmark::RunSpecifiedBenchmarks();
    fixture.reset();
    benchmark::Shutdown();
    return 0;
}
