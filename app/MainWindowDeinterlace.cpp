// Control -> Deinterlace: how the graph shows interlaced pictures; the player keeps the
// mode in the settings file (Player::setDeinterlacing).
#include <QActionGroup>
#include <QMenu>

#include "app/MainWindow.h"
#include "player/Player.h"
#include "widgets/ErrorGuard.h"

namespace {

using Deinterlacing = MediaGraph::Deinterlacing;

struct ModeName {
    Deinterlacing mode;
    const char *name; // in the menu
};
constexpr ModeName kModes[] = {{Deinterlacing::Automatic, "Automatic"},
                               {Deinterlacing::On, "On"},
                               {Deinterlacing::Off, "Off"}};

void check(QActionGroup &entries, Deinterlacing mode) {
    for (QAction *entry : entries.actions())
        entry->setChecked(entry->data().toInt() == static_cast<int>(mode));
}

} // namespace

void MainWindow::createDeinterlaceMenu(QMenu *control) {
    QMenu *menu = control->addMenu(QStringLiteral("Deinterlace"));
    m_deinterlaceModes = new QActionGroup(this);
    for (const auto &[mode, name] : kModes) {
        QAction *entry = menu->addAction(QLatin1String(name));
        entry->setCheckable(true);
        entry->setData(static_cast<int>(mode));
        m_deinterlaceModes->addAction(entry);
        connectGuarded(entry, &QAction::triggered, this, [this, mode] {
            check(*m_deinterlaceModes, mode);
            m_player->setDeinterlacing(mode);
        });
    }
    // The mode the player read from the settings file.
    check(*m_deinterlaceModes, m_player->deinterlacing());
}
