// The GUI thread's longest stall while the real graph loads a file or changes
// its deinterlacing: a timer due every 10 ms notes how late each tick comes.
//   gui_stall load FILE         from the request to 300 ms after the answer
//   gui_stall deinterlace FILE  plays FILE, then four deinterlace changes 700 ms apart
// Prints "worst_ms N rendered B". bench/gui_stall.sh makes the media and runs it.
#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "AwaitRender.h"
#include "gst/GstMediaGraph.h"
#include "video/FrameMailbox.h"

namespace {

constexpr int kTickMs = 10;

// The worst lateness of a 10 ms timer while it runs.
class StallMeter {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_worst = std::max(m_worst, m_sinceTick.restart() - kTickMs); });
    }
    void start() {
        m_sinceTick.start();
        m_timer.start();
    }
    qint64 stop() {
        m_worst = std::max(m_worst, m_sinceTick.elapsed() - kTickMs);
        m_timer.stop();
        return m_worst;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_worst = 0;
};

void spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents,
                                        ms - static_cast<int>(timer.elapsed()));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != "load" && args[1] != "deinterlace")) {
        std::fprintf(stderr, "usage: gui_stall load|deinterlace FILE\n");
        return 2;
    }
    FrameMailbox mailbox;
    GstMediaGraph graph;
    graph.setVideoOutput(&mailbox);
    graph.setActive(true);
    StallMeter meter;
    bool rendered = false;
    if (args[1] == "load") {
        spin(200);
        meter.start();
        rendered = renderAndWait(graph, args[2]);
        spin(300);
    } else {
        rendered = renderAndWait(graph, args[2]);
        graph.run();
        spin(1000);
        meter.start();
        using Mode = MediaGraph::Deinterlacing;
        for (const Mode mode : {Mode::On, Mode::Off, Mode::On, Mode::Automatic}) {
            graph.setDeinterlacing(mode);
            spin(700);
        }
    }
    std::printf("worst_ms %lld rendered %d\n", static_cast<long long>(meter.stop()),
                rendered ? 1 : 0);
    return 0;
}
