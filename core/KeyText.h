#pragma once

#include <optional>

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringView>

// Keys as Qt's portable key text writes them: "Ctrl+Shift+F", "Space", "PgUp", "[",
// "F8", "Media Play". One key with its modifiers each (no sequences of presses).
// Modifiers and key names are read without regard to letter case, a letter as its
// capital; the names read are those of Qt's portable text with its alternatives
// ("Escape", "Page Up"), for the keys a keyboard has (editing and moving keys, F1 to
// F35, sound and media keys, any single character). Plain functions; any thread.
namespace KeyText {

// The key `text` names; nullopt when it names none.
std::optional<QKeyCombination> read(QStringView text);
// The portable text of `key`: modifiers in Qt's order (Meta, Ctrl, Alt, Shift, Num),
// then the key's name.
QString write(QKeyCombination key);

// A list of keys with ';' between them and blanks around them allowed. A ';' that
// stands alone or follows a '+' is the semicolon key: "Ctrl+;;Space" is Ctrl+; and
// Space. `unreadable` counts the entries that name no key; they are left out.
QList<QKeyCombination> readList(QStringView text, int *unreadable = nullptr);
// The keys with ';' between them, as readList reads them back.
QString writeList(const QList<QKeyCombination> &keys);

// The keys of the commands that share one line of the key help, one list per
// command: "k1  k2" for keys side by side ("[  ]"), "0 - 9" for three or more
// commands with one key each that differ only in a last character counting up, and
// each command's own keys separated by ", ". Commands without keys are left out.
QString helpText(const QList<QList<QKeyCombination>> &commandKeys);

} // namespace KeyText
