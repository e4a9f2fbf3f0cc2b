#pragma once

#include <atomic>

#include <QList>
#include <QString>
#include <glib.h>

#include "core/RefTime.h"
#include "media/MediaGraph.h"

typedef struct _GstElement GstElement;

// The graph's audio and subtitle tracks: playbin's streams and their tags, the
// subtitle file rendered beside the media, and the subtitle delay. The graph
// asks only while a file is loaded, on the GUI thread.
class GstTracks {
public:
    using Track = MediaGraph::Track;

    // The pipeline asked about; null for none.
    void setPipeline(GstElement *playbin) { m_playbin = playbin; }

    // A render of `path` begins: no subtitle file yet, no delay.
    void beginRender(const QString &path);
    // The subtitle file to render the next file with instead of the one beside it.
    void requestSubtitleFile(const QString &path) { m_requestedSubtitle = path; }
    QString takeRequestedSubtitle();
    // The subtitle file the render took (see GstMediaGraph::startPreroll); empty for none.
    void takeSubtitleFile(const QString &file);
    // The subtitle file rendered with the media (a local path); empty for none.
    QString subtitleFile() const;
    QString renderedPath() const { return m_renderedPath; }
    // The track shown is the subtitle file's.
    bool showsSubtitleFile() const;
    // The track a newly rendered file starts with: the subtitle file, else the
    // first track marked default, else none.
    void chooseFirstSubtitleTrack();

    QList<Track> audioTracks() const;
    QList<Track> subtitleTracks() const;
    int audioTrack() const;
    int subtitleTrack() const;
    void setAudioTrack(int index);
    // Switches to the audio track chosen while the pipeline did not play, once it plays.
    void applyAudioTrack();
    // Forgets an audio track chosen and not switched to.
    void forgetAudioChoice() { m_chosenAudioTrack = -1; }
    void setSubtitleTrack(int index);
    // Moves the cues the renderers take from now on; the ones they hold stay.
    void moveCues(RefTime delay);
    RefTime subtitleDelay() const { return m_subtitleDelay; }

    // Read by the watches on streaming threads (GstWatch.h).
    const std::atomic<bool> &cuesFromFile() const { return m_cuesFromFile; }
    const std::atomic<gint64> &cueShiftNs() const { return m_cueShiftNs; }

private:
    // Whether subtitle track `index` comes from the subtitle file.
    bool isExternalTrack(int index) const;

    GstElement *m_playbin = nullptr;
    QString m_renderedPath;
    QString m_requestedSubtitle; // for the next render only
    QString m_subtitleUri;       // the subtitle file rendered with the media
    RefTime m_subtitleDelay = 0;
    // The audio track chosen and not yet switched to; -1 for none.
    int m_chosenAudioTrack = -1;
    std::atomic<gint64> m_cueShiftNs{0};
    std::atomic<bool> m_cuesFromFile{false};
};
