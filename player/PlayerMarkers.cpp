/*
 * Keeps the numbered positions of the loaded file in one list and moves them between the marker
 * file, chapter files and the player's seeks. The player's current file decides which marker file
 * is used, so saveLastPosition() has to run before that path changes and loadOfCurrentFile() after
 * it. Setting, naming and importing change only the list in memory; saveLastPosition() is what
 * writes it. Both imports end in takeChapters(), which asks before it replaces existing markers.
 */
#include "player/PlayerMarkers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "desktop/ProgramPaths.h"
#include "markers/Marker.h"
#include "markers/MarkerFile.h"
#include "markers/MarkerFileLocation.h"
#include "player/MarkerLoop.h"
#include "player/Player.h"

namespace {

// The marker file holds whole records.
constexpr int RecordSize = static_cast<int>(Marker::RecordSize);
// Imported entries become markers 1 to 9.
constexpr int ImportLimit = 9;
// P goes to the chapter before the one playing unless this far into it.
constexpr RefTime PreviousSlack = 10'000'000; // 1 s

// Where marker files go for media whose folder takes no new file.
QString markerFallbackFolder() {
    return UserStateFolder() + QStringLiteral("markers/");
}

// Goes by the end of the name, not the content: "film.chapters.txt" and "FILM.CSV" match, a plain
// "notes.txt" does not.
bool isChapterFile(const QString &path) {
    return path.endsWith(QStringLiteral(".chapters.txt"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

// Each step runs only while error is 0, so commit() is reached only once all bytes were written; a
// short write counts as a failure.
void writeWhole(const QString &path, const QByteArray &bytes) {
    AtomicFile file(path);
    int error = file.open();
    if (error == 0 &&
        file.write(bytes.constData(), static_cast<std::size_t>(bytes.size())) != bytes.size())
        error = errno != 0 ? errno : EIO;
    if (error == 0)
        error = file.commit();
    if (error != 0)
        throw Exception(QStringLiteral("Cannot write %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

PlayerMarkers::PlayerMarkers(Player &player) : m_player(player) {}

void PlayerMarkers::setSaving(bool on) {
    if (on == m_saving)
        return;
    m_saving = on;
    emit savingChanged(on);
}

void PlayerMarkers::saveLastPosition() {
    const QString &file = m_player.currentFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // Marker 0 is updated in the list even with saving off; only the write to disk depends on it.
    m_markers.set(0, QStringLiteral("Last Position"), m_player.position());
    emit changed();
    if (m_saving)
        SaveMarkerFileOf(file, markerFallbackFolder(), RecordSize, m_markers);
}

void PlayerMarkers::loadOfCurrentFile() {
    // The list is shown anew also when reading stops part way.
    const auto refill = qScopeGuard([this] { emit replaced(); });
    m_player.loop().stop();
    m_markers.clear();
    emit changed();
    // With saving off the new file starts with an empty list and no resume seek.
    if (!m_saving)
        return;
    const QString markerFile = MarkerFileToRead(m_player.currentFile(), markerFallbackFolder());
    if (markerFile.isEmpty())
        return;
    LoadMarkerFile(markerFile, RecordSize, m_markers);
    emit changed();
    // indexOf() takes a marker number and answers with its place in the list, negative when that
    // marker is not set.
    const int index = m_markers.indexOf(0);
    if (index >= 0)
        m_player.setPosition(m_markers.at(index).position());
}

void PlayerMarkers::goTo(int number) {
    const int index = m_markers.indexOf(static_cast<std::uint8_t>(number));
    if (index >= 0)
        m_player.setPosition(m_markers.at(index).position());
}

void PlayerMarkers::set(int number) {
    // One polled value gives both name and position, so they agree. timeText() can throw, which
    // happens before the list is touched.
    const RefTime at = m_player.position();
    m_markers.set(static_cast<std::uint8_t>(number), m_player.timeText(at), at);
    emit changed();
}

void PlayerMarkers::rename(int index, const QString &name) {
    // The index is a place in the list, not a marker number; the range is tested first because
    // at() follows in the same condition.
    if (index < 0 || index >= m_markers.count() || m_markers.at(index).number() == 0)
        return;
    m_markers.at(index).setName(name);
    emit changed();
}

void PlayerMarkers::goToChapter(bool next) {
    MediaGraph &graph = m_player.graph();
    if (graph.state() == MediaGraph::NoGraph)
        return;
    QList<RefTime> stops;
    for (const MediaGraph::Chapter &chapter : graph.chapters())
        stops.append(chapter.start);
    // Markers serve only when the media has no chapters, and then marker 0 is a stop like the
    // others.
    if (stops.isEmpty())
        for (int i = 0; i < m_markers.count(); ++i)
            stops.append(m_markers.at(i).position());
    // The binary searches below need ascending positions.
    std::sort(stops.begin(), stops.end());
    const RefTime now = m_player.livePosition();
    if (next) {
        // Strictly later than now, so standing exactly on a start moves on to the following one;
        // after the last stop nothing happens.
        const auto found = std::upper_bound(stops.cbegin(), stops.cend(), now);
        if (found != stops.cend())
            m_player.setPosition(*found);
        return;
    }
    // With stops at 0, 60 and 120 s: at 62 s the search from 61 s finds 120 s, and the stop before
    // it is 60 s, the chapter playing. At 60.5 s it searches from 59.5 s, finds 60 s and goes to
    // 0.
    const auto found = std::lower_bound(stops.cbegin(), stops.cend(), now - PreviousSlack);
    if (found != stops.cbegin())
        m_player.setPosition(*std::prev(found));
}

void PlayerMarkers::exportTo(const QString &path, ChapterFormat format) {
    const QList<Chapter> chapters = chaptersOfMarkers(m_markers);
    writeWhole(path, format == ChapterFormat::Csv
                         ? writeChapterCsv(chapters, m_player.stopPosition())
                         : writeChapterText(chapters));
}

void PlayerMarkers::importFrom(const QString &path) {
    if (m_player.currentFile().isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // A chapter file is a few lines; anything far larger is not one.
    constexpr qint64 Largest = 1024 * 1024;
    // Tested before readAll(), so an oversized file is never pulled into memory.
    if (file.size() > Largest)
        throw Exception(QStringLiteral("%1 is too large for a chapter file").arg(path));
    // The whole file is parsed before takeChapters() touches the list, so an error here leaves the
    // markers as they were.
    const ChapterRead read = readChapterFile(file.readAll(), m_player.stopPosition(), ImportLimit);
    if (!read.error.isEmpty())
        throw Exception(QStringLiteral("%1 cannot be imported.\n%2").arg(path, read.error));
    takeChapters(read.chapters);
}

void PlayerMarkers::importMediaChapters() {
    QList<Chapter> chapters;
    for (const MediaGraph::Chapter &chapter : m_player.graph().chapters())
        chapters.append({chapter.start, chapter.title});
    // Too many chapters are refused as a whole, before the user is asked anything, rather than cut
    // to the first nine.
    if (chapters.size() > ImportLimit)
        throw Exception(QStringLiteral("The media file holds %1 chapters; at most %2 fit")
                            .arg(chapters.size())
                            .arg(ImportLimit));
    takeChapters(chapters);
}

void PlayerMarkers::takeChapters(const QList<Chapter> &chapters) {
    // The question is asked only when there is a marker from 1 to 9 to lose; marker 0 does not
    // count, as an import leaves it alone.
    bool numbered = false;
    for (int i = 0; i < m_markers.count(); ++i)
        numbered = numbered || (m_markers.at(i).number() >= 1 && m_markers.at(i).number() <= 9);
    if (numbered &&
        !(confirmImport &&
          confirmImport(QStringLiteral("The imported chapters replace markers 1 to 9. Go on?"))))
        return;
    // Runs from the end because removing an entry shifts those behind it; going forward would skip
    // the neighbour of each one removed.
    for (int i = m_markers.count() - 1; i >= 0; --i)
        if (m_markers.at(i).number() >= 1 && m_markers.at(i).number() <= 9)
            m_markers.removeAt(i);
    // Numbers follow the order of the chapters, the first becoming marker 1; a chapter without a
    // name is named by its time, as set() does.
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const Chapter &chapter = chapters.at(i);
        m_markers.set(static_cast<std::uint8_t>(i + 1),
                      chapter.name.isEmpty() ? m_player.timeText(chapter.position) : chapter.name,
                      chapter.position);
    }
    emit changed();
    emit replaced();
    emit m_player.notice(QStringLiteral("%1 markers imported").arg(chapters.size()));
}

bool PlayerMarkers::importDroppedChapterFile(const QString &path) {
    if (!isChapterFile(path) || m_player.currentFile().isEmpty())
        return false;
    // Errors leave as exceptions, and a declined question still gives true: the file counts as
    // handled once it is recognised.
    importFrom(path);
    return true;
}
