/*
 * Verifies the 40-byte marker record against hand-built bytes, in both directions. Setters are
 * checked by what they leave in the record, and getters by what they read from raw bytes. The
 * layout is a little-endian 64-bit position at offset 0, a length byte at 8, 30 name bytes from 9
 * and the number at 39. Names go through Windows-1252, whose two conversion functions are tested
 * on their own at the end.
 */
#include "markers/Marker.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "markers/Windows1252.h"
#include "unit/markers/HandRecords.h"

namespace {

QByteArray bytesOf(const Marker &marker) {
    return QByteArray(reinterpret_cast<const char *>(marker.bytes().data()), 40);
}

// Takes the size from the array, so the caller decides how many bytes the record is given.
Marker markerFrom(const QByteArray &bytes) {
    return Marker(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size()));
}

} // namespace

TEST(Marker, FieldsLandAtTheirOffsetsLittleEndian) {
    Marker marker;
    marker.setPosition(0x0102030405060708);
    marker.setName(QStringLiteral("abc"));
    marker.setNumber(7);

    const std::array<std::uint8_t, 40> expected = {
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // Position
        3,    'a',  'b',  'c',  0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,
        0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, // 30 name bytes
        7};                                                                  // Number
    EXPECT_EQ(std::memcmp(marker.bytes().data(), expected.data(), 40), 0);
}

TEST(Marker, ReadsFieldsFromARawRecord) {
    const Marker marker = markerFrom(handRecord(-2, "Last Position", 200));
    EXPECT_EQ(marker.position(), -2);
    EXPECT_EQ(marker.name(), QStringLiteral("Last Position"));
    EXPECT_EQ(marker.number(), 200);
    EXPECT_EQ(bytesOf(marker), handRecord(-2, "Last Position", 200));
}

TEST(Marker, ShorterNameLeavesTheTailOfTheLongerOne) {
    Marker marker;
    marker.setName(QStringLiteral("12:34:56"));
    // Only the length byte and the first two characters are written, so `:34:56` stays behind in
    // the bytes while name() stops at length 2.
    marker.setName(QStringLiteral("xy"));

    EXPECT_EQ(marker.name(), QStringLiteral("xy"));
    EXPECT_EQ(bytesOf(marker).mid(8, 10), QByteArray("\x02xy:34:56\0", 10));
}

TEST(Marker, NameKeepsItsFirstThirtyCharacters) {
    Marker marker;
    marker.setNumber(9);
    // 29 + 3 makes 32 characters, of which the 30th is `b`. The number sits right after the name
    // bytes, so it would change if a 31st were written.
    marker.setName(QString(29, QLatin1Char('a')) + QStringLiteral("bcd"));

    EXPECT_EQ(marker.name(), QString(29, QLatin1Char('a')) + QLatin1Char('b'));
    EXPECT_EQ(bytesOf(marker).at(8), 30);
    EXPECT_EQ(marker.number(), 9);
}

TEST(Marker, LengthByteAboveThirtyReadsThirtyCharactersOfTheRecord) {
    // The number byte `Z` directly follows the 30 name bytes and would show up as a 31st character
    // if the length 255 were believed.
    QByteArray raw = handRecord(0, std::string(30, 'n'), 'Z');
    raw[8] = static_cast<char>(255);
    EXPECT_EQ(markerFrom(raw).name(), QString(30, QLatin1Char('n')));
}

TEST(Marker, NamesAreWindows1252OnDisk) {
    struct Case {
        QString text;
        QByteArray bytes;
        QString readBack;
    };
    const Case cases[] = {
        {QStringLiteral("é"), QByteArray("\xE9"), QStringLiteral("é")},
        {QStringLiteral("€"), QByteArray("\x80"), QStringLiteral("€")},
        {QStringLiteral("Ÿ"), QByteArray("\x9F"), QStringLiteral("Ÿ")},
        {QStringLiteral("ÿ"), QByteArray("\xFF"), QStringLiteral("ÿ")},
        {QStringLiteral("Ω"), QByteArray("?"), QStringLiteral("?")},
        // A character outside the basic plane is one character and one byte.
        {QStringLiteral("a😀b"), QByteArray("a?b"), QStringLiteral("a?b")},
        // A byte the code page leaves unassigned still round-trips.
        {QString(QChar(0x81)), QByteArray("\x81"), QString(QChar(0x81))},
    };
    for (const Case &c : cases) {
        Marker marker;
        marker.setName(c.text);
        // One length byte and the encoded text are compared. The emoji takes two UTF-16 units in
        // the QString but must count as one, so `a😀b` gives length 3 and not 4.
        EXPECT_EQ(bytesOf(marker).mid(8, 1 + c.bytes.size()),
                  QByteArray(1, static_cast<char>(c.bytes.size())) + c.bytes)
            << c.text.toStdString();
        EXPECT_EQ(marker.name(), c.readBack) << c.text.toStdString();
    }
}

TEST(Marker, EveryByteDecodesToACharacterThatEncodesBackToIt) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        const QString decoded = fromWindows1252(&byte, 1);
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(toWindows1252(decoded), QByteArray(1, static_cast<char>(byte))) << value;
    }
}
