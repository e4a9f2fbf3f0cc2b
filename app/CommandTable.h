#pragma once

#include <initializer_list>
#include <utility>

#include <QHash>
#include <QList>
#include <QString>

#include "core/KeyMap.h"

class Action;
class MainWindow;
class QMenu;

// One command of the player, a row of MainWindow::commandTable(): the actions, menus,
// tool bar, key dispatch, key help, MPRIS and --list-commands are all made from the
// rows. Keys are Qt's portable key text, several separated by ';'.
struct CommandRow {
    QString id{};      // stable: the settings file's [Keys], --list-commands
    QString caption{}; // menus and the list of commands
    QString help{};    // the key help; rows next to each other with the same text share a line
    struct Keys {
        QString program{};            // default keys that work everywhere (shortcuts)
        QString window{};             // default keys of the main window's key handler
        Qt::KeyboardModifiers free{}; // further modifiers the window keys may be pressed with
    } keys{};
    void (*run)(MainWindow &, int argument) = nullptr;
    int argument = 0;
    // When set, nothing runs and a window key passes on unless it holds.
    bool (*when)(const MainWindow &) = nullptr;
    struct Look {
        int picture = -1;                      // ButtonImages index; -1 for none
        QString toolCaption{};                 // the tool button's (the action's) caption
        Action *MainWindow::*member = nullptr; // the window's member that names the action
        QString objectName{};                  // the action's name; the id when empty
    } look{};
};

// The keys of the rows, with the bindings of the settings file's section [Keys].
KeyMap commandKeys(const QList<CommandRow> &rows, const QString &settingsFile);

// --list-commands: a line per row, its id, a tab, its keys, a tab, its caption.
QString commandList(const QList<CommandRow> &rows, const KeyMap &keys);

// The commands of a main window made from the rows: an action each (children of the
// window, named by the window's member where a row gives one) with the keys in force,
// the key dispatch and the key help. The rows must outlive it. GUI thread only.
class Commands {
public:
    Commands(MainWindow &window, const QList<CommandRow> &rows, KeyMap keys);

    // The action of the row `id`; a missing id is a fault of the program.
    Action &action(const QString &id) const;
    const KeyMap &keys() const { return m_keys; }
    // Links the commands `ids` into `menu` in order; "-" is a separator.
    void addTo(QMenu *menu, std::initializer_list<const char *> ids) const;
    // The key menus show beside the command `id`; empty for none.
    QString shownKeyText(const QString &id) const;
    // Runs the command of a key pressed in the main window; false when the key passes on.
    bool windowKey(QKeyCombination pressed) const;
    // The key help, in the rows' order.
    QList<KeyHelpLine> help() const;

private:
    MainWindow &m_window;
    const QList<CommandRow> &m_rows;
    KeyMap m_keys;
    QHash<QString, std::pair<const CommandRow *, Action *>> m_commands;
};
