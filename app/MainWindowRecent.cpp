// File -> Recent Files: the files opened last, most recent first. A file that is
// gone is shown greyed, and "Remove Missing Files" takes such entries away.
#include <QFileInfo>
#include <QMenu>

#include "app/MainWindow.h"
#include "player/Player.h"
#include "player/RecentFiles.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"

void MainWindow::createRecentMenu(QMenu *file) {
    m_recentMenu = file->addMenu(QStringLiteral("Recent Files"));
    // Filled as it opens, so that files gone since show greyed.
    connectGuarded(m_recentMenu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
}

void MainWindow::fillRecentMenu() {
    m_recentMenu->clear();
    const QStringList files = m_player->recentFiles().files();
    bool anyMissing = false;
    for (const QString &path : files) {
        // "&" would mark a shortcut letter.
        QString caption = QString(path).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *entry = m_recentMenu->addAction(caption);
        const bool exists = QFileInfo(path).isFile();
        anyMissing |= !exists;
        entry->setEnabled(exists);
        connectGuarded(entry, &QAction::triggered, this, [this, path] {
            if (!QFileInfo(path).isFile()) {
                m_player->recentFiles().remove(path);
                return;
            }
            // As the playlist's OK opens an entry: open, then play.
            m_player->open(path);
            playPauseAction->trigger();
        });
    }
    if (files.isEmpty())
        m_recentMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
    m_recentMenu->addSeparator();
    QAction *removeMissing = m_recentMenu->addAction(QStringLiteral("Remove Missing Files"));
    removeMissing->setEnabled(anyMissing);
    connectGuarded(removeMissing, &QAction::triggered, this,
                   [this] { m_player->recentFiles().removeMissing(); });
    QAction *clear = m_recentMenu->addAction(QStringLiteral("Clear List"));
    clear->setEnabled(!files.isEmpty());
    connectGuarded(clear, &QAction::triggered, this, [this] { m_player->recentFiles().clear(); });
}
