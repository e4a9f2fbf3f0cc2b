/*
 * Drives one media graph together with the helpers for markers, loop, tracks, volume, speed and
 * playlist. open() only loads a file; playPause() after it starts playback. Commands go straight
 * to the graph, while a timer reads position and duration back into m_position and m_stopPosition
 * and tells the listeners. When the graph reports the end of the media, completed() rewinds and
 * lets the playlist go on, which comes back into open().
 */
#include "player/Player.h"

#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include "core/RegionalTimeFormat.h"
#include "core/TimeValues.h"
#include "player/MarkerLoop.h"
#include "player/PlayListSteps.h"
#include "player/PlayerMarkers.h"
#include "player/RecentFiles.h"
#include "player/ScreenshotFile.h"
#include "player/SpeedControl.h"
#include "player/TrackChoice.h"
#include "player/VolumeControl.h"
#include "playlist/OpenedPaths.h"
#include "playlist/PlayListModel.h"
#include "settings/ProfileFile.h"

namespace {

// RefTime counts units of 100 ns, 10'000'000 to the second.
constexpr RefTime Step = 300'000'000; // 30 s
constexpr int TickMs = 500;

using Deinterlacing = MediaGraph::Deinterlacing;

// Stored names: the deinterlacing's section and key, and the modes as written there.
const QString VideoSection = QStringLiteral("Video");
const QString DeinterlaceKey = QStringLiteral("Deinterlace");
struct ModeName {
    Deinterlacing mode;
    const char *name;
};
// These names are what the settings file holds. After renaming one here, a value stored under the
// old name is no longer recognised.
constexpr ModeName DeinterlaceNames[] = {{Deinterlacing::Automatic, "Automatic"},
                                         {Deinterlacing::On, "On"},
                                         {Deinterlacing::Off, "Off"}};

} // namespace

// The helpers receive this object while it is still being built, so their constructors can rely
// only on members initialised before them.
Player::Player(std::unique_ptr<MediaGraph> graph, const QString &settingsFile, Guard guard,
               QObject *parent)
    : QObject(parent), m_graph(std::move(graph)), m_guard(std::move(guard)),
      m_settingsFile(settingsFile),
      m_timeFormat(std::make_unique<RegionalTimeFormat>(RegionalTimeFormat::fromLocale())),
      m_recentFiles(std::make_unique<RecentFiles>(settingsFile)),
      m_markers(std::make_unique<PlayerMarkers>(*this)),
      m_loop(std::make_unique<MarkerLoop>(*this)), m_tracks(std::make_unique<TrackChoice>(*this)),
      m_volume(std::make_unique<VolumeControl>(*this)),
      m_speed(std::make_unique<SpeedControl>(*this)),
      m_playList(std::make_unique<PlayListSteps>(*this)) {
    // The constructor's `guard` parameter hides the method of that name, and its content has been
    // moved into m_guard; `this->` reaches the method.
    connect(m_graph.get(), &MediaGraph::graphCompleted, this,
            [this] { this->guard([this] { completed(); }); });
    // The file stopped answering a seek and was opened again (or could not be).
    connect(m_graph.get(), &MediaGraph::seekRecovered, this, [this](bool reopened) {
        emit notice(reopened ? QStringLiteral("Not responding: opened again")
                             : QStringLiteral("Not responding: stopped"));
    });
    connect(m_graph.get(), &MediaGraph::chaptersChanged, this, &Player::chaptersChanged);
    connect(m_graph.get(), &MediaGraph::rendered, this, [this](bool rendered) {
        this->guard([&] { renderAnswered(m_currentFile, rendered); });
    });
    connect(m_graph.get(), &MediaGraph::subtitleFileLoaded, this,
            [this](const QString &path, bool shown) {
                this->guard([&] { m_tracks->subtitleFileAnswered(path, shown); });
            });
    // The timer runs for the player's whole life, with or without a file, because poll() also
    // sends ticking() when nothing is loaded.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(TickMs);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { this->guard([this] { poll(); }); });
    restoreDeinterlacing();
    m_pollTimer->start();
}

Player::~Player() {
    // What the graph says as it goes (an unloaded table of contents) finds no player.
    m_graph->disconnect(this);
}

// Asks the graph directly, since m_position can be a whole tick (500 ms) old. After a failed read
// `now` is set again, so the result does not depend on what the call left in it. m_position itself
// is not updated.
RefTime Player::livePosition() const {
    RefTime now = m_position;
    if (!m_graph->currentPosition(now))
        now = m_position;
    return now;
}

void Player::open(const QString &path) {
    if (!m_graph->active())
        m_graph->setActive(true);
    // Must come before clear() and the new m_currentFile, while the old file and its position are
    // still in place.
    if (!m_currentFile.isEmpty())
        m_markers->saveLastPosition();
    m_graph->clear();
    m_currentFile = path;
    emit loading(m_currentFile);
    // The recent files take it once the graph answers that it plays (renderAnswered);
    // what follows here is held by the graph until then.
    m_graph->renderFile(m_currentFile);
    // Each file starts at its own level; a mute that is on silences it (level 0).
    if (m_volume->muted())
        m_graph->setVolume(-10000);
    emit statusChanged();
    // Needs m_currentFile to name the new file already.
    m_markers->loadOfCurrentFile();
    // The file has to be listed for place() to find it; otherwise playNext() would go on at the
    // first entry instead of the one after it.
    m_playList->add(m_currentFile);
}

// A file that could not be rendered leaves the recent files as they were.
void Player::renderAnswered(const QString &path, bool rendered) {
    if (rendered)
        m_recentFiles->add(path);
}

// The graph's state decides, not a flag kept here. transportChanged() carries the state just asked
// for and is sent at once, without waiting for the graph's own signal.
void Player::playPause() {
    switch (m_graph->state()) {
    case MediaGraph::Running:
        m_graph->pause();
        emit transportChanged(MediaGraph::Paused);
        break;
    case MediaGraph::Stopped:
    case MediaGraph::Paused:
        m_graph->run();
        emit transportChanged(MediaGraph::Running);
        break;
    // With no file loaded (NoGraph) nothing starts and no signal is sent.
    default:
        break;
    }
}

void Player::stop() {
    const MediaGraph::State state = m_graph->state();
    if (state != MediaGraph::Paused && state != MediaGraph::Running)
        return;
    // Rewinds through setPosition(), so sought() is sent and a loop that starts later than 0 ends
    // too.
    setPosition(0);
    m_graph->stop();
    emit transportChanged(MediaGraph::Stopped);
}

// Counts from the position read at the last tick: from 60 s the target is 90 s.
void Player::stepForward() {
    setPosition(m_position + Step);
}

void Player::stepBack() {
    setPosition(m_position - Step);
}

void Player::setPosition(RefTime target) {
    if (m_graph->state() == MediaGraph::NoGraph)
        return;
    // Comes before the seek, so a loop that does not contain the target is already cleared when
    // the graph gets the new position.
    m_loop->keepAround(target);
    m_graph->setPositions(target);
    emit sought();
}

void Player::poll() {
    // Notices drawn before any file was loaded (aspect mode, zoom) are wiped too.
    emit ticking();
    // Without a file only ticking() is sent, and the last position and duration stay as they are.
    if (m_graph->state() == MediaGraph::NoGraph)
        return;
    // A failed read leaves the previous value.
    m_graph->currentPosition(m_position);
    // Kept for comparison, so durationChanged() is sent only when the value differs, not on every
    // tick.
    const RefTime knownDuration = m_stopPosition;
    m_graph->stopPosition(m_stopPosition);
    // The duration becomes known here; the markers' ticks follow it.
    if (m_stopPosition != knownDuration)
        emit durationChanged();
    // Sent after both reads, so listeners find the new position and duration together.
    emit polled();
    emit statusChanged();
}

// Stopping comes first: after the last entry no other file is opened, and the finished one stays
// loaded and stopped.
void Player::completed() {
    stop();
    m_playList->playNext();
}

void Player::close() {
    // The position is saved while the graph still has the file; clear() takes it away.
    if (!m_currentFile.isEmpty())
        m_markers->saveLastPosition();
    m_graph->clear();
    // open() switches the graph on again when it finds it inactive.
    m_graph->setActive(false);
}

// Tries the meanings of a drop in turn: a subtitle file uses up the whole drop, chapter files are
// taken out one by one, and what remains is opened as media.
void Player::openDropped(const QStringList &dropped) {
    if (m_tracks->dropSubtitleFile(dropped))
        return;
    // Chapter files become the loaded file's markers; the rest are media.
    QStringList paths;
    for (const QString &path : dropped)
        if (!m_markers->importDroppedChapterFile(path))
            paths.append(path);
    // Checked only now, so subtitle and chapter files work without a playlist; media need one to
    // join.
    if (!m_playList->entries())
        return;
    // Folders give their media files, playlist files their entries.
    const OpenedPaths opened = OpenedPaths::expand(paths);
    reportOpened(opened);
    QString first;
    // Each entry is offered to the list, but only the first regular file is opened. Dropping a.avi
    // and b.avi lists both and plays a.avi.
    for (const QString &path : opened.entries) {
        m_playList->add(path);
        if (first.isEmpty() && PlayListModel::isRegularFile(path))
            first = path;
    }
    // Nothing playable was dropped, so the file now loaded carries on.
    if (first.isEmpty())
        return;
    open(first);
    playPause();
}

// Each unreadable playlist gets its own notice, while missing files are summed up in one; a count
// of 0 says nothing.
void Player::reportOpened(const OpenedPaths &opened) {
    for (const QString &unreadable : opened.unreadable)
        emit notice(QStringLiteral("Cannot read the playlist %1").arg(unreadable));
    if (opened.missing == 1)
        emit notice(QStringLiteral("1 missing file left out"));
    else if (opened.missing > 1)
        emit notice(QStringLiteral("%1 missing files left out").arg(opened.missing));
}

// The picture is taken here (a reference to it), converted and written on a worker
// thread; the result comes back as a notice.
void Player::takeScreenshot(const QString &folder) {
    // An empty function means there is no picture, either because no file was opened or because
    // the graph has none to give.
    std::function<QImage()> grab =
        m_currentFile.isEmpty() ? std::function<QImage()>() : m_graph->pictureGrab();
    if (!grab) {
        emit notice(QStringLiteral("No picture to save"));
        return;
    }
    const QString target = folder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                               : folder;
    // Named after the live position, which is closer to the picture than the one from the last
    // tick. It is worked out here because the worker must not read the player's members.
    const QString fileName = screenshotFileName(m_currentFile, livePosition());
    QPointer<Player> player(this);
    // The worker gets its own copies of all it needs, so opening another file meanwhile changes
    // neither the folder nor the name.
    QThreadPool::globalInstance()->start([grab = std::move(grab), target, fileName, player] {
        const QString path = writeScreenshot(grab(), target, fileName);
        QMetaObject::invokeMethod(
            player,
            [player, path] {
                player->guard([&] {
                    emit player->notice(
                        path.isEmpty()
                            ? QStringLiteral("Screenshot failed")
                            : QStringLiteral("Screenshot %1").arg(QFileInfo(path).fileName()));
                });
                emit player->screenshotDone(path);
            },
            Qt::QueuedConnection);
    });
}

QString Player::timeText(RefTime time) const {
    return ::TimeText(::RefTimeToTime(time), *m_timeFormat);
}

// The reverse of timeText(). Both use m_timeFormat, so a text has to be read under the format it
// was written with.
RefTime Player::readTimeText(const QString &text) const {
    return ::TimeToRefTime(::ParseTimeText(text, *m_timeFormat));
}

void Player::setTimeFormat(const RegionalTimeFormat &format) {
    *m_timeFormat = format;
}

// Takes effect in the graph first and is then stored at once, so the choice does not depend on an
// orderly exit.
void Player::setDeinterlacing(Deinterlacing mode) {
    m_deinterlacing = mode;
    m_graph->setDeinterlacing(mode);
    for (const auto &[known, name] : DeinterlaceNames)
        if (known == mode) {
            ProfileFile file(m_settingsFile);
            file.writeString(VideoSection, DeinterlaceKey, QLatin1String(name));
            file.save();
        }
}

// The stored mode; Automatic when none is stored or the name is unknown.
void Player::restoreDeinterlacing() {
    const QString stored = ProfileFile(m_settingsFile).readString(VideoSection, DeinterlaceKey, {});
    for (const auto &[known, name] : DeinterlaceNames)
        if (stored.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            m_deinterlacing = known;
    // Sent even when nothing was stored, so the graph and m_deinterlacing agree from the start.
    // Going to the graph directly avoids the write to the settings file that setDeinterlacing()
    // makes.
    m_graph->setDeinterlacing(m_deinterlacing);
}
