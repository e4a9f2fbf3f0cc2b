/*
 * Converts between Windows-1252 bytes and Unicode text through one 32-entry table, indexed when
 * decoding and searched when encoding, so the two directions cannot disagree.
 */
#include "markers/Windows1252.h"

#include <algorithm>
#include <array>

#include <QList>

namespace {

// Characters of the bytes 0x80 to 0x9F; 0xA0 to 0xFF equal their Latin-1 characters.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Byte 0x85, for instance, reads table entry 5; bytes outside the table's range are their own
// character.
char16_t decodeByte(std::uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        return highControls[byte - 0x80];
    }
    return byte;
}

// The byte of `character`, or -1 when the code page lacks it.
int byteOf(char32_t character) {
    // 0x80 to 0x9F must not take this shortcut: character 0x81 is in the table and encodes, while
    // character 0x80 is not and yields -1.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<int>(character);
    }
    const auto found = std::find(highControls.begin(), highControls.end(), character);
    if (found == highControls.end()) {
        return -1;
    }
    return 0x80 + static_cast<int>(found - highControls.begin());
}

char encodeCharacter(char32_t character) {
    const int byte = byteOf(character);
    // The test is made on the int, because byte 0xFF narrowed to a signed char would also read as
    // -1.
    return byte < 0 ? '?' : static_cast<char>(byte);
}

} // namespace

bool inWindows1252(char32_t character) {
    return byteOf(character) >= 0;
}

QString fromWindows1252(const std::uint8_t *bytes, std::size_t length) {
    QString text;
    text.reserve(static_cast<qsizetype>(length));
    for (std::size_t i = 0; i < length; ++i) {
        text.append(QChar(decodeByte(bytes[i])));
    }
    return text;
}

QByteArray toWindows1252(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // Going through UCS-4 gives a surrogate pair a single '?' rather than two.
    for (const char32_t character : text.toUcs4()) {
        bytes.append(encodeCharacter(character));
    }
    return bytes;
}
