/*
 * Raises real signals in the test process and checks both ways of hearing about them: a Qt signal
 * delivered by the event loop, and a callback that comes even while the loop stands still. The
 * last test lets a watchdog end a process that does not close in time.
 */
#include "desktop/TerminationSignals.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "desktop/QuitWatchdog.h"

namespace {

using namespace std::chrono_literals;

TEST(TerminationSignalsTest, SigtermArrivesOnTheEventLoopAsARequest) {
    TerminationSignals termination;
    int received = 0;
    QObject::connect(&termination, &TerminationSignals::terminationRequested,
                     [&](int number) { received = number; });
    ASSERT_EQ(::raise(SIGTERM), 0);
    QElapsedTimer clock;
    clock.start();
    while (received == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(received, SIGTERM);
}

// A GUI thread that is busy (or stuck) does not keep a request from being noticed.
TEST(TerminationSignalsTest, ArrivalIsNoticedWhileTheEventLoopDoesNotRun) {
    // Atomic because the callback may run outside this thread, which only sleeps and looks at the
    // count.
    std::atomic<int> arrivals{0};
    TerminationSignals termination([&] { ++arrivals; });
    ASSERT_EQ(::raise(SIGINT), 0);
    for (int i = 0; i < 500 && arrivals == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(arrivals, 1);
}

TEST(QuitWatchdogDeathTest, EndsTheProcessOnceTheLimitHasPassed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sleep of 30 s far outlasts the 100 ms limit, so the expected exit code can only come
    // from the watchdog.
    EXPECT_EXIT(
        {
            QuitWatchdog watchdog(100ms);
            watchdog.arm();
            watchdog.arm();
            std::this_thread::sleep_for(30s);
        },
        ::testing::ExitedWithCode(QuitWatchdog::kExitCode), "did not close in time");
}

} // namespace
