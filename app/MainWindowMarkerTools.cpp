// What markers do beyond setting and recalling them: names, looping between two
// markers, the media's own chapters, and chapter files for other tools.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "app/MainWindow.h"
#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "markers/ChapterFile.h"
#include "markers/Marker.h"
#include "panels/MarkerListPanel.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/SeekBar.h"

namespace {

// Below the seek bar's track, apart from the markers' colours.
const QColor ChapterTickColour(0, 160, 200);
const QString TextFilter = QStringLiteral("Chapter file (*.chapters.txt)");
// exportMarkers compares the filter the dialog hands back with this very string, so the dialog
// must be offered the same text.
const QString CsvFilter = QStringLiteral("CSV for cutting tools (*.csv)");
// Imported entries become markers 1 to 9.
constexpr int ImportLimit = 9;
// P goes to the chapter before the one playing unless this far into it.
constexpr RefTime PreviousSlack = 10'000'000; // 1 s

// Judges by the name alone, in any case: "Film.CHAPTERS.TXT" counts, "notes.txt" does not. The
// content is checked later, when the file is read.
bool isChapterFile(const QString &path) {
    return path.endsWith(QStringLiteral(".chapters.txt"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

// Carries one error number through open, write and commit, where 0 means that all went well so
// far. A step runs only if those before it succeeded, and any failure ends in an Exception with
// the path and the system's text.
void writeWhole(const QString &path, const QByteArray &bytes) {
    AtomicFile file(path);
    int error = file.open();
    // A write that stops short need not set errno, so EIO stands in; with 0 the failure would pass
    // for success and the file would be committed.
    if (error == 0 &&
        file.write(bytes.constData(), static_cast<std::size_t>(bytes.size())) != bytes.size())
        error = errno != 0 ? errno : EIO;
    // Reached with 0 only when every byte was written, so an incomplete file is not committed.
    if (error == 0)
        error = file.commit();
    if (error != 0)
        throw Exception(QStringLiteral("Cannot write %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

// takeChaptersAsMarkers calls confirmImport without testing it, so this has to run before an
// import that would replace markers. Keeping the question in a replaceable function lets the
// import run without a message box.
void MainWindow::watchChapters() {
    connectGuarded(m_graph.get(), &MediaGraph::chaptersChanged, this, [this] { showChapters(); });
    confirmImport = [this](const QString &question) {
        return QMessageBox::question(this, QStringLiteral("Import Chapters as Markers"),
                                     question) == QMessageBox::Yes;
    };
}

// An index outside the list is ignored, and so is marker 0, which cannot be given a name here. The
// range is tested first because at(index) relies on it.
void MainWindow::renameMarker(int index, const QString &name) {
    if (index < 0 || index >= m_markers.count() || m_markers.at(index).number() == 0)
        return;
    m_markers.at(index).setName(name);
    // The marks are built anew so that they can show the new name.
    showMarkersOnSeekBar();
}

// The nearest marker at or before the position and the next one after it;
// marker 0 takes part only when the others do not bracket the position.
void MainWindow::toggleMarkerLoop() {
    // An end after the start is what marks a loop as active; endMarkerLoop sets both to 0. A
    // second call therefore switches the loop off.
    if (m_loopEnd > m_loopStart) {
        endMarkerLoop();
        return;
    }
    if (m_graph->state() == MediaGraph::NoGraph || m_currentFile.isEmpty())
        return;
    // The last known position is the starting value, in case the graph does not supply one.
    RefTime now = m_position;
    m_graph->currentPosition(now);
    // Finds the closest markers on both sides in one pass, so the list need not be sorted. A
    // marker exactly at the position counts as before it and never as after, so the span found is
    // longer than zero.
    auto bracket = [&](bool withLastPosition) -> std::optional<std::pair<RefTime, RefTime>> {
        std::optional<RefTime> before;
        std::optional<RefTime> after;
        for (int i = 0; i < m_markers.count(); ++i) {
            const Marker &marker = m_markers.at(i);
            if (marker.number() == 0 && !withLastPosition)
                continue;
            const RefTime at = marker.position();
            if (at <= now && (!before || at > *before))
                before = at;
            if (at > now && (!after || at < *after))
                after = at;
        }
        if (!before || !after)
            return std::nullopt;
        return std::pair{*before, *after};
    };
    // With markers 1 and 2 at 10 s and 20 s and marker 0 at 15 s, position 12 s gives 10 to 20 s.
    // At 25 s with marker 0 at 30 s, the first pass finds nothing after the position and the
    // second gives 20 to 30 s.
    auto span = bracket(false);
    if (!span)
        span = bracket(true);
    // The span is tested before it is used. A loop the graph refuses gives the same notice as a
    // missing marker, and the stored loop stays as it was.
    if (!span || !m_graph->setLoop(span->first, span->second)) {
        drawCentreNotice(QStringLiteral("No two markers around the position to loop between"));
        return;
    }
    // Stored only once the graph has accepted the loop, so the fields, the action and the seek bar
    // agree with it.
    m_loopStart = span->first;
    m_loopEnd = span->second;
    loopAction->setChecked(true);
    m_seekBar->setSpan(m_loopStart, m_loopEnd);
    drawCentreNotice(
        QStringLiteral("Loop %1 - %2").arg(TimeText(m_loopStart), TimeText(m_loopEnd)));
}

void MainWindow::endMarkerLoop() {
    // Without an active loop this does nothing, so it may be called at any time.
    if (m_loopEnd <= m_loopStart)
        return;
    m_loopStart = m_loopEnd = 0;
    m_graph->clearLoop();
    loopAction->setChecked(false);
    m_seekBar->setSpan(0, 0);
}

// The start belongs to the loop and the end does not: with a loop from 10 s to 20 s, a target of
// 10 s keeps it and one of 20 s ends it.
void MainWindow::keepLoopAround(RefTime target) {
    if (m_loopEnd > m_loopStart && (target < m_loopStart || target >= m_loopEnd))
        endMarkerLoop();
}

void MainWindow::goToChapter(bool next) {
    if (m_graph->state() == MediaGraph::NoGraph)
        return;
    QList<RefTime> stops;
    for (const MediaGraph::Chapter &chapter : m_graph->chapters())
        stops.append(chapter.start);
    // Markers serve as stops only when the media has no chapters; the two are not mixed. Marker 0
    // is among them.
    if (stops.isEmpty())
        for (int i = 0; i < m_markers.count(); ++i)
            stops.append(m_markers.at(i).position());
    // Both searches below need ascending order, and markers need not be stored by position.
    std::sort(stops.begin(), stops.end());
    RefTime now = m_position;
    m_graph->currentPosition(now);
    if (next) {
        // Takes the first stop strictly after the position, so a repeated call moves on instead of
        // staying on the same stop. After the last stop nothing happens.
        const auto found = std::upper_bound(stops.cbegin(), stops.cend(), now);
        if (found != stops.cend())
            SetPosition(*found);
        return;
    }
    // Looks for the last stop more than 1 s back. With stops at 0, 60 and 120 s, position 65 s
    // searches from 64 s and returns to 60 s, while 60.5 s searches from 59.5 s and goes to 0.
    const auto found = std::lower_bound(stops.cbegin(), stops.cend(), now - PreviousSlack);
    // Without an earlier stop, std::prev would step before the beginning of the list.
    if (found != stops.cbegin())
        SetPosition(*std::prev(found));
}

void MainWindow::showChapters() {
    QList<SeekBar::Mark> ticks;
    QList<Chapter> lines;
    const QList<MediaGraph::Chapter> chapters = m_graph->chapters();
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        // Only the tick gets a made-up title, counted from 1; the marker list is handed the title
        // as it is, even when empty.
        const QString title = chapters.at(i).title.isEmpty()
                                  ? QStringLiteral("Chapter %1").arg(i + 1)
                                  : chapters.at(i).title;
        ticks.append({chapters.at(i).start, ChapterTickColour, title});
        lines.append({chapters.at(i).start, chapters.at(i).title});
    }
    m_seekBar->setChapterMarks(ticks);
    // The panel may not exist yet, while the seek bar is updated in any case.
    if (m_panels.markerList)
        m_panels.markerList->setChapters(lines);
}

void MainWindow::exportMarkers() {
    if (m_currentFile.isEmpty())
        return;
    QString filter = TextFilter;
    // A name without a dot gives -1, for which left returns the whole name.
    const QString base = m_currentFile.left(m_currentFile.lastIndexOf(QLatin1Char('.')));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Markers"), base + QStringLiteral(".chapters.txt"),
        TextFilter + QStringLiteral(";;") + CsvFilter, &filter);
    if (path.isEmpty())
        return;
    // Either the chosen filter or the typed ending selects CSV, so "cuts.csv" is written as CSV
    // even under the text filter.
    exportMarkersTo(path, filter == CsvFilter ||
                                  path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)
                              ? ChapterFormat::Csv
                              : ChapterFormat::Text);
}

void MainWindow::exportMarkersTo(const QString &path, ChapterFormat format) {
    const QList<Chapter> chapters = chaptersOfMarkers(m_markers);
    writeWhole(path, format == ChapterFormat::Csv ? writeChapterCsv(chapters, m_stopPosition)
                                                  : writeChapterText(chapters));
}

void MainWindow::importMarkers() {
    if (m_currentFile.isEmpty())
        return;
    // The media's own chapters are offered first when it has any.
    if (!m_graph->chapters().isEmpty() &&
        QMessageBox::question(this, QStringLiteral("Import Chapters as Markers"),
                              QStringLiteral("Take the chapters of the media file itself?")) ==
            QMessageBox::Yes) {
        QList<Chapter> chapters;
        for (const MediaGraph::Chapter &chapter : m_graph->chapters())
            chapters.append({chapter.start, chapter.title});
        // Tested before any marker is touched: nine chapters fit, ten are refused as a whole
        // instead of being cut off.
        if (chapters.size() > ImportLimit)
            throw Exception(QStringLiteral("The media file holds %1 chapters; at most %2 fit")
                                .arg(chapters.size())
                                .arg(ImportLimit));
        takeChaptersAsMarkers(chapters);
        return;
    }
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Import Chapters as Markers"), QString(),
        TextFilter + QStringLiteral(";;") + CsvFilter + QStringLiteral(";;All files (*)"));
    if (!path.isEmpty())
        importMarkersFrom(path);
}

void MainWindow::importMarkersFrom(const QString &path) {
    if (m_currentFile.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // A chapter file is a few lines; anything far larger is not one.
    constexpr qint64 Largest = 1024 * 1024;
    // Checked before readAll so that a huge file is not loaded into memory; exactly 1,048,576
    // bytes still pass.
    if (file.size() > Largest)
        throw Exception(QStringLiteral("%1 is too large for a chapter file").arg(path));
    const ChapterRead read = readChapterFile(file.readAll(), m_stopPosition, ImportLimit);
    // The markers are replaced only after the whole file has been read without error, so a bad
    // file leaves them as they were.
    if (!read.error.isEmpty())
        throw Exception(QStringLiteral("%1 cannot be imported.\n%2").arg(path, read.error));
    takeChaptersAsMarkers(read.chapters);
}

// Replaces markers 1 to 9 and leaves marker 0 alone. The question is asked only when there is
// something to lose, and a refusal changes nothing.
void MainWindow::takeChaptersAsMarkers(const QList<Chapter> &chapters) {
    bool numbered = false;
    for (int i = 0; i < m_markers.count(); ++i)
        numbered = numbered || (m_markers.at(i).number() >= 1 && m_markers.at(i).number() <= 9);
    if (numbered && !confirmImport(QStringLiteral("The imported chapters replace markers 1 to 9. "
                                                  "Go on?")))
        return;
    // Runs from the end because removeAt moves later entries down; going forwards would skip the
    // entry after each one removed.
    for (int i = m_markers.count() - 1; i >= 0; --i)
        if (m_markers.at(i).number() >= 1 && m_markers.at(i).number() <= 9)
            m_markers.removeAt(i);
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const Chapter &chapter = chapters.at(i);
        // Numbers follow the order of the list: the first chapter becomes marker 1. A chapter
        // without a name gets its time as text.
        m_markers.set(static_cast<std::uint8_t>(i + 1),
                      chapter.name.isEmpty() ? TimeText(chapter.position) : chapter.name,
                      chapter.position);
    }
    showMarkersOnSeekBar();
    if (m_panels.markerList)
        m_panels.markerList->MarkersReplaced();
    drawCentreNotice(QStringLiteral("%1 markers imported").arg(chapters.size()));
}

// True tells addDroppedFiles that the path has been dealt with, even if the user declined the
// import; false leaves it among the media files. A failed import throws, which also ends the
// handling of that drop.
bool MainWindow::importDroppedChapterFile(const QString &path) {
    if (!isChapterFile(path) || m_currentFile.isEmpty())
        return false;
    importMarkersFrom(path);
    return true;
}
