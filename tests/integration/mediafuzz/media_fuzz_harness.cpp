// media_fuzz_harness [--backtrace] [[--seed N | --ops TEXT] FILE]...: plays each
// file through the real media graph as the player would and reports, one line
// per file:
//   BEGIN <file>            before anything is done with it
//   OPS <file> seed=<n|-> <sequence>   with --seed or --ops, once the file is rendered
//   OP <i> <operation>      before each operation of the sequence
//   END <file> render_ms=<n> block_ms=<n> slowest=<call>:<ms> recovered=<n>
//       abandoned=<n> <OK|BLOCKED>
// A plain FILE is rendered, run, sought once, played on to the end or for a
// second, stopped and cleared. After --seed N or --ops TEXT the next file gets a
// sequence of keys instead (KeySequence.h): the one the seed makes from the
// file's tracks, or the one written out; the graph is activated for the file and
// deactivated after it, the teardown watched as the rest. An OPS line replays
// with --ops and its sequence, or with --seed and the same file.
// BLOCKED: the GUI thread was held for more than kMaxBlockMs at once outside the
// renders (which wait for the preroll by design and are timed on their own: the
// first, and those that open the file again after a seek that did not settle)
// and the graph's bounded waits for a pipeline that it then abandoned;
// slowest names the call that took longest, to tell where. recovered counts
// those reopenings, abandoned the pipelines that would not stop in time (both
// tell of a stuck pipeline the graph got out of). A watchdog thread prints
// "HANG <file>" and ends the process with status 3 when the GUI thread makes no
// progress for kHangMs (the render's own wait added); with --backtrace it first
// has gdb print every thread's stack to stderr.
// Exit status: 0 all well, 1 some file BLOCKED, 2 bad arguments, 3 hang; a
// crash ends it with its signal, after the BEGIN line of the file that caused it.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "AwaitRender.h"
#include "KeySequence.h"
#include "gst/GstMediaGraph.h"
#include "gst/GstStateThread.h"
#include "video/FrameMailbox.h"

namespace {

constexpr qint64 kMaxBlockMs = 200;
constexpr qint64 kHangMs = 5000;
// GstMediaGraph answers a render within five seconds of its preroll (or twice
// that, retried without subtitles); a seek that does not settle renders the
// file again from the event loop.
constexpr qint64 kRenderWaitMs = 5000;
constexpr RefTime kMs = 10'000;
// GstMediaGraph waits half a second for a pipeline to stop before it abandons
// it; the rest is the machine's load.
constexpr qint64 kAbandonWaitMs = 1000;

// Ends the process when the GUI thread misses its deadline.
class Watchdog {
public:
    explicit Watchdog(bool backtrace) : m_backtrace(backtrace), m_thread([this] { watch(); }) {}
    ~Watchdog() {
        m_done = true;
        m_thread.join();
    }
    void arm(const char *file, qint64 ms) {
        m_file = file;
        m_deadline = m_clock.elapsed() + ms;
    }
    // How long the GUI thread may go without progress from now on.
    void setWindow(qint64 ms) { m_window = ms; }
    void feed() { m_deadline = m_clock.elapsed() + m_window; }

private:
    void watch() {
        while (!m_done) {
            if (m_clock.elapsed() > m_deadline) {
                std::fprintf(stdout, "HANG %s\n", m_file.load());
                std::fflush(stdout);
                if (m_backtrace) {
                    const std::string command =
                        "gdb -p " + std::to_string(::getpid()) +
                        " -batch -ex 'thread apply all bt' 1>&2 2>/dev/null";
                    [[maybe_unused]] const int status = std::system(command.c_str());
                }
                ::_exit(3);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    const bool m_backtrace;
    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    std::atomic<qint64> m_deadline{kHangMs};
    std::atomic<qint64> m_window{kHangMs};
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
    // Leaves out the time since the last tick (a wait timed on its own).
    void skip() {
        m_since.restart();
        m_watchdog.feed();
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

// The graph call that took longest, and the pipelines abandoned meanwhile.
struct SlowestCall {
    BlockMeter &meter;
    std::string name = "none";
    qint64 ms = -1;
    int abandoned = 0;

    template <typename Call> void time(const std::string &callName, Call call) {
        QElapsedTimer timer;
        timer.start();
        const int before = abandoned;
        count(call);
        if (timer.elapsed() > ms) {
            ms = timer.elapsed();
            name = callName;
        }
        // The graph waits its stated time for a pipeline before it abandons it;
        // that wait is the stuck pipeline's, counted as abandoned.
        if (abandoned > before && timer.elapsed() <= kAbandonWaitMs)
            meter.skip();
    }
    // Only counts the pipelines abandoned during `call`.
    template <typename Call> void count(Call call) {
        const int before = GstStateThread::abandonedCount();
        call();
        abandoned += std::max(0, GstStateThread::abandonedCount() - before);
    }
};

// Serves events for `ms`, or (with `untilCompleted`) until the graph completes.
void spin(GstMediaGraph &graph, int ms, bool untilCompleted) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QMetaObject::Connection connection;
    if (untilCompleted)
        connection =
            QObject::connect(&graph, &MediaGraph::graphCompleted, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
}

// One operation, as the player makes it for the key.
void apply(GstMediaGraph &graph, const keysequence::Op &op) {
    using Kind = keysequence::Op::Kind;
    RefTime position = 0;
    switch (op.kind) {
    case Kind::Run:
        graph.run();
        break;
    case Kind::Pause:
        graph.pause();
        break;
    case Kind::Seek:
        graph.currentPosition(position);
        graph.setPositions(position + op.value * kMs);
        break;
    case Kind::Step:
        // The first press stops the picture where it is.
        if (graph.state() == MediaGraph::Running)
            graph.pause();
        else if (graph.state() == MediaGraph::Paused)
            graph.stepFrame(op.value > 0);
        break;
    case Kind::Audio:
        graph.setAudioTrack(op.value);
        break;
    case Kind::Subtitle:
        graph.setSubtitleTrack(op.value);
        break;
    case Kind::Rate:
        graph.setRate(op.rate);
        break;
    case Kind::Deinterlace:
        graph.setDeinterlacing(static_cast<MediaGraph::Deinterlacing>(op.value));
        break;
    case Kind::Loop:
        graph.currentPosition(position);
        graph.setLoop(position, position + op.value * kMs);
        break;
    case Kind::NoLoop:
        graph.clearLoop();
        break;
    case Kind::Wait:
        spin(graph, op.value, false);
        break;
    case Kind::Clear:
        graph.clear();
        break;
    }
}

// What is done with one file: the plain play-through, or a sequence of keys.
struct Job {
    const char *file = nullptr;
    std::optional<std::uint32_t> seed;
    std::optional<keysequence::Sequence> sequence;
    bool withKeys() const { return seed || sequence; }
};

void playThrough(GstMediaGraph &graph, SlowestCall &slowest) {
    slowest.time("run", [&] { graph.run(); });
    spin(graph, 400, true);
    RefTime length = 0;
    const RefTime target = graph.stopPosition(length) ? length * 3 / 5 : 1000 * kMs;
    slowest.time("seek", [&] { graph.setPositions(target); });
    spin(graph, 1000, true);
    slowest.time("pause", [&] { graph.pause(); });
    spin(graph, 50, true);
    slowest.time("stop", [&] { graph.stop(); });
}

void pressKeys(GstMediaGraph &graph, const Job &job, SlowestCall &slowest) {
    const keysequence::Sequence sequence =
        job.sequence
            ? *job.sequence
            : keysequence::generate(*job.seed, {static_cast<int>(graph.audioTracks().size()),
                                                graph.audioTrack(),
                                                static_cast<int>(graph.subtitleTracks().size()),
                                                graph.subtitleTrack()});
    std::printf("OPS %s seed=%s %s\n", job.file, job.seed ? std::to_string(*job.seed).c_str() : "-",
                keysequence::format(sequence).c_str());
    std::fflush(stdout);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const std::string token = keysequence::format(sequence[i]);
        std::printf("OP %zu %s\n", i, token.c_str());
        std::fflush(stdout);
        // A wait is the user's, not the graph's.
        if (sequence[i].kind == keysequence::Op::Kind::Wait)
            slowest.count([&] { apply(graph, sequence[i]); });
        else
            slowest.time(token, [&] { apply(graph, sequence[i]); });
    }
}

std::optional<std::vector<Job>> parseArguments(int argc, char **argv, bool &backtrace) {
    std::vector<Job> jobs;
    Job next;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--backtrace") == 0) {
            backtrace = true;
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            next.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--ops") == 0 && hasValue) {
            next.sequence = keysequence::parse(argv[++i]);
            if (!next.sequence)
                return std::nullopt;
        } else {
            next.file = argv[i];
            jobs.push_back(std::exchange(next, Job{}));
        }
    }
    return jobs;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bool backtrace = false;
    const std::optional<std::vector<Job>> jobs = parseArguments(argc, argv, backtrace);
    if (!jobs) {
        std::fprintf(stderr,
                     "usage: media_fuzz_harness [--backtrace] [[--seed N | --ops TEXT] FILE]...\n");
        return 2;
    }
    Watchdog watchdog(backtrace);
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
    int recovered = 0;
    // A reopening renders the file again, which is timed as the first render.
    QObject::connect(&graph, &MediaGraph::seekRecovered, [&] {
        ++recovered;
        meter.skip();
    });

    bool blocked = false;
    for (const Job &job : *jobs) {
        std::printf("BEGIN %s\n", job.file);
        std::fflush(stdout);
        recovered = 0;
        // With keys, any moment may open the file again after a stuck seek.
        watchdog.setWindow(job.withKeys() ? kRenderWaitMs + kHangMs : kHangMs);
        watchdog.arm(job.file, kRenderWaitMs + kHangMs);
        SlowestCall slowest{meter};
        if (!graph.active())
            slowest.time("activate", [&] { graph.setActive(true); });
        QElapsedTimer render;
        render.start();
        const bool rendered = renderAndWait(graph, QString::fromLocal8Bit(job.file));
        const qint64 renderMs = render.elapsed();
        watchdog.feed();
        meter.restart();
        if (rendered && job.withKeys())
            pressKeys(graph, job, slowest);
        else if (rendered)
            playThrough(graph, slowest);
        slowest.time("clear", [&] { graph.clear(); });
        if (job.withKeys())
            slowest.time("deactivate", [&] { graph.setActive(false); });
        const qint64 blockMs = meter.longest();
        blocked = blocked || blockMs > kMaxBlockMs;
        std::printf(
            "END %s render_ms=%lld block_ms=%lld slowest=%s:%lld recovered=%d abandoned=%d %s\n",
            job.file, static_cast<long long>(renderMs), static_cast<long long>(blockMs),
            slowest.name.c_str(), static_cast<long long>(slowest.ms), recovered, slowest.abandoned,
            blockMs > kMaxBlockMs ? "BLOCKED" : "OK");
        std::fflush(stdout);
    }
    graph.setActive(false);
    return blocked ? 1 : 0;
}
