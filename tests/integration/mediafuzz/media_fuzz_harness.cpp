// media_fuzz_harness FILE...: plays each file through the real media graph as
// the player would (render, run, a seek, play on to the end or for a second,
// stop, clear) and reports, one line per file:
//   BEGIN <file>            before anything is done with it
//   END <file> render_ms=<n> block_ms=<n> slowest=<call>:<ms> <OK|BLOCKED>
// BLOCKED: the GUI thread was held for more than kMaxBlockMs at once outside the
// render (which waits for the preroll by design and is timed on its own);
// slowest names the graph call that took longest, to tell where. A
// watchdog thread prints "HANG <file>" and ends the process with status 3 when
// the GUI thread makes no progress for kHangMs (the render's own wait added).
// Exit status: 0 all well, 1 some file BLOCKED, 3 hang; a crash ends it with
// its signal, after the BEGIN line of the file that caused it.

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "gst/GstMediaGraph.h"
#include "video/FrameMailbox.h"

namespace {

constexpr qint64 kMaxBlockMs = 200;
constexpr qint64 kHangMs = 5000;
// GstMediaGraph::renderFile waits up to five seconds for the preroll.
constexpr qint64 kRenderWaitMs = 5000;
constexpr RefTime kMs = 10'000;

// Ends the process when the GUI thread misses its deadline.
class Watchdog {
public:
    Watchdog() : m_thread([this] { watch(); }) {}
    ~Watchdog() {
        m_done = true;
        m_thread.join();
    }
    void arm(const char *file, qint64 ms) {
        m_file = file;
        m_deadline = m_clock.elapsed() + ms;
    }
    void feed() { m_deadline = m_clock.elapsed() + kHangMs; }

private:
    void watch() {
        while (!m_done) {
            if (m_clock.elapsed() > m_deadline) {
                std::fprintf(stdout, "HANG %s\n", m_file.load());
                std::fflush(stdout);
                ::_exit(3);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    std::atomic<qint64> m_deadline{kHangMs};
    std::atomic<const char *> m_file{""};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The longest the GUI thread went without serving a 10 ms timer.
class BlockMeter : public QObject {
public:
    explicit BlockMeter(Watchdog &watchdog) : m_watchdog(watchdog) {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
        m_since.start();
    }
    // Starts a new measure (after a wait that is timed on its own).
    void restart() {
        m_since.restart();
        m_longest = 0;
    }
    qint64 longest() {
        tick();
        return m_longest;
    }

private:
    void tick() {
        m_longest = std::max(m_longest, m_since.restart());
        m_watchdog.feed();
    }

    Watchdog &m_watchdog;
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// The graph call that took longest.
struct SlowestCall {
    const char *name = "none";
    qint64 ms = -1;

    template <typename Call> void time(const char *callName, Call call) {
        QElapsedTimer timer;
        timer.start();
        call();
        if (timer.elapsed() > ms) {
            ms = timer.elapsed();
            name = callName;
        }
    }
};

// Serves events for `ms`, or until the graph completes.
void play(GstMediaGraph &graph, int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const auto connection =
        QObject::connect(&graph, &MediaGraph::graphCompleted, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Watchdog watchdog;
    BlockMeter meter(watchdog);
    FrameMailbox mailbox;
    // Pictures are made for the video area of the main window at its design
    // size, as the player makes them, not at whatever size a damaged stream claims.
    mailbox.setView({QRect(), QSize(693, 390)});
    // Each picture is converted as the window converts it, so damaged pictures
    // go through the converter too.
    QObject::connect(&mailbox, &FrameMailbox::frameArrived, [&mailbox] { mailbox.latest(); });
    GstMediaGraph graph;
    graph.setVideoOutput(&mailbox);
    graph.setActive(true);

    bool blocked = false;
    for (int i = 1; i < argc; ++i) {
        const char *file = argv[i];
        std::printf("BEGIN %s\n", file);
        std::fflush(stdout);
        watchdog.arm(file, kRenderWaitMs + kHangMs);
        QElapsedTimer render;
        render.start();
        const bool rendered = graph.renderFile(QString::fromLocal8Bit(file));
        const qint64 renderMs = render.elapsed();
        watchdog.feed();
        meter.restart();
        SlowestCall slowest;
        if (rendered) {
            slowest.time("run", [&] { graph.run(); });
            play(graph, 400);
            RefTime length = 0;
            const RefTime target = graph.stopPosition(length) ? length * 3 / 5 : 1000 * kMs;
            slowest.time("seek", [&] { graph.setPositions(target); });
            play(graph, 1000);
            slowest.time("pause", [&] { graph.pause(); });
            play(graph, 50);
            slowest.time("stop", [&] { graph.stop(); });
        }
        slowest.time("clear", [&] { graph.clear(); });
        const qint64 blockMs = meter.longest();
        blocked = blocked || blockMs > kMaxBlockMs;
        std::printf("END %s render_ms=%lld block_ms=%lld slowest=%s:%lld %s\n", file,
                    static_cast<long long>(renderMs), static_cast<long long>(blockMs), slowest.name,
                    static_cast<long long>(slowest.ms), blockMs > kMaxBlockMs ? "BLOCKED" : "OK");
        std::fflush(stdout);
    }
    graph.setActive(false);
    return blocked ? 1 : 0;
}
