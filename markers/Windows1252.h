#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringView>

// Marker names are stored as Windows-1252 bytes so that marker files move between
// systems with their media. The five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, so
// every byte decodes to a character that encodes back to that byte.

// Decodes `length` bytes; never fails.
QString fromWindows1252(const std::uint8_t *bytes, std::size_t length);

// Encodes one byte per character (a surrogate pair is one character); characters
// outside the code page become '?'.
QByteArray toWindows1252(QStringView text);

// True when `character` has a byte of its own in the code page.
bool inWindows1252(char32_t character);
