/*
 * Checks the player's speed steps, single frame steps, screenshots and list of recent files. The
 * tests drive the player through the fixture, set up the graph's picture, duration or failures,
 * and then compare the graph's state and recorded calls, the notices and the files on disk.
 * Position matters for the screenshots, so playFor moves playback to a known time first. Calling
 * start() again shows what survives into the next run.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include "PlayerFixture.h"
#include "TestTimes.h"
#include "player/RecentFiles.h"
#include "player/ScreenshotFile.h"
#include "player/SpeedControl.h"
#include "settings/ProfileFile.h"

namespace {

TEST_F(PlayerFixture, SpeedStepsThroughTheTableAndStopsAtItsEnds) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    SpeedControl &speed = player->speed();
    int changes = 0, statuses = 0;
    QObject::connect(&speed, &SpeedControl::changed, [&] { ++changes; });
    QObject::connect(player.get(), &Player::statusChanged, [&] { ++statuses; });
    struct Step {
        int by; // 0: normal speed
        double speed;
    };
    // Starting from 1, five steps up reach 4 and a sixth stays there; after the return to 1, three
    // steps down reach 0.25 and a fourth stays. These speeds are exact in binary, so they can be
    // compared with EXPECT_EQ.
    const Step steps[] = {{1, 1.25}, {1, 1.5},   {1, 2},    {1, 3},     {1, 4},    {1, 4},
                          {0, 1},    {-1, 0.75}, {-1, 0.5}, {-1, 0.25}, {-1, 0.25}};
    for (const Step &s : steps) {
        if (s.by == 0)
            speed.set(1);
        else
            speed.change(s.by);
        EXPECT_EQ(speed.speed(), s.speed);
        EXPECT_EQ(graph->rate(), s.speed);
        EXPECT_EQ(notices.last(), QStringLiteral("Speed %1").arg(SpeedControl::text(s.speed)));
    }
    // The table has eleven steps, and the two that stay at an end are announced as well.
    EXPECT_EQ(changes, 11);
    EXPECT_EQ(statuses, 11) << "the desktop's controls show the rate";
    // 1.9 lies between 1.5 and 2 and is nearer to 2, which is step 6 when 0.25 is step 0.
    speed.set(1.9);
    EXPECT_EQ(speed.step(), 6) << "the nearest step";
    EXPECT_EQ(SpeedControl::text(0.25), QStringLiteral("0.25\u00d7"));
}

TEST_F(PlayerFixture, SpeedHoldsFromFileToFile) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    player->speed().change(1);
    openAndPoll(mediaFile(QStringLiteral("b.avi")));
    EXPECT_EQ(player->speed().speed(), 1.25);
    EXPECT_EQ(graph->rate(), 1.25) << "the graph keeps the rate across renders";
}

// . and , step one frame while paused; the first press while playing pauses.
TEST_F(PlayerFixture, FrameStepsPauseFirstThenStep) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    SpeedControl &speed = player->speed();
    int stepped = 0;
    QObject::connect(&speed, &SpeedControl::frameStepped, [&] { ++stepped; });
    player->playPause();
    playFor(Second);
    // Drops the calls made by opening and playing, so that the list below holds only what the key
    // press caused.
    graph->clearCalls();
    speed.stepFrame(true);
    EXPECT_EQ(graph->calls(), QStringList{QStringLiteral("pause")});
    graph->clearCalls();
    speed.stepFrame(true);
    speed.stepFrame(false);
    EXPECT_EQ(graph->calls(), (QStringList{QStringLiteral("step +1"), QStringLiteral("step -1")}));
    // The press that paused does not count as a frame step.
    EXPECT_EQ(stepped, 2);
    // The position follows once the picture is there.
    QSignalSpy polled(player.get(), &Player::polled);
    EXPECT_TRUE(polled.wait(2000));
    player->stop();
    graph->clearCalls();
    speed.stepFrame(true);
    EXPECT_TRUE(graph->calls().isEmpty()) << "stopped: no step";
}

TEST_F(PlayerFixture, ScreenshotWritesThePictureUnderTheMediaNameAndTimeWithoutReplacing) {
    const QString pictures = dir.filePath(QStringLiteral("pictures"));
    QSignalSpy done(player.get(), &Player::screenshotDone);
    player->takeScreenshot(pictures);
    EXPECT_EQ(notices, QStringList{"No picture to save"});
    EXPECT_EQ(done.count(), 0) << "nothing loaded: nothing written";

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    graph->setPicture(picture);
    // The default might be shorter than the 3723 s played below; two hours leave room for that
    // position.
    graph->setDuration(7200 * Second);
    openAndPoll(mediaFile(QStringLiteral("holiday.avi")));
    player->playPause();
    // 3723 s is 1 h 2 min 3 s. A millisecond is 10,000 units, so 4560000 adds 456 ms and the name
    // reads 01-02-03.456.
    playFor(3723 * Second + 4560000);
    // Paused, so both shots carry the same time and the second has to avoid the first one's name.
    player->playPause();
    for (int shot = 0; shot < 2; ++shot) {
        player->takeScreenshot(pictures);
        // The path arrives with the signal, not from the call. Waiting here means the first file
        // exists before the second name is chosen.
        ASSERT_TRUE(done.wait(5000));
    }
    QStringList written;
    for (const QList<QVariant> &signal : done)
        written << signal.at(0).toString();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(QFileInfo(written.at(0)).fileName(), QStringLiteral("holiday-01-02-03.456.png"));
    EXPECT_EQ(QFileInfo(written.at(1)).fileName(), QStringLiteral("holiday-01-02-03.456 (2).png"));
    EXPECT_EQ(notices.last(), QStringLiteral("Screenshot holiday-01-02-03.456 (2).png"));
    const QImage read(written.at(1));
    EXPECT_EQ(read.size(), picture.size());
    EXPECT_EQ(read.pixelColor(10, 10), QColor(200, 30, 40));
}

TEST(ScreenshotFile, NamesCarryTheMediaNameAndTheTimeToTheMillisecond) {
    // 9990000 units are 999 ms, and a negative position counts as zero. Of clip.part.mkv only the
    // last extension is dropped.
    const std::pair<RefTime, const char *> cases[] = {
        {0, "clip.part-00-00-00.000.png"},
        {(10 * 3600 + 59 * 60 + 7) * Second + 9990000, "clip.part-10-59-07.999.png"},
        {-5, "clip.part-00-00-00.000.png"}};
    for (const auto &[position, name] : cases)
        EXPECT_EQ(screenshotFileName(QStringLiteral("/m/clip.part.mkv"), position),
                  QLatin1String(name));
}

TEST(ScreenshotFile, AnUnwritableFolderGivesNoPathAndNoFile) {
    QTemporaryDir dir;
    // A plain file stands where a folder would be needed, so file/sub cannot be created whatever
    // rights the test runs with.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_TRUE(
        writeScreenshot(picture, dir.filePath(QStringLiteral("file/sub")), QStringLiteral("a.png"))
            .isEmpty());
    // Here the folder is usable but the image is null, and that too must leave no file.
    EXPECT_TRUE(writeScreenshot(QImage(), dir.path(), QStringLiteral("a.png")).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.png"))));
}

TEST_F(PlayerFixture, RecentFilesKeepTheLastTenMostRecentFirstInASectionOfTheirOwn) {
    QStringList opened;
    for (int i = 0; i < 12; ++i) {
        opened << mediaFile(QStringLiteral("f%1.avi").arg(i));
        player->open(opened.last());
    }
    player->open(opened.at(5)); // again: moves to the front, once
    // Twelve files are opened, so f0 and f1 fall off the end. Opening f5 again moves it from the
    // middle to the front, leaving f11 down to f6 and then f4 to f2 behind it.
    QStringList expected{opened.at(5), opened.at(11), opened.at(10), opened.at(9), opened.at(8),
                         opened.at(7), opened.at(6),  opened.at(4),  opened.at(3), opened.at(2)};
    EXPECT_EQ(player->recentFiles().files(), expected);
    const ProfileFile file(settingsPath());
    EXPECT_EQ(file.readString(QStringLiteral("RecentFiles"), QStringLiteral("Count"), {}),
              QStringLiteral("10"));
    EXPECT_EQ(file.readString(QStringLiteral("RecentFiles"), QStringLiteral("Item0"), {}),
              opened.at(5));
    EXPECT_EQ(RecentFiles(settingsPath()).files(), expected) << "read back at the next start";

    // A failed render is not remembered; a missing file can be removed.
    graph->failRenderOf(opened.at(0));
    player->open(opened.at(0));
    EXPECT_EQ(player->recentFiles().files().constFirst(), opened.at(5));
    QFile::remove(opened.at(11));
    EXPECT_TRUE(player->recentFiles().removeMissing());
    expected.removeAll(opened.at(11));
    EXPECT_EQ(player->recentFiles().files(), expected);
    start();
    EXPECT_EQ(player->recentFiles().files(), expected) << "each change is written at once";
}

} // namespace
