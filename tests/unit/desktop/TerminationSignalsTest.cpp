#include "desktop/TerminationSignals.h"

#include <csignal>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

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

} // namespace
