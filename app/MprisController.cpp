/*
 * Translates between the desktop's media control requests and the player. A request signal from
 * the service runs a handler inside the player's guard, and the handler triggers a command, steps
 * the playlist or sets a value on the player. In the other direction refresh() builds a complete
 * status from the player and hands it to the service, after each request and whenever the player,
 * its graph or the playlist reports a change. Only the position is not part of that status: the
 * service asks for it through a callback. Times are converted at this border, as the bus counts
 * microseconds.
 */
#include "app/MprisController.h"

#include <algorithm>
#include <cmath>

#include <QCryptographicHash>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

#include "app/CommandTable.h"
#include "core/PlayableTypes.h"
#include "desktop/MprisService.h"
#include "player/PlayListSteps.h"
#include "player/Player.h"
#include "player/SpeedControl.h"
#include "player/VolumeControl.h"
#include "playlist/PlayListModel.h"
#include "widgets/Action.h"

namespace {

// Bus positions are microseconds, the player's are 100 ns units.
constexpr std::int64_t UnitsPerMicrosecond = 10;
// Requested volumes are rounded to multiples of this, which gives 20 steps up to FullLevel.
constexpr int LevelStep = 500; // 5 dB
constexpr int FullLevel = 10000;

} // namespace

// Static because the service is built with it before a controller exists. "file" is the only
// scheme offered, in line with openUri, which turns down anything but local files.
MprisService::Identity MprisController::playerIdentity() {
    return {QStringLiteral("qim's Mediaplayer"),
            QStringLiteral("io.github.qimsplayer.qimsplayer"),
            {QStringLiteral("file")},
            playableMimeTypes()};
}

MprisController::MprisController(Player &player, const Commands &commands, QWidget &window,
                                 MprisService &service, QObject *parent)
    : QObject(parent), m_player(player), m_commands(commands), m_window(window),
      m_service(&service) {
    m_service->setPositionSource([this] { return m_player.livePosition() / UnitsPerMicrosecond; });
    // Ties one service signal to one handler. The refresh runs after every request, even one the
    // handler ignored, so the desktop is told the actual state.
    auto request = [this](auto signal, auto handler) {
        connect(m_service, signal, this, [this, handler](auto... arguments) {
            m_player.guard([&] { (this->*handler)(arguments...); });
            refresh();
        });
    };
    request(&MprisService::playPauseRequested, &MprisController::playPause);
    request(&MprisService::playRequested, &MprisController::play);
    request(&MprisService::pauseRequested, &MprisController::pause);
    request(&MprisService::stopRequested, &MprisController::stop);
    request(&MprisService::nextRequested, &MprisController::next);
    request(&MprisService::previousRequested, &MprisController::previous);
    request(&MprisService::seekRequested, &MprisController::seek);
    request(&MprisService::setPositionRequested, &MprisController::setPosition);
    request(&MprisService::volumeRequested, &MprisController::setVolume);
    request(&MprisService::rateRequested, &MprisController::setRate);
    request(&MprisService::openUriRequested, &MprisController::openUri);
    request(&MprisService::raiseRequested, &MprisController::raise);
    request(&MprisService::quitRequested, &MprisController::quit);
    connect(&player, &Player::statusChanged, this, &MprisController::refresh);
    connect(&player.graph(), &MediaGraph::stateChanged, this, &MprisController::refresh);
    // Play can start the playlist, and Next and Previous depend on it.
    if (PlayListModel *entries = player.playList().entries()) {
        // These two signals share a signature and fit in one list; modelReset has another and is
        // connected separately.
        for (auto signal : {&PlayListModel::rowsInserted, &PlayListModel::rowsRemoved})
            connect(entries, signal, this, &MprisController::refresh);
        connect(entries, &PlayListModel::modelReset, this, &MprisController::refresh);
    }
    // Publishes the starting state, before any signal has come.
    refresh();
}

MprisController::~MprisController() = default;

// A D-Bus object path allows only letters, digits, underscores and slashes, so the file's path is
// hashed and written in hex. The same path gives the same id each time, which lets setPosition
// compare ids without storing one.
QDBusObjectPath MprisController::trackId() const {
    const QString &file = m_player.currentFile();
    if (file.isEmpty())
        return MprisService::noTrack();
    const QByteArray hash = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1);
    return QDBusObjectPath(QStringLiteral("/io/github/qimsplayer/track/") +
                           QString::fromLatin1(hash.toHex()));
}

// Reads everything afresh and keeps nothing between calls, so it may be called at any time and as
// often as needed.
void MprisController::refresh() {
    const MediaGraph::State state = m_player.state();
    const QString &file = m_player.currentFile();
    const RefTime duration = m_player.stopPosition();
    MprisService::Status status;
    status.playbackStatus = state == MediaGraph::Running  ? QStringLiteral("Playing")
                            : state == MediaGraph::Paused ? QStringLiteral("Paused")
                                                          : QStringLiteral("Stopped");
    // Stored as an object path, not as a string, to keep its D-Bus type.
    status.metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        status.metadata.insert(QStringLiteral("xesam:title"), info.completeBaseName());
        status.metadata.insert(
            QStringLiteral("xesam:url"),
            QString::fromUtf8(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded()));
        // The duration can still be unknown just after opening; the length is then left out
        // instead of being given as 0.
        if (duration > 0)
            status.metadata.insert(QStringLiteral("mpris:length"),
                                   static_cast<qlonglong>(duration / UnitsPerMicrosecond));
    }
    const bool loaded = state != MediaGraph::NoGraph;
    status.volume = loaded ? m_player.volume().level() / double(FullLevel) : 1.0;
    const auto [entry, entries] = m_player.playList().place();
    // The place counts from 0: with three entries the first has only a next one and the last only
    // a previous one. next() and previous() repeat these tests.
    status.canGoNext = entry + 1 < entries;
    status.canGoPrevious = entry > 0;
    // With nothing loaded, Play starts the playlist.
    status.canPlay = loaded || entries > 0;
    status.rate = m_player.speed().speed();
    // Relies on the steps being sorted from slowest to fastest.
    status.minimumRate = SpeedControl::steps().constFirst();
    status.maximumRate = SpeedControl::steps().constLast();
    status.canPause = loaded;
    status.canSeek = loaded && duration > 0;
    m_service->setStatus(status);
}

void MprisController::run(const char *id) const {
    m_commands.action(QLatin1String(id)).trigger();
}

// When the playlist has just been started, the command must not run too, as it would act on the
// entry now playing.
void MprisController::playPause() {
    if (!playListWhenNothingLoaded())
        run("play-pause");
}

void MprisController::play() {
    // The command is a toggle, so without the state test a Play request would pause a running
    // file.
    if (!playListWhenNothingLoaded() && m_player.state() != MediaGraph::Running)
        run("play-pause");
}

// Several files given at start fill the playlist and load none: Play then plays
// the playlist's selected (else first) entry.
bool MprisController::playListWhenNothingLoaded() {
    PlayListSteps &playList = m_player.playList();
    if (!m_player.currentFile().isEmpty() || playList.place().second == 0)
        return false;
    // A negative number means that no entry is selected.
    const int selected = playList.selected();
    playList.playEntry(selected >= 0 ? selected : 0);
    return true;
}

void MprisController::pause() {
    // Guards the toggle the other way round: on a paused or stopped file it would start playback.
    if (m_player.state() == MediaGraph::Running)
        run("play-pause");
}

void MprisController::stop() {
    run("stop");
}

void MprisController::next() {
    const auto [entry, entries] = m_player.playList().place();
    if (entry + 1 < entries)
        m_player.playList().playNext();
}

void MprisController::previous() {
    const auto [entry, entries] = m_player.playList().place();
    if (entry <= 0)
        return;
    m_player.playList().playEntry(entry - 1);
}

// The offset is signed. At 2 s, which is 20,000,000 units, an offset of -5,000,000 microseconds
// gives -30,000,000 and is raised to 0. The bounded target is what gets announced, not the one
// asked for.
void MprisController::seek(std::int64_t offset) {
    if (m_player.state() == MediaGraph::NoGraph)
        return;
    // From the last polled position, as the 30-second steps do.
    const RefTime target = std::max<RefTime>(0, m_player.position() + offset * UnitsPerMicrosecond);
    m_player.setPosition(target);
    m_service->announceSeek(target / UnitsPerMicrosecond);
}

// Unlike seek, a target outside the file is ignored, not bounded. The track id must be that of the
// loaded file, so a request meant for an earlier one is dropped. An unknown duration (0) does not
// block the request.
void MprisController::setPosition(const QDBusObjectPath &track, std::int64_t position) {
    const RefTime target = position * UnitsPerMicrosecond;
    const RefTime duration = m_player.stopPosition();
    if (m_player.state() == MediaGraph::NoGraph || track != trackId() || target < 0 ||
        (duration > 0 && target > duration))
        return;
    m_player.setPosition(target);
    m_service->announceSeek(position);
}

void MprisController::setVolume(double volume) {
    // The finite test comes first because clamp would pass NaN through; infinity becomes 0 too,
    // not full volume.
    const double bounded = std::clamp(std::isfinite(volume) ? volume : 0.0, 0.0, 1.0);
    // For example 0.72 gives 14.4 steps, rounded to 14, which is level 7000; the refresh then
    // reports 0.7.
    const auto steps = static_cast<int>(std::lround(bounded * FullLevel / LevelStep));
    m_player.volume().setLevel(static_cast<std::uint16_t>(steps * LevelStep));
}

void MprisController::setRate(double rate) {
    // A rate of 0 is a pause in the protocol; other rates go to the nearest speed step.
    if (!std::isfinite(rate))
        return;
    // Negative rates pause as well. The chosen speed is left alone, so playback resumes at it.
    if (rate <= 0) {
        pause();
        return;
    }
    m_player.speed().set(rate);
}

void MprisController::openUri(const QString &uri) {
    const QUrl url(uri);
    // A bare path without the file scheme is not a local URL and is ignored, as are folders and
    // files that do not exist.
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
        return;
    // As the playlist's OK opens an entry: open, then play.
    m_player.open(url.toLocalFile());
    run("play-pause");
}

void MprisController::raise() {
    // Clears only the minimized flag, so a maximized or full-screen window comes back as it was.
    // raise() alone changes the stacking order; activateWindow() asks for the keyboard focus.
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void MprisController::quit() {
    // Goes through the window's close event, so its usual closing steps run.
    m_window.close();
}
