#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/RefTime.h"
#include "media/MediaGraph.h"

class MarkerLoop;
struct OpenedPaths;
class PlayListSteps;
class PlayerMarkers;
class QTimer;
class RecentFiles;
class SpeedControl;
class TrackChoice;
class VolumeControl;
struct RegionalTimeFormat;

// The player without widgets: it owns the media graph and the loaded file, polls the
// positions every 500 ms, and carries transport and the 30-second steps; its parts carry
// markers and loops, tracks, speed and frame steps, volume, the playlist and the recent
// files. The windows call it and follow its signals: it decides, they draw. GUI thread only.
class Player : public QObject {
    Q_OBJECT
public:
    // Runs an entry from Qt into the player (the tick, the graph's events, a finished
    // screenshot) and reports what it throws; false when something was caught. The main
    // window hands in its error guard, tests a recorder's.
    using Guard = std::function<bool(const std::function<void()> &handler)>;

    // Takes ownership of the graph. The settings file keeps the recent files and the
    // deinterlacing; the stored deinterlacing is applied at once. The tick starts here.
    Player(std::unique_ptr<MediaGraph> graph, const QString &settingsFile, Guard guard,
           QObject *parent = nullptr);
    ~Player() override;

    MediaGraph &graph() const { return *m_graph; }
    MediaGraph::State state() const { return m_graph->state(); }
    // Full path of the loaded media file; empty when none.
    const QString &currentFile() const { return m_currentFile; }
    // The current and the stop position as last polled (100 ns units).
    RefTime position() const { return m_position; }
    RefTime stopPosition() const { return m_stopPosition; }
    // The graph's position now; the polled one when the graph cannot tell.
    RefTime livePosition() const;

    // Loads a media file without starting it: the markers of the file left are written,
    // the new file's are read (it resumes at marker 0) and it joins the playlist.
    void open(const QString &path);
    void playPause();
    // Seeks to 0 before stopping; only a paused or running graph.
    void stop();
    // 30 s on or back from the polled position; the graph clamps, the player does not.
    void stepForward();
    void stepBack();
    // Absolute seek (100 ns units); nothing happens without a graph. A seek out of the
    // looped span ends the loop.
    void setPosition(RefTime target);
    // The 500 ms tick: reads the positions from the graph.
    void poll();
    // The end of the run: writes the loaded file's markers, then empties and releases
    // the graph.
    void close();
    // Files dropped onto the window: a single subtitle file goes with the loaded file,
    // chapter files become its markers, the rest join the playlist in order (a folder
    // with its media files, a playlist file with its entries) and the first regular
    // file among them is opened and played.
    void openDropped(const QStringList &paths);
    // Notices for the playlist files that could not be read and the missing entries
    // left out of the others.
    void reportOpened(const OpenedPaths &opened);
    // Saves the picture on show as PNG into `folder` (empty: the user's pictures
    // folder), converted and written on a worker thread; a notice reports the file
    // written and screenshotDone() follows.
    void takeScreenshot(const QString &folder = QString());

    // Times in the user's long time format. timeText throws EConvertError outside one
    // day, readTimeText for text that is no time.
    QString timeText(RefTime time) const;
    RefTime readTimeText(const QString &text) const;
    const RegionalTimeFormat &timeFormat() const { return *m_timeFormat; }
    void setTimeFormat(const RegionalTimeFormat &format);

    // How interlaced pictures are shown, kept in the settings file's section [Video]
    // (Deinterlace=Automatic, On or Off).
    MediaGraph::Deinterlacing deinterlacing() const { return m_deinterlacing; }
    // Applies the mode and writes it at once, so no later save of another section
    // can miss it.
    void setDeinterlacing(MediaGraph::Deinterlacing mode);

    PlayerMarkers &markers() const { return *m_markers; }
    MarkerLoop &loop() const { return *m_loop; }
    TrackChoice &tracks() const { return *m_tracks; }
    VolumeControl &volume() const { return *m_volume; }
    SpeedControl &speed() const { return *m_speed; }
    PlayListSteps &playList() const { return *m_playList; }
    RecentFiles &recentFiles() const { return *m_recentFiles; }

    // Runs an entry from Qt through the guard handed in.
    bool guard(const std::function<void()> &handler) const { return m_guard(handler); }

signals:
    // A notice to draw at the centre of the video; the next tick wipes it.
    void notice(const QString &text);
    // `path` is being loaded (before it renders).
    void loading(const QString &path);
    // Play, pause or stop was carried out; `state` is the one commanded.
    void transportChanged(MediaGraph::State state);
    // A seek was sent; a seek bar follows by itself only while the graph runs.
    void sought();
    // The tick begins: notices drawn since the last tick are wiped.
    void ticking();
    // The tick read a stop position other than the one known (the duration became known).
    void durationChanged();
    // The tick read the positions.
    void polled();
    // What the desktop's media controls show may have changed: a file was opened, the
    // tick polled, the speed changed.
    void statusChanged();
    // The graph's chapters() changed.
    void chaptersChanged();
    // A screenshot was written (`path`) or failed (empty).
    void screenshotDone(const QString &path);

private:
    // The graph's answer to the render of `path` (MediaGraph::rendered).
    void renderAnswered(const QString &path, bool rendered);
    // The media played to its end: stop, then the playlist's next entry.
    void completed();
    void restoreDeinterlacing();

    std::unique_ptr<MediaGraph> m_graph;
    Guard m_guard;
    QString m_settingsFile;
    std::unique_ptr<RegionalTimeFormat> m_timeFormat;
    QString m_currentFile;
    RefTime m_position = 0;
    RefTime m_stopPosition = 0;
    MediaGraph::Deinterlacing m_deinterlacing = MediaGraph::Deinterlacing::Automatic;
    QTimer *m_pollTimer = nullptr;
    std::unique_ptr<RecentFiles> m_recentFiles;
    std::unique_ptr<PlayerMarkers> m_markers;
    std::unique_ptr<MarkerLoop> m_loop;
    std::unique_ptr<TrackChoice> m_tracks;
    std::unique_ptr<VolumeControl> m_volume;
    std::unique_ptr<SpeedControl> m_speed;
    std::unique_ptr<PlayListSteps> m_playList;
};
