#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QList>
#include <QSet>
#include <QStringList>

#include "media/MediaGraph.h"

// A simulated media graph for tests of the player's rules. Its clock only moves
// when the test calls advance(); reaching the duration while running (or running
// on from it) raises graphCompleted once until the next seek or render (the
// graph stays running, as a real one does). Each render starts at full volume. Every call is
// recorded in order in calls(), e.g. "render /a.avi", "run", "seek 300000000", as it takes
// effect. A render is answered (rendered()) before renderFile() returns, or, after
// setAnswerLater(true), at answerRender(): the calls made meanwhile are held and take effect
// then, in order, as the real graph does; clear(), another render or deactivating drop them.
class FakeMediaGraph : public MediaGraph {
    Q_OBJECT
public:
    using MediaGraph::MediaGraph;

    // Scripting.
    void setDuration(RefTime duration) { m_duration = duration; }
    void setVideoSize(QSize size) { m_scriptedVideoSize = size; }
    void setHasAudio(bool on) { m_scriptedAudio = on; }
    // Paths that fail to render (the graph stays active and empty).
    void failRenderOf(const QString &path) { m_unplayable.insert(path); }
    void setRefuseSeeks(bool refuse) { m_refuseSeeks = refuse; }
    void setAnswerLater(bool later) { m_answerLater = later; }
    // Answers the render asked for, then runs the calls held behind it.
    void answerRender();
    bool renderPending() const { return m_pendingRender.has_value(); }
    // Moves the clock while running; raises graphCompleted on reaching the end.
    void advance(RefTime by);
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    RefTime position() const { return m_position; }
    // The colour balance last applied, and every one written, in order (kept apart
    // from calls(), as the picture's balance goes with every render).
    ColorBalance colorBalance() const { return m_balance; }
    QList<ColorBalance> balanceWrites() const { return m_balanceWrites; }
    Deinterlacing deinterlacing() const { return m_deinterlacing; }
    double rate() const { return m_rate; }
    // The picture pictureGrab() hands out while a file is rendered.
    void setPicture(const QImage &picture) { m_picture = picture; }
    // The media's chapters from the next render on (announced with chaptersChanged).
    void setScriptedChapters(const QList<Chapter> &chapters) { m_scriptedChapters = chapters; }
    // The span played over and over; end 0 when there is no loop.
    std::pair<RefTime, RefTime> loop() const { return m_loop; }

    State state() const override;
    bool active() const override { return m_active; }
    void setActive(bool active) override;
    void clear() override;
    void renderFile(const QString &path) override;
    void run() override;
    void pause() override;
    void stop() override;
    bool setPositions(RefTime current) override;
    bool currentPosition(RefTime &position) const override;
    bool stopPosition(RefTime &position) const override;
    bool volume(int &centibels) const override;
    void setVolume(int centibels) override;
    QSize videoSize() const override { return m_rendered ? m_scriptedVideoSize : QSize(); }
    void setColorBalance(const ColorBalance &balance) override;
    void setDeinterlacing(Deinterlacing mode) override;
    void setRate(double rate) override;
    // Recorded as "step +1" or "step -1"; done only while paused.
    bool stepFrame(bool forward) override;
    std::function<QImage()> pictureGrab() const override;
    // Reaching the end of the span while the clock moves goes back to its start.
    bool setLoop(RefTime start, RefTime end) override;
    void clearLoop() override;
    QList<Chapter> chapters() const override {
        return m_rendered ? m_scriptedChapters : QList<Chapter>{};
    }

    // The tracks every rendered file has; each render starts on audio track 0,
    // subtitle track `firstSubtitle` (-1: off) and no delay. A loaded subtitle
    // file adds a track titled with its name and is shown; the paths given to
    // failRenderOf() fail to load.
    void setTracks(const QList<Track> &audio, const QList<Track> &subtitles, int firstSubtitle);
    QList<Track> audioTracks() const override;
    QList<Track> subtitleTracks() const override;
    int audioTrack() const override { return m_rendered ? m_audioTrack : -1; }
    int subtitleTrack() const override { return m_rendered ? m_subtitleTrack : -1; }
    void setAudioTrack(int index) override;
    void setSubtitleTrack(int index) override;
    void setSubtitleDelay(RefTime delay) override;
    RefTime subtitleDelay() const override { return m_subtitleDelay; }
    bool loadSubtitleFile(const QString &path) override;
    // No framework: the About box names none.
    QString frameworkName() const override { return {}; }

private:
    void setRunState(State state);
    void finishRender(const QString &path);
    // Answers a render still asked for false, and drops the calls held behind it.
    void dropPendingRender();
    // While a render is asked for, keeps `call` for its answer; true when kept.
    bool hold(std::function<void()> call);

    bool m_active = false;
    bool m_rendered = false;
    State m_runState = Stopped;
    RefTime m_position = 0;
    RefTime m_duration = 5 * 10'000'000LL;
    QSize m_scriptedVideoSize{320, 240};
    bool m_scriptedAudio = true;
    int m_volume = 0;
    ColorBalance m_balance;
    QList<ColorBalance> m_balanceWrites;
    Deinterlacing m_deinterlacing = Deinterlacing::Automatic;
    double m_rate = 1;
    QImage m_picture;
    bool m_refuseSeeks = false;
    QList<Chapter> m_scriptedChapters;
    std::pair<RefTime, RefTime> m_loop{0, 0};
    bool m_completed = false; // completion raised since the last seek or render
    QSet<QString> m_unplayable;
    QList<Track> m_audioTracks;
    QList<Track> m_subtitleTracks; // with the loaded subtitle files
    qsizetype m_fileSubtitles = 0; // the file's own subtitle tracks
    int m_firstSubtitle = -1;
    int m_audioTrack = 0;
    int m_subtitleTrack = -1;
    RefTime m_subtitleDelay = 0;
    QStringList m_calls;
    bool m_answerLater = false;
    std::optional<QString> m_pendingRender;
    State m_stateBeforeRender = NoGraph;
    QList<std::function<void()>> m_held;
};
