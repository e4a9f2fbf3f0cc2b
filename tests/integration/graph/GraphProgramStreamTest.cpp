// Seeks in an MPEG program stream land where they aim, although its demuxer
// finds places by the pack clock, which runs ahead of the pictures' times.
#include "AwaitRender.h"
#include "GraphFixture.h"

namespace {

// seconds.mpg: luma 20 + 20 x the whole seconds (in full-range RGB here).
int greyOfSecond(int second) {
    return (20 + 20 * second - 16) * 255 / 219;
}

int shownGrey(const FrameMailbox &mailbox) {
    const QImage picture = mailbox.latest();
    return picture.isNull() ? -1 : qGray(picture.pixel(picture.width() / 2, picture.height() / 2));
}

class ProgramStreamSeeks : public GraphFixture {};

TEST_F(ProgramStreamSeeks, ExactSeeksShowThePictureOfTheirTarget) {
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("seconds.mpg"))));
    graph.pause();
    ASSERT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }));
    struct Case {
        RefTime target;
        int second;
    };
    // Late in a second (a late landing shows the next one), backwards, the
    // last half second (beyond the last group's clock), and the very start.
    const Case cases[] = {{5 * Second + 9 * Second / 10, 5},
                          {2 * Second + 9 * Second / 10, 2},
                          {9 * Second + 6 * Second / 10, 9},
                          {Second / 5, 0}};
    for (const Case &c : cases) {
        ASSERT_TRUE(graph.setPositions(c.target));
        EXPECT_TRUE(waitUntil(
            [&] { return std::abs(shownGrey(mailbox) - greyOfSecond(c.second)) <= 6; }, 5000))
            << "at " << c.target << " the picture's grey is " << shownGrey(mailbox) << ", second "
            << c.second << "'s is " << greyOfSecond(c.second);
        spin(500);
        EXPECT_NEAR(shownGrey(mailbox), greyOfSecond(c.second), 6) << "settled, at " << c.target;
        EXPECT_NEAR(double(position()), double(c.target), double(Second) / 50);
    }
}

// Playing on from a seek starts at the target: the lead decoded before it is
// neither shown nor waited for.
TEST_F(ProgramStreamSeeks, PlayingFromASeekStartsAtItsTarget) {
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("seconds.mpg"))));
    graph.pause();
    ASSERT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }));
    ASSERT_TRUE(graph.setPositions(4 * Second + Second / 2));
    spin(500);
    graph.run();
    EXPECT_TRUE(waitUntil([this] { return shownGrey(mailbox) >= greyOfSecond(5) - 6; }, 1500))
        << "second 5 is half a second of playing away";
    EXPECT_LT(position(), 6 * Second);
}

} // namespace
