/*
 * Reads and writes a marker's fields directly in its 40-byte record, converting at each access, so
 * there is no second copy to keep in step.
 */
#include "markers/Marker.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include <QtEndian>

#include "markers/Windows1252.h"

Marker::Marker(const std::uint8_t *bytes, std::size_t size) {
    assert(size <= RecordSize);
    // The cap keeps the copy inside the record in builds where assert() is compiled out.
    std::memcpy(m_record.data(), bytes, std::min(size, RecordSize));
}

std::int64_t Marker::position() const {
    return qFromLittleEndian<std::int64_t>(m_record.data());
}

void Marker::setPosition(std::int64_t position) {
    qToLittleEndian(position, m_record.data());
}

QString Marker::name() const {
    const std::size_t length = std::min<std::size_t>(m_record[LengthOffset], NameCapacity);
    return fromWindows1252(m_record.data() + NameOffset, length);
}

void Marker::setName(const QString &name) {
    const QByteArray encoded = toWindows1252(name);
    const std::size_t length = std::min(static_cast<std::size_t>(encoded.size()), NameCapacity);
    // Fits the byte because the length was capped at 30 first.
    m_record[LengthOffset] = static_cast<std::uint8_t>(length);
    std::memcpy(m_record.data() + NameOffset, encoded.constData(), length);
}
