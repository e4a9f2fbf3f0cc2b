#pragma once

#include <ostream>

#include <QByteArray>
#include <QDir>
#include <QString>

// Readable failure messages for Qt text in GoogleTest assertions.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray &bytes, std::ostream *out) {
    *out << '"' << bytes.toStdString() << "\" (hex " << bytes.toHex(' ').toStdString() << ')';
}

// Template for a QTemporaryDir on a memory file system where there is one: every
// settings save is flushed to disk, which on a real disk costs milliseconds.
inline QString settingsTestFolderTemplate() {
    const QString memory = QStringLiteral("/dev/shm");
    return (QDir(memory).exists() ? memory : QDir::tempPath()) +
           QStringLiteral("/qims-settings-XXXXXX");
}
