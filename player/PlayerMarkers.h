#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QString>

#include "markers/ChapterFile.h"
#include "markers/MarkerList.h"

class Player;

// The loaded file's markers: marker 0 records where playback was left, markers 1 to 9
// are set and recalled by the user and may carry names. They are kept in the marker
// file beside the media while saving is on; chapter files exchange them with other
// tools; N and P walk the media's chapters, or the markers when it has none. GUI thread.
class PlayerMarkers : public QObject {
    Q_OBJECT
public:
    explicit PlayerMarkers(Player &player);

    const MarkerList &list() const { return m_markers; }
    // Whether the marker file is read and written (off at the start).
    bool saving() const { return m_saving; }
    void setSaving(bool on);

    // Records the polled position as marker 0 and writes the marker file when saving
    // is on; nothing for a file that is gone.
    void saveLastPosition();
    // Empties the list (and ends the loop), reads the loaded file's marker file when
    // saving is on, and resumes at marker 0. replaced() follows also when the read
    // stops part way.
    void loadOfCurrentFile();
    void goTo(int number);
    // Sets marker `number` at the polled position, named by its time text.
    void set(int number);
    // Gives the marker at `index` of the list a name already checked; marker 0 keeps its own.
    void rename(int index, const QString &name);
    // The next chapter start after the position, or the one before it (the start of the
    // one playing when more than 1 s into it); the markers when the media has no chapters.
    void goToChapter(bool next);

    // Writes the markers but marker 0, sorted, as a chapter file (atomically).
    void exportTo(const QString &path, ChapterFormat format);
    // Reads a chapter file into markers 1 to 9; bad input is reported and changes nothing.
    void importFrom(const QString &path);
    // The media's own chapters become markers 1 to 9; more than nine are refused.
    void importMediaChapters();
    // A dropped chapter file is imported, not played; false for other files.
    bool importDroppedChapterFile(const QString &path);
    // Asked before imported chapters replace markers 1 to 9; the main window asks the
    // user. Without a question nothing is replaced.
    std::function<bool(const QString &question)> confirmImport;

signals:
    // A marker was set, named or read: the seek bar's ticks follow.
    void changed();
    // Another set of markers replaced the list (another file, an import).
    void replaced();
    void savingChanged(bool on);

private:
    void takeChapters(const QList<Chapter> &chapters);

    Player &m_player;
    MarkerList m_markers;
    bool m_saving = false;
};
