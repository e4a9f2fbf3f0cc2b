// Control -> Speed and the speed on the on-screen display; the speed itself is the
// core's (player/SpeedControl.h).
#include <QActionGroup>
#include <QMenu>

#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "player/Player.h"
#include "player/SpeedControl.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/SeekBar.h"
#include "widgets/VideoWindow.h"

// Needs m_commands and the player's speed control to exist, as both are read while the menu is
// built. Entries are numbered by their place in SpeedControl::steps().
void MainWindow::createSpeedMenu(QMenu *control) {
    QMenu *menu = control->addMenu(QStringLiteral("Speed"));
    m_speedEntries = new QActionGroup(this);
    const QList<double> &steps = SpeedControl::steps();
    SpeedControl &speed = m_player->speed();
    for (int step = 0; step < steps.size(); ++step) {
        QString caption = SpeedControl::text(steps.at(step));
        // Text after a tab is shown in the menu's shortcut column. It only displays the key and
        // does not register it a second time on this entry.
        if (step == SpeedControl::NormalStep &&
            !m_commands->shownKeyText(QStringLiteral("speed-normal")).isEmpty())
            caption += u'\t' + m_commands->shownKeyText(QStringLiteral("speed-normal"));
        QAction *entry = menu->addAction(caption);
        entry->setCheckable(true);
        entry->setChecked(step == speed.step());
        // The step number is what the change handler below compares to find the entry to check.
        entry->setData(step);
        m_speedEntries->addAction(entry);
        connectGuarded(entry, &QAction::triggered, this,
                       [this, step] { m_player->speed().set(SpeedControl::steps().at(step)); });
    }
    m_commands->addTo(menu, {"-", "speed-slower", "speed-faster"});
    // The menu and the display follow every change of speed.
    connectGuarded(&speed, &SpeedControl::changed, this, [this] {
        // setChecked does not emit triggered, so marking the entry here cannot set the speed
        // again.
        for (QAction *entry : m_speedEntries->actions())
            entry->setChecked(entry->data().toInt() == m_player->speed().step());
        if (osdAction->checked() && m_player->state() != MediaGraph::NoGraph)
            UpdateOSD();
    });
    // The seek bar follows by itself only while the graph runs, so a single frame step has to
    // refresh it.
    connectGuarded(&speed, &SpeedControl::frameStepped, this, [this] { m_seekBar->refresh(); });
}

// Called last by UpdateOSD. Normal speed draws nothing; any other is written 80 pixels from the
// right edge and 50 from the bottom, at (560, 430) in a 640 x 480 window.
void MainWindow::drawSpeedOnOsd() {
    const SpeedControl &speed = m_player->speed();
    if (speed.step() == SpeedControl::NormalStep)
        return;
    const int W = m_videoWindow->width();
    const int H = m_videoWindow->height();
    DrawOSDText(static_cast<std::uint16_t>(W - 80), static_cast<std::uint16_t>(H - 50), nullptr,
                QStringLiteral("Speed %1").arg(SpeedControl::text(speed.speed())));
}
