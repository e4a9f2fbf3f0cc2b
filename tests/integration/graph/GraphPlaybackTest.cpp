/*
 * Renders generated files through the fixture's graph and checks the whole transport: length,
 * seeking, pausing, stopping, completion, volume and the pictures that reach the mailbox. A test
 * renders first, then changes state, then turns the event loop with waitUntil or spin, because
 * completions are delivered on the GUI thread. The fixture's counters and its mailbox hold what
 * arrived meanwhile. Tables of files feed the parameterized suites, while the plain tests each
 * cover one rule of the transport or the view.
 */
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "GraphFixture.h"

namespace {

struct Format {
    // Also the source of the test's name, so it must be unique in the table.
    const char *file;
    // The length the file was made with, compared within kLengthTolerance.
    RefTime length;
    QSize video; // empty for sound only
};

// GoogleTest finds this by argument-dependent lookup and prints the file's name on failure instead
// of the struct's bytes.
void PrintTo(const Format &format, std::ostream *os) {
    *os << format.file;
}

// How far a reported duration may be from the length the file was made with:
// MPEG-4 in AVI and MP3 carry an encoder delay or padding of some tens of
// milliseconds, the program stream ends with its last video frame.
constexpr RefTime kLengthTolerance = Second / 10;

// Every kind of file the open dialog offers.
const Format kFormats[] = {
    {"clip-mjpeg.avi", 5 * Second, {320, 240}},
    {"clip-mpeg4.avi", 5 * Second, {320, 240}},
    {"clip.mpg", 5 * Second, {320, 240}},
    {"tone.mp3", 3 * Second, {}},
    {"tone.wav", 3 * Second, {}},
    {"notes.mid", 2 * Second, {}},
    // Codecs that GStreamer's AVI demuxer leaves without caps (and one it maps).
    {"clip-vp9.avi", 2 * Second, {320, 240}},
    {"clip-av1.avi", 2 * Second, {320, 240}},
    {"clip-hevc.avi", 2 * Second, {320, 240}},
    {"clip-hev1.avi", 2 * Second, {320, 240}},
    {"clip-h265.avi", 2 * Second, {320, 240}},
};

// Each test of this suite runs once for every row of kFormats: 11 files and three tests make 33
// runs.
class EveryFormat : public GraphFixture, public ::testing::WithParamInterface<Format> {};

TEST_P(EveryFormat, RendersStoppedAtTheStartWithItsLengthAndPicture) {
    const Format format = GetParam();
    ASSERT_TRUE(renderAndWait(graph, media(format.file)));
    EXPECT_EQ(graph.state(), MediaGraph::Stopped);
    EXPECT_NEAR(duration(), format.length, kLengthTolerance);
    EXPECT_EQ(position(), 0);
    // For sound alone the row holds a default QSize, which is -1 by -1, so a graph reporting 0 by
    // 0 would fail here.
    EXPECT_EQ(graph.videoSize(), format.video);
    EXPECT_EQ(renderedSize, format.video);
}

TEST_P(EveryFormat, AdvancesWhileRunningAndCompletesAtTheEndStillRunning) {
    ASSERT_TRUE(renderAndWait(graph, media(GetParam().file)));
    graph.run();
    EXPECT_EQ(graph.state(), MediaGraph::Running);
    ASSERT_TRUE(waitUntil([this] { return position() >= Second / 4; }));
    const RefTime early = position();
    // A second, later reading shows that the clock keeps moving and did not just jump once.
    ASSERT_TRUE(waitUntil([&] { return position() > early; }));
    EXPECT_EQ(completions, 0);

    // The tail is what matters; skip most of the file.
    ASSERT_TRUE(graph.setPositions(duration() - Second / 2));
    ASSERT_TRUE(waitForCompletion());
    // Reaching the end does not stop the graph: it reports completion and stays Running, so
    // whoever handles the completion decides what comes next.
    EXPECT_EQ(stateAtCompletion, MediaGraph::Running);
    EXPECT_TRUE(completedOnGuiThread);
    EXPECT_EQ(graph.state(), MediaGraph::Running);
    EXPECT_NEAR(duration(), GetParam().length, kLengthTolerance);
    // Exact equality, with no tolerance: at the end the position is the reported duration, even
    // where that differs slightly from the nominal length.
    EXPECT_EQ(position(), duration());
    // Time for a second completion to arrive, if the end were reported twice.
    spin(300);
    EXPECT_EQ(completions, 1);
}

TEST_P(EveryFormat, ClampsSeeksToTheMedia) {
    ASSERT_TRUE(renderAndWait(graph, media(GetParam().file)));
    // Moves away from the start first, since otherwise a position of 0 after the negative seek
    // would prove nothing.
    ASSERT_TRUE(graph.setPositions(2 * Second));
    ASSERT_TRUE(graph.setPositions(-5 * Second));
    spin(300);
    EXPECT_EQ(position(), 0);

    // A target out of range is not an error: the call still returns true and the position lands on
    // the nearer end, here the duration and above 0.
    ASSERT_TRUE(graph.setPositions(1000 * Second));
    spin(300);
    EXPECT_EQ(position(), duration());

    // After being clamped to the end, the graph must still take an ordinary seek, within 50 ms.
    ASSERT_TRUE(graph.setPositions(Second));
    spin(300);
    EXPECT_NEAR(position(), Second, Second / 20);
}

INSTANTIATE_TEST_SUITE_P(Media, EveryFormat, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format> &param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "clip-mpeg4.avi" cannot be used as it is.
                             return testNameOf(param.param.file);
                         });

using Transport = GraphFixture;

TEST_F(Transport, PauseHoldsThePosition) {
    ASSERT_TRUE(renderAndWait(graph, media("clip-mjpeg.avi")));
    graph.run();
    ASSERT_TRUE(waitUntil([this] { return position() >= Second / 2; }));
    graph.pause();
    EXPECT_EQ(graph.state(), MediaGraph::Paused);
    // Lets the pause settle before the position is noted; from then on it must not move by a
    // single unit.
    spin(200);
    const RefTime held = position();
    spin(500);
    EXPECT_EQ(position(), held);
    graph.run();
    EXPECT_EQ(graph.state(), MediaGraph::Running);
    EXPECT_TRUE(waitUntil([&] { return position() > held; }));
}

TEST_F(Transport, StopKeepsASeekablePositionAndShowsNoPicture) {
    ASSERT_TRUE(renderAndWait(graph, media("clip-mjpeg.avi")));
    graph.run();
    // Waits for a picture as well as for the position, so that the empty mailbox after stop()
    // shows that the picture was taken away.
    ASSERT_TRUE(
        waitUntil([this] { return position() >= Second / 2 && !mailbox.latest().isNull(); }));
    graph.stop();
    EXPECT_EQ(graph.state(), MediaGraph::Stopped);
    EXPECT_TRUE(mailbox.latest().isNull());
    const RefTime stoppedAt = position();
    spin(300);
    EXPECT_EQ(position(), stoppedAt);

    // Seeking while stopped moves the position but must not bring a picture back; the next run()
    // starts from there.
    ASSERT_TRUE(graph.setPositions(3 * Second));
    spin(300);
    EXPECT_NEAR(position(), 3 * Second, Second / 20);
    EXPECT_TRUE(mailbox.latest().isNull());
    graph.run();
    EXPECT_TRUE(waitUntil([this] { return position() > 3 * Second; }));
}

TEST_F(Transport, CompletesAgainAfterRewindingAtTheEnd) {
    ASSERT_TRUE(renderAndWait(graph, media("short1.avi")));
    ASSERT_TRUE(graph.setPositions(duration() - Second / 4));
    graph.run();
    ASSERT_TRUE(waitForCompletion());
    // The graph is still Running after its first completion, so this seek alone resumes playback
    // and no second run() is needed.
    ASSERT_TRUE(graph.setPositions(duration() - Second / 4));
    EXPECT_LT(position(), duration());
    EXPECT_TRUE(waitUntil([this] { return completions == 2; }));
}

// With 0.2 s left to play, the 1.5 s sleep blocks the event loop long enough for the end to be
// queued but not handled. The seek then makes that queued end out of date, and only the end
// reached afterwards may count.
TEST_F(Transport, AnEndOvertakenByASeekIsNotReported) {
    ASSERT_TRUE(renderAndWait(graph, media("short1.avi")));
    ASSERT_TRUE(graph.setPositions(duration() - Second / 5));
    spin(300);
    graph.run();
    // The end of the stream reaches the bus while the GUI thread is busy ...
    QThread::msleep(1500);
    // ... and the user seeks back before the event loop gets to it.
    ASSERT_TRUE(graph.setPositions(Second));
    // The queued end is dispatched in here and has to be dropped.
    spin(500);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(position(), duration());
    EXPECT_TRUE(waitForCompletion());
}

TEST_F(Transport, AnEndOfTheOldSegmentDoesNotCompleteASeekNearTheEnd) {
    ASSERT_TRUE(renderAndWait(graph, media("short1.avi")));
    ASSERT_TRUE(graph.setPositions(duration() - Second / 5));
    spin(300);
    graph.run();
    QThread::msleep(1500);
    // Half a second of the new segment is left when the old end is dispatched.
    ASSERT_TRUE(graph.setPositions(duration() - Second / 2));
    // Shorter than the 0.5 s still to play, so a completion seen by now could only come from the
    // old end.
    spin(150);
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(waitForCompletion());
    EXPECT_EQ(position(), duration());
    // The new segment's end must be reported exactly once.
    spin(300);
    EXPECT_EQ(completions, 1);
}

TEST_F(Transport, VolumeRoundTripsInCentibels) {
    // No valid volume is above 0, so 1 shows whether volume() really wrote to it.
    int level = 1;
    // Before a file is rendered there is no volume to read, and the call says so by returning
    // false.
    EXPECT_FALSE(graph.volume(level));
    ASSERT_TRUE(renderAndWait(graph, media("tone.wav")));
    ASSERT_TRUE(graph.volume(level));
    EXPECT_EQ(level, 0);
    // Values are clamped to -10000 through 0, so -20000 reads back as -10000 and 300 as 0. The
    // cases -1 and -9999 lie one step inside the limits, where a reading off by one would show.
    struct {
        int set, read;
    } const cases[] = {{-2500, -2500},   {-1, -1}, {-9999, -9999}, {-10000, -10000},
                       {-20000, -10000}, {300, 0}, {0, 0}};
    for (const auto &c : cases) {
        graph.setVolume(c.set);
        ASSERT_TRUE(graph.volume(level));
        EXPECT_EQ(level, c.read) << "set " << c.set;
    }
}

TEST_F(Transport, EachFileStartsAtFullVolume) {
    ASSERT_TRUE(renderAndWait(graph, media("tone.wav")));
    graph.setVolume(-3000);
    // The second render must not inherit the -3000 set for the first file.
    ASSERT_TRUE(renderAndWait(graph, media("clip-mjpeg.avi")));
    int level = 1;
    ASSERT_TRUE(graph.volume(level));
    EXPECT_EQ(level, 0);
}

using Pictures = GraphFixture;

// True if any sampled pixel is brighter than 64 of 255; it measures brightness, not hue. Sampling
// every eighth pixel both ways takes 1200 samples of a 320x240 picture. A null image has no pixels
// and gives false.
bool hasColour(const QImage &image) {
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            if (qGray(image.pixel(x, y)) > 64)
                return true;
    return false;
}

TEST_F(Pictures, ReachTheMailboxWhileRunningAtTheNativeSize) {
    ASSERT_TRUE(renderAndWait(graph, media("clip-mjpeg.avi")));
    // Leaves time for a picture to arrive, so that an empty mailbox means none was sent.
    spin(300);
    EXPECT_TRUE(mailbox.latest().isNull()) << "a stopped graph shows nothing";
    graph.run();
    ASSERT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }));
    const QImage frame = mailbox.latest();
    EXPECT_EQ(frame.size(), QSize(320, 240));
    EXPECT_TRUE(hasColour(frame));
}

class AviCodecs : public GraphFixture, public ::testing::WithParamInterface<const char *> {};

// Colour bars, where a stream without a decoder would leave the picture black.
TEST_P(AviCodecs, ShowTheirPicture) {
    ASSERT_TRUE(renderAndWait(graph, media(GetParam())));
    EXPECT_EQ(graph.videoSize(), QSize(320, 240));
    int frames = 0;
    // Connected before run() so that the first pictures are counted too.
    QObject::connect(&mailbox, &FrameMailbox::frameArrived, [&frames] { ++frames; });
    graph.run();
    // Asks for five pictures, so one that is shown and then stands still is not enough.
    ASSERT_TRUE(waitUntil([&] { return frames >= 5 && hasColour(mailbox.latest()); }))
        << frames << " pictures";
    EXPECT_EQ(mailbox.latest().size(), QSize(320, 240));
}

INSTANTIATE_TEST_SUITE_P(Media, AviCodecs,
                         ::testing::Values("clip-vp9.avi", "clip-av1.avi", "clip-hevc.avi",
                                           "clip-hev1.avi", "clip-h265.avi"),
                         [](const ::testing::TestParamInfo<const char *> &param) {
                             std::string name = param.param;
                             // Cuts the five characters of "clip-" and the four of ".avi":
                             // "clip-vp9.avi" has 12 characters, so three are kept from the sixth
                             // on, giving "vp9".
                             return name.substr(5, name.size() - 9);
                         });

TEST_F(Pictures, AreMadeForTheViewUpOrDownAndRemadeWhenItChanges) {
    // Set before rendering, so the view must also hold for a file opened later.
    mailbox.setView({{}, {133, 100}});
    ASSERT_TRUE(renderAndWait(graph, media("clip-mjpeg.avi")));
    graph.run();
    ASSERT_TRUE(waitUntil([this] { return mailbox.latest().size() == QSize(133, 100); }))
        << "got " << mailbox.latest().width() << "x" << mailbox.latest().height();
    EXPECT_TRUE(hasColour(mailbox.latest()));

    // Zoomed: the middle quarter of the picture, enlarged.
    const FrameMailbox::View zoomed{{80, 60, 160, 120}, {640, 480}};
    // The mailbox is read right after this call, with no turn of the event loop, so the new
    // picture has to be there when setView returns. The 160x120 cut grows fourfold each way to
    // 640x480.
    mailbox.setView(zoomed);
    EXPECT_EQ(mailbox.latest().size(), QSize(640, 480));
    EXPECT_TRUE(hasColour(mailbox.latest()));
    // The view changes only the pictures made for it, not the size the graph reports for the
    // video.
    EXPECT_EQ(graph.videoSize(), QSize(320, 240));

    // Paused, a change of view remakes the picture on show at once.
    graph.pause();
    // Lets pictures still under way arrive, so the next one of a new size comes from the change of
    // view.
    spin(200);
    const FrameMailbox::View wide{{0, 0, 320, 240}, {800, 600}};
    mailbox.setView(wide);
    EXPECT_EQ(mailbox.latest().size(), QSize(800, 600));
}

TEST_F(Pictures, WidePixelsAreShownAtTheirDisplayAspect) {
    ASSERT_TRUE(renderAndWait(graph, media("wide.mpg")));
    // Wide pixels are turned into square ones by width: 240 lines at 16:9 make 426.67, rounded to
    // 427.
    EXPECT_EQ(graph.videoSize(), QSize(427, 240));
    EXPECT_EQ(renderedSize, QSize(427, 240));
    int level = 0;
    EXPECT_FALSE(graph.volume(level)) << "the file has no sound";
    graph.run();
    EXPECT_TRUE(waitUntil([this] { return mailbox.latest().size() == QSize(427, 240); }));
}

TEST_F(Pictures, StopWhilePausedShowsNothing) {
    ASSERT_TRUE(renderAndWait(graph, media("clip-mjpeg.avi")));
    graph.pause();
    ASSERT_TRUE(graph.setPositions(Second));
    EXPECT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }))
        << "a paused graph shows the picture it sought to";
    // stop() must clear the mailbox from Paused as well as from Running.
    graph.stop();
    EXPECT_TRUE(mailbox.latest().isNull());
}

// Clips of red, green and blue stripes: whatever the decoder puts out (4:2:0,
// 4:2:2, full or limited range, BT.601 or BT.709), the picture shows the
// colours it was made with, shrunk, at its own size, or enlarged.
struct StripeCase {
    const char *file;
    // The view's size; its source rectangle is left empty, which shows the whole picture.
    QSize shownAt;
};

void PrintTo(const StripeCase &c, std::ostream *os) {
    *os << c.file << " at " << c.shownAt.width() << "x" << c.shownAt.height();
}

class Stripes : public GraphFixture, public ::testing::WithParamInterface<StripeCase> {};

TEST_P(Stripes, ShowTheirColours) {
    const StripeCase c = GetParam();
    // Set before rendering, so that pictures are made at the case's size from the start.
    mailbox.setView({{}, c.shownAt});
    ASSERT_TRUE(renderAndWait(graph, media(c.file)));
    graph.run();
    ASSERT_TRUE(waitUntil([&] { return mailbox.latest().size() == c.shownAt; }));
    // Allows ten levels of difference from the pure stripe colours, as lossy coding and scaling
    // shift them a little.
    expectStripes(mailbox.latest(), 10);
}

// Sizes such as 661x480, 101x77 and 693x390 avoid round scaling factors: 1280 to 693 is a factor
// of about 0.54.
INSTANTIATE_TEST_SUITE_P(Media, Stripes,
                         ::testing::Values(StripeCase{"rgb-mjpeg.avi", {320, 240}},
                                           StripeCase{"rgb-mjpeg.avi", {661, 480}},
                                           StripeCase{"rgb-mpeg4.avi", {200, 150}},
                                           StripeCase{"rgb.mpg", {320, 240}},
                                           StripeCase{"rgb422.mpg", {320, 240}},
                                           StripeCase{"rgb422.mpg", {101, 77}},
                                           StripeCase{"rgb-720p.mp4", {1280, 720}},
                                           StripeCase{"rgb-720p.mp4", {693, 390}}));

} // namespace
