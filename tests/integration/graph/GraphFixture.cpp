/*
 * Wires a graph to the mailbox, records what its signals report, and gives tests waits that keep
 * the Qt event loop turning. The position and duration readers fail the test if the graph has no
 * answer, and then return -1.
 */
#include "GraphFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

void GraphFixture::SetUp() {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("QIMS_MEDIA_DIR"));
    graph.setVideoOutput(&mailbox);
    QObject::connect(&graph, &MediaGraph::graphCompleted, [this] {
        ++completions;
        stateAtCompletion = graph.state();
        completedOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    QObject::connect(&graph, &MediaGraph::videoRendered,
                     [this](QSize size) { renderedSize = size; });
    graph.setActive(true);
}

QString GraphFixture::media(const QString &name) {
    return qEnvironmentVariable("QIMS_MEDIA_DIR") + QLatin1Char('/') + name;
}

bool GraphFixture::waitUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The condition is tested before the clock, so one that already holds succeeds whatever
        // the timeout.
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void GraphFixture::spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    // The spare second keeps waitUntil's own deadline from ending the wait before `ms` has passed.
    waitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

RefTime GraphFixture::position() const {
    RefTime value = -1;
    EXPECT_TRUE(graph.currentPosition(value));
    return value;
}

RefTime GraphFixture::duration() const {
    RefTime value = -1;
    EXPECT_TRUE(graph.stopPosition(value));
    return value;
}
