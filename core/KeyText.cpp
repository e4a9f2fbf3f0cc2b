/*
 * Turns key combinations into portable key text and back, for single keys, for lists joined by
 * semicolons and for a line of key help. Reading strips modifier prefixes off the front and hands
 * what is left to keyOfName; writing puts the prefixes in table order and then looks for a name.
 * Both directions share the same two constant tables, so a row added there affects both. Text that
 * names no key gives nullopt from read, which readList turns into a count of misses instead of
 * stopping.
 */
#include "core/KeyText.h"

#include <QStringList>

namespace {

struct Name {
    Qt::Key key;
    const char *name;
};

// Qt's portable names; for a key named twice the first is the one written.
constexpr Name Names[] = {
    {Qt::Key_Space, "Space"},
    {Qt::Key_Escape, "Esc"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backtab, "Backtab"},
    {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Return, "Return"},
    {Qt::Key_Enter, "Enter"},
    {Qt::Key_Insert, "Ins"},
    {Qt::Key_Delete, "Del"},
    {Qt::Key_Pause, "Pause"},
    {Qt::Key_Print, "Print"},
    {Qt::Key_SysReq, "SysReq"},
    {Qt::Key_Clear, "Clear"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_Left, "Left"},
    {Qt::Key_Up, "Up"},
    {Qt::Key_Right, "Right"},
    {Qt::Key_Down, "Down"},
    {Qt::Key_PageUp, "PgUp"},
    {Qt::Key_PageDown, "PgDown"},
    {Qt::Key_CapsLock, "CapsLock"},
    {Qt::Key_NumLock, "NumLock"},
    {Qt::Key_ScrollLock, "ScrollLock"},
    {Qt::Key_Menu, "Menu"},
    {Qt::Key_Help, "Help"},
    {Qt::Key_Back, "Back"},
    {Qt::Key_Forward, "Forward"},
    {Qt::Key_Stop, "Stop"},
    {Qt::Key_Refresh, "Refresh"},
    {Qt::Key_VolumeDown, "Volume Down"},
    {Qt::Key_VolumeMute, "Volume Mute"},
    {Qt::Key_VolumeUp, "Volume Up"},
    {Qt::Key_MediaPlay, "Media Play"},
    {Qt::Key_MediaStop, "Media Stop"},
    {Qt::Key_MediaPrevious, "Media Previous"},
    {Qt::Key_MediaNext, "Media Next"},
    {Qt::Key_MediaRecord, "Media Record"},
    {Qt::Key_MediaPause, "Media Pause"},
    {Qt::Key_MediaTogglePlayPause, "Toggle Media Play/Pause"},
    {Qt::Key_Escape, "Escape"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_PageUp, "Page Up"},
    {Qt::Key_PageDown, "Page Down"},
    {Qt::Key_Print, "Print Screen"},
    {Qt::Key_CapsLock, "Caps Lock"},
    {Qt::Key_NumLock, "Num Lock"},
    {Qt::Key_NumLock, "Number Lock"},
    {Qt::Key_ScrollLock, "Scroll Lock"},
    {Qt::Key_SysReq, "System Request"},
};

struct Modifier {
    Qt::KeyboardModifier modifier;
    // Includes the plus sign, so "NumLock" is not taken for the keypad modifier followed by
    // "Lock".
    QLatin1StringView prefix;
};

// In the order Qt writes them.
const Modifier Modifiers[] = {{Qt::MetaModifier, QLatin1StringView("Meta+")},
                              {Qt::ControlModifier, QLatin1StringView("Ctrl+")},
                              {Qt::AltModifier, QLatin1StringView("Alt+")},
                              {Qt::ShiftModifier, QLatin1StringView("Shift+")},
                              {Qt::KeypadModifier, QLatin1StringView("Num+")}};

constexpr int FunctionKeys = 35;

std::optional<Qt::Key> keyOfName(QStringView name) {
    for (const Name &entry : Names)
        if (name.compare(QLatin1StringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.key;
    // The size bounds leave a lone "F" to be read as the letter. "F8" gives Key_F1 + 7; "F08" and
    // "F36" fail the inner test and then fail below too, having more than one character.
    if (name.size() >= 2 && name.size() <= 3 && name.front().toUpper() == u'F') {
        bool number = false;
        const int n = name.mid(1).toInt(&number);
        if (number && n >= 1 && n <= FunctionKeys && name.at(1) != u'0')
            return Qt::Key(Qt::Key_F1 + n - 1);
    }
    // A single character, as its capital.
    const QList<uint> codes = name.toUcs4();
    // Counted in code points, since a character outside the basic plane takes two QChars. A blank
    // is refused here because the space key goes by the name "Space".
    if (codes.size() != 1 || !QChar::isPrint(codes.front()) || QChar::isSpace(codes.front()))
        return std::nullopt;
    return Qt::Key(QChar::toUpper(codes.front()));
}

} // namespace

namespace KeyText {

std::optional<QKeyCombination> read(QStringView text) {
    QStringView rest = text.trimmed();
    Qt::KeyboardModifiers modifiers;
    // Passes repeat until one finds no prefix, so modifiers may come in any order: in
    // "Shift+Ctrl+A" the first pass removes "Shift+" and the second "Ctrl+".
    for (bool found = true; found;) {
        found = false;
        // A prefix is removed when something remains after it. "Ctrl++" thus leaves "+" as the
        // key, while "Ctrl+" alone stays whole and names no key.
        for (const Modifier &m : Modifiers)
            if (rest.size() > m.prefix.size() && rest.startsWith(m.prefix, Qt::CaseInsensitive)) {
                modifiers |= m.modifier;
                rest = rest.mid(m.prefix.size());
                found = true;
            }
    }
    const std::optional<Qt::Key> key = keyOfName(rest);
    if (!key)
        return std::nullopt;
    return QKeyCombination(modifiers, *key);
}

QString write(QKeyCombination key) {
    QString text;
    for (const Modifier &m : Modifiers)
        if (key.keyboardModifiers().testFlag(m.modifier))
            text += m.prefix;
    const Qt::Key code = key.key();
    // The table goes before the plain character case, or Key_Space would be written as a blank,
    // which read trims away.
    for (const Name &entry : Names)
        if (entry.key == code)
            return text + QLatin1StringView(entry.name);
    if (code >= Qt::Key_F1 && code < Qt::Key_F1 + FunctionKeys)
        return text + QStringLiteral("F%1").arg(code - Qt::Key_F1 + 1);
    // A character as its capital, as Qt writes it (Key_mu as Greek capital Mu).
    const char32_t character = QChar::toUpper(static_cast<char32_t>(code));
    return text + QString::fromUcs4(&character, 1);
}

QList<QKeyCombination> readList(QStringView text, int *unreadable) {
    QList<QKeyCombination> keys;
    int misses = 0;
    QString entry;
    // Ends the current entry. A blank one is dropped without counting as a miss, so "A;" gives one
    // key and no miss.
    const auto take = [&] {
        if (!entry.trimmed().isEmpty()) {
            if (const auto key = read(entry))
                keys.append(*key);
            else
                ++misses;
        }
        entry.clear();
    };
    for (const QChar c : text) {
        // At the first ';' of "Ctrl+;;Space" the entry so far is "Ctrl+", so the sign joins it; at
        // the second it is "Ctrl+;", which is complete, and the sign separates.
        const QString sofar = entry.trimmed();
        if (c == u';' && !sofar.isEmpty() && !sofar.endsWith(u'+'))
            take();
        else
            entry += c;
    }
    take();
    if (unreadable)
        *unreadable = misses;
    return keys;
}

QString writeList(const QList<QKeyCombination> &keys) {
    QStringList texts;
    for (const QKeyCombination key : keys)
        texts << write(key);
    return texts.join(u';');
}

QString helpText(const QList<QList<QKeyCombination>> &commandKeys) {
    QList<QStringList> commands;
    for (const QList<QKeyCombination> &keys : commandKeys) {
        QStringList texts;
        for (const QKeyCombination key : keys)
            texts << write(key);
        // Leaving out empty lists here is what allows front() on the kept ones below.
        if (!texts.isEmpty())
            commands.append(texts);
    }
    // A run: one key each, the same but for a last character that counts up by one.
    bool run = commands.size() >= 3;
    // Command i must end in the character i places after the first one's last. "1", "2", "3" gives
    // "1 - 3"; "F8", "F9", "F10" is no run because the lengths differ.
    for (qsizetype i = 0; run && i < commands.size(); ++i) {
        const QStringList &keys = commands.at(i);
        const QString &first = commands.front().front();
        run = keys.size() == 1 && keys.front().size() == first.size() &&
              keys.front().chopped(1) == first.chopped(1) &&
              keys.front().back().unicode() == first.back().unicode() + i;
    }
    if (run)
        return commands.front().front() + QStringLiteral(" - ") + commands.back().front();
    QStringList parts;
    for (const QStringList &keys : std::as_const(commands))
        parts << keys.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("  "));
}

} // namespace KeyText
