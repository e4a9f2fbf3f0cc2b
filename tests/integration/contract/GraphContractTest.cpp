// The behaviour the player's rules rely on, checked against the simulated graph
// the unit tests use and the real GStreamer graph alike, so that the two cannot
// drift apart unnoticed.

#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "TestTimes.h"
#include "fakes/FakeMediaGraph.h"
#include "gst/GstMediaGraph.h"
#include "video/FrameMailbox.h"

namespace {

// The two files are three seconds long; a real file's length and a real seek's
// landing place are a frame or an encoder delay away from the round figures.
constexpr RefTime kLength = 3 * Second;
constexpr RefTime kTolerance = Second / 10;

// A graph under test, with two playable three-second files (1 and 2), a file
// that does not exist (9), and a way to let time pass.
class GraphDriver {
public:
    // Lets one test body serve both graphs: the tests never sleep or advance a clock themselves
    // but ask the driver, which either steps simulated time or spins the event loop in real time.
    virtual ~GraphDriver() = default;
    virtual MediaGraph &graph() = 0;
    virtual QString file(int which) const = 0;
    // Lets the media clock run for `span`, whatever the graph does meanwhile.
    virtual void let(RefTime span) = 0;
    // Lets time pass until `done` holds; false when it does not within the
    // media's length several times over.
    virtual bool until(const std::function<bool()> &done) = 0;
    // Renders from now on are answered only once answer() is called (the real
    // graph never answers before renderFile returns).
    virtual void answerLater() {}
    virtual void answer() {}
};

class FakeDriver : public GraphDriver {
public:
    FakeDriver() {
        m_graph.setDuration(kLength);
        // The failure is tied to the path, so file(9) has to yield the same string here and in the
        // tests: /media/9.avi.
        m_graph.failRenderOf(file(9));
    }
    MediaGraph &graph() override { return m_graph; }
    QString file(int which) const override { return QStringLiteral("/media/%1.avi").arg(which); }
    void answerLater() override { m_graph.setAnswerLater(true); }
    void answer() override { m_graph.answerRender(); }
    void let(RefTime span) override {
        // Time moves in whole steps of 40 ms, so a span that is no multiple is rounded up: Second
        // / 2 takes 13 steps, 0.52 s of media time.
        for (RefTime passed = 0; passed < span; passed += kStep)
            m_graph.advance(kStep);
    }
    bool until(const std::function<bool()> &done) override {
        // At most 750 steps, 30 s of simulated time. The condition is tested before each step, so
        // one that already holds costs no time, and once more after the last step.
        for (RefTime passed = 0; passed < 10 * kLength; passed += kStep) {
            if (done())
                return true;
            m_graph.advance(kStep);
        }
        return done();
    }

private:
    static constexpr RefTime kStep = Second / 25;
    FakeMediaGraph m_graph;
};

class GstDriver : public GraphDriver {
public:
    GstDriver() { m_graph.setVideoOutput(&m_mailbox); }
    MediaGraph &graph() override { return m_graph; }
    QString file(int which) const override {
        // The directory must hold short1.avi and short2.avi, and no short9.avi, or the failing
        // renders would succeed.
        return qEnvironmentVariable("QIMS_MEDIA_DIR") + QStringLiteral("/short%1.avi").arg(which);
    }
    void let(RefTime span) override {
        QElapsedTimer timer;
        timer.start();
        // Dividing by 10'000 turns RefTime into the milliseconds of QElapsedTimer: Second / 5
        // waits 200 ms. The timeout lies a second beyond that, so the elapsed time is what ends
        // the wait.
        spinUntil([&] { return timer.elapsed() >= span / 10'000; }, span / 10'000 + 1000);
    }
    // Twenty seconds of wall-clock time, since the real graph plays its three seconds no faster
    // than a player would.
    bool until(const std::function<bool()> &done) override { return spinUntil(done, 20'000); }

private:
    // The bus reaches the graph only through the event loop.
    static bool spinUntil(const std::function<bool()> &done, qint64 timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            // This call returns as soon as no events are pending, so the short sleep after it
            // keeps the loop from taking a whole processor while it waits.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        return true;
    }

    // Declared before the graph, which is given a pointer to it: members are destroyed in reverse
    // order, so the mailbox outlives the graph.
    FrameMailbox m_mailbox;
    GstMediaGraph m_graph;
};

// A plain function pointer is enough because the factories capture nothing. SetUp calls it for
// each test, so no test inherits a graph that another has used.
struct Implementation {
    const char *name;
    std::unique_ptr<GraphDriver> (*make)();
};

// GoogleTest finds this by its name and argument type; without it, it would print a parameter as
// raw bytes.
void PrintTo(const Implementation &implementation, std::ostream *os) {
    *os << implementation.name;
}

class Contract : public ::testing::TestWithParam<Implementation> {
protected:
    void SetUp() override {
        driver = GetParam().make();
        // The state is read inside the handler, because by the time a test looks, it may have
        // moved on from what it was when the signal came.
        QObject::connect(&graph(), &MediaGraph::graphCompleted, [this] {
            ++completions;
            stateAtCompletion = graph().state();
        });
        QObject::connect(&graph(), &MediaGraph::stateChanged,
                         [this](MediaGraph::State state) { states.push_back(state); });
    }

    MediaGraph &graph() { return driver->graph(); }
    // The value starts at -1, which no media position takes, so a refused query fails here and is
    // also recognisable in the comparison that follows. length() does the same.
    RefTime position() {
        RefTime value = -1;
        EXPECT_TRUE(graph().currentPosition(value));
        return value;
    }
    RefTime length() {
        RefTime value = -1;
        EXPECT_TRUE(graph().stopPosition(value));
        return value;
    }
    void renderFirst() {
        // Activation comes first: a render asked of an inactive graph fails, as
        // FollowsTheStateTable checks.
        graph().setActive(true);
        ASSERT_TRUE(renderAndWait(graph(), driver->file(1)));
    }

    std::unique_ptr<GraphDriver> driver;
    int completions = 0;
    MediaGraph::State stateAtCompletion = MediaGraph::NoGraph;
    std::vector<MediaGraph::State> states;
};

TEST_P(Contract, FollowsTheStateTable) {
    MediaGraph &g = graph();
    RefTime position = 0;
    int level = 0;
    EXPECT_EQ(g.state(), MediaGraph::NoGraph);
    // Without activation each command must pass without effect: no state change, no signal, and
    // false from the calls that report success.
    g.run();
    g.pause();
    g.stop();
    g.clear();
    g.setVolume(-500);
    EXPECT_FALSE(renderAndWait(g, driver->file(1)));
    EXPECT_FALSE(g.setPositions(Second));
    EXPECT_FALSE(g.currentPosition(position));
    EXPECT_FALSE(g.stopPosition(position));
    EXPECT_FALSE(g.volume(level));
    EXPECT_EQ(g.state(), MediaGraph::NoGraph);
    EXPECT_TRUE(states.empty());

    g.setActive(true);
    EXPECT_EQ(g.state(), MediaGraph::Stopped);
    g.run();
    EXPECT_EQ(g.state(), MediaGraph::Stopped) << "nothing rendered runs nothing";
    ASSERT_TRUE(renderAndWait(g, driver->file(1)));
    EXPECT_EQ(g.state(), MediaGraph::Stopped);
    // Covers a stop repeated while stopped, a pause straight from Stopped, and a clear from
    // Paused. The steps build on each other, so their order matters.
    struct {
        void (MediaGraph::*command)();
        MediaGraph::State state;
    } const steps[] = {
        {&MediaGraph::run, MediaGraph::Running},   {&MediaGraph::pause, MediaGraph::Paused},
        {&MediaGraph::run, MediaGraph::Running},   {&MediaGraph::stop, MediaGraph::Stopped},
        {&MediaGraph::stop, MediaGraph::Stopped},  {&MediaGraph::pause, MediaGraph::Paused},
        {&MediaGraph::clear, MediaGraph::Stopped},
    };
    for (const auto &step : steps) {
        (g.*step.command)();
        EXPECT_EQ(g.state(), step.state);
    }
    EXPECT_FALSE(g.currentPosition(position)) << "a cleared graph holds no media";
    // A failed render must leave the graph active and able to take the next file.
    EXPECT_FALSE(renderAndWait(g, driver->file(9)));
    EXPECT_EQ(g.state(), MediaGraph::Stopped);
    ASSERT_TRUE(renderAndWait(g, driver->file(2)));
    g.run();
    g.setActive(false);
    EXPECT_EQ(g.state(), MediaGraph::NoGraph);
    using enum MediaGraph::State;
    // The first two entries are the activation and the first render, which announces Stopped
    // although the state already was Stopped. The second of the two stops adds nothing, nor does
    // the failed render. The pair after the last Paused is the clear and the render of file 2.
    EXPECT_EQ(states,
              (std::vector<MediaGraph::State>{Stopped, Stopped, Running, Paused, Running, Stopped,
                                              Paused, Stopped, Stopped, Running, NoGraph}));
}

// The calls made while a render is asked for take effect after its answer, in
// order; a failed render leaves them an empty graph.
TEST_P(Contract, HoldsTheCallsMadeBeforeARendersAnswer) {
    MediaGraph &g = graph();
    g.setActive(true);
    driver->answerLater();
    QList<bool> answers;
    QObject::connect(&g, &MediaGraph::rendered, [&answers](bool ok) { answers << ok; });
    // The second pass starts from the Paused state the first one left, so the graph has to fall
    // back to Stopped as soon as the new render is asked for, before its answer.
    for (const int file : {1, 9}) {
        g.renderFile(driver->file(file));
        EXPECT_TRUE(answers.isEmpty());
        g.run();
        g.setPositions(Second);
        g.pause();
        EXPECT_EQ(g.state(), MediaGraph::Stopped) << "nothing is rendered before the answer";
        driver->answer();
        ASSERT_TRUE(driver->until([&answers] { return !answers.isEmpty(); }));
        // Taking the answer out empties the list again, which the next pass checks before it lets
        // an answer come.
        const bool played = answers.takeFirst();
        EXPECT_EQ(played, file == 1);
        EXPECT_EQ(g.state(), played ? MediaGraph::Paused : MediaGraph::Stopped);
        RefTime at = -1;
        EXPECT_EQ(g.currentPosition(at), played);
        if (played) {
            EXPECT_NEAR(at, Second, kTolerance);
        }
    }
    using enum MediaGraph::State;
    // The failed file adds only the Stopped of its request; the run and pause held behind it
    // announce nothing on an empty graph.
    EXPECT_EQ(states, (std::vector<MediaGraph::State>{Stopped, Stopped, Running, Paused, Stopped}));
}

TEST_P(Contract, ClampsSeeksToTheMedia) {
    renderFirst();
    EXPECT_NEAR(length(), kLength, kTolerance);
    struct {
        RefTime target;
        RefTime expected; // -1 for the end
    } const cases[] = {{-5 * Second, 0}, {1000 * Second, -1}, {Second, Second}, {0, 0}};
    // The seeks are made while stopped, each from where the previous one landed, so the return to
    // 0 at the end is a real move back.
    for (const auto &c : cases) {
        ASSERT_TRUE(graph().setPositions(c.target));
        driver->let(Second / 5);
        // The end is compared with the measured length, not kLength, because a real file may be
        // slightly off three seconds.
        EXPECT_NEAR(position(), c.expected < 0 ? length() : c.expected, Second / 20)
            << "seek to " << c.target;
    }
    graph().pause();
    ASSERT_TRUE(graph().setPositions(-Second));
    driver->let(Second / 5);
    EXPECT_EQ(position(), 0);
}

TEST_P(Contract, CompletesOnceAtTheEndStillRunning) {
    renderFirst();
    // Starting half a second before the end keeps the real graph's run short.
    ASSERT_TRUE(graph().setPositions(length() - Second / 2));
    graph().run();
    ASSERT_TRUE(driver->until([this] { return completions > 0; }));
    EXPECT_EQ(stateAtCompletion, MediaGraph::Running);
    EXPECT_EQ(graph().state(), MediaGraph::Running);
    EXPECT_EQ(position(), length());
    // Time goes on after the first completion so that a second, unwanted one would be counted.
    driver->let(Second / 2);
    EXPECT_EQ(completions, 1);

    // Run from the end, as after a step forward past it while stopped.
    graph().stop();
    // Clamped to the end, so nothing is left to play, yet run must still report a completion.
    ASSERT_TRUE(graph().setPositions(1000 * Second));
    graph().run();
    ASSERT_TRUE(driver->until([this] { return completions > 1; }));
    driver->let(Second / 2);
    EXPECT_EQ(completions, 2);

    // A seek back before the end is reached again rearms the completion.
    ASSERT_TRUE(graph().setPositions(length() - Second / 4));
    // No run() is needed: the graph is still Running after a completion, so the seek alone sets it
    // playing towards the end again.
    ASSERT_TRUE(driver->until([this] { return completions > 2; }));
    driver->let(Second / 2);
    EXPECT_EQ(completions, 3);
}

TEST_P(Contract, EachRenderStartsAtFullVolume) {
    renderFirst();
    // Starts at a value the graph should not report, so a call that returns true without writing
    // the level is noticed. Full volume is 0 and quieter levels are negative.
    int level = 1;
    ASSERT_TRUE(graph().volume(level));
    EXPECT_EQ(level, 0);
    graph().setVolume(-3000);
    ASSERT_TRUE(graph().volume(level));
    EXPECT_EQ(level, -3000);
    ASSERT_TRUE(renderAndWait(graph(), driver->file(2)));
    ASSERT_TRUE(graph().volume(level));
    EXPECT_EQ(level, 0);
    graph().clear();
    EXPECT_FALSE(graph().volume(level));
}

TEST_P(Contract, StopHoldsThePositionAndTheStopPosition) {
    renderFirst();
    const RefTime end = length();
    graph().run();
    // Waits for playback to be well under way, so that a stop that rewound to 0 could not pass for
    // one that holds the position.
    ASSERT_TRUE(driver->until([this] { return position() >= Second / 2; }));
    graph().stop();
    const RefTime stoppedAt = position();
    EXPECT_GE(stoppedAt, Second / 2);
    driver->let(Second / 2);
    EXPECT_EQ(position(), stoppedAt) << "stop does not rewind";
    EXPECT_EQ(length(), end);
    graph().run();
    EXPECT_TRUE(driver->until([&] { return position() > stoppedAt; }));
    EXPECT_EQ(length(), end);
}

const Implementation kImplementations[] = {
    {"Fake", [] { return std::unique_ptr<GraphDriver>(new FakeDriver); }},
    {"GStreamer", [] { return std::unique_ptr<GraphDriver>(new GstDriver); }},
};

// The generated names end in the implementation, as in
// Graphs/Contract.ClampsSeeksToTheMedia/GStreamer, so a failure shows which graph strayed.
INSTANTIATE_TEST_SUITE_P(Graphs, Contract, ::testing::ValuesIn(kImplementations),
                         [](const ::testing::TestParamInfo<Implementation> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
