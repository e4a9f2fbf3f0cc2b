#pragma once

#include <functional>
#include <utility>

#include <QObject>
#include <QString>

class Player;
class PlayListModel;

// How the player works through its playlist: every opened file joins it, and when the
// media plays to its end the entry after the loaded file is opened and played; after
// the last one the playlist is shown. The entries belong to the playlist's view, which
// hands them in with the entry selected there. GUI thread.
class PlayListSteps : public QObject {
    Q_OBJECT
public:
    explicit PlayListSteps(Player &player);

    // The entries to work through and the entry selected where they are shown (-1 for
    // none); none at the start. The entries must outlive their use here.
    void setEntries(PlayListModel *entries, std::function<int()> selected = {});
    PlayListModel *entries() const { return m_entries; }
    int selected() const { return m_selected ? m_selected() : -1; }

    // The entry of the loaded file (-1 when it is not listed) and the number of entries.
    std::pair<int, int> place() const;
    // Appends `path` when it names a regular file not yet listed (letter case ignored).
    void add(const QString &path);
    // After the loaded file: opens and plays the next entry, or after the last one asks
    // for the playlist to be shown. Nothing for an empty list.
    void playNext();
    // Opens and plays entry `index` (0 to count - 1) as a pick in the list does.
    void playEntry(int index);

signals:
    // Entry `index` is about to be opened: the list selects it, as a pick would.
    void entryChosen(int index);
    // The chosen entry was opened and played: the list closes, as after a pick.
    void entryPlayed();
    // The last entry was played to its end: the playlist shows itself.
    void endReached();

private:
    Player &m_player;
    PlayListModel *m_entries = nullptr;
    std::function<int()> m_selected;
};
