/*
 * Turns command rows into key bindings, actions, menu entries and key help. commandKeys() builds
 * the key map, defaults first and the settings file's bindings over them; the Commands constructor
 * takes that map, makes an action per row and indexes both by id for the later lookups.
 * Program-wide keys reach an action as its shortcuts, window keys through windowKey(), and both
 * end in the same trigger handler.
 */
#include "app/CommandTable.h"

#include <QKeySequence>
#include <QMenu>

#include "app/ButtonImages.h"
#include "app/MainWindow.h"
#include "core/KeyText.h"
#include "settings/ProfileFile.h"
#include "widgets/Action.h"

namespace {

// Stored name: the section of the user's key bindings, `<id>=<keys>`.
const QString KeysSection = QStringLiteral("Keys");

} // namespace

KeyMap commandKeys(const QList<CommandRow> &rows, const QString &settingsFile) {
    QList<KeyMap::Command> commands;
    for (const CommandRow &row : rows) {
        const auto defaults = KeyMap::defaults(row.keys.program, row.keys.window, row.keys.free);
        // Without a value here a build with asserts stops; otherwise the command goes on with an
        // empty list of default keys.
        Q_ASSERT_X(defaults, "commandKeys", qPrintable(row.id));
        commands.append({row.id, defaults.value_or(QList<KeyBinding>())});
    }
    KeyMap keys(std::move(commands));
    // Only the rows' ids are looked up: any other entry of the section is ignored,
    // and the section is never written.
    const ProfileFile file(settingsFile);
    // An absent entry leaves the defaults alone, while an empty one still reaches bind().
    for (const CommandRow &row : rows)
        if (file.contains(KeysSection, row.id))
            keys.bind(row.id, file.readString(KeysSection, row.id, QString()));
    return keys;
}

// The keys come from the map, not from the rows' default texts, so rebound commands are listed
// with their new keys.
QString commandList(const QList<CommandRow> &rows, const KeyMap &keys) {
    QString list;
    for (const CommandRow &row : rows)
        list += row.id + u'\t' + KeyText::writeList(keys.keyCombinationsOf(row.id)) + u'\t' +
                row.caption + u'\n';
    return list;
}

Commands::Commands(MainWindow &window, const QList<CommandRow> &rows, KeyMap keys)
    : m_window(window), m_rows(rows), m_keys(std::move(keys)) {
    // The handlers and m_commands keep references to these rows, so the list must not change
    // afterwards. Keys are read from m_keys because `keys` has been moved from.
    for (const CommandRow &row : rows) {
        auto *action = new Action(
            row.look.objectName.isEmpty() ? row.id : row.look.objectName,
            row.look.toolCaption.isEmpty() ? row.caption : row.look.toolCaption, &window);
        action->setHint(row.caption);
        action->setImageIndex(row.look.picture, ButtonImages::icon(row.look.picture));
        QList<QKeySequence> shortcuts;
        // Window keys are left out: as shortcuts they would bypass windowKey().
        for (const KeyBinding &binding : m_keys.keysOf(row.id))
            if (binding.reach == KeyReach::Program)
                shortcuts << QKeySequence(binding.key);
        action->setShortcuts(shortcuts, &window);
        const std::optional<QKeyCombination> shown = m_keys.shownKey(row.id);
        action->setShownKey(shown ? QKeySequence(*shown) : QKeySequence());
        // The condition is tested at each trigger, so menus, tool buttons and shortcuts all obey
        // it.
        action->setOnTrigger([&window, &row] {
            if (!row.when || row.when(window))
                row.run(window, row.argument);
        });
        if (row.look.member)
            window.*row.look.member = action;
        m_commands.insert(row.id, {&row, action});
    }
}

Action &Commands::action(const QString &id) const {
    const auto found = m_commands.constFind(id);
    if (found == m_commands.cend())
        qFatal("No command %s in the table", qPrintable(id));
    return *found->second;
}

void Commands::addTo(QMenu *menu, std::initializer_list<const char *> ids) const {
    for (const char *id : ids) {
        if (qstrcmp(id, "-") == 0) {
            menu->addSeparator();
            continue;
        }
        // This lookup comes first because it ends the program on an unknown id; the row pointer
        // below is therefore never null.
        Action &entry = action(QLatin1String(id));
        const CommandRow &row = *m_commands.value(QLatin1String(id)).first;
        // A tool button's caption of its own stays off the menus.
        menu->addAction(entry.link(menu, row.look.toolCaption.isEmpty() ? QString() : row.caption));
    }
}

QString Commands::shownKeyText(const QString &id) const {
    const std::optional<QKeyCombination> key = m_keys.shownKey(id);
    return key ? QKeySequence(*key).toString(QKeySequence::NativeText) : QString();
}

bool Commands::windowKey(QKeyCombination pressed) const {
    const QString id = m_keys.windowCommandAt(pressed);
    if (id.isEmpty())
        return false;
    const auto &[row, action] = *m_commands.constFind(id);
    // Tested here as well as in the trigger handler, which reports nothing back: otherwise a
    // refused key would count as consumed.
    if (row->when && !row->when(m_window))
        return false;
    action->trigger();
    return true;
}

QList<KeyHelpLine> Commands::help() const {
    QList<std::pair<QString, QString>> rows;
    // Walks the list because the hash has no fixed order.
    for (const CommandRow &row : m_rows)
        rows.append({row.id, row.help.isEmpty() ? row.caption : row.help});
    return m_keys.help(rows);
}
