#pragma once

#include <cstdint>
#include <string>

#include <QByteArray>

// Marker records laid out byte by byte, independent of the code under test:
// position little-endian at 0, name length at 8, name bytes from 9, number at 39.
inline QByteArray handRecord(std::int64_t position, const std::string &name, std::uint8_t number) {
    QByteArray record(40, '\0');
    auto bits = static_cast<std::uint64_t>(position);
    for (int i = 0; i < 8; ++i) {
        record[i] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
    record[8] = static_cast<char>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        record[static_cast<qsizetype>(9 + i)] = name[i];
    }
    record[39] = static_cast<char>(number);
    return record;
}
