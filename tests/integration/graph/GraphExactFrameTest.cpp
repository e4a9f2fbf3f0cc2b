#include <cmath>

#include <QImage>
#include <gtest/gtest.h>

#include "GraphFixture.h"

namespace {

constexpr RefTime kFrame = kSecond / 25;

// counted.mp4 tells its frame number N in its picture: the left half's luma is
// 20 + 8 x (N mod 25), the right half's 20 + 16 x (N / 25). Luma comes back as
// grey of (Y - 16) x 255 / 219.
int frameShown(const QImage &picture) {
    const auto luma = [&picture](int x) {
        return 16 + qGreen(picture.pixel(x, picture.height() / 2)) * 219.0 / 255;
    };
    const long withinSecond = std::lround((luma(picture.width() / 4) - 20) / 8);
    const long seconds = std::lround((luma(picture.width() * 3 / 4) - 20) / 16);
    return static_cast<int>(seconds * 25 + withinSecond);
}

// Jumps land on the very frame they aim at, however many pictures lie between
// the keyframe before it and the target, and whichever kind of picture the
// target is (B-pictures that nothing refers to sit between all the others).
TEST_F(GraphFixture, JumpsShowTheFrameTheyAimAt) {
    ASSERT_TRUE(graph.renderFile(media(QStringLiteral("counted.mp4"))));
    graph.pause();
    ASSERT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }));
    struct Jump {
        const char *name;
        int frame;
    };
    const Jump jumps[] = {
        {"far past a keyframe", 163},     {"a B-picture", 262},          {"back", 57},
        {"just past a keyframe", 101},    {"onto a keyframe", 200},      {"the one before it", 199},
        {"a P-picture", 4 * 25 + 4 * 12}, {"near the end", 12 * 25 - 3},
    };
    for (const Jump &jump : jumps) {
        SCOPED_TRACE(jump.name);
        // A quarter into the frame: which frame holds the target is beyond doubt.
        const RefTime target = jump.frame * kFrame + kFrame / 4;
        ASSERT_TRUE(graph.setPositions(target));
        spin(1500);
        EXPECT_EQ(frameShown(mailbox.latest()), jump.frame);
        EXPECT_NEAR(double(position()), double(target), double(kFrame));
    }
}

} // namespace
