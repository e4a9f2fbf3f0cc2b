/*
 * Checks how markers are set, sought, renamed and kept in a .VMA file, with a fake graph standing
 * in for playback. The tests rest on one cycle: opening a second file leaves the first and writes
 * its markers, and opening the first again reads them back and resumes at marker 0. The expected
 * bytes show records of 40 bytes: the position in the first 8, a name with its length in front
 * from byte 8, and the marker number in the last. Positions count 100 ns units, so one second is
 * 10,000,000.
 */
#include <QDir>
#include <QFile>

#include "PlayerFixture.h"
#include "TestTimes.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "player/PlayerMarkers.h"

namespace {

class MarkersTest : public PlayerFixture {
protected:
    // The base call has to come first, since it creates the graph and the player that the next
    // lines use.
    void SetUp() override {
        PlayerFixture::SetUp();
        graph->setDuration(600 * Second);
        player->markers().setSaving(true);
        ASSERT_TRUE(player->markers().saving());
    }
    // A file that cannot be opened gives an empty array, just like an empty file, so check the
    // size before indexing into the result.
    QByteArray markerFile(const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Expects a stopped or paused graph and a position ahead of the current one. The first
    // playPause starts it and the second pauses it; from 12 s, playTo(20 * Second) advances by 8
    // s. Stay below the 600 s duration, because reaching the end stops and rewinds.
    void playTo(RefTime position) {
        player->playPause();
        playFor(position - graph->position());
        player->playPause();
    }
    PlayerMarkers &markers() { return player->markers(); }
};

TEST_F(MarkersTest, LeavingAFileWritesItsMarkersInListOrder) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    playTo(12 * Second);
    markers().set(3);
    playTo(20 * Second);
    markers().set(1);
    player->open(mediaFile(QStringLiteral("b.avi")));
    const QByteArray bytes = markerFile(QStringLiteral("a.VMA"));
    // Three records of 40 bytes: the two markers set here and marker 0, added on leaving. Their
    // numbers, at bytes 39, 79 and 119, read 3, 1, 0, which is the order of setting and not
    // numeric order.
    ASSERT_EQ(bytes.size(), 120);
    EXPECT_EQ(bytes[39], 3);
    EXPECT_EQ(bytes[79], 1);
    EXPECT_EQ(bytes[119], 0);
    // The literal is split after \x07 because the digit 0 that follows would otherwise be read as
    // part of the hex escape. The 7 is the length of "0:00:12".
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("\x07"
                                          "0:00:12",
                                          8));
    EXPECT_EQ(bytes.mid(88, 14), QByteArray("\x0dLast Position"));
}

TEST_F(MarkersTest, ReopeningResumesAtMarkerZeroAndDigitsRecall) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    playTo(12 * Second);
    markers().set(3);
    playTo(40 * Second);
    player->open(mediaFile(QStringLiteral("b.avi")));
    player->open(a);
    // Marker 0 was written at 40 s when b.avi replaced this file, so the open itself seeks there
    // without any goTo.
    EXPECT_EQ(graph->position(), 40 * Second);
    markers().goTo(3);
    EXPECT_EQ(graph->position(), 12 * Second);
    markers().goTo(0);
    EXPECT_EQ(graph->position(), 40 * Second);
}

TEST_F(MarkersTest, AbsentMarkersAreNotSought) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    playTo(5 * Second);
    // Marker 0 joins the list only when the file is left, so playing alone leaves the list empty.
    EXPECT_EQ(markers().list().count(), 0);
    graph->clearCalls();
    markers().goTo(7);
    EXPECT_TRUE(graph->calls().isEmpty());
}

TEST_F(MarkersTest, SwitchedOffNothingIsReadOrWritten) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    playTo(30 * Second);
    player->open(mediaFile(QStringLiteral("b.avi")));
    // One record, marker 0 at 30 s. This proves there is a file to resume from before saving is
    // switched off.
    ASSERT_EQ(markerFile(QStringLiteral("a.VMA")).size(), 40);
    markers().setSaving(false);
    player->open(a);
    EXPECT_EQ(graph->position(), 0) << "no resume while switched off";
    playTo(50 * Second);
    player->open(mediaFile(QStringLiteral("b.avi")));
    // 30 s is 300,000,000 units, or 0x11E1A300, stored low byte first. The explicit size of 8 is
    // needed because the literal holds zero bytes.
    EXPECT_EQ(markerFile(QStringLiteral("a.VMA")).mid(0, 8),
              QByteArray("\x00\xa3\xe1\x11\x00\x00\x00\x00", 8))
        << "the file still holds the 30 s written before";
}

TEST_F(MarkersTest, ShortMarkerFileAbortsTheOpenSilentlyAfterLoadingCompleteRecords) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    QFile f(dir.filePath(QStringLiteral("a.VMA")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two complete records, numbered 0 and 4, take 80 bytes; the 20 bytes left over are half a
    // record, where the read stops.
    QByteArray bytes(100, '\0');
    bytes[39] = 0;
    bytes[79] = 4;
    f.write(bytes);
    f.close();
    int replaced = 0;
    QObject::connect(&markers(), &PlayerMarkers::replaced, [&] { ++replaced; });
    // As from a menu or shortcut: the abort ends the command quietly.
    EXPECT_FALSE(player->guard([&] { player->open(a); }));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(player->currentFile(), a);
    EXPECT_EQ(markers().list().count(), 2);
    EXPECT_EQ(replaced, 1) << "the list is shown anew also when the read stops";
}

TEST_F(MarkersTest, DeletedMediaFileWritesNoMarkerFile) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    playTo(5 * Second);
    // The media file goes while it is still loaded, so the save that the next open triggers finds
    // it missing.
    QFile::remove(a);
    player->open(mediaFile(QStringLiteral("b.avi")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.VMA"))));
}

TEST_F(MarkersTest, MediaOnReadOnlyStorageResumesFromTheStateFolder) {
    // A file the system keeps in a folder that takes no new file, whoever asks.
    const QString readOnly = QStringLiteral("/proc/version");
    // The variable belongs to the whole process, so its old value is kept and put back at the end.
    // Only EXPECT checks stand in between, because a failing ASSERT would return before the
    // restore.
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    openAndPoll(readOnly);
    playTo(12 * Second);
    markers().set(3);
    playTo(20 * Second);
    player->open(mediaFile(QStringLiteral("b.avi")));
    const QStringList saved =
        QDir(dir.filePath(QStringLiteral("state/qimsplayer/markers"))).entryList(QDir::Files);
    EXPECT_EQ(saved.size(), 1) << saved.join(QLatin1Char(' ')).toStdString();
    player->open(readOnly);
    EXPECT_EQ(graph->position(), 20 * Second) << "no resume from the state folder";
    markers().goTo(3);
    EXPECT_EQ(graph->position(), 12 * Second);
    // A null array means the variable was not set, which differs from set but empty, so it is
    // removed again.
    if (oldState.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", oldState);
}

// The views hear of every change the seek bar's ticks follow, and of each new set.
TEST_F(MarkersTest, ViewsHearOfSetMarkersAndOfEachNewSet) {
    int changes = 0, sets = 0;
    QObject::connect(&markers(), &PlayerMarkers::changed, [&] { ++changes; });
    QObject::connect(&markers(), &PlayerMarkers::replaced, [&] { ++sets; });
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    EXPECT_EQ(sets, 1);
    const int afterOpen = changes;
    EXPECT_GE(afterOpen, 1) << "the ticks of the file left go";
    playTo(12 * Second);
    markers().set(3);
    EXPECT_EQ(changes, afterOpen + 1);
    // The argument is an index into the list and not a marker number: index 0 holds marker 3 here.
    markers().rename(0, QStringLiteral("Chorus"));
    EXPECT_EQ(changes, afterOpen + 2);
    EXPECT_EQ(markers().list().at(0).name(), QStringLiteral("Chorus"));
    player->open(a);
    EXPECT_EQ(sets, 2);
    // Opening the same file again also leaves it first, so the list read back holds the renamed
    // marker and marker 0 at index 1.
    ASSERT_EQ(markers().list().count(), 2);
    markers().rename(1, QStringLiteral("Never"));
    EXPECT_EQ(markers().list().at(1).name(), QStringLiteral("Last Position"))
        << "marker 0 keeps its own name";
}

} // namespace
