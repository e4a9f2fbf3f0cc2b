/*
 * Checks how the window's keys, open command, save switch and seek bar follow the player's
 * markers. The fixture switches marker saving on over a 600 s medium, and tests play to a position
 * before setting a marker there. Two tests depend on files: one opens a medium beside a marker
 * file cut short, the other destroys the window so that its settings are written, then builds a
 * second one to read them.
 */
#include <QDir>
#include <QFile>

#include "TestTimes.h"
#include "WindowFixture.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "player/PlayerMarkers.h"
#include "settings/ProfileFile.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/SeekBar.h"

namespace {

// The markers' rules are the core's (tests/unit/player/MarkersTest.cpp); here the keys,
// the open command and the seek bar's ticks.
class MarkersTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        graph->setDuration(600 * Second);
        window->saveMarkersAction->trigger();
        // The action toggles, so this also catches a start state in which saving was on already
        // and the trigger turned it off.
        ASSERT_TRUE(window->saveMarkersAction->checked());
    }
    QByteArray markerFile(const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Starts and ends paused. Called while playing, the two toggles would do the reverse; and the
    // position must not lie before the graph's present one, as playFor gets the difference.
    void playTo(RefTime position) {
        window->playPauseAction->trigger();
        playFor(position - graph->position());
        window->playPauseAction->trigger();
    }
};

TEST_F(MarkersTest, CtrlZeroSetsNothingAndAbsentDigitsOnlyConsumeTheKey) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    playTo(5 * Second);
    std::uint16_t key = VK::Key0;
    window->keyDown(key, ShiftKey::Ctrl);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(player().markers().list().count(), 0);
    graph->clearCalls();
    // There is no marker 7, so the key has nowhere to seek to and the graph gets no call.
    pressKey(VK::Key0 + 7);
    EXPECT_TRUE(graph->calls().isEmpty());
}

TEST_F(MarkersTest, ShortMarkerFileAbortsTheOpenSilentlyAfterLoadingCompleteRecords) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    QFile f(dir.filePath(QStringLiteral("a.VMA")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A record is 40 bytes with the marker number in its last byte, so 100 bytes hold records
    // numbered 0 and 4 and 20 bytes of a third. The two whole ones make up the count of 2 below.
    QByteArray bytes(100, '\0');
    bytes[39] = 0;
    bytes[79] = 4;
    f.write(bytes);
    f.close();
    dialogAnswer = a;
    const QString before = window->openDialog().initialFolder;
    // As from a menu or shortcut: the abort ends the command quietly.
    EXPECT_FALSE(guarded(errorBox, [&] { window->openAction->trigger(); }));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(player().currentFile(), a);
    EXPECT_EQ(player().markers().list().count(), 2);
    // The abort comes after the medium is loaded, yet the dialog's folder stays as it was.
    EXPECT_EQ(window->openDialog().initialFolder, before);
}

TEST_F(MarkersTest, TheSaveCommandSwitchesTheCoresSavingAndIsStored) {
    PlayerMarkers &markers = player().markers();
    ASSERT_TRUE(markers.saving());
    window->saveMarkersAction->trigger();
    EXPECT_FALSE(markers.saving());
    EXPECT_FALSE(window->saveMarkersAction->checked());
    markers.setSaving(true);
    EXPECT_TRUE(window->saveMarkersAction->checked()) << "the menu follows the core";
    window.reset(); // writes the main window's section
    const QString settings = dir.filePath(QStringLiteral("test.INI"));
    EXPECT_EQ(ProfileFile(settings).readString(QStringLiteral("TfMain"),
                                               QStringLiteral("a_save_marker_Checked"), {}),
              QStringLiteral("True"));
    window = std::make_unique<MainWindow>(std::make_unique<FakeMediaGraph>(), settings, errorBox);
    window->show(); // the stored switches are read as the window shows
    // Asked through the new window, since the markers reference was taken from the one destroyed
    // above.
    EXPECT_TRUE(window->player().markers().saving()) << "read back at the next start";
    EXPECT_TRUE(window->saveMarkersAction->checked());
}

TEST_F(MarkersTest, SeekBarShowsTheMarkersOfTheLoadedFile) {
    const auto *bar = window->findChild<SeekBar *>();
    ASSERT_NE(bar, nullptr);
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    playTo(12 * Second);
    pressKey(VK::Key0 + 3, ShiftKey::Ctrl);
    ASSERT_EQ(bar->marks().size(), 1);
    EXPECT_EQ(bar->marks()[0].position, 12 * Second);
    EXPECT_EQ(bar->marks()[0].text, QStringLiteral("Marker 3: 0:00:12"));
    // Kept as a copy, because the bar's marks are replaced when other files are opened.
    const QColor numbered = bar->marks()[0].colour;
    player().open(mediaFile(QStringLiteral("b.avi")));
    EXPECT_TRUE(bar->marks().isEmpty()) << "the ticks of the file left stay";
    player().open(a);
    ASSERT_EQ(bar->marks().size(), 2);
    EXPECT_EQ(bar->marks()[1].text, QStringLiteral("Marker 0: 0:00:12"));
    EXPECT_EQ(bar->marks()[1].position, 12 * Second);
    EXPECT_NE(bar->marks()[1].colour, numbered) << "where playback was left does not stand out";
    // Ticks are placed once the tick has polled the duration.
    player().poll();
    // Both markers stand at 12 s of 600 s, so they share one x, to the right of the bar's origin.
    EXPECT_EQ(bar->markX(0), bar->markX(1));
    EXPECT_GT(bar->markX(0), 0);
}

} // namespace
