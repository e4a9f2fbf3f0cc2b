/*
 * Decides which command owns a key by combining the default keys with the user's bindings.
 * settle() turns both into each entry's inForce list, which the lookups then search, so a change
 * to a binding takes effect only once settle() has run again. Keys are compared in the form
 * normalized() gives, while bindings keep the key as written for menus and help. Where commands
 * compete for a key, their order in m_entries decides.
 */
#include "core/KeyMap.h"

#include <utility>

#include "core/KeyText.h"

namespace {

constexpr Qt::KeyboardModifiers ProgramModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The keys that name no character are at 0x01000000 and above.
constexpr int SpecialKeys = 0x01000000;

} // namespace

QString KeyHelpLine::keysText() const {
    return KeyText::helpText(keys);
}

KeyMap::KeyMap(QList<Command> commands) {
    for (Command &command : commands) {
        // The id is copied here before the next line moves it out; the size before the append is
        // the position the entry gets.
        m_index.insert(command.id, int(m_entries.size()));
        m_entries.append({std::move(command.id), std::move(command.defaults), std::nullopt, {}});
    }
    settle();
}

std::optional<QList<KeyBinding>> KeyMap::defaults(QStringView programKeys, QStringView windowKeys,
                                                  Qt::KeyboardModifiers free) {
    int unreadable = 0;
    int unreadableProgram = 0;
    const QList<QKeyCombination> window = KeyText::readList(windowKeys, &unreadable);
    const QList<QKeyCombination> program = KeyText::readList(programKeys, &unreadableProgram);
    if (unreadable > 0 || unreadableProgram > 0)
        return std::nullopt;
    QList<KeyBinding> bindings;
    for (const QKeyCombination key : window)
        bindings.append({key, free, KeyReach::Window});
    for (const QKeyCombination key : program)
        bindings.append({key, KeyRule::Exact, KeyReach::Program});
    return bindings;
}

bool KeyMap::bind(const QString &id, QStringView text) {
    const auto found = m_index.constFind(id);
    if (found == m_index.cend())
        return false;
    int unreadable = 0;
    const QList<QKeyCombination> keys = KeyText::readList(text, &unreadable);
    // Empty text has no unreadable entries, so it passes and leaves the command without keys.
    if (keys.isEmpty() && unreadable > 0)
        return false;
    // Even an empty list counts as a user binding, which is what keeps settle() from bringing the
    // defaults back.
    m_entries[*found].user = keys;
    settle();
    return true;
}

KeyBinding KeyMap::userBinding(const Entry &entry, QKeyCombination key) const {
    // Comparing normalized keys lets a user's '<' inherit the reach and modifier rule of a default
    // ','.
    for (const KeyBinding &own : entry.defaults)
        if (normalized(own.key) == normalized(key))
            return {key, own.free, own.reach};
    const bool program = (key.keyboardModifiers() & ProgramModifiers) != Qt::NoModifier;
    return {key, KeyRule::Exact, program ? KeyReach::Program : KeyReach::Window};
}

// Needs two passes, because a user's key must also beat defaults that stand earlier in the table:
// if the first command defaults to F and the third is bound to F, the first loses it. The user
// pass therefore fills claimed completely before any default is filtered.
void KeyMap::settle() {
    QList<QKeyCombination> claimed;
    for (Entry &entry : m_entries) {
        if (!entry.user)
            continue;
        entry.inForce.clear();
        for (const QKeyCombination key : *entry.user) {
            // This also drops a key repeated within one binding.
            if (claimed.contains(normalized(key)))
                continue;
            claimed.append(normalized(key));
            entry.inForce.append(userBinding(entry, key));
        }
    }
    for (Entry &entry : m_entries) {
        if (entry.user)
            continue;
        entry.inForce.clear();
        for (const KeyBinding &binding : std::as_const(entry.defaults))
            if (!claimed.contains(normalized(binding.key)))
                entry.inForce.append(binding);
    }
}

QList<KeyBinding> KeyMap::keysOf(const QString &id) const {
    const auto found = m_index.constFind(id);
    return found == m_index.cend() ? QList<KeyBinding>() : m_entries.at(*found).inForce;
}

QList<QKeyCombination> KeyMap::keyCombinationsOf(const QString &id) const {
    QList<QKeyCombination> keys;
    for (const KeyBinding &binding : keysOf(id))
        keys.append(binding.key);
    return keys;
}

std::optional<QKeyCombination> KeyMap::shownKey(const QString &id) const {
    const QList<KeyBinding> keys = keysOf(id);
    for (const KeyBinding &binding : keys)
        if (binding.reach == KeyReach::Program)
            return binding.key;
    if (keys.isEmpty())
        return std::nullopt;
    return keys.front().key;
}

// Searches the program-wide keys of the whole table before falling back, so such a key wins over a
// main-window key of an earlier command. Meta still counts in this first search.
QString KeyMap::commandAt(QKeyCombination pressed) const {
    const QKeyCombination key = normalized(pressed);
    for (const Entry &entry : m_entries)
        for (const KeyBinding &binding : entry.inForce)
            if (binding.reach == KeyReach::Program && normalized(binding.key) == key)
                return entry.id;
    return windowCommandAt(pressed);
}

QString KeyMap::windowCommandAt(QKeyCombination pressed) const {
    // The main window's keys know no Meta.
    const QKeyCombination key =
        normalized(QKeyCombination(pressed.keyboardModifiers() & ~Qt::MetaModifier, pressed.key()));
    // User bindings go first because settle() removes only defaults naming the same key. A default
    // Right with AnyModifiers stays in force beside a user's Shift+Right and would match that
    // press too.
    for (const bool user : {true, false})
        for (const Entry &entry : m_entries)
            if (entry.user.has_value() == user)
                for (const KeyBinding &binding : entry.inForce)
                    if (binding.reach == KeyReach::Window && matches(binding, key))
                        return entry.id;
    return {};
}

QList<KeyHelpLine> KeyMap::help(const QList<std::pair<QString, QString>> &rows) const {
    QList<KeyHelpLine> lines;
    for (const auto &[id, text] : rows) {
        const QList<QKeyCombination> keys = keyCombinationsOf(id);
        if (keys.isEmpty())
            continue;
        // Only the last line is compared, so the same text after a different line starts a new
        // one. Commands without keys were skipped above and do not separate their neighbours.
        if (lines.isEmpty() || lines.back().text != text)
            lines.append({text, {}, {}});
        lines.back().ids << id;
        lines.back().keys << keys;
    }
    return lines;
}

// Must be applied to both sides of a comparison, since it can change the key code as well as the
// modifiers.
QKeyCombination KeyMap::normalized(QKeyCombination key) {
    Qt::Key code = key.key();
    Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    switch (code) {
    case Qt::Key_Less:
        code = Qt::Key_Comma;
        break;
    case Qt::Key_Greater:
        code = Qt::Key_Period;
        break;
    case Qt::Key_BraceLeft:
        code = Qt::Key_BracketLeft;
        break;
    case Qt::Key_BraceRight:
        code = Qt::Key_BracketRight;
        break;
    default:
        break;
    }
    // Digits keep the keypad modifier, so 1 on the keypad and 1 in the main row remain different
    // keys.
    if (code < Qt::Key_0 || code > Qt::Key_9)
        modifiers &= ~Qt::KeypadModifier;
    // Shift+'<' thus ends as a plain ',', while Shift+A, Shift+Space and Shift+F1 keep their
    // Shift.
    if (code < SpecialKeys && code != Qt::Key_Space &&
        !QChar::isLetterOrNumber(static_cast<char32_t>(code)))
        modifiers &= ~Qt::ShiftModifier;
    return QKeyCombination(modifiers, code);
}

// Free modifiers are masked out on both sides, so they may be held or not: with only Shift free, a
// binding of Right accepts Right and Shift+Right but not Ctrl+Right.
bool KeyMap::matches(const KeyBinding &binding, QKeyCombination pressed) {
    const QKeyCombination own = normalized(binding.key);
    return own.key() == pressed.key() && (pressed.keyboardModifiers() & ~binding.free) ==
                                             (own.keyboardModifiers() & ~binding.free);
}
