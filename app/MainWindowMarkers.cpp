// What the window shows of markers and chapters: the ticks on the seek bar, the
// chapters in the marker list, the loop's span, and the dialogs of chapter files.
#include <QFileDialog>
#include <QMessageBox>

#include "app/MainWindow.h"
#include "core/RegionalTimeFormat.h"
#include "core/TimeValues.h"
#include "markers/Marker.h"
#include "panels/MarkerListPanel.h"
#include "player/Player.h"
#include "player/PlayerMarkers.h"
#include "widgets/SeekBar.h"

namespace {

// On the seek bar, marker 0 (where playback was left) stands out from the numbered ones.
const QColor LastPositionColour(224, 64, 0);
const QColor NumberedMarkerColour(0, 0, 160);
// Below the seek bar's track, apart from the markers' colours.
const QColor ChapterTickColour(0, 160, 200);
const QString TextFilter = QStringLiteral("Chapter file (*.chapters.txt)");
const QString CsvFilter = QStringLiteral("CSV for cutting tools (*.csv)");
const QString ImportTitle = QStringLiteral("Import Chapters as Markers");

} // namespace

void MainWindow::showMarkersOnSeekBar() {
    const MarkerList &markers = m_player->markers().list();
    QList<SeekBar::Mark> marks;
    for (int i = 0; i < markers.count(); ++i) {
        const Marker &marker = markers.at(i);
        // A position read from a file may lie past a day: the display's text shows any.
        const QString time = OsdTimeText(marker.position(), m_player->timeFormat());
        QString text = QStringLiteral("Marker %1: %2").arg(marker.number()).arg(time);
        // A name of its own shows too; one that is only the time text adds nothing.
        if (marker.name() != time && marker.number() != 0)
            text += QStringLiteral("\n") + marker.name();
        marks.append({marker.position(),
                      marker.number() == 0 ? LastPositionColour : NumberedMarkerColour, text});
    }
    m_seekBar->setMarks(m_player->stopPosition(), marks);
}

void MainWindow::watchChapters() {
    connectGuarded(m_player.get(), &Player::chaptersChanged, this, [this] { showChapters(); });
    m_player->markers().confirmImport = [this](const QString &question) {
        return QMessageBox::question(this, ImportTitle, question) == QMessageBox::Yes;
    };
}

void MainWindow::showChapters() {
    QList<SeekBar::Mark> ticks;
    QList<Chapter> lines;
    const QList<MediaGraph::Chapter> chapters = m_player->graph().chapters();
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const QString title = chapters.at(i).title.isEmpty()
                                  ? QStringLiteral("Chapter %1").arg(i + 1)
                                  : chapters.at(i).title;
        ticks.append({chapters.at(i).start, ChapterTickColour, title});
        lines.append({chapters.at(i).start, chapters.at(i).title});
    }
    m_seekBar->setChapterMarks(ticks);
    if (m_panels.markerList)
        m_panels.markerList->setChapters(lines);
}

void MainWindow::exportMarkers() {
    const QString &file = m_player->currentFile();
    if (file.isEmpty())
        return;
    QString filter = TextFilter;
    const QString base = file.left(file.lastIndexOf(QLatin1Char('.')));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Markers"), base + QStringLiteral(".chapters.txt"),
        TextFilter + QStringLiteral(";;") + CsvFilter, &filter);
    if (path.isEmpty())
        return;
    m_player->markers().exportTo(
        path, filter == CsvFilter || path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)
                  ? ChapterFormat::Csv
                  : ChapterFormat::Text);
}

void MainWindow::importMarkers() {
    if (m_player->currentFile().isEmpty())
        return;
    // The media's own chapters are offered first when it has any.
    if (!m_player->graph().chapters().isEmpty() &&
        QMessageBox::question(this, ImportTitle,
                              QStringLiteral("Take the chapters of the media file itself?")) ==
            QMessageBox::Yes) {
        m_player->markers().importMediaChapters();
        return;
    }
    const QString path = QFileDialog::getOpenFileName(
        this, ImportTitle, QString(),
        TextFilter + QStringLiteral(";;") + CsvFilter + QStringLiteral(";;All files (*)"));
    if (!path.isEmpty())
        m_player->markers().importFrom(path);
}
