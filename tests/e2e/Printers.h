/*
 * Lets GoogleTest print Qt values readably in failed assertions, finding these overloads by
 * argument-dependent lookup.
 */
#pragma once

#include <ostream>

#include <QRect>
#include <QString>
#include <QStringList>

// Readable failure messages for the values these tests compare.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

// Items are unquoted, so one containing ", " reads as two.
inline void PrintTo(const QStringList &list, std::ostream *out) {
    *out << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

// Size comes first: QRect(21, 72, 200, 13) prints as 200x13+21+72.
inline void PrintTo(const QRect &r, std::ostream *out) {
    *out << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}
