// Markers of the loaded file: marker 0 records where playback was left, the
// marker commands set and recall markers 1 to 9.
#include <QFileInfo>
#include <QScopeGuard>

#include "app/MainWindow.h"
#include "core/TimeValues.h"
#include "desktop/ProgramPaths.h"
#include "markers/Marker.h"
#include "markers/MarkerFile.h"
#include "markers/MarkerFileLocation.h"
#include "markers/MarkerList.h"
#include "panels/MarkerListPanel.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/SeekBar.h"

namespace {

// The marker file holds whole records.
constexpr int RecordSize = static_cast<int>(Marker::RecordSize);

// On the seek bar, marker 0 (where playback was left) stands out from the numbered ones.
const QColor LastPositionColour(224, 64, 0);
const QColor NumberedMarkerColour(0, 0, 160);

// Where marker files go for media whose folder takes no new file.
QString markerFallbackFolder() {
    return UserStateFolder() + QStringLiteral("markers/");
}

} // namespace

void MainWindow::SaveMarkers() {
    if (m_currentFile.isEmpty() || !QFileInfo::exists(m_currentFile))
        return;
    m_markers.set(0, QStringLiteral("Last Position"), m_position);
    showMarkersOnSeekBar();
    if (saveMarkersAction->checked())
        SaveMarkerFileOf(m_currentFile, markerFallbackFolder(), RecordSize, m_markers);
}

void MainWindow::loadMarkersOfCurrentFile() {
    // An open marker list shows the new file's markers, also when reading stops part
    // way; a failing fill is reported here, as nothing may leave this guard.
    const auto refill = qScopeGuard([this] {
        if (m_panels.markerList)
            guarded(errorBox(), [this] { m_panels.markerList->MarkersReplaced(); });
    });
    endMarkerLoop();
    m_markers.clear();
    showMarkersOnSeekBar();
    if (!saveMarkersAction->checked())
        return;
    const QString markerFile = MarkerFileToRead(m_currentFile, markerFallbackFolder());
    if (markerFile.isEmpty())
        return;
    LoadMarkerFile(markerFile, RecordSize, m_markers);
    showMarkersOnSeekBar();
    const int index = m_markers.indexOf(0);
    if (index >= 0)
        SetPosition(m_markers.at(index).position());
}

void MainWindow::goToMarker(int number) {
    const int index = m_markers.indexOf(static_cast<std::uint8_t>(number));
    if (index >= 0)
        SetPosition(m_markers.at(index).position());
}

void MainWindow::setMarker(int number) {
    m_markers.set(static_cast<std::uint8_t>(number), TimeText(m_position), m_position);
    showMarkersOnSeekBar();
}

void MainWindow::showMarkersOnSeekBar() {
    QList<SeekBar::Mark> marks;
    for (int i = 0; i < m_markers.count(); ++i) {
        const Marker &marker = m_markers.at(i);
        // A position read from a file may lie past a day: the display's text shows any.
        const QString time = OsdTimeText(marker.position(), *m_timeFormat);
        QString text = QStringLiteral("Marker %1: %2").arg(marker.number()).arg(time);
        // A name of its own shows too; one that is only the time text adds nothing.
        if (marker.name() != time && marker.number() != 0)
            text += QStringLiteral("\n") + marker.name();
        marks.append({marker.position(),
                      marker.number() == 0 ? LastPositionColour : NumberedMarkerColour, text});
    }
    m_seekBar->setMarks(m_stopPosition, marks);
}

void MainWindow::toggleSaveMarkers() {
    saveMarkersAction->setChecked(!saveMarkersAction->checked());
}
