#include <QDir>
#include <QFile>

#include "PlayerFixture.h"
#include "TestTimes.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/SeekBar.h"

namespace {

class MarkersTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        graph->setDuration(600 * Second);
        window->saveMarkersAction->trigger();
        ASSERT_TRUE(window->saveMarkersAction->checked());
    }
    QByteArray markerFile(const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void playTo(RefTime position) {
        window->playPauseAction->trigger();
        playFor(position - graph->position());
        window->playPauseAction->trigger();
    }
};

TEST_F(MarkersTest, LeavingAFileWritesItsMarkersInListOrder) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    playTo(12 * Second);
    pressKey(VK::Key0 + 3, ShiftKey::Ctrl);
    playTo(20 * Second);
    pressKey(VK::Key0 + 1, ShiftKey::Ctrl);
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    const QByteArray bytes = markerFile(QStringLiteral("a.VMA"));
    ASSERT_EQ(bytes.size(), 120);
    EXPECT_EQ(bytes[39], 3);
    EXPECT_EQ(bytes[79], 1);
    EXPECT_EQ(bytes[119], 0);
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("\x07"
                                          "0:00:12",
                                          8));
    EXPECT_EQ(bytes.mid(88, 14), QByteArray("\x0dLast Position"));
}

TEST_F(MarkersTest, ReopeningResumesAtMarkerZeroAndDigitsRecall) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    playTo(12 * Second);
    pressKey(VK::Key0 + 3, ShiftKey::Ctrl);
    playTo(40 * Second);
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    window->OpenMedia(a);
    EXPECT_EQ(graph->position(), 40 * Second);
    pressKey(VK::Key0 + 3);
    EXPECT_EQ(graph->position(), 12 * Second);
    pressKey(VK::Key0);
    EXPECT_EQ(graph->position(), 40 * Second);
}

TEST_F(MarkersTest, CtrlZeroSetsNothingAndAbsentDigitsOnlyConsumeTheKey) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    playTo(5 * Second);
    std::uint16_t key = VK::Key0;
    window->keyDown(key, ShiftKey::Ctrl);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(window->markers().count(), 0);
    graph->clearCalls();
    pressKey(VK::Key0 + 7);
    EXPECT_TRUE(graph->calls().isEmpty());
}

TEST_F(MarkersTest, SwitchedOffNothingIsReadOrWritten) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    playTo(30 * Second);
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    ASSERT_EQ(markerFile(QStringLiteral("a.VMA")).size(), 40);
    window->saveMarkersAction->trigger();
    window->OpenMedia(a);
    EXPECT_EQ(graph->position(), 0) << "no resume while switched off";
    playTo(50 * Second);
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    EXPECT_EQ(markerFile(QStringLiteral("a.VMA")).mid(0, 8),
              QByteArray("\x00\xa3\xe1\x11\x00\x00\x00\x00", 8))
        << "the file still holds the 30 s written before";
}

TEST_F(MarkersTest, ShortMarkerFileAbortsTheOpenSilentlyAfterLoadingCompleteRecords) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    QFile f(dir.filePath(QStringLiteral("a.VMA")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
    EXPECT_EQ(window->currentFile(), a);
    EXPECT_EQ(window->markers().count(), 2);
    EXPECT_EQ(window->openDialog().initialFolder, before);
}

TEST_F(MarkersTest, DeletedMediaFileWritesNoMarkerFile) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    playTo(5 * Second);
    QFile::remove(a);
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.VMA"))));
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
    const QColor numbered = bar->marks()[0].colour;
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    EXPECT_TRUE(bar->marks().isEmpty()) << "the ticks of the file left stay";
    window->OpenMedia(a);
    ASSERT_EQ(bar->marks().size(), 2);
    EXPECT_EQ(bar->marks()[1].text, QStringLiteral("Marker 0: 0:00:12"));
    EXPECT_EQ(bar->marks()[1].position, 12 * Second);
    EXPECT_NE(bar->marks()[1].colour, numbered) << "where playback was left does not stand out";
    // Ticks are placed once the tick has polled the duration.
    window->pollPosition();
    EXPECT_EQ(bar->markX(0), bar->markX(1));
    EXPECT_GT(bar->markX(0), 0);
}

TEST_F(MarkersTest, MediaOnReadOnlyStorageResumesFromTheStateFolder) {
    // A file the system keeps in a folder that takes no new file, whoever asks.
    const QString readOnly = QStringLiteral("/proc/version");
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    openAndPoll(readOnly);
    playTo(12 * Second);
    pressKey(VK::Key0 + 3, ShiftKey::Ctrl);
    playTo(20 * Second);
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    const QStringList saved =
        QDir(dir.filePath(QStringLiteral("state/qimsplayer/markers"))).entryList(QDir::Files);
    EXPECT_EQ(saved.size(), 1) << saved.join(QLatin1Char(' ')).toStdString();
    window->OpenMedia(readOnly);
    EXPECT_EQ(graph->position(), 20 * Second) << "no resume from the state folder";
    pressKey(VK::Key0 + 3);
    EXPECT_EQ(graph->position(), 12 * Second);
    if (oldState.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", oldState);
}

} // namespace
