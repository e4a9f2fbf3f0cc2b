/*
 * Drives the real player with key events and then checks the marker files it leaves: where they
 * land, which records they hold and whether a reopened file resumes from them. Most tests go round
 * the same loop: switch marker saving on, start the player, press keys, end the player, read the
 * records back. The playlist test reads one file while the player still runs, because the end of
 * an entry must write it. In the files read here, numbered markers come before marker 0, the
 * position at leaving. Waits let media time advance, so positions are checked against wide bounds.
 */
#include <cstdint>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "TestTimes.h"
#include "e2e/E2eFixture.h"
#include "e2e/Printers.h"
#include "e2e/StoredFiles.h"

namespace {

using namespace std::chrono_literals;

// Seconds of a time text such as "0:00:02" or "00:00:02"; -1 when it is none.
int secondsOf(const QString &text) {
    // Hours may have one or two digits, and both ":" and "." separate the parts: "0:01:05" gives 0
    // * 3600 + 1 * 60 + 5 = 65. The -1 for other text equals no real position, so a marker name
    // that is not a time fails the comparison.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d{1,2})[:.](\\d{2})[:.](\\d{2})$")).match(text);
    if (!match.hasMatch())
        return -1;
    return match.captured(1).toInt() * 3600 + match.captured(2).toInt() * 60 +
           match.captured(3).toInt();
}

// Prepares two clips in the harness folder, with marker saving already on before a test starts the
// player. The expected marker file has the media's base name with the extension VMA, so
// clip-mjpeg.avi pairs with clip-mjpeg.VMA.
class Markers : public E2eFixture {
protected:
    void SetUp() override {
        // A failed ASSERT inside a helper returns from that helper alone; the wrapper ends this
        // function too.
        ASSERT_NO_FATAL_FAILURE(switchOnMarkerSaving(h.settingsPath()));
        first = h.copyMedia(QStringLiteral("clip-mjpeg.avi"));
        second = h.copyMedia(QStringLiteral("clip-mpeg4.avi"));
        ASSERT_FALSE(first.isEmpty() || second.isEmpty());
        firstMarkers = h.folder() + QStringLiteral("/clip-mjpeg.VMA");
        secondMarkers = h.folder() + QStringLiteral("/clip-mpeg4.VMA");
    }
    QString first, second, firstMarkers, secondMarkers;
};

TEST_F(Markers, CtrlDigitSetsAMarkerAndLeavingWritesItBesideTheMediaThenResumes) {
    ASSERT_NO_FATAL_FAILURE(startPlayer({first}));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    // The clip lasts 5 seconds. Marker 3 falls at about 2.5 s and leaving at about 3.2 s, so the
    // two positions differ and the clip has not ended by itself.
    E2eHarness::letTimePass(2500ms);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+3")));
    E2eHarness::letTimePass(700ms);
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());

    ASSERT_TRUE(QFileInfo::exists(firstMarkers)) << "no marker file beside the media";
    EXPECT_EQ(QFileInfo(firstMarkers).size(), 80);
    EXPECT_FALSE(QFileInfo::exists(secondMarkers)) << "a file never opened got markers";
    const std::vector<MarkerRecord> records = readMarkerFile(firstMarkers);
    // An ASSERT, because indexing a shorter vector below would be undefined.
    ASSERT_EQ(records.size(), 2u);
    const MarkerRecord &three = records[0];
    const MarkerRecord &last = records[1];
    EXPECT_EQ(three.number, 3);
    EXPECT_GT(three.position, Second);
    EXPECT_LT(three.position, 5 * Second);
    // The name is the time text of the marker's own position, whole seconds.
    EXPECT_EQ(secondsOf(three.name), static_cast<int>(three.position / Second))
        << three.name.toStdString();
    EXPECT_EQ(last.number, 0);
    EXPECT_EQ(last.name, QStringLiteral("Last Position"));
    EXPECT_GE(last.position, three.position);
    EXPECT_LE(last.position, 6 * Second);

    // Opened again, the file stands at marker 0; leaving it at once records that spot.
    ASSERT_NO_FATAL_FAILURE(startPlayer({first}));
    // Nothing starts playback this time, so the position should stand still during the wait. The
    // earlier position lies above one second, so a file that began at 0 again would miss the
    // half-second tolerance below.
    E2eHarness::letTimePass(1500ms);
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());
    const std::vector<MarkerRecord> again = readMarkerFile(firstMarkers);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].number, 3);
    // Marker 3 has been loaded and written once more, and must come through unchanged.
    EXPECT_EQ(again[0].position, three.position);
    EXPECT_EQ(again[1].number, 0);
    EXPECT_NEAR(static_cast<double>(again[1].position), static_cast<double>(last.position),
                0.5 * Second)
        << "the file did not resume where it was left";
}

TEST_F(Markers, AdvancingToTheNextEntryWritesTheFinishedFilesMarkers) {
    // Two files show the playlist; Enter plays its first entry, whose end opens the next.
    ASSERT_NO_FATAL_FAILURE(startPlayer({first, second}));
    const std::optional<QString> panel = h.findPlaylist();
    ASSERT_TRUE(panel) << "the playlist panel does not show";
    ASSERT_NO_FATAL_FAILURE(press(*panel, QStringLiteral("Return")));

    // The player is still running here, so the file can only come from the change of entry, not
    // from closing.
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return QFileInfo::exists(firstMarkers); }, 15s))
        << "no marker file when the first entry ended";
    const std::vector<MarkerRecord> records = readMarkerFile(firstMarkers);
    // No Ctrl+digit was pressed, which leaves marker 0 alone.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 0);
    EXPECT_EQ(records[0].name, QStringLiteral("Last Position"));
    // The position polled shortly before the end of the 5-second clip.
    EXPECT_GT(records[0].position, 4 * Second);

    // Gives the second clip time to move off 0, which the last check relies on.
    E2eHarness::letTimePass(1500ms);
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());
    const std::vector<MarkerRecord> next = readMarkerFile(secondMarkers);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].number, 0);
    EXPECT_GT(next[0].position, 0);
}

TEST_F(Markers, TerminationRequestSavesThePositionAsAnyCloseDoes) {
    ASSERT_NO_FATAL_FAILURE(startPlayer({first}));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    E2eHarness::letTimePass(2500ms);
    h.terminatePlayer();
    // A process killed by the signal itself would give no exit code. The 0 shows that the player
    // caught the request and ended on its own.
    ASSERT_EQ(h.waitForExit(), std::optional<int>(0)) << h.error().toStdString();
    const std::vector<MarkerRecord> records = readMarkerFile(firstMarkers);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 0);
    EXPECT_GT(records[0].position, Second);
    QFile settings(h.settingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("Visible=0")) << "closed as its close box would";
}

// Media in a folder its user cannot write (a disc, a share, another user's folder):
// the markers go to the user's state folder and the file resumes from there.
class ReadOnlyMedia : public E2eFixture {};

// Plays a clip from a folder the player cannot write, then reopens it, expecting the markers in
// the state folder both times. Marker saving is switched on here and not in a fixture, because the
// settings path depends on whether root runs the test.
TEST_F(ReadOnlyMedia, MarkersGoToTheStateFolderAndTheFileResumes) {
    const QString mediaFolder = h.folder() + QStringLiteral("/disc");
    ASSERT_TRUE(QDir().mkpath(mediaFolder));
    // copyMedia places the clip directly in the harness folder, so it is moved into the disc
    // folder afterwards.
    const QString copied = h.copyMedia(QStringLiteral("clip-mjpeg.avi"));
    const QString media = mediaFolder + QStringLiteral("/clip-mjpeg.avi");
    ASSERT_TRUE(!copied.isEmpty() && QFile::rename(copied, media));

    // Root runs the player as "nobody", for whom the disc folder (root's) and the
    // program's folder are read-only; any other user gets a folder without write bits.
    const bool root = ::geteuid() == 0;
    const QString settings =
        root ? h.homePath() + QStringLiteral("/.config/qimsplayer/qimsplayer.INI")
             : h.settingsPath();
    ASSERT_NO_FATAL_FAILURE(switchOnMarkerSaving(settings));
    ASSERT_TRUE(h.bindPlayerByPermissions()) << h.error().toStdString();
    if (!root) {
        // Mode 0555 keeps reading and searching, so the clip can be opened, but no file can be
        // created beside it.
        ASSERT_EQ(::chmod(QFile::encodeName(mediaFolder).constData(), 0555), 0);
    }

    const QString stateFolder = h.homePath() + QStringLiteral("/.local/state/qimsplayer/markers");
    // Lists the folder anew at each call; a folder that does not exist yet gives an empty list.
    auto stateFiles = [&] { return QDir(stateFolder).entryList({QStringLiteral("*.VMA")}); };
    // One full start, action and exit. An ASSERT inside a lambda leaves just that lambda, so each
    // level, the callers included, wraps the next one to pass the failure on.
    auto run = [&](const std::function<void()> &whilePlaying) {
        ASSERT_NO_FATAL_FAILURE(startPlayer({media}));
        ASSERT_NO_FATAL_FAILURE(whilePlaying());
        ASSERT_NO_FATAL_FAILURE(exitWithAltX());
    };

    ASSERT_NO_FATAL_FAILURE(run([&] {
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
        E2eHarness::letTimePass(2500ms);
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+3")));
        E2eHarness::letTimePass(700ms);
    }));
    EXPECT_TRUE(QDir(mediaFolder).entryList({QStringLiteral("*.VMA")}).isEmpty());
    // The test does not presume the file's name, only that there is exactly one; first() below
    // needs the list to be non-empty.
    ASSERT_EQ(stateFiles().size(), 1) << "no marker file in the state folder";
    const QString markerFile = stateFolder + QLatin1Char('/') + stateFiles().first();
    const std::vector<MarkerRecord> records = readMarkerFile(markerFile);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].number, 3);
    EXPECT_GT(records[0].position, Second);
    EXPECT_EQ(records[1].number, 0);
    EXPECT_GE(records[1].position, records[0].position);
    if (root) {
        EXPECT_TRUE(QFileInfo::exists(settings)) << "settings not in the XDG config folder";
        EXPECT_FALSE(QFileInfo::exists(h.settingsPath())) << "settings beside the program";
    }

    // Opened again it stands at marker 0; leaving at once records that same spot.
    ASSERT_NO_FATAL_FAILURE(run([] { E2eHarness::letTimePass(1500ms); }));
    const std::vector<MarkerRecord> again = readMarkerFile(markerFile);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].number, 3);
    EXPECT_EQ(again[0].position, records[0].position);
    EXPECT_NEAR(static_cast<double>(again[1].position), static_cast<double>(records[1].position),
                0.5 * Second)
        << "the file did not resume where it was left";
    // Removing the clip at teardown needs write permission on the folder that holds it.
    if (!root)
        ::chmod(QFile::encodeName(mediaFolder).constData(), 0755);
}

TEST_F(Markers, ANameGivenInTheMarkerListIsWrittenAndListedAfterARestart) {
    // findPanel recognises a panel by the distance between its border edges, so this must match
    // the marker list's size exactly as drawn.
    const QSize panelSize(318, 292);
    ASSERT_NO_FATAL_FAILURE(startPlayer({first}));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    E2eHarness::letTimePass(1500ms);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+2")));
    ASSERT_TRUE(h.sendKeys(h.mainWindow(), QStringLiteral("ctrl+m")));
    std::optional<QString> panel = h.findPanel(QStringLiteral("Marker List"), panelSize, 5s);
    ASSERT_TRUE(panel);
    // Down picks marker 2's line; F2 edits its name; Enter keeps it, Esc then closes.
    ASSERT_NO_FATAL_FAILURE(press(*panel, QStringLiteral("Down F2 ctrl+a I n t r o Return")));
    // Had Enter reached the panel as well, it would need a moment to close; checking at once could
    // miss that.
    E2eHarness::letTimePass(300ms);
    EXPECT_TRUE(h.isViewable(*panel)) << "Enter in the name editor closed the panel";
    ASSERT_NO_FATAL_FAILURE(press(*panel, QStringLiteral("Escape")));
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());
    std::vector<MarkerRecord> records = readMarkerFile(firstMarkers);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].number, 2);
    EXPECT_EQ(records[0].name, QStringLiteral("Intro"));

    // Reopened, the list holds the name: edited again from it, Esc keeps it as it was.
    ASSERT_NO_FATAL_FAILURE(startPlayer({first}));
    E2eHarness::letTimePass(1000ms);
    ASSERT_TRUE(h.sendKeys(h.mainWindow(), QStringLiteral("ctrl+m")));
    panel = h.findPanel(QStringLiteral("Marker List"), panelSize, 5s);
    ASSERT_TRUE(panel);
    // The x changes the text in the editor, the first Escape drops that change and the second
    // closes the panel. A stored x would show in the name read below.
    ASSERT_NO_FATAL_FAILURE(press(*panel, QStringLiteral("Down F2 x Escape Escape")));
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());
    records = readMarkerFile(firstMarkers);
    // Leaving writes the file again, so "Intro" has to survive both the loading and the dropped
    // edit.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, QStringLiteral("Intro"));
}

} // namespace
