#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <QString>

// One position marker. Its 40 bytes are also its record in the marker file:
// offset 0, 8 bytes: Position, signed, little-endian, 100 ns units;
// offset 8: length of Name; offset 9, 30 bytes: Name in Windows-1252;
// offset 39: Number. Only the first (length) name bytes count; the bytes behind
// them are kept as they stand, so a record goes back to disk byte for byte.
class Marker {
public:
    static constexpr std::size_t RecordSize = 40;
    static constexpr std::size_t NameCapacity = 30;
    using Record = std::array<std::uint8_t, RecordSize>;

    // A record of zeros.
    Marker() = default;
    // A record that starts with the `size` bytes at `bytes` and is zero behind them.
    // `size` is at most RecordSize.
    Marker(const std::uint8_t *bytes, std::size_t size);

    std::int64_t position() const;
    void setPosition(std::int64_t position);

    // The first (length) characters of Name; a length above 30 reads as 30.
    QString name() const;
    // The length becomes min(characters of `name`, 30) and that many characters are
    // stored (outside Windows-1252: '?'); the bytes behind them are not touched.
    void setName(const QString &name);

    std::uint8_t number() const { return m_record[NumberOffset]; }
    void setNumber(std::uint8_t number) { m_record[NumberOffset] = number; }

    const Record &bytes() const { return m_record; }

private:
    static constexpr std::size_t LengthOffset = 8;
    static constexpr std::size_t NameOffset = 9;
    static constexpr std::size_t NumberOffset = 39;

    Record m_record{};
};

static_assert(sizeof(Marker) == Marker::RecordSize, "a marker is its 40-byte record");
