/*
 * Passes track choices to the media graph and announces what the graph then reports. No choice is
 * stored here: each method asks the graph for its current track, so the two cannot drift apart. A
 * subtitle file takes two steps, the request in loadSubtitleFile() and the later answer in
 * subtitleFileAnswered(), which makes the announcement.
 */
#include "player/TrackChoice.h"

#include <QLocale>

#include "core/Errors.h"
#include "core/SubtitleFiles.h"
#include "player/Player.h"

namespace {

// A code Qt does not know is shown as it stands.
QString languageName(const QString &code) {
    const QLocale::Language language = QLocale::codeToLanguage(code);
    return language == QLocale::AnyLanguage ? code : QLocale::languageToString(language);
}

} // namespace

TrackChoice::TrackChoice(Player &player) : m_player(player) {}

QString TrackChoice::label(const MediaGraph::Track &track, int index) {
    const QString language = track.language.isEmpty() ? QString() : languageName(track.language);
    // A title that merely repeats the language is not shown twice: language and title both
    // "English" give "English".
    if (!language.isEmpty() && !track.title.isEmpty() && track.title != language)
        return QStringLiteral("%1 – %2").arg(language, track.title);
    if (!track.title.isEmpty())
        return track.title;
    if (!language.isEmpty())
        return language;
    return QStringLiteral("Track %1").arg(index + 1);
}

void TrackChoice::chooseSubtitles(int index) {
    MediaGraph &graph = m_player.graph();
    graph.setSubtitleTrack(index);
    // Read back after setting, so the notice names the track the graph really uses, or Off, rather
    // than the one asked for.
    const int chosen = graph.subtitleTrack();
    const QList<MediaGraph::Track> tracks = graph.subtitleTracks();
    emit m_player.notice(chosen < 0 || chosen >= tracks.size()
                             ? QStringLiteral("Subtitles: Off")
                             : QStringLiteral("Subtitles: %1").arg(label(tracks[chosen], chosen)));
}

void TrackChoice::chooseAudio(int index) {
    MediaGraph &graph = m_player.graph();
    graph.setAudioTrack(index);
    const QList<MediaGraph::Track> tracks = graph.audioTracks();
    const int chosen = graph.audioTrack();
    if (chosen < 0 || chosen >= tracks.size())
        return;
    emit m_player.notice(QStringLiteral("Audio: %1/%2 %3")
                             .arg(chosen + 1)
                             .arg(tracks.size())
                             .arg(label(tracks[chosen], chosen)));
}

void TrackChoice::moveSubtitles(RefTime by) {
    MediaGraph &graph = m_player.graph();
    const RefTime delay = graph.subtitleDelay() + by;
    graph.setSubtitleDelay(delay);
    // From 100 ns units to milliseconds: 2'500'000 shows as "+250 ms". Only the plus is added by
    // hand, as a negative number brings its own sign.
    const RefTime ms = delay / 10'000;
    emit m_player.notice(QStringLiteral("Subtitle delay: %1%2 ms")
                             .arg(ms > 0 ? QStringLiteral("+") : QString())
                             .arg(ms));
}

void TrackChoice::nextSubtitles() {
    const MediaGraph &graph = m_player.graph();
    const int count = static_cast<int>(graph.subtitleTracks().size());
    // Off is one stop of the round: with two tracks it goes from -1 to 0, 1 and back to -1.
    const int next = graph.subtitleTrack() + 1;
    chooseSubtitles(next < count ? next : -1);
}

void TrackChoice::nextAudio() {
    const MediaGraph &graph = m_player.graph();
    const int count = static_cast<int>(graph.audioTracks().size());
    // The test also keeps the remainder from dividing by zero. Audio has no off stop: with three
    // tracks, 2 is followed by 0.
    if (count > 0)
        chooseAudio((graph.audioTrack() + 1) % count);
}

void TrackChoice::loadSubtitleFile(const QString &path) {
    if (m_player.currentFile().isEmpty())
        return;
    // False means the request failed at once; otherwise the outcome comes through
    // subtitleFileAnswered().
    if (!m_player.graph().loadSubtitleFile(path))
        throw Exception(QStringLiteral("Cannot show the subtitles of \"%1\".").arg(path));
}

void TrackChoice::subtitleFileAnswered(const QString &path, bool shown) {
    if (!shown)
        throw Exception(QStringLiteral("Cannot show the subtitles of \"%1\".").arg(path));
    // Chooses the track the graph already reports, which brings up the usual notice with its
    // label.
    chooseSubtitles(m_player.graph().subtitleTrack());
}

bool TrackChoice::dropSubtitleFile(const QStringList &paths) {
    // False leaves the paths to the caller: several files at once are not taken here, even if all
    // are subtitles.
    if (m_player.currentFile().isEmpty() || paths.size() != 1 || !isSubtitleFileName(paths.first()))
        return false;
    loadSubtitleFile(paths.first());
    return true;
}
