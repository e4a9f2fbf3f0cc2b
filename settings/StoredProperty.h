#pragma once

#include <functional>

#include <QString>
#include <QStringList>

// One property of a window's component that a WindowStorage keeps in the settings
// file: its name ("OpenDialog1.InitialDir"), its kind, and how to get and set it.
// The setter is the property's normal one, so that everything bound to it follows
// (setting an action's Checked checks its menu entries and tool buttons).
class StoredProperty {
public:
    enum class Kind { Text, Switch, Enumeration, Integer, TextList };

    static StoredProperty text(QString name, std::function<QString()> get,
                               std::function<void(const QString &)> set);
    // A switch is written "True" or "False".
    static StoredProperty switchValue(QString name, std::function<bool()> get,
                                      std::function<void(bool)> set);
    // `valueNames[i]` names the value i.
    static StoredProperty enumeration(QString name, QStringList valueNames,
                                      std::function<int()> get, std::function<void(int)> set);
    static StoredProperty integer(QString name, std::function<int()> get,
                                  std::function<void(int)> set);
    // Kept in a section of its own, as Count and Item0, Item1, ...
    static StoredProperty textList(QString name, std::function<QStringList()> get,
                                   std::function<void(const QStringList &)> set);

    const QString &name() const { return m_name; }
    Kind kind() const { return m_kind; }
    // The key in the settings file: the name with '_' for '.' ("OpenDialog1_InitialDir").
    QString key() const;

    // The value as it is written, without surrounding blanks. Not for TextList.
    QString valueText() const;
    // Sets the value from text read back, surrounding blanks removed. A switch or
    // enumeration takes only one of its value names (letter case ignored), an
    // integer only a well-formed number; other text leaves the value as it is.
    // Not for TextList. Errors of the setter pass through.
    void setValueText(const QString &text) const;

    QStringList list() const { return m_getList(); }
    void setList(const QStringList &items) const { m_setList(items); }

private:
    StoredProperty(QString name, Kind kind) : m_name(std::move(name)), m_kind(kind) {}

    QString m_name;
    Kind m_kind;
    QStringList m_valueNames;
    std::function<QString()> m_getText;
    std::function<void(const QString &)> m_setText;
    std::function<int()> m_getNumber;
    std::function<void(int)> m_setNumber;
    std::function<QStringList()> m_getList;
    std::function<void(const QStringList &)> m_setList;
};
