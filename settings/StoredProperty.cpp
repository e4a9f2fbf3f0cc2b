/*
 * Turns component properties into one line of settings text and back, through getter and setter
 * functions given at creation. Each factory fills only the functions that its kind needs, and
 * valueText and setValueText switch on the kind to pick them. Switches take the same path as
 * enumerations, as the numbers 0 and 1 with two value names. Lists have no text form here and are
 * reached through list() and setList().
 */
#include "settings/StoredProperty.h"

#include "settings/ProfileFile.h"

StoredProperty StoredProperty::text(QString name, std::function<QString()> get,
                                    std::function<void(const QString &)> set) {
    StoredProperty p(std::move(name), Kind::Text);
    p.m_getText = std::move(get);
    p.m_setText = std::move(set);
    return p;
}

StoredProperty StoredProperty::switchValue(QString name, std::function<bool()> get,
                                           std::function<void(bool)> set) {
    StoredProperty p(std::move(name), Kind::Switch);
    // The order must match the numbers of the getter below: index 0 is "False", index 1 is "True".
    p.m_valueNames = {QStringLiteral("False"), QStringLiteral("True")};
    p.m_getNumber = [get = std::move(get)] { return get() ? 1 : 0; };
    p.m_setNumber = [set = std::move(set)](int value) { set(value != 0); };
    return p;
}

StoredProperty StoredProperty::enumeration(QString name, QStringList valueNames,
                                           std::function<int()> get, std::function<void(int)> set) {
    StoredProperty p(std::move(name), Kind::Enumeration);
    p.m_valueNames = std::move(valueNames);
    p.m_getNumber = std::move(get);
    p.m_setNumber = std::move(set);
    return p;
}

StoredProperty StoredProperty::integer(QString name, std::function<int()> get,
                                       std::function<void(int)> set) {
    StoredProperty p(std::move(name), Kind::Integer);
    p.m_getNumber = std::move(get);
    p.m_setNumber = std::move(set);
    return p;
}

StoredProperty StoredProperty::textList(QString name, std::function<QStringList()> get,
                                        std::function<void(const QStringList &)> set) {
    StoredProperty p(std::move(name), Kind::TextList);
    p.m_getList = std::move(get);
    p.m_setList = std::move(set);
    return p;
}

QString StoredProperty::key() const {
    // replace() changes the string it is called on, so a copy is edited and m_name keeps its dots.
    QString key = m_name;
    return key.replace(u'.', u'_');
}

QString StoredProperty::valueText() const {
    switch (m_kind) {
    case Kind::Text:
        return m_getText().trimmed();
    case Kind::Switch:
    case Kind::Enumeration:
        // value() gives an empty string for a number outside the list, where operator[] would be
        // out of range.
        return m_valueNames.value(m_getNumber());
    case Kind::Integer:
        return QString::number(m_getNumber());
    case Kind::TextList:
        break;
    }
    return QString();
}

void StoredProperty::setValueText(const QString &text) const {
    const QString value = text.trimmed();
    switch (m_kind) {
    case Kind::Text:
        m_setText(value);
        return;
    case Kind::Switch:
    case Kind::Enumeration:
        // The index of the first matching name is the number set: "true" calls a switch's setter
        // with 1, while "yes" matches nothing and calls no setter.
        for (int i = 0; i < m_valueNames.size(); ++i) {
            if (value.compare(m_valueNames[i], Qt::CaseInsensitive) == 0) {
                m_setNumber(i);
                return;
            }
        }
        return;
    case Kind::Integer:
        if (const auto number = ProfileFile::parseInteger(value))
            m_setNumber(*number);
        return;
    case Kind::TextList:
        return;
    }
}
