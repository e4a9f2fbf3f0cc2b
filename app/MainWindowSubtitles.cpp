// The Subtitles and Audio menus (menu bar and popup), filled from the loaded file's
// tracks as they open, and the subtitle file dialog. The rules are the core's
// (player/TrackChoice.h).
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "player/Player.h"
#include "player/TrackChoice.h"
#include "widgets/ErrorGuard.h"

// Call it after the menu bar and the popup menu have been filled: it takes the bar's last entry
// for Help and appends to the popup. The helper runs twice, and only the way a menu is added
// differs between the two.
void MainWindow::createTrackMenus() {
    // Filled as they open, from the loaded file's tracks.
    auto addMenus = [this](auto addMenu) {
        QMenu *subtitles = addMenu(QStringLiteral("Subtitles"));
        // The menu pointer is captured by value because the local variable is gone by the time the
        // menu opens.
        connect(subtitles, &QMenu::aboutToShow, this,
                [this, subtitles] { fillSubtitleMenu(subtitles); });
        QMenu *audio = addMenu(QStringLiteral("Audio"));
        connect(audio, &QMenu::aboutToShow, this, [this, audio] { fillAudioMenu(audio); });
    };
    // Ahead of Help in the menu bar.
    const QList<QAction *> bar = menuBar()->actions();
    // With an empty bar this is null, and insertMenu then appends. Since each menu goes directly
    // before Help, the order becomes Subtitles, Audio, Help.
    QAction *help = bar.isEmpty() ? nullptr : bar.last();
    addMenus([this, help](const QString &title) {
        auto *menu = new QMenu(title, this);
        menuBar()->insertMenu(help, menu);
        return menu;
    });
    m_popupMenu->addSeparator();
    addMenus([this](const QString &title) { return m_popupMenu->addMenu(title); });
    m_subtitleDialog.filter = QStringLiteral("Subtitles|*.srt;*.ass;*.ssa;*.vtt;*.sub|All|*.*");
}

// Built anew at each opening, so the check mark and the tracks are those of the moment. With no
// file loaded the entries stay visible but greyed.
void MainWindow::fillSubtitleMenu(QMenu *menu) {
    menu->clear();
    const MediaGraph &graph = m_player->graph();
    const QList<MediaGraph::Track> tracks = graph.subtitleTracks();
    const int chosen = graph.subtitleTrack();
    const bool loaded = !m_player->currentFile().isEmpty();
    auto addEntry = [&](const QString &caption, int index) {
        QAction *entry = menu->addAction(caption);
        entry->setCheckable(true);
        entry->setChecked(index == chosen);
        entry->setEnabled(loaded);
        connectGuarded(entry, &QAction::triggered, this,
                       [this, index] { m_player->tracks().chooseSubtitles(index); });
    };
    // Index -1 stands for no subtitles, both in the graph's answer and in chooseSubtitles, so
    // "Off" is checked when the graph reports -1.
    addEntry(QStringLiteral("Off"), -1);
    for (int index = 0; index < tracks.size(); ++index)
        addEntry(TrackChoice::label(tracks[index], index), index);
    menu->addSeparator();
    m_commands->addTo(menu, {"subtitles-load"});
    // addTo has just appended the load command, so it is the last action; an entry added between
    // these two lines would be greyed in its place.
    menu->actions().constLast()->setEnabled(loaded);
}

// There is no "Off" here and no test for a loaded file: without audio tracks the menu holds a
// single greyed entry, so it never opens empty.
void MainWindow::fillAudioMenu(QMenu *menu) {
    menu->clear();
    const MediaGraph &graph = m_player->graph();
    const QList<MediaGraph::Track> tracks = graph.audioTracks();
    const int chosen = graph.audioTrack();
    for (int index = 0; index < tracks.size(); ++index) {
        QAction *entry = menu->addAction(TrackChoice::label(tracks[index], index));
        entry->setCheckable(true);
        entry->setChecked(index == chosen);
        connectGuarded(entry, &QAction::triggered, this,
                       [this, index] { m_player->tracks().chooseAudio(index); });
    }
    if (tracks.isEmpty())
        menu->addAction(QStringLiteral("No audio"))->setEnabled(false);
}

void MainWindow::openSubtitleFile() {
    // Set before each opening, so the fallback follows the file now loaded. A cancelled dialog
    // leaves the tracks as they are.
    m_subtitleDialog.fallbackFolder = QFileInfo(m_player->currentFile()).absolutePath();
    if (m_subtitleDialog.choose(this))
        m_player->tracks().loadSubtitleFile(m_subtitleDialog.fileName);
}
