#include "gst/GstMidiCheck.h"

#include <cstdint>

namespace gstmidi {

namespace {

// Reads the chunks and events of a standard MIDI file without copying.
class Reader {
public:
    Reader(const QByteArray &bytes, qsizetype end) : m_bytes(bytes), m_end(end) {}
    bool atEnd() const { return m_pos >= m_end; }
    int byte() { return atEnd() ? -1 : static_cast<std::uint8_t>(m_bytes[m_pos++]); }
    // A variable-length quantity: seven bits a byte, high bit set on all but the last.
    qint64 quantity() {
        qint64 value = 0;
        for (int i = 0; i < 4; ++i) {
            const int b = byte();
            if (b < 0)
                return -1;
            value = (value << 7) | (b & 0x7f);
            if (!(b & 0x80))
                return value;
        }
        return -1;
    }
    void skip(qint64 count) { m_pos = count < 0 || count > m_end - m_pos ? m_end : m_pos + count; }

private:
    const QByteArray &m_bytes;
    qsizetype m_end;
    qsizetype m_pos = 0;
};

quint32 bigEndian32(const QByteArray &bytes, qsizetype at) {
    quint32 value = 0;
    for (qsizetype i = at; i < at + 4; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

// Whether the events of one track hold only statuses a file may hold.
bool trackIsPlayable(const QByteArray &track) {
    Reader events(track, track.size());
    int running = 0;
    while (!events.atEnd()) {
        if (events.quantity() < 0)
            return true; // cut short: the parser stops there
        int status = events.byte();
        if (status < 0)
            return true;
        if (status < 0x80) {
            if (running == 0)
                return true; // data without a status: the parser skips it
            // Running status: the byte read was the first data byte.
            events.skip((running & 0xf0) == 0xc0 || (running & 0xf0) == 0xd0 ? 0 : 1);
            continue;
        }
        if (status < 0xf0) {
            running = status;
            events.skip((status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2);
        } else if (status == 0xff) {
            events.byte();
            events.skip(events.quantity());
        } else if (status == 0xf0 || status == 0xf7) {
            events.skip(events.quantity());
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool tracksArePlayable(const QByteArray &bytes) {
    if (!bytes.startsWith("MThd"))
        return true;
    qsizetype pos = 0;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const qint64 length = bigEndian32(bytes, pos + 4);
        pos += 8;
        const qsizetype end = length > bytes.size() - pos ? bytes.size() : pos + length;
        if (id == "MTrk" && !trackIsPlayable(bytes.mid(pos, end - pos)))
            return false;
        pos = end;
    }
    return true;
}

} // namespace gstmidi
