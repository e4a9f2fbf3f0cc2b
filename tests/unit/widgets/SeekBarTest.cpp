/*
 * Clicks in the middle of a seek bar connected to a fake graph and reads the graph's list of calls
 * to see which seek, if any, came out.
 */
#include "widgets/SeekBar.h"

#include <QTest>
#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "fakes/FakeMediaGraph.h"

namespace {

TEST(SeekBarTest, ReleaseSeeksInProportionToTheBar) {
    FakeMediaGraph graph;
    graph.setDuration(100 * 10'000'000LL);
    graph.setActive(true);
    renderAndWait(graph, QStringLiteral("/a.avi"));
    SeekBar bar;
    bar.setFilterGraph(&graph);
    bar.resize(400, 30);
    bar.show();
    bar.setRange(0, 100);
    // Rendering leaves calls of its own, which would spoil the count of one below.
    graph.clearCalls();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(200, 15));
    ASSERT_EQ(graph.calls().size(), 1);
    // The recorded call is text; what follows its first five characters is the target time.
    const RefTime target = graph.calls().first().mid(5).toLongLong();
    // At value 50 this gives 500'000'000.
    EXPECT_EQ(target, 100 * 10'000'000LL * bar.value() / 100);
    EXPECT_NEAR(static_cast<double>(target), 50 * 10'000'000.0, 5 * 10'000'000.0);
}

TEST(SeekBarTest, ReleaseOnAnEmptyRangeDoesNothing) {
    FakeMediaGraph graph;
    graph.setActive(true);
    renderAndWait(graph, QStringLiteral("/a.avi"));
    SeekBar bar;
    bar.setFilterGraph(&graph);
    bar.resize(400, 30);
    bar.show();
    graph.clearCalls();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(200, 15));
    EXPECT_TRUE(graph.calls().isEmpty());
}

} // namespace
