/*
 * Steps through a list it does not own. The place is looked up anew from the player's current file
 * each time, so no index has to be kept in step with the list.
 */
#include "player/PlayListSteps.h"

#include "player/Player.h"
#include "playlist/PlayListModel.h"

PlayListSteps::PlayListSteps(Player &player) : m_player(player) {}

void PlayListSteps::setEntries(PlayListModel *entries, std::function<int()> selected) {
    m_entries = entries;
    m_selected = std::move(selected);
}

std::pair<int, int> PlayListSteps::place() const {
    if (!m_entries)
        return {-1, 0};
    return {static_cast<int>(m_entries->indexOf(m_player.currentFile())),
            static_cast<int>(m_entries->count())};
}

void PlayListSteps::add(const QString &path) {
    if (m_entries)
        m_entries->addFile(path);
}

void PlayListSteps::playNext() {
    const auto [entry, entries] = place();
    if (entries == 0)
        return;
    // An unlisted file has place -1, so playing goes on at entry 0. With 3 entries, place 2 is the
    // last and leads to endReached().
    if (entry + 1 < entries) {
        playEntry(entry + 1);
        return;
    }
    emit endReached();
}

// The caller makes sure that entries are set and `index` is in range.
void PlayListSteps::playEntry(int index) {
    emit entryChosen(index);
    // Opening adds to the list, so the path is taken out first.
    const QString path = m_entries->at(index);
    m_player.open(path);
    m_player.playPause();
    emit entryPlayed();
}
