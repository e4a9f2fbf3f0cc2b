/*
 * Controls the player over a private session bus and checks what it reports back. SetUp starts the
 * bus, then the display, then the player with one clip, and waits for the player's bus name; the
 * tests rely on that order. Requests go out through call(), current values come back through
 * property(), and announced() looks through the change signals the bus object has recorded. Both
 * tests end the player with Quit and expect exit code 0.
 */
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "PrivateBus.h"
#include "e2e/E2eHarness.h"
#include "e2e/Printers.h"

namespace {

using namespace std::chrono_literals;

constexpr qlonglong MicrosecondsPerSecond = 1'000'000; // bus positions
const QString service = QStringLiteral("org.mpris.MediaPlayer2.qimsplayer");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
// Quit belongs to the root interface, org.mpris.MediaPlayer2, so the tests spell that one out
// where they need it.
const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");

class Mpris : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        ASSERT_TRUE(h.startDisplay()) << h.error().toStdString();
        clip = h.copyMedia(QStringLiteral("clip-mjpeg.avi"));
        ASSERT_FALSE(clip.isEmpty());
        // The address reaches the player through its environment, so it must be set before the
        // start.
        h.setSessionBus(bus.address());
        ASSERT_TRUE(h.startPlayer({clip})) << h.error().toStdString();
        // A mapped window does not mean the bus name is registered yet, so this is a wait of its
        // own.
        ASSERT_TRUE(PrivateBus::waitUntil([&] {
            return bus.client().interface()->isServiceRegistered(service).value();
        })) << "the player does not show on the session bus";
    }
    QDBusMessage call(const QString &method, const QVariantList &arguments = {}) {
        return bus.call(service, path, player, method, arguments);
    }
    QVariant property(const QString &name) { return bus.property(service, path, player, name); }
    // Waits until a PropertiesChanged announced PlaybackStatus `status`.
    bool announced(const QString &status) {
        // Looks through the recorded changes at every poll, so a signal that came before this call
        // is found too. A change without PlaybackStatus yields an empty text, which matches no
        // status.
        return PrivateBus::waitUntil(
            [&] {
                for (const PrivateBus::Change &change : bus.changes)
                    if (change.changed.value(QStringLiteral("PlaybackStatus")).toString() == status)
                        return true;
                return false;
            },
            10000);
    }

    // Members are destroyed in reverse order: the harness ends the player before the bus goes
    // away.
    PrivateBus bus;
    E2eHarness h;
    QString clip;
};

TEST_F(Mpris, MediaControlsPlayPauseSeekAndDescribeTheOpenedFile) {
    // The file given on the command line is opened, not played.
    EXPECT_EQ(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    // The map arrives as a still packed D-Bus argument, which qdbus_cast unpacks.
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata")).value<QDBusArgument>());
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(),
              QStringLiteral("clip-mjpeg"));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")).toString(),
              QStringLiteral("file://") + clip);
    // The 5-second clip's length, once the first tick has polled it.
    EXPECT_TRUE(PrivateBus::waitUntil([&] {
        // Read afresh at each poll. A missing length counts as 0, which is 5,000,000 off and keeps
        // the wait going; lengths between 4.5 and 5.5 seconds end it.
        const QVariantMap now =
            qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata")).value<QDBusArgument>());
        return qAbs(now.value(QStringLiteral("mpris:length")).toLongLong() -
                    5 * MicrosecondsPerSecond) < MicrosecondsPerSecond / 2;
    }));

    call(QStringLiteral("Play"));
    EXPECT_TRUE(announced(QStringLiteral("Playing")));
    E2eHarness::letTimePass(1500ms);
    call(QStringLiteral("Pause"));
    EXPECT_TRUE(announced(QStringLiteral("Paused")));
    // Read after the pause was announced, so the value no longer moves.
    const qlonglong paused = property(QStringLiteral("Position")).toLongLong();
    EXPECT_GT(paused, MicrosecondsPerSecond / 2);

    // The offset is relative: from about 1.5 s it points to about -8.5 s, which must be clamped to
    // the start. Being paused, the player does not run on past the quarter second allowed.
    call(QStringLiteral("Seek"), {qlonglong(-10 * MicrosecondsPerSecond)});
    EXPECT_TRUE(PrivateBus::waitUntil([&] {
        return property(QStringLiteral("Position")).toLongLong() < MicrosecondsPerSecond / 4;
    })) << "a seek back past the start did not land at the start";

    call(QStringLiteral("Stop"));
    EXPECT_TRUE(announced(QStringLiteral("Stopped")));

    // Quit closes the program as its close box does.
    bus.call(service, path, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    EXPECT_EQ(h.waitForExit(), std::optional<int>(0)) << h.error().toStdString();
}

// A second start hands its file to the running player and ends with 0 at once;
// the player plays it. With --new-window the start is a player of its own.
TEST_F(Mpris, ASecondStartHandsItsFileToTheRunningPlayer) {
    const QString other = h.copyMedia(QStringLiteral("clip-mpeg4.avi"));
    ASSERT_FALSE(other.isEmpty());
    QProcess second;
    // The same environment carries the same bus address, through which the second start can find
    // the running player.
    second.setProcessEnvironment(h.playerEnvironment());
    second.start(h.folder() + QStringLiteral("/qimsplayer"), {other});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // SetUp opens its clip without playing it, so playback here follows from the handed file.
    EXPECT_TRUE(announced(QStringLiteral("Playing")));
    EXPECT_TRUE(PrivateBus::waitUntil([&] {
        const QVariantMap now =
            qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata")).value<QDBusArgument>());
        return now.value(QStringLiteral("xesam:url")).toString() ==
               QStringLiteral("file://") + other;
    })) << "the player did not open the handed file";

    QProcess own;
    own.setProcessEnvironment(h.playerEnvironment());
    own.start(h.folder() + QStringLiteral("/qimsplayer"), {QStringLiteral("--new-window"), other});
    // Here the timeout is the success: a process still running after 3 seconds has not handed over
    // its file and ended.
    EXPECT_FALSE(own.waitForFinished(3000)) << "--new-window started no player of its own";
    own.terminate();
    EXPECT_TRUE(own.waitForFinished(10000));

    bus.call(service, path, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    // The harness watches the process SetUp started, so this also shows that the first player
    // outlived the other two and got the Quit.
    EXPECT_EQ(h.waitForExit(), std::optional<int>(0)) << h.error().toStdString();
}

} // namespace
