/*
 * Reads and edits a file of [section] headers and key=value lines while keeping the rest of its
 * text. Parsing splits the bytes into sections of raw lines and indexes the section names; the
 * keys of a section are indexed at its first look-up. Reads go through these indexes, and writes
 * change or insert single lines in memory, so comments, order and spelling survive. Nothing
 * reaches the disk until save(), which joins the lines again and replaces the file only if
 * something was modified. Positions held in the indexes must stay valid, which is why sections are
 * flagged as erased and not removed.
 */
#include "settings/ProfileFile.h"

#include <algorithm>
#include <limits>

#include <QFile>
#include <QFileInfo>

#include "core/AtomicFile.h"
#include "core/Errors.h"

namespace {

// The form in which names are compared. Most names are ASCII, which is folded in
// place without the cost of full case folding.
QString folded(QString name) {
    name = std::move(name).trimmed();
    // data() detaches the string, so folding in place does not touch the caller's copy.
    char16_t *c = reinterpret_cast<char16_t *>(name.data());
    for (const char16_t *end = c + name.size(); c != end; ++c) {
        // Letters already lowered do not matter here: full folding gives the same result for them.
        if (*c >= 0x80)
            return std::move(name).toCaseFolded();
        if (*c >= u'A' && *c <= u'Z')
            *c += u'a' - u'A';
    }
    return name;
}

bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

bool isQuoted(const QString &value) {
    // A lone quote character counts as quoted, since it is both first and last. Reading therefore
    // also asks for two characters, and writing puts a pair of quotes around it.
    return !value.isEmpty() && isQuote(value.front()) && value.back() == value.front();
}

bool isBlank(const QByteArray &line) {
    return std::all_of(line.cbegin(), line.cend(), isAsciiSpace);
}

// The section name of a header line, or nullopt when the line is no header.
std::optional<QString> headerName(const QByteArray &line) {
    const auto first = std::find_if_not(line.cbegin(), line.cend(), isAsciiSpace);
    if (first == line.cend() || *first != '[')
        return std::nullopt;
    const QByteArray text = line.trimmed();
    // The last bracket closes the name, so "[a]b]" names "a]b"; text after it is ignored. "[]" is
    // a header with an empty name.
    const qsizetype close = text.lastIndexOf(']');
    if (!text.startsWith('[') || close < 1)
        return std::nullopt;
    return QString::fromUtf8(text.mid(1, close - 1)).trimmed();
}

std::optional<int> parseDigits(const QString &digits, int base, bool negative) {
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        // Starts out as an invalid digit, so a character that matches no branch is refused below,
        // as is "a" in base 10.
        int digit = base;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // One more than the largest int passes here, because 2147483648 is valid after a minus
        // sign; without the sign the later check refuses it. Stopping at this bound also keeps the
        // 64-bit value from overflowing however many digits follow.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {
    QFile file(m_path);
    QByteArray bytes;
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            m_unreadable = true;
    }
    // After a failed read the object acts as an empty file, and bytes read before the failure are
    // not used. The call is needed even then, as it creates the first section.
    parse(m_unreadable ? QByteArray() : bytes);
}

void ProfileFile::parse(const QByteArray &bytes) {
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF")) {
        m_bom = text.left(3);
        text.remove(0, 3);
    }
    // The first line's end sets the line end of the whole file.
    const qsizetype firstBreak = text.indexOf('\n');
    if ((firstBreak < 0 ? text : text.left(firstBreak)).endsWith('\r'))
        m_eol = "\r\n";

    // This section has no header and takes the lines before the first one, so back() below is
    // valid from the start.
    m_sections.emplace_back();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArray line = text.mid(start, end - start);
        // In a file with plain \n ends a stray \r stays part of its line and is written back with
        // it.
        if (m_eol.size() == 2 && line.endsWith('\r'))
            line.chop(1);
        start = end + 1;

        if (const auto name = headerName(line)) {
            // The size before the push is the new section's position. Sections that share a name
            // are listed in file order.
            m_sectionIndex[folded(*name)].push_back(int(m_sections.size()));
            Section section;
            section.header = line;
            m_sections.push_back(std::move(section));
        } else {
            Section &section = m_sections.back();
            const bool blank = isBlank(line);
            section.lines.push_back(std::move(line));
            // One past the last line that is not blank: with the lines "a=1", "", "b=2", "" it
            // ends at 3.
            if (!blank)
                section.contentEnd = int(section.lines.size());
        }
    }
}

// Built once and cached in the section, even though that is passed as const. The first of several
// equal keys wins. Comments get no special treatment: ";a=1" is indexed under ";a".
const QHash<QString, int> &ProfileFile::keysOf(const Section &section) {
    if (!section.indexed) {
        section.keys.reserve(qsizetype(section.lines.size()));
        for (int i = 0; i < int(section.lines.size()); ++i) {
            const QByteArray &line = section.lines[i];
            const qsizetype equals = line.indexOf('=');
            if (equals < 0)
                continue;
            const QString key = folded(QString::fromUtf8(QByteArrayView(line).first(equals)));
            if (!key.isEmpty() && !section.keys.contains(key))
                section.keys.insert(key, i);
        }
        section.indexed = true;
    }
    return section.keys;
}

ProfileFile::Section *ProfileFile::findSection(const QString &name) {
    const auto it = m_sectionIndex.constFind(folded(name));
    // The first remaining section of the name is used. front() is valid because a list that runs
    // empty is taken out of the index.
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[it->front()];
}

const ProfileFile::Section *ProfileFile::findSection(const QString &name) const {
    const auto it = m_sectionIndex.constFind(folded(name));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[it->front()];
}

QString ProfileFile::readString(const QString &section, const QString &key,
                                const QString &defaultValue) const {
    const Section *found = findSection(section);
    if (!found)
        return defaultValue;
    const QHash<QString, int> &keys = keysOf(*found);
    const auto it = keys.constFind(folded(key));
    if (it == keys.cend())
        return defaultValue;
    const QByteArray &line = found->lines[*it];
    QString value = QString::fromUtf8(QByteArrayView(line).sliced(line.indexOf('=') + 1)).trimmed();
    // One matching pair of quotes is removed, after trimming, so quotes can protect spaces at the
    // ends of a value.
    if (value.size() >= 2 && isQuoted(value))
        value = value.mid(1, value.size() - 2);
    if (value.size() > MaxValueLength) {
        // A cut between the halves of a surrogate pair would leave an invalid character, so such a
        // pair is dropped whole.
        const bool splitsPair = value.at(MaxValueLength - 1).isHighSurrogate();
        value.truncate(splitsPair ? MaxValueLength - 1 : MaxValueLength);
    }
    return value;
}

bool ProfileFile::contains(const QString &section, const QString &key) const {
    const Section *found = findSection(section);
    return found && keysOf(*found).contains(folded(key));
}

int ProfileFile::readInteger(const QString &section, const QString &key, int defaultValue) const {
    return parseInteger(readString(section, key, QString())).value_or(defaultValue);
}

// Accepts a sign followed by decimal digits, or by hexadecimal ones after "$" or "0x": "$1F" gives
// 31 and "-0x10" gives -16. Empty text, other characters and values outside int give nullopt.
std::optional<int> ProfileFile::parseInteger(const QString &text) {
    QString rest = text.trimmed();
    const bool negative = rest.startsWith(u'-');
    if (negative || rest.startsWith(u'+'))
        rest.remove(0, 1);
    if (rest.startsWith(u'$'))
        return parseDigits(rest.mid(1), 16, negative);
    if (rest.size() > 2 && rest.startsWith(u'0') && rest.at(1).toLower() == u'x')
        return parseDigits(rest.mid(2), 16, negative);
    return parseDigits(rest, 10, negative);
}

void ProfileFile::writeString(const QString &section, const QString &key, const QString &value) {
    QString text = value;
    // A line break inside the value would be read back as a new line of the file, so each one
    // becomes a space.
    if (text.contains(u'\r') || text.contains(u'\n'))
        text.replace(u'\r', u' ').replace(u'\n', u' ');
    // Reading strips one pair of quotes, so a value that has its own gets another pair around it.
    if (isQuoted(text))
        text = u'"' + text + u'"';

    Section *target = findSection(section);
    // Adding a section may move the others in memory, so the pointer is taken only from the
    // result.
    if (!target)
        target = &appendSection(section);
    const QHash<QString, int> &keys = keysOf(*target);
    const auto it = keys.constFind(folded(key));
    if (it != keys.cend()) {
        QByteArray &line = target->lines[*it];
        // The part up to the equals sign is kept, and with it the spelling and spacing of the key.
        line = line.left(line.indexOf('=') + 1) + text.toUtf8();
    } else {
        // Only blank lines follow contentEnd, so no indexed line moves.
        const int at = target->contentEnd;
        target->lines.insert(target->lines.begin() + at, key.toUtf8() + '=' + text.toUtf8());
        const QString name = folded(key);
        // The index was just built or already there, so the new line has to be entered by hand. An
        // empty name is left out, as it is when indexing.
        if (!name.isEmpty())
            target->keys.insert(name, at);
        ++target->contentEnd;
    }
    m_modified = true;
}

void ProfileFile::eraseSection(const QString &section) {
    const auto it = m_sectionIndex.find(folded(section));
    if (it == m_sectionIndex.end())
        return;
    // Only the first section of this name goes; a later one of the same name then becomes the one
    // that is found.
    m_sections[it->front()].erased = true;
    it->erase(it->begin());
    if (it->empty())
        m_sectionIndex.erase(it);
    m_modified = true;
}

bool ProfileFile::endsWithBlankLine() const {
    for (auto it = m_sections.crbegin(); it != m_sections.crend(); ++it) {
        if (it->erased)
            continue;
        // Sections with neither header nor lines, such as an unused first one, are passed over. A
        // bare header counts as text that needs a separating line.
        if (!it->lines.empty())
            return isBlank(it->lines.back());
        if (!it->header.isEmpty())
            return false;
    }
    return true; // an empty file needs no separating line
}

ProfileFile::Section &ProfileFile::appendSection(const QString &name) {
    if (!endsWithBlankLine()) {
        auto last = std::find_if(m_sections.rbegin(), m_sections.rend(),
                                 [](const Section &s) { return !s.erased; });
        // Some section is not erased, or the check above would have returned true. contentEnd is
        // not raised, so keys added to that section later go before this blank line.
        last->lines.emplace_back();
    }
    m_sectionIndex[folded(name)].push_back(int(m_sections.size()));
    Section section;
    section.header = '[' + name.toUtf8() + ']';
    section.indexed = true;
    m_sections.push_back(std::move(section));
    return m_sections.back();
}

QByteArray ProfileFile::serialize() const {
    qsizetype size = m_bom.size();
    for (const Section &section : m_sections) {
        // Erased sections are counted too; this only reserves room and may be larger than the
        // result.
        size += section.header.size() + m_eol.size();
        for (const QByteArray &line : section.lines)
            size += line.size() + m_eol.size();
    }
    QByteArray out;
    out.reserve(size);
    out += m_bom;
    for (const Section &section : m_sections) {
        if (section.erased)
            continue;
        if (!section.header.isEmpty())
            out.append(section.header).append(m_eol);
        // A line end follows the last line as well, even if the file was read without one.
        for (const QByteArray &line : section.lines)
            out.append(line).append(m_eol);
    }
    return out;
}

void ProfileFile::save() {
    if (!m_modified)
        return;
    const QFileInfo info(m_path);
    const bool readOnly =
        info.exists() && !info.isDir() &&
        !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    AtomicFile file(m_path);
    const QByteArray bytes = serialize();
    // The tests run in this order and stop at the first that holds, so a file that could not be
    // read is not opened for writing and its contents are not replaced by the few lines set since.
    // On a failure the changes stay marked as unsaved, and a later call tries again.
    if (m_unreadable || readOnly || file.open() != 0 ||
        file.write(bytes.constData(), static_cast<std::size_t>(bytes.size())) != bytes.size() ||
        file.commit() != 0) {
        throw EIniFileException(
            QStringLiteral("nach %1 kann nicht geschrieben werden").arg(m_path));
    }
    m_modified = false;
}
