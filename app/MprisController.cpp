#include "app/MprisController.h"

#include <algorithm>
#include <cmath>

#include <QCryptographicHash>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>

#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "desktop/MprisService.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "playlist/PlayListModel.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"

namespace {

// Bus positions are microseconds, the player's are 100 ns units.
constexpr std::int64_t UnitsPerMicrosecond = 10;
constexpr int LevelStep = 500; // 5 dB
constexpr int FullLevel = 10000;

} // namespace

MprisService::Identity MprisController::playerIdentity() {
    return {QStringLiteral("qim's Mediaplayer"),
            QStringLiteral("io.github.qimsplayer.qimsplayer"),
            {QStringLiteral("file")},
            {QStringLiteral("video/x-msvideo"), QStringLiteral("video/avi"),
             QStringLiteral("video/vnd.avi"), QStringLiteral("video/mpeg"),
             QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"),
             QStringLiteral("audio/wav"), QStringLiteral("audio/midi"),
             QStringLiteral("audio/x-midi")}};
}

namespace {

// The playlist entry of the loaded file and the number of entries; -1 when the
// loaded file is not listed (its next entry is then the first).
std::pair<int, int> playlistPlace(const MainWindow &window) {
    const PlayListPanel *playList = window.panels().playList;
    if (!playList)
        return {-1, 0};
    return {playList->IndexOfFile(window.currentFile()),
            static_cast<int>(playList->items().count())};
}

} // namespace

MprisController::MprisController(MainWindow &window, MprisService &service, QObject *parent)
    : QObject(parent), m_window(window), m_service(&service) {
    m_service->setPositionSource([this] {
        RefTime position = 0;
        if (!m_window.filterGraph().currentPosition(position))
            position = m_window.position();
        return position / UnitsPerMicrosecond;
    });
    auto request = [this](auto signal, auto handler) {
        connect(m_service, signal, this, [this, handler](auto... arguments) {
            guarded(m_window.errorBox(), [&] { (this->*handler)(arguments...); });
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
    connect(&window, &MainWindow::playerStateChanged, this, &MprisController::refresh);
    connect(&window.filterGraph(), &MediaGraph::stateChanged, this, &MprisController::refresh);
    // Play can start the playlist, and Next and Previous depend on it.
    if (PlayListPanel *playList = window.panels().playList) {
        PlayListModel *entries = &playList->items();
        for (auto signal : {&PlayListModel::rowsInserted, &PlayListModel::rowsRemoved})
            connect(entries, signal, this, &MprisController::refresh);
        connect(entries, &PlayListModel::modelReset, this, &MprisController::refresh);
    }
    refresh();
}

MprisController::~MprisController() = default;

QDBusObjectPath MprisController::trackId() const {
    const QString file = m_window.currentFile();
    if (file.isEmpty())
        return MprisService::noTrack();
    const QByteArray hash = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1);
    return QDBusObjectPath(QStringLiteral("/io/github/qimsplayer/track/") +
                           QString::fromLatin1(hash.toHex()));
}

void MprisController::refresh() {
    const MediaGraph::State state = m_window.graphState();
    const QString file = m_window.currentFile();
    const RefTime duration = m_window.stopPosition();
    MprisService::Status status;
    status.playbackStatus = state == MediaGraph::Running  ? QStringLiteral("Playing")
                            : state == MediaGraph::Paused ? QStringLiteral("Paused")
                                                          : QStringLiteral("Stopped");
    status.metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        status.metadata.insert(QStringLiteral("xesam:title"), info.completeBaseName());
        status.metadata.insert(
            QStringLiteral("xesam:url"),
            QString::fromUtf8(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded()));
        if (duration > 0)
            status.metadata.insert(QStringLiteral("mpris:length"),
                                   static_cast<qlonglong>(duration / UnitsPerMicrosecond));
    }
    const bool loaded = state != MediaGraph::NoGraph;
    status.volume = loaded ? m_window.GetVolume() / double(FullLevel) : 1.0;
    const auto [entry, entries] = playlistPlace(m_window);
    status.canGoNext = entry + 1 < entries;
    status.canGoPrevious = entry > 0;
    // With nothing loaded, Play starts the playlist.
    status.canPlay = loaded || entries > 0;
    status.rate = m_window.speed();
    status.minimumRate = MainWindow::speedSteps().constFirst();
    status.maximumRate = MainWindow::speedSteps().constLast();
    status.canPause = loaded;
    status.canSeek = loaded && duration > 0;
    m_service->setStatus(status);
}

void MprisController::playPause() {
    if (!playListWhenNothingLoaded())
        m_window.commands().action(QStringLiteral("play-pause")).trigger();
}

void MprisController::play() {
    if (!playListWhenNothingLoaded() && m_window.graphState() != MediaGraph::Running)
        m_window.commands().action(QStringLiteral("play-pause")).trigger();
}

// Several files given at start fill the playlist and load none: Play then plays
// the playlist's selected entry, else its first.
bool MprisController::playListWhenNothingLoaded() {
    PlayListPanel *playList = m_window.panels().playList;
    if (!m_window.currentFile().isEmpty() || !playList || playList->items().count() == 0)
        return false;
    const int selected = playList->fileList->itemIndex();
    playList->PlayEntry(selected >= 0 ? selected : 0);
    return true;
}

void MprisController::pause() {
    if (m_window.graphState() == MediaGraph::Running)
        m_window.commands().action(QStringLiteral("play-pause")).trigger();
}

void MprisController::stop() {
    m_window.commands().action(QStringLiteral("stop")).trigger();
}

void MprisController::next() {
    const auto [entry, entries] = playlistPlace(m_window);
    if (entry + 1 < entries)
        m_window.panels().playList->PlayNext();
}

void MprisController::previous() {
    const auto [entry, entries] = playlistPlace(m_window);
    if (entry <= 0)
        return;
    m_window.panels().playList->PlayEntry(entry - 1);
}

void MprisController::seek(std::int64_t offset) {
    if (m_window.graphState() == MediaGraph::NoGraph)
        return;
    // From the last polled position, as the 30-second steps do.
    const RefTime target = std::max<RefTime>(0, m_window.position() + offset * UnitsPerMicrosecond);
    m_window.SetPosition(target);
    m_service->announceSeek(target / UnitsPerMicrosecond);
}

void MprisController::setPosition(const QDBusObjectPath &track, std::int64_t position) {
    const RefTime target = position * UnitsPerMicrosecond;
    const RefTime duration = m_window.stopPosition();
    if (m_window.graphState() == MediaGraph::NoGraph || track != trackId() || target < 0 ||
        (duration > 0 && target > duration))
        return;
    m_window.SetPosition(target);
    m_service->announceSeek(position);
}

void MprisController::setVolume(double volume) {
    const double bounded = std::clamp(std::isfinite(volume) ? volume : 0.0, 0.0, 1.0);
    const auto steps = static_cast<int>(std::lround(bounded * FullLevel / LevelStep));
    m_window.SetVolumeLevel(static_cast<std::uint16_t>(steps * LevelStep));
}

void MprisController::setRate(double rate) {
    // A rate of 0 is a pause in the protocol; other rates go to the nearest speed step.
    if (!std::isfinite(rate))
        return;
    if (rate <= 0) {
        pause();
        return;
    }
    m_window.setSpeed(rate);
}

void MprisController::openUri(const QString &uri) {
    const QUrl url(uri);
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
        return;
    // As the playlist's OK opens an entry: open, then play.
    m_window.OpenMedia(url.toLocalFile());
    m_window.commands().action(QStringLiteral("play-pause")).trigger();
}

void MprisController::raise() {
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void MprisController::quit() {
    m_window.close();
}
