/*
 * Checks on the player's real screen that a subtitle file named like the video shows by itself and
 * that another one dropped on the picture replaces it. The test writes both cue files, starts the
 * player, pauses it and then judges screenshots by the light pixels in the lower third of the
 * video area. The shot taken before the drop is the one the later shots are compared with.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "e2e/DragSource.h"
#include "e2e/E2eFixture.h"

namespace {

using namespace std::chrono_literals;

// The dark grey picture of the captioned clip.
constexpr QRgb Grey = 0xff202020;

// A SubRip file whose first cue lasts the whole clip; the later ones make it
// long enough for GStreamer to recognise.
bool writeCue(const QString &path, const QByteArray &text) {
    // QFile buffers what is written, so a failing disk may show only at the flush, whose result
    // therefore counts too.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write("1\n00:00:00,000 --> 00:01:00,000\n" + text +
                      "\n\n2\n00:02:00,000 --> 00:02:01,000\nLater\n\n"
                      "3\n00:03:00,000 --> 00:03:01,000\nLater still\n\n") > 0 &&
           file.flush();
}

// Light pixels in the lower third of the video window: the cue's letters.
int cuePixels(const QImage &shot, const QRect &video) {
    // For a video 300 pixels high whose top is at 30, the area starts at 230 and is 100 high.
    const QRect lower(video.left(), video.top() + video.height() * 2 / 3, video.width(),
                      video.height() / 3);
    return E2eHarness::countPixels(
        shot, lower, [](QRgb p) { return qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) > 150; });
}

class Subtitles : public E2eFixture {};

TEST_F(Subtitles, TheFileBesideTheVideoShowsAndADroppedOneTakesItsPlace) {
    const QString clip = h.copyMedia(QStringLiteral("caption.mp4"));
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_TRUE(writeCue(h.folder() + QStringLiteral("/caption.srt"), "SEEN BESIDE"));
    // This name differs from the clip's, so the file takes part only through the drop.
    const QString dropped = h.folder() + QStringLiteral("/other.srt");
    ASSERT_TRUE(writeCue(dropped, "A much longer line that was dropped"));

    ASSERT_NO_FATAL_FAILURE(startPlayer({clip}));
    ASSERT_NO_FATAL_FAILURE(
        playUntilThePictureShows([](QRgb p) { return E2eHarness::near(p, Grey, 12); }, 4000));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p"))); // paused on the cue
    // Ends up holding the last shot polled, the one that showed the first cue.
    QImage before;
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] {
            before = h.screenshot();
            return cuePixels(before, video) > 30;
        },
        5s))
        << "no cue in the lower part of the picture";

    DragSource source(h.displayName());
    ASSERT_TRUE(source.start({dropped}, QStringLiteral("copy"))) << source.error().toStdString();
    EXPECT_EQ(source.dropAt(video.center()), std::optional<int>(1));
    const QRect lower(video.left(), video.top() + video.height() * 2 / 3, video.width(),
                      video.height() / 3);
    // The first cue alone would pass the count of light pixels, so more than 50 pixels must also
    // differ from the shot before the drop.
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] {
            const QImage after = h.screenshot();
            return cuePixels(after, video) > 30 &&
                   E2eHarness::differingPixels(before, after, lower) > 50;
        },
        5s))
        << "the dropped file's cue does not show";
    EXPECT_TRUE(h.playerRunning());
}

} // namespace
