/*
 * Simulates playback with plain fields and signals. A render is either finished inside
 * renderFile() or parked in m_pendingRender until answerRender(). Meanwhile most control methods
 * hand hold() a lambda that calls them again, and answerRender() runs these in order once the
 * result is out. finishRender() resets what belongs to one file, and advance() alone moves the
 * clock forward.
 */
#include "fakes/FakeMediaGraph.h"

#include <algorithm>

// m_rendered masks m_runState: run() on an active but empty graph stores Running, yet the state
// stays Stopped.
MediaGraph::State FakeMediaGraph::state() const {
    if (!m_active)
        return NoGraph;
    return m_rendered ? m_runState : Stopped;
}

void FakeMediaGraph::setActive(bool active) {
    m_calls << (active ? QStringLiteral("activate") : QStringLiteral("deactivate"));
    if (m_active == active)
        return;
    // Comes before m_active changes, so a listener to the false answer still sees the graph in its
    // old activity.
    dropPendingRender();
    m_active = active;
    m_rendered = false;
    m_runState = Stopped;
    m_position = 0;
    emit activeChanged(active);
    emit stateChanged(state());
}

void FakeMediaGraph::clear() {
    m_calls << QStringLiteral("clear");
    if (!m_active)
        return;
    dropPendingRender();
    const State before = state();
    m_rendered = false;
    m_position = 0;
    m_runState = Stopped;
    m_loop = {0, 0};
    if (state() != before)
        emit stateChanged(state());
    emit chaptersChanged();
}

void FakeMediaGraph::renderFile(const QString &path) {
    m_calls << QStringLiteral("render ") + path;
    dropPendingRender();
    // As the real graph, the file before is gone at once; a failed render leaves the graph empty.
    m_stateBeforeRender = state();
    if (m_active) {
        m_rendered = false;
        m_position = 0;
        m_runState = Stopped;
    }
    // An inactive graph answers at once even with m_answerLater, and the answer is false.
    if (m_answerLater && m_active)
        m_pendingRender = path;
    else
        finishRender(path);
}

void FakeMediaGraph::answerRender() {
    if (!m_pendingRender)
        return;
    // The pending path is emptied first, so calls made by listeners during finishRender() take
    // effect at once instead of being held.
    finishRender(*std::exchange(m_pendingRender, std::nullopt));
    // Stops when a listener asks for another render on the way. Each call leaves the list before
    // it runs, so it may clear the list itself.
    while (!m_pendingRender && !m_held.isEmpty())
        m_held.takeFirst()();
}

// Both the calls and the path are gone before the signal, so a listener can start afresh without
// its calls being held or dropped.
void FakeMediaGraph::dropPendingRender() {
    m_held.clear();
    if (std::exchange(m_pendingRender, std::nullopt))
        emit rendered(false);
}

// On replay nothing is pending, so the repeated call gets false here and goes through. Calls are
// recorded after this check: run() during a render enters calls() only at the answer.
bool FakeMediaGraph::hold(std::function<void()> call) {
    if (!m_pendingRender)
        return false;
    m_held << std::move(call);
    return true;
}

void FakeMediaGraph::finishRender(const QString &path) {
    if (!m_active || m_unplayable.contains(path)) {
        if (state() != m_stateBeforeRender)
            emit stateChanged(state());
        emit rendered(false);
        return;
    }
    m_rendered = true;
    m_position = 0;
    m_runState = Stopped;
    m_completed = false;
    m_loop = {0, 0};
    // Each file starts at full level, as a newly built graph does.
    m_volume = 0;
    // Cuts off subtitle files loaded for the previous file: 2 own tracks and 1 loaded make 3, and
    // 2 remain.
    m_subtitleTracks.resize(m_fileSubtitles);
    m_audioTrack = 0;
    m_subtitleTrack = m_firstSubtitle;
    m_subtitleDelay = 0;
    emit stateChanged(state());
    if (!m_scriptedVideoSize.isEmpty())
        emit videoRendered(m_scriptedVideoSize);
    emit chaptersChanged();
    // Comes last, so a listener finds the tracks, level and position of the new file in place.
    emit rendered(true);
}

void FakeMediaGraph::run() {
    if (hold([this] { run(); }))
        return;
    m_calls << QStringLiteral("run");
    if (m_active)
        setRunState(Running);
}

void FakeMediaGraph::pause() {
    if (hold([this] { pause(); }))
        return;
    m_calls << QStringLiteral("pause");
    if (m_active)
        setRunState(Paused);
}

void FakeMediaGraph::stop() {
    if (hold([this] { stop(); }))
        return;
    m_calls << QStringLiteral("stop");
    if (m_active)
        setRunState(Stopped);
}

// Compares state() rather than m_runState, so an empty graph signals no change.
void FakeMediaGraph::setRunState(State runState) {
    const State before = state();
    m_runState = runState;
    if (state() != before)
        emit stateChanged(state());
}

// True for a held seek means only that it was kept; its later result is dropped. A seek past the
// end lands on the duration.
bool FakeMediaGraph::setPositions(RefTime current) {
    if (hold([this, current] { setPositions(current); }))
        return true;
    m_calls << QStringLiteral("seek %1").arg(current);
    if (!m_active || !m_rendered || m_refuseSeeks)
        return false;
    m_position = std::clamp<RefTime>(current, 0, m_duration);
    m_completed = false;
    return true;
}

bool FakeMediaGraph::currentPosition(RefTime &position) const {
    if (!m_active || !m_rendered)
        return false;
    position = m_position;
    return true;
}

bool FakeMediaGraph::stopPosition(RefTime &position) const {
    if (!m_active || !m_rendered)
        return false;
    position = m_duration;
    return true;
}

bool FakeMediaGraph::volume(int &centibels) const {
    if (!m_active || !m_rendered || !m_scriptedAudio)
        return false;
    centibels = m_volume;
    return true;
}

void FakeMediaGraph::setVolume(int centibels) {
    if (hold([this, centibels] { setVolume(centibels); }))
        return;
    // Records the level as asked for, before clamping: 500 is recorded as 500 but stored as 0.
    m_calls << QStringLiteral("volume %1").arg(centibels);
    if (m_active && m_rendered && m_scriptedAudio)
        m_volume = std::clamp(centibels, -10000, 0);
}

void FakeMediaGraph::setColorBalance(const ColorBalance &balance) {
    m_balanceWrites << balance;
    if (m_active)
        m_balance = balance;
}

bool FakeMediaGraph::setLoop(RefTime start, RefTime end) {
    if (hold([this, start, end] { setLoop(start, end); }))
        return true;
    m_calls << QStringLiteral("loop %1 %2").arg(start).arg(end);
    if (!m_active || !m_rendered || start >= end)
        return false;
    m_loop = {start, end};
    // `end` is outside the span, so a position on it also moves to `start`. A refused span leaves
    // the earlier loop in place.
    if (m_position < start || m_position >= end)
        m_position = start;
    return true;
}

void FakeMediaGraph::clearLoop() {
    if (hold([this] { clearLoop(); }))
        return;
    m_calls << QStringLiteral("loop off");
    m_loop = {0, 0};
}

void FakeMediaGraph::advance(RefTime by) {
    if (state() != Running || m_completed)
        return;
    const auto [start, end] = m_loop;
    if (end > start) {
        m_position += by;
        // Repeats for steps longer than the span: with a loop of 10 to 30, position 25 and a step
        // of 50, 75 goes to 55, 35 and then 15. A loop never completes the graph.
        while (m_position >= end)
            m_position -= end - start;
        return;
    }
    m_position = std::min(m_position + by, m_duration);
    if (m_position >= m_duration) {
        // Set before the signal, so a listener that seeks back clears it for good.
        m_completed = true;
        emit graphCompleted();
    }
}

bool FakeMediaGraph::stepFrame(bool forward) {
    if (hold([this, forward] { stepFrame(forward); }))
        return true;
    m_calls << (forward ? QStringLiteral("step +1") : QStringLiteral("step -1"));
    return m_active && m_rendered && m_runState == Paused;
}

std::function<QImage()> FakeMediaGraph::pictureGrab() const {
    if (!m_active || !m_rendered || m_picture.isNull())
        return {};
    // The function owns a copy, so a later setPicture() does not change what it returns.
    return [picture = m_picture] { return picture; };
}

void FakeMediaGraph::setTracks(const QList<Track> &audio, const QList<Track> &subtitles,
                               int firstSubtitle) {
    m_audioTracks = audio;
    m_subtitleTracks = subtitles;
    m_fileSubtitles = subtitles.size();
    m_firstSubtitle = firstSubtitle;
}

QList<MediaGraph::Track> FakeMediaGraph::audioTracks() const {
    return m_rendered ? m_audioTracks : QList<Track>();
}

QList<MediaGraph::Track> FakeMediaGraph::subtitleTracks() const {
    return m_rendered ? m_subtitleTracks : QList<Track>();
}

void FakeMediaGraph::setAudioTrack(int index) {
    if (hold([this, index] { setAudioTrack(index); }))
        return;
    if (m_rendered && index >= 0 && index < m_audioTracks.size())
        m_audioTrack = index;
}

void FakeMediaGraph::setSubtitleTrack(int index) {
    if (hold([this, index] { setSubtitleTrack(index); }))
        return;
    if (m_rendered && index >= -1 && index < m_subtitleTracks.size())
        m_subtitleTrack = index;
}

bool FakeMediaGraph::loadSubtitleFile(const QString &path) {
    // The caller has already been told true, so a failure on replay can only be reported by the
    // signal; a direct call reports it by returning false.
    if (hold([this, path] {
            if (!loadSubtitleFile(path))
                emit subtitleFileLoaded(path, false);
        }))
        return true;
    m_calls << QStringLiteral("load subtitles ") + path;
    if (!m_rendered || m_unplayable.contains(path))
        return false;
    m_subtitleTracks.append({{}, path.section(u'/', -1)});
    m_subtitleTrack = static_cast<int>(m_subtitleTracks.size() - 1);
    emit subtitleFileLoaded(path, true);
    return true;
}

void FakeMediaGraph::setDeinterlacing(Deinterlacing mode) {
    if (!hold([this, mode] { setDeinterlacing(mode); }))
        m_deinterlacing = mode;
}

void FakeMediaGraph::setRate(double rate) {
    if (!hold([this, rate] { setRate(rate); }))
        m_rate = rate;
}

void FakeMediaGraph::setSubtitleDelay(RefTime delay) {
    if (!hold([this, delay] { setSubtitleDelay(delay); }))
        m_subtitleDelay = delay;
}
