// Subtitles and audio tracks: the Subtitles and Audio menus (menu bar and
// popup), the next subtitle track (then off), the next audio track, subtitles
// earlier or later, loading a subtitle file from the open dialog or a drop. Each
// change is announced at the centre of the video. The choices belong to the
// loaded file: the graph starts each file afresh.
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>

#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "core/Errors.h"
#include "core/SubtitleFiles.h"
#include "widgets/ErrorGuard.h"

namespace {

QString languageName(const QString &code) {
    const QLocale::Language language = QLocale::codeToLanguage(code);
    return language == QLocale::AnyLanguage ? code : QLocale::languageToString(language);
}

} // namespace

QString MainWindow::trackLabel(const MediaGraph::Track &track, int index) {
    const QString language = track.language.isEmpty() ? QString() : languageName(track.language);
    if (!language.isEmpty() && !track.title.isEmpty() && track.title != language)
        return QStringLiteral("%1 – %2").arg(language, track.title);
    if (!track.title.isEmpty())
        return track.title;
    if (!language.isEmpty())
        return language;
    return QStringLiteral("Track %1").arg(index + 1);
}

void MainWindow::createTrackMenus() {
    // Filled as they open, from the loaded file's tracks.
    auto addMenus = [this](auto addMenu) {
        QMenu *subtitles = addMenu(QStringLiteral("Subtitles"));
        connect(subtitles, &QMenu::aboutToShow, this,
                [this, subtitles] { fillSubtitleMenu(subtitles); });
        QMenu *audio = addMenu(QStringLiteral("Audio"));
        connect(audio, &QMenu::aboutToShow, this, [this, audio] { fillAudioMenu(audio); });
    };
    // Ahead of Help in the menu bar.
    const QList<QAction *> bar = menuBar()->actions();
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

void MainWindow::fillSubtitleMenu(QMenu *menu) {
    menu->clear();
    const QList<MediaGraph::Track> tracks = m_graph->subtitleTracks();
    const int chosen = m_graph->subtitleTrack();
    auto addEntry = [&](const QString &caption, int index) {
        QAction *entry = menu->addAction(caption);
        entry->setCheckable(true);
        entry->setChecked(index == chosen);
        entry->setEnabled(!m_currentFile.isEmpty());
        connectGuarded(entry, &QAction::triggered, this,
                       [this, index] { chooseSubtitleTrack(index); });
    };
    addEntry(QStringLiteral("Off"), -1);
    for (int index = 0; index < tracks.size(); ++index)
        addEntry(trackLabel(tracks[index], index), index);
    menu->addSeparator();
    m_commands->addTo(menu, {"subtitles-load"});
    menu->actions().constLast()->setEnabled(!m_currentFile.isEmpty());
}

void MainWindow::fillAudioMenu(QMenu *menu) {
    menu->clear();
    const QList<MediaGraph::Track> tracks = m_graph->audioTracks();
    const int chosen = m_graph->audioTrack();
    for (int index = 0; index < tracks.size(); ++index) {
        QAction *entry = menu->addAction(trackLabel(tracks[index], index));
        entry->setCheckable(true);
        entry->setChecked(index == chosen);
        connectGuarded(entry, &QAction::triggered, this,
                       [this, index] { chooseAudioTrack(index); });
    }
    if (tracks.isEmpty())
        menu->addAction(QStringLiteral("No audio"))->setEnabled(false);
}

void MainWindow::chooseSubtitleTrack(int index) {
    m_graph->setSubtitleTrack(index);
    const int chosen = m_graph->subtitleTrack();
    const QList<MediaGraph::Track> tracks = m_graph->subtitleTracks();
    drawCentreNotice(chosen < 0 || chosen >= tracks.size()
                         ? QStringLiteral("Subtitles: Off")
                         : QStringLiteral("Subtitles: %1").arg(trackLabel(tracks[chosen], chosen)));
}

void MainWindow::chooseAudioTrack(int index) {
    m_graph->setAudioTrack(index);
    const QList<MediaGraph::Track> tracks = m_graph->audioTracks();
    const int chosen = m_graph->audioTrack();
    if (chosen < 0 || chosen >= tracks.size())
        return;
    drawCentreNotice(QStringLiteral("Audio: %1/%2 %3")
                         .arg(chosen + 1)
                         .arg(tracks.size())
                         .arg(trackLabel(tracks[chosen], chosen)));
}

void MainWindow::moveSubtitles(RefTime by) {
    const RefTime delay = m_graph->subtitleDelay() + by;
    m_graph->setSubtitleDelay(delay);
    const RefTime ms = delay / 10'000;
    drawCentreNotice(QStringLiteral("Subtitle delay: %1%2 ms")
                         .arg(ms > 0 ? QStringLiteral("+") : QString())
                         .arg(ms));
}

void MainWindow::nextSubtitleTrack() {
    const int count = static_cast<int>(m_graph->subtitleTracks().size());
    const int next = m_graph->subtitleTrack() + 1;
    chooseSubtitleTrack(next < count ? next : -1);
}

void MainWindow::nextAudioTrack() {
    const int count = static_cast<int>(m_graph->audioTracks().size());
    if (count > 0)
        chooseAudioTrack((m_graph->audioTrack() + 1) % count);
}

void MainWindow::openSubtitleFile() {
    m_subtitleDialog.fallbackFolder = QFileInfo(m_currentFile).absolutePath();
    if (m_subtitleDialog.choose(this))
        loadSubtitleFile(m_subtitleDialog.fileName);
}

// The user chose the file, so a file that cannot be read is reported.
void MainWindow::loadSubtitleFile(const QString &path) {
    if (m_currentFile.isEmpty())
        return;
    // The graph's answer shows the track (see subtitleFileLoaded()).
    if (!m_graph->loadSubtitleFile(path))
        throw Exception(QStringLiteral("Cannot show the subtitles of \"%1\".").arg(path));
}

bool MainWindow::dropSubtitleFile(const QStringList &paths) {
    if (m_currentFile.isEmpty() || paths.size() != 1 || !isSubtitleFileName(paths.first()))
        return false;
    loadSubtitleFile(paths.first());
    return true;
}
