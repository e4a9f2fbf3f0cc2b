/*
 * Drives the player over D-Bus as a desktop's media controls would and checks both what the bus
 * reports and what the media graph was told to do. The fixture puts MprisService on one connection
 * of a PrivateBus and sends requests from the other, while MprisController joins the service to
 * the player and window. Both ends share one thread, so a request runs the event loop until its
 * answer is in; signals collect in the bus's lists meanwhile, and tests look them up afterwards.
 * The last test runs the same pair with no bus.
 */
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QUrl>

#include "PrivateBus.h"
#include "TestTimes.h"
#include "WindowFixture.h"
#include "app/MprisController.h"
#include "desktop/MprisService.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "player/SpeedControl.h"
#include "player/VolumeControl.h"
#include "widgets/Action.h"

namespace {

// MPRIS counts time in microseconds, while the graph counts 10,000,000 to the second, so the same
// moment is ten times larger in a graph call.
constexpr qlonglong MicrosecondsPerSecond = 1'000'000;
const QString service = QStringLiteral("org.mpris.MediaPlayer2.qimsplayer");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString root = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A dictionary as it comes off the bus (a{sv} inside a variant).
QVariantMap dictionary(const QVariant &value) {
    // A nested dictionary arrives still marshalled and has to be unpacked by type. A value that is
    // already a map takes the other way, and an invalid one becomes an empty map.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

class MprisTest : public WindowFixture {
protected:
    // The bus has to run before the service is built on its connection, and the service before the
    // controller that uses it. If the bus does not start, the assertion leaves here, the test body
    // is skipped and TearDown meets null pointers, which reset() accepts.
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        playList = std::make_unique<PlayListPanel>(*window);
        window->setPanels({.playList = playList.get()});
        mpris = std::make_unique<MprisService>(bus.serviceSide(), QStringLiteral("qimsplayer"),
                                               MprisController::playerIdentity());
        controller =
            std::make_unique<MprisController>(player(), window->commands(), *window, *mpris);
        // The length is what the metadata test reads back and the limit that SetPosition is tried
        // against.
        graph->setDuration(60 * Second);
    }
    // Takes things down in reverse: the controller goes before the service it was given, and the
    // window lets go of the panel before the panel is destroyed.
    void TearDown() override {
        controller.reset();
        mpris.reset();
        window->setPanels({});
        playList.reset();
        WindowFixture::TearDown();
    }
    QDBusMessage call(const QString &method, const QVariantList &arguments = {}) {
        return bus.call(service, path, playerInterface, method, arguments);
    }
    QVariant property(const QString &name, const QString &interface = playerInterface) {
        return bus.property(service, path, interface, name);
    }
    // The value of `name` in the last PropertiesChanged of the player interface that
    // carried it; invalid when none did.
    QVariant lastAnnounced(const QString &name) const {
        // Searches from the newest change back, so a later signal that carries other properties
        // does not hide the value. It reads what was already recorded and does not run the event
        // loop itself.
        for (qsizetype i = bus.changes.size() - 1; i >= 0; --i)
            if (bus.changes[i].interface == playerInterface &&
                bus.changes[i].changed.contains(name))
                return bus.changes[i].changed.value(name);
        return {};
    }
    // Runs the event loop until PlaybackStatus `status` was announced.
    bool announcedStatus(const QString &status) {
        // The count is taken before the check and nothing runs in between, so a change cannot slip
        // past. Each further change starts a new wait of up to 5 s, and a wait without one ends
        // the search. As the newest status is compared, an earlier "Playing" does not count once
        // "Paused" has followed it.
        for (qsizetype seen = bus.changes.size();; seen = bus.changes.size()) {
            if (lastAnnounced(QStringLiteral("PlaybackStatus")).toString() == status)
                return true;
            if (!bus.waitForChanges(seen + 1))
                return false;
        }
    }

    PrivateBus bus;
    std::unique_ptr<PlayListPanel> playList;
    std::unique_ptr<MprisService> mpris;
    std::unique_ptr<MprisController> controller;
};

TEST_F(MprisTest, OwnsItsNameAndDescribesThePlayer) {
    // This blocking query is answered by the daemon, a separate process. Requests to the player's
    // own service must go through PrivateBus::call instead, as this thread has to answer them.
    const QStringList names = bus.client().interface()->registeredServiceNames().value();
    EXPECT_TRUE(names.contains(service)) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(property(QStringLiteral("Identity"), root).toString(),
              QStringLiteral("qim's Mediaplayer"));
    EXPECT_EQ(property(QStringLiteral("DesktopEntry"), root).toString(),
              QStringLiteral("io.github.qimsplayer.qimsplayer"));
    EXPECT_TRUE(property(QStringLiteral("CanQuit"), root).toBool());
    EXPECT_TRUE(property(QStringLiteral("CanControl")).toBool());
    EXPECT_EQ(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    EXPECT_EQ(dictionary(property(QStringLiteral("Metadata")))
                  .value(QStringLiteral("mpris:trackid"))
                  .value<QDBusObjectPath>(),
              MprisService::noTrack());
}

TEST_F(MprisTest, PlayAndPauseRunThePlayCommandAndAnnounceTheStatus) {
    // Before any file, Play does what the play command does then: nothing.
    EXPECT_EQ(call(QStringLiteral("Play")).type(), QDBusMessage::ReplyMessage);
    // With no file and an empty playlist there is nothing to play, and the empty call list shows
    // that Play did not reach the graph.
    EXPECT_FALSE(property(QStringLiteral("CanPlay")).toBool());
    EXPECT_TRUE(graph->calls().isEmpty());

    openAndPoll(mediaFile(QStringLiteral("film.avi")));
    call(QStringLiteral("Play"));
    EXPECT_EQ(graph->state(), MediaGraph::Running);
    EXPECT_TRUE(announcedStatus(QStringLiteral("Playing")));
    // Play while playing does not pause, as the play command would.
    call(QStringLiteral("Play"));
    EXPECT_EQ(graph->state(), MediaGraph::Running);
    EXPECT_EQ(window->playPauseAction->caption(), QStringLiteral("Pause"));

    call(QStringLiteral("Pause"));
    EXPECT_EQ(graph->state(), MediaGraph::Paused);
    EXPECT_TRUE(announcedStatus(QStringLiteral("Paused")));
    // A second Pause must not resume, which a plain toggle would do.
    call(QStringLiteral("Pause"));
    EXPECT_EQ(graph->state(), MediaGraph::Paused);

    call(QStringLiteral("PlayPause"));
    EXPECT_EQ(graph->state(), MediaGraph::Running);
    EXPECT_TRUE(announcedStatus(QStringLiteral("Playing")));
    // Moves the position away from 0, so that finding 0 after Stop proves a rewind.
    playFor(3 * Second);
    call(QStringLiteral("Stop"));
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
    EXPECT_EQ(graph->position(), 0);
    EXPECT_TRUE(announcedStatus(QStringLiteral("Stopped")));
}

// Several files given at start fill the playlist and load none: Play and
// PlayPause play the selected entry, else the first.
struct PlayCase {
    const char *method;
    int selected; // -1 none
};

class MprisPlayListTest : public MprisTest, public ::testing::WithParamInterface<PlayCase> {};

// Fills the playlist without opening a file, then starts playback over the bus. With {"Play", 2}
// the third file must open; with {"PlayPause", -1} nothing is selected and index 0, the first
// file, is expected.
TEST_P(MprisPlayListTest, PlayWithNothingLoadedPlaysTheSelectedElseTheFirstEntry) {
    const PlayCase &c = GetParam();
    const QStringList files{mediaFile(QStringLiteral("one.avi")),
                            mediaFile(QStringLiteral("two.avi")),
                            mediaFile(QStringLiteral("three.avi"))};
    for (const QString &file : files)
        playList->AddFile(file);
    playList->fileList->setItemIndex(c.selected);
    // Entries in the playlist are enough for CanPlay, although no file is loaded yet.
    EXPECT_TRUE(property(QStringLiteral("CanPlay")).toBool());
    call(QLatin1String(c.method));
    EXPECT_EQ(player().currentFile(), files.at(c.selected < 0 ? 0 : c.selected));
    EXPECT_EQ(graph->state(), MediaGraph::Running);
}

INSTANTIATE_TEST_SUITE_P(Methods, MprisPlayListTest,
                         ::testing::Values(PlayCase{"Play", -1}, PlayCase{"Play", 2},
                                           PlayCase{"PlayPause", -1}, PlayCase{"PlayPause", 1}));

TEST_F(MprisTest, RateFollowsTheSpeedWithinItsBounds) {
    EXPECT_EQ(property(QStringLiteral("Rate")).toDouble(), 1.0);
    EXPECT_EQ(property(QStringLiteral("MinimumRate")).toDouble(), 0.25);
    EXPECT_EQ(property(QStringLiteral("MaximumRate")).toDouble(), 4.0);
    openAndPoll(mediaFile(QStringLiteral("film.avi")));
    player().speed().set(1.5);
    EXPECT_EQ(property(QStringLiteral("Rate")).toDouble(), 1.5);
    // Reading the property above ran the event loop, which let the signal arrive before it is
    // looked up here.
    EXPECT_EQ(lastAnnounced(QStringLiteral("Rate")).toDouble(), 1.5);

    // A rate set from the desktop lands on the nearest speed step; 0 pauses.
    window->playPauseAction->trigger();
    struct Case {
        double asked;
        double speed;
    };
    // 3.4 lies 0.4 from 3.0 and 0.6 from 4.0, so it becomes 3.0, and 0.3 becomes 0.25. 9.0 is
    // beyond the maximum and is held at 4.0. The player's speed and the graph's rate must agree
    // each time.
    for (const Case c : {Case{2.0, 2.0}, Case{3.4, 3.0}, Case{0.3, 0.25}, Case{9.0, 4.0}}) {
        bus.setProperty(service, path, playerInterface, QStringLiteral("Rate"), c.asked);
        EXPECT_EQ(player().speed().speed(), c.speed) << "asked " << c.asked;
        EXPECT_EQ(graph->rate(), c.speed) << "asked " << c.asked;
    }
    EXPECT_EQ(graph->state(), MediaGraph::Running);
    bus.setProperty(service, path, playerInterface, QStringLiteral("Rate"), 0.0);
    EXPECT_EQ(graph->state(), MediaGraph::Paused);
    // Rate 0 pauses without being stored as a speed: the 4.0 left by the last case stays for when
    // playback resumes.
    EXPECT_EQ(player().speed().speed(), 4.0);
}

// The dot inside the file name checks that the title loses just the last suffix. The length is the
// fixture's 60 s, given as 60,000,000 microseconds.
TEST_F(MprisTest, MetadataDescribesTheOpenedFile) {
    const QString file = mediaFile(QStringLiteral("holiday.2004.avi"));
    openAndPoll(file);
    const QVariantMap metadata = dictionary(property(QStringLiteral("Metadata")));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(),
              QStringLiteral("holiday.2004"));
    // Comparing the decoded local path instead of the URL text keeps the check independent of how
    // characters are escaped.
    EXPECT_EQ(QUrl(metadata.value(QStringLiteral("xesam:url")).toString()).toLocalFile(), file);
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:length")).toLongLong(),
              60 * MicrosecondsPerSecond);
    const auto track = metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    EXPECT_EQ(track, controller->trackId());
    EXPECT_NE(track, MprisService::noTrack());
    // The change was announced, not only there to be read.
    EXPECT_EQ(dictionary(lastAnnounced(QStringLiteral("Metadata")))
                  .value(QStringLiteral("xesam:title"))
                  .toString(),
              QStringLiteral("holiday.2004"));
}

TEST_F(MprisTest, SeekAndSetPositionMoveThePlayPosition) {
    openAndPoll(mediaFile(QStringLiteral("film.avi")));
    window->playPauseAction->trigger();
    playFor(10 * Second);
    graph->clearCalls();

    // Seek is relative: 10 s played plus 5 s gives 15 s, which is 150000000 in the graph's units.
    // The next call asks for 15 - 30 = -15 s and is held at 0.
    call(QStringLiteral("Seek"), {qlonglong(5 * MicrosecondsPerSecond)});
    EXPECT_EQ(graph->calls(), QStringList({"seek 150000000"}));
    call(QStringLiteral("Seek"), {qlonglong(-30 * MicrosecondsPerSecond)});
    EXPECT_EQ(graph->calls().last(), QStringLiteral("seek 0"));
    EXPECT_EQ(property(QStringLiteral("Position")).toLongLong(), 0);

    // The id is taken after opening, since SetPosition has to name the track that is loaded.
    const QVariant track = QVariant::fromValue(controller->trackId());
    call(QStringLiteral("SetPosition"), {track, qlonglong(20 * MicrosecondsPerSecond)});
    EXPECT_EQ(graph->calls().last(), QStringLiteral("seek 200000000"));
    EXPECT_EQ(property(QStringLiteral("Position")).toLongLong(), 20 * MicrosecondsPerSecond);
    // Two Seek calls and one SetPosition make three Seeked signals. They are waited for, as a
    // signal need not have arrived by the time the call is answered.
    EXPECT_TRUE(PrivateBus::waitUntil([&] { return bus.seeks.size() == 3; }));
    EXPECT_EQ(bus.seeks.last(), 20 * MicrosecondsPerSecond);

    // Another track's id, or a place past the end, moves nothing.
    graph->clearCalls();
    const QVariant other = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/other")));
    // The first call fails on the id alone, as 1 s is a valid place. The second has the right id
    // but asks for 61 s in a file of 60 s.
    call(QStringLiteral("SetPosition"), {other, qlonglong(MicrosecondsPerSecond)});
    call(QStringLiteral("SetPosition"), {track, qlonglong(61 * MicrosecondsPerSecond)});
    EXPECT_TRUE(graph->calls().isEmpty());
}

TEST_F(MprisTest, VolumeLandsOnTheFiveDecibelScaleAndEndsMute) {
    openAndPoll(mediaFile(QStringLiteral("film.avi")));
    EXPECT_DOUBLE_EQ(property(QStringLiteral("Volume")).toDouble(), 1.0);
    struct Case {
        double asked;
        int centibels;
    };
    // Volume 0 to 1 maps evenly onto -10000 to 0 and then to the nearest step of 500. 0.52 gives
    // -4800, which is closer to -5000, and 0.53 gives -4700, which is closer to -4500. Values
    // outside 0 to 1 are held at the ends.
    for (const Case c : {Case{0.5, -5000}, Case{0.52, -5000}, Case{0.53, -4500}, Case{0.0, -10000},
                         Case{1.7, 0}, Case{-1.0, -10000}}) {
        bus.setProperty(service, path, playerInterface, QStringLiteral("Volume"), c.asked);
        // Starts at a value that no case expects, so a graph that leaves it untouched fails the
        // comparison.
        int centibels = 1;
        graph->volume(centibels);
        EXPECT_EQ(centibels, c.centibels) << "asked " << c.asked;
    }
    window->muteAction->trigger();
    // Setting a volume while muted has to end the mute and take effect at once; 0.25 sits exactly
    // on a step, -7500, and so reads back unchanged.
    bus.setProperty(service, path, playerInterface, QStringLiteral("Volume"), 0.25);
    EXPECT_FALSE(player().volume().muted());
    EXPECT_DOUBLE_EQ(property(QStringLiteral("Volume")).toDouble(), 0.25);
}

TEST_F(MprisTest, NextAndPreviousOpenAndPlayTheNeighbouringPlaylistEntries) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    const QString b = mediaFile(QStringLiteral("b.avi"));
    playList->AddFile(a);
    playList->AddFile(b);
    openAndPoll(a);
    EXPECT_TRUE(property(QStringLiteral("CanGoNext")).toBool());
    EXPECT_FALSE(property(QStringLiteral("CanGoPrevious")).toBool());
    // The first entry has nothing before it, so the open file must stay.
    call(QStringLiteral("Previous"));
    EXPECT_EQ(player().currentFile(), a);

    call(QStringLiteral("Next"));
    EXPECT_EQ(player().currentFile(), b);
    // The first file was opened but never started, so it is Next itself that starts playback.
    EXPECT_EQ(graph->state(), MediaGraph::Running);
    EXPECT_FALSE(property(QStringLiteral("CanGoNext")).toBool());
    // After the last entry Next does nothing (the playlist does not show itself).
    call(QStringLiteral("Next"));
    EXPECT_EQ(player().currentFile(), b);
    EXPECT_FALSE(playList->isVisible());

    call(QStringLiteral("Previous"));
    EXPECT_EQ(player().currentFile(), a);
    EXPECT_EQ(graph->state(), MediaGraph::Running);
}

using MprisWithoutBus = WindowFixture;

// Uses the plain window fixture, so no daemon is started and the service gets a connection that
// never opened. Playback must work as usual and Qt must log nothing.
TEST_F(MprisWithoutBus, StaysQuietAndHarmless) {
    // The handler is a plain function pointer and its lambda cannot capture, so the list needs
    // static storage. Clearing it keeps a repeated run from seeing old messages.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    {
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus"));
        MprisService quietService(none, QStringLiteral("qimsplayer"),
                                  MprisController::playerIdentity());
        MprisController quiet(player(), window->commands(), *window, quietService);
        EXPECT_TRUE(quiet.service().serviceName().isEmpty());
        openAndPoll(mediaFile(QStringLiteral("film.avi")));
        window->playPauseAction->trigger();
        playFor(Second);
        // Emitted by hand, as no client can reach the service; it takes the controller through a
        // seek with nobody to announce it to.
        emit quiet.service().seekRequested(MicrosecondsPerSecond);
        EXPECT_EQ(graph->state(), MediaGraph::Running);
        // Drops the named connection before the block ends. The controller and service are then
        // destroyed while the handler still records, so warnings from their destructors count too.
        QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
    }
    qInstallMessageHandler(old);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace
