#pragma once

#include <optional>

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringList>

// Where a key works: everywhere in the program (a shortcut, as Qt serves it, before
// any widget sees the key), or in the main window only (its key preview, after the
// shortcuts and not inside a panel, whose keys are its own).
enum class KeyReach { Program, Window };

// One key of a command: the key as written, the further modifiers it may be pressed
// with (its modifier rule; none for a shortcut), and where it works.
struct KeyBinding {
    QKeyCombination key;
    Qt::KeyboardModifiers free;
    KeyReach reach = KeyReach::Window;
    friend bool operator==(const KeyBinding &, const KeyBinding &) = default;
};

// The modifier rules of main-window keys.
namespace KeyRule {
inline constexpr Qt::KeyboardModifiers Exact{};
inline constexpr Qt::KeyboardModifiers AnyModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
} // namespace KeyRule

// One line of the key help: what the keys do, and the commands that share the line
// with the keys of each (none of them empty).
struct KeyHelpLine {
    QString text;
    QStringList ids;
    QList<QList<QKeyCombination>> keys;
    QString keysText() const;
};

// Which command a key goes to: the commands' default keys, replaced command by command
// by the user's bindings (the settings file's [Keys]). Plain data; any thread.
//
// A user's key that is one of the command's own defaults keeps that default's reach
// and modifier rule; any other works everywhere when it holds Ctrl, Alt or Meta, else
// in the main window with exactly its modifiers. A key the user binds is taken from
// every default that names it; bound to several commands, it stays with the first of
// them in the table. A key pressed goes to the shortcut of that key, else to the first
// main-window key that matches it, the user's before the defaults, each in table order.
class KeyMap {
public:
    struct Command {
        QString id;
        QList<KeyBinding> defaults;
    };
    explicit KeyMap(QList<Command> commands);

    // The defaults of a table row: `windowKeys` (with the modifier rule `free`), then
    // `programKeys`, each a list as KeyText::readList reads it; nullopt when any of
    // them cannot be read.
    static std::optional<QList<KeyBinding>>
    defaults(QStringView programKeys, QStringView windowKeys, Qt::KeyboardModifiers free);

    // The user's binding of `id`: `text` as KeyText::readList reads it replaces the
    // command's default keys, empty for no key. Entries that name no key are left
    // out; when none of several is readable the binding is ignored. False when the id
    // is unknown or the binding is ignored.
    bool bind(const QString &id, QStringView text);

    // The keys in force for `id`, in order: those of its binding, else the defaults
    // no binding took.
    QList<KeyBinding> keysOf(const QString &id) const;
    QList<QKeyCombination> keyCombinationsOf(const QString &id) const;
    // The key menus show beside the command: its first key that works everywhere, else
    // its first key; none without keys.
    std::optional<QKeyCombination> shownKey(const QString &id) const;

    // The command a key pressed in the main window goes to; empty for none.
    QString commandAt(QKeyCombination pressed) const;
    // The same among the main-window keys only: what the key preview runs.
    QString windowCommandAt(QKeyCombination pressed) const;

    // The key help for the commands `rows` (id and help text, in the order shown):
    // commands next to each other with the same text share a line; commands without
    // keys are left out.
    QList<KeyHelpLine> help(const QList<std::pair<QString, QString>> &rows) const;

    // What matters of a key for matching: ',' for '<', '[' for '{' and so on as one
    // key, no Shift on a character that is neither letter nor digit (it takes Shift to
    // type), no keypad modifier but on a digit.
    static QKeyCombination normalized(QKeyCombination key);

private:
    // Whether `pressed` (normalized, without Meta) is the main-window key `binding`.
    static bool matches(const KeyBinding &binding, QKeyCombination pressed);
    struct Entry {
        QString id;
        QList<KeyBinding> defaults;
        std::optional<QList<QKeyCombination>> user;
        QList<KeyBinding> inForce;
    };
    void settle();
    KeyBinding userBinding(const Entry &entry, QKeyCombination key) const;

    QList<Entry> m_entries;
    QHash<QString, int> m_index;
};
