#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

// Readers for the files the program stores, as the end-to-end tests judge them.

// The lines of section `name` (any letter case) of the INI file at `path`, trimmed and
// in file order, blank lines left out; empty when the file or the section is missing.
QStringList iniSection(const QString &path, const QString &name);

struct MarkerRecord {
    std::int64_t position; // 100 ns units
    QString name;
    int number;
};

// The 40-byte records of the marker file at `path`: position (int64, little-endian),
// name length, 30 name bytes, number. Empty when the file cannot be read.
std::vector<MarkerRecord> readMarkerFile(const QString &path);
