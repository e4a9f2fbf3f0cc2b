#include <cmath>
#include <vector>

#include <QImage>
#include <QObject>
#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "GraphFixture.h"

namespace {

constexpr int kFramesPerSecond = 25;
constexpr int kKeyframeInterval = 100;
constexpr RefTime kFrame = Second / kFramesPerSecond;

// counted.mp4 tells its frame number N in its picture: the left half's luma is
// 20 + 8 x (N mod 25), the right half's 20 + 8 x (N / 25). Luma comes back as
// grey of (Y - 16) x 255 / 219.
int frameShown(const QImage &picture) {
    const auto step = [&picture](int x) {
        const double luma = 16 + qGreen(picture.pixel(x, picture.height() / 2)) * 219.0 / 255;
        return std::lround((luma - 20) / 8);
    };
    return static_cast<int>(step(picture.width() * 3 / 4) * kFramesPerSecond +
                            step(picture.width() / 4));
}

// Jumps land on the very frame they aim at, however many pictures lie between
// the keyframe before it and the target. On the way, a far jump shows at most
// the keyframe its decoding starts from: no picture between that and the target.
TEST_F(GraphFixture, JumpsShowTheFrameTheyAimAt) {
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("counted.mp4"))));
    graph.pause();
    ASSERT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }));
    spin(1000);
    std::vector<int> seen;
    QObject::connect(&mailbox, &FrameMailbox::frameArrived,
                     [&] { seen.push_back(frameShown(mailbox.latest())); });
    struct Jump {
        const char *name;
        int frame;
    };
    // Each from where the one before landed; 10 s and more are far.
    const Jump jumps[] = {
        {"far, well past a keyframe", 11 * 25 + 13},
        {"far, near the end", 23 * 25 + 20},
        {"far back, onto a keyframe", 3 * kKeyframeInterval},
        {"far back, just past a keyframe", 1},
        {"near, between keyframes", 163},
        {"near, back", 57},
        {"far, the frame before a keyframe", 4 * kKeyframeInterval - 1},
    };
    for (const Jump &jump : jumps) {
        SCOPED_TRACE(jump.name);
        seen.clear();
        // A quarter into the frame: which frame holds the target is beyond doubt.
        const RefTime target = jump.frame * kFrame + kFrame / 4;
        ASSERT_TRUE(graph.setPositions(target));
        spin(1500);
        EXPECT_EQ(frameShown(mailbox.latest()), jump.frame);
        EXPECT_NEAR(double(position()), double(target), double(kFrame));
        const int keyframe = jump.frame / kKeyframeInterval * kKeyframeInterval;
        for (const int frame : seen)
            EXPECT_TRUE(frame == jump.frame || frame == keyframe) << "frame " << frame;
    }
}

} // namespace
