#pragma once

#include <functional>

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include "core/RefTime.h"

// The media graph the player drives: one media file at a time, rendered into a
// video surface and the default audio output. Every method is called on the GUI
// thread and returns at once; nothing here blocks on the pipeline or the file.
// Results of operations that can fail are reported but the player's rules
// ignore them.
//
// A render is a request: renderFile() returns at once and the answer,
// rendered(), follows on the GUI thread. Every other call that changes the
// graph (run, pause, stop, setPositions, setVolume, setRate, setDeinterlacing,
// the steps, loops, tracks, delay and subtitle files) made before the answer is
// held and takes effect after it, in order, as if the render had returned its
// answer at once; one that returns a result then returns true ("taken"). Until
// the answer the graph reads as empty: Stopped, no position, no tracks. After a
// failed render the held calls do what they do on an empty graph. clear(),
// another render and deactivating drop a render under way (it is answered
// false) and the calls held behind it. The graph holds calls in the same way
// while it opens the file again on its own (seekRecovered), while it renders a
// subtitle file in, and while a deinterlace change takes the pipeline down.
class MediaGraph : public QObject {
    Q_OBJECT
public:
    // The player's rules are written in these numbers, so they are kept.
    enum class State { NoGraph = 0, Stopped = 1, Paused = 2, Running = 3 };
    using enum State;

    using QObject::QObject;

    // NoGraph while inactive; Stopped (also when nothing is rendered), Paused or
    // Running while active. Asking never fails and has no side effect.
    virtual State state() const = 0;
    virtual bool active() const = 0;
    // Activating creates an empty graph (state 1); deactivating releases it (state 0).
    virtual void setActive(bool active) = 0;
    // Stops and removes everything rendered; stays active. Nothing happens when inactive.
    virtual void clear() = 0;
    // Asks for playback of the file at `path` (any local path); rendered() answers.
    // On success the duration, the video size and the tracks are known by then;
    // when the file cannot be played the graph stays active and empty (state 1).
    // Answered false when inactive.
    virtual void renderFile(const QString &path) = 0;
    virtual void run() = 0;
    virtual void pause() = 0;
    // Stopped keeps a seekable position; a stopped graph shows no picture.
    virtual void stop() = 0;

    // Absolute seek of the current position; the stop position is unchanged. Targets
    // outside 0..duration are clamped. False when inactive or nothing is rendered.
    virtual bool setPositions(RefTime current) = 0;
    // Last known current position, clamped to 0..duration. False when unavailable.
    virtual bool currentPosition(RefTime &position) const = 0;
    // The stop position is the duration. False when unavailable.
    virtual bool stopPosition(RefTime &position) const = 0;

    // Audio volume in hundredths of a decibel, -10000 (silence) .. 0 (full).
    // False / nothing when no audio stream is rendered.
    virtual bool volume(int &centibels) const = 0;
    virtual void setVolume(int centibels) = 0;

    // The decoded picture's display size (pixel aspect applied); empty when the
    // rendered media has no video.
    virtual QSize videoSize() const = 0;

    // The picture's colour balance in the units of GStreamer's videobalance:
    // brightness -1..1 (0 unchanged; 1 adds full scale to every level), contrast
    // 0..2, hue -1..1 (half-turns of the colour wheel) and saturation 0..2 (1
    // unchanged). Applies to every picture from now on; a paused picture is shown
    // again with it. The neutral balance leaves pictures untouched at no cost.
    struct ColorBalance {
        double brightness = 0;
        double contrast = 1;
        double hue = 0;
        double saturation = 1;
        bool operator==(const ColorBalance &) const = default;
    };
    // Values outside the ranges are clamped. Nothing happens while inactive; a
    // graph that cannot adjust pictures ignores it.
    virtual void setColorBalance(const ColorBalance &balance) = 0;

    // How interlaced pictures are shown: Automatic deinterlaces the streams and
    // pictures marked interlaced, On every picture, Off none (both fields show
    // woven into one picture). Kept across activations and renders; a change
    // applies to the loaded file where it stands. A graph that cannot deinterlace
    // ignores it.
    enum class Deinterlacing { Automatic, On, Off };
    virtual void setDeinterlacing(Deinterlacing mode) = 0;

    // Playback speed, 1 normal; sound keeps its pitch. Kept across activations and
    // renders; a change takes effect at once. A graph that cannot change speed
    // ignores it.
    virtual void setRate(double rate) = 0;
    // While paused: shows the next picture (forward) or the one before it. A step
    // asked for while the previous one is still under way is dropped, so a held
    // key never queues a backlog. False when nothing was done.
    virtual bool stepFrame(bool forward) = 0;
    // The picture on show at its display size with the colour balance applied, as
    // a job that any thread may run once; empty when no picture is on show.
    virtual std::function<QImage()> pictureGrab() const = 0;

    // Plays start..end over and over, the jump back made by the pipeline itself
    // at the end (no overshoot), from where the position stands (a position
    // outside the span starts at `start`). Seeks inside the span keep the loop;
    // clearLoop(), clear() and a render end it. False when nothing is rendered or
    // the span is empty; a graph that cannot loop returns false.
    virtual bool setLoop(RefTime start, RefTime end) = 0;
    // Playback goes on to the media's end from where it stands.
    virtual void clearLoop() = 0;

    // The rendered media's own chapters (its table of contents), in time order.
    // They may become known after the render: chaptersChanged() then follows.
    struct Chapter {
        RefTime start = 0;
        QString title;
        bool operator==(const Chapter &) const = default;
    };
    virtual QList<Chapter> chapters() const = 0;

    // The rendered file's audio and subtitle tracks, in the file's order. A
    // subtitle file loaded beside the media counts as one more subtitle track.
    struct Track {
        QString language; // ISO 639 code as the file gives it; empty when unknown
        QString title;
        bool operator==(const Track &) const = default;
    };
    virtual QList<Track> audioTracks() const = 0;
    virtual QList<Track> subtitleTracks() const = 0;
    // The chosen track's index; -1 for none (subtitles off).
    virtual int audioTrack() const = 0;
    virtual int subtitleTrack() const = 0;
    virtual void setAudioTrack(int index) = 0;
    // -1 turns subtitles off.
    virtual void setSubtitleTrack(int index) = 0;
    // Shows the subtitles later (positive) or earlier than their time stamps.
    virtual void setSubtitleDelay(RefTime delay) = 0;
    virtual RefTime subtitleDelay() const = 0;
    // Adds a subtitle file to the rendered file at the same position and state,
    // and shows it; subtitleFileLoaded() answers. False at once when nothing is
    // rendered or the file cannot be read; playback then goes on as before.
    virtual bool loadSubtitleFile(const QString &path) = 0;

    // The media framework's name and version, for the About box.
    virtual QString frameworkName() const = 0;

signals:
    // The answer to renderFile(): whether the file plays. Raised on the GUI thread
    // after stateChanged(), videoRendered() and chaptersChanged() of the render.
    void rendered(bool ok);
    // The answer to a loadSubtitleFile() that returned true: whether the file's
    // subtitles are shown now. A file that adds none leaves the ones shown before.
    void subtitleFileLoaded(const QString &path, bool shown);
    // The media has played to its end (every stream ended). Raised on the GUI
    // thread; the graph is still running when it arrives.
    void graphCompleted();
    void activeChanged(bool active);
    // The reported state() changed (run, pause, stop, clear, render, activation).
    void stateChanged(MediaGraph::State state);
    // A file with a video stream was rendered; `size` is its display size.
    void videoRendered(QSize size);
    // chapters() changed (a table of contents arrived, or the media was unloaded).
    void chaptersChanged();
    // A seek did not settle within the graph's limit: the media was rendered
    // again at the target in the same state (`reopened`), or could not be and
    // nothing is rendered now.
    void seekRecovered(bool reopened);
};
