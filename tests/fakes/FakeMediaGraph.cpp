#include "fakes/FakeMediaGraph.h"

#include <algorithm>

MediaGraph::State FakeMediaGraph::state() const {
    if (!m_active)
        return NoGraph;
    return m_rendered ? m_runState : Stopped;
}

void FakeMediaGraph::setActive(bool active) {
    m_calls << (active ? QStringLiteral("activate") : QStringLiteral("deactivate"));
    if (m_active == active)
        return;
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
    const State before = state();
    m_rendered = false;
    m_position = 0;
    m_runState = Stopped;
    m_loop = {0, 0};
    if (state() != before)
        emit stateChanged(state());
    emit chaptersChanged();
}

bool FakeMediaGraph::renderFile(const QString &path) {
    m_calls << QStringLiteral("render ") + path;
    if (!m_active || m_unplayable.contains(path))
        return false;
    m_rendered = true;
    m_position = 0;
    m_runState = Stopped;
    m_completed = false;
    m_loop = {0, 0};
    // Each file starts at full level, as a newly built graph does.
    m_volume = 0;
    m_subtitleTracks.resize(m_fileSubtitles);
    m_audioTrack = 0;
    m_subtitleTrack = m_firstSubtitle;
    m_subtitleDelay = 0;
    emit stateChanged(state());
    if (!m_scriptedVideoSize.isEmpty())
        emit videoRendered(m_scriptedVideoSize);
    emit chaptersChanged();
    return true;
}

void FakeMediaGraph::run() {
    m_calls << QStringLiteral("run");
    if (m_active)
        setRunState(Running);
}

void FakeMediaGraph::pause() {
    m_calls << QStringLiteral("pause");
    if (m_active)
        setRunState(Paused);
}

void FakeMediaGraph::stop() {
    m_calls << QStringLiteral("stop");
    if (m_active)
        setRunState(Stopped);
}

void FakeMediaGraph::setRunState(State runState) {
    const State before = state();
    m_runState = runState;
    if (state() != before)
        emit stateChanged(state());
}

bool FakeMediaGraph::setPositions(RefTime current) {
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
    m_calls << QStringLiteral("loop %1 %2").arg(start).arg(end);
    if (!m_active || !m_rendered || start >= end)
        return false;
    m_loop = {start, end};
    if (m_position < start || m_position >= end)
        m_position = start;
    return true;
}

void FakeMediaGraph::clearLoop() {
    m_calls << QStringLiteral("loop off");
    m_loop = {0, 0};
}

void FakeMediaGraph::advance(RefTime by) {
    if (state() != Running || m_completed)
        return;
    const auto [start, end] = m_loop;
    if (end > start) {
        m_position += by;
        while (m_position >= end)
            m_position -= end - start;
        return;
    }
    m_position = std::min(m_position + by, m_duration);
    if (m_position >= m_duration) {
        m_completed = true;
        emit graphCompleted();
    }
}

bool FakeMediaGraph::stepFrame(bool forward) {
    m_calls << (forward ? QStringLiteral("step +1") : QStringLiteral("step -1"));
    return m_active && m_rendered && m_runState == Paused;
}

std::function<QImage()> FakeMediaGraph::pictureGrab() const {
    if (!m_active || !m_rendered || m_picture.isNull())
        return {};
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
    if (m_rendered && index >= 0 && index < m_audioTracks.size())
        m_audioTrack = index;
}

void FakeMediaGraph::setSubtitleTrack(int index) {
    if (m_rendered && index >= -1 && index < m_subtitleTracks.size())
        m_subtitleTrack = index;
}

bool FakeMediaGraph::loadSubtitleFile(const QString &path) {
    m_calls << QStringLiteral("load subtitles ") + path;
    if (!m_rendered || m_unplayable.contains(path))
        return false;
    m_subtitleTracks.append({{}, path.section(u'/', -1)});
    m_subtitleTrack = static_cast<int>(m_subtitleTracks.size() - 1);
    return true;
}
