#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>

// The settings file in the INI format of the profile-string functions, read once
// into memory, changed there and written back once.
//
// Lines are kept as the bytes they were read as, so everything a read or write
// does not touch (comments, lines without '=', bytes that are not UTF-8, line
// ends) survives a save unchanged. Sections and keys match without regard to
// letter case; with duplicates the first one counts. Sections and keys are
// indexed, so a batch of n writes costs O(n) however large the section.
//
// A batch of reads and writes on one ProfileFile leaves the file exactly as the
// same reads and writes would, each made with a ProfileFile of its own and saved
// at once. Not thread-safe; used on the GUI thread.
class ProfileFile {
public:
    // Reads `path`. A missing or unreadable file reads as an empty one.
    explicit ProfileFile(QString path);

    const QString &path() const { return m_path; }

    // The value of `key` in `section`, or `defaultValue` when the section or the
    // key is missing. Surrounding blanks and one enclosing pair of double or
    // single quotes are removed; at most MaxValueLength characters come back.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // Whether `section` holds `key`, with any value (also an empty one).
    bool contains(const QString &section, const QString &key) const;
    // readString taken as an integer: decimal with an optional sign, or
    // hexadecimal after "0x" or "$". `defaultValue` when missing or malformed.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    // Replaces the value of an existing key in place, or appends the key at the
    // end of its section, or appends the section at the end of the file. A value
    // that both begins and ends with the same kind of quote gets one further pair
    // of double quotes, so that it reads back unchanged. Line breaks inside the
    // value become spaces, as a value is one line of the file.
    void writeString(const QString &section, const QString &key, const QString &value);
    // Removes the section with all its lines. A missing section is no error.
    void eraseSection(const QString &section);

    // Writes the file when something was changed since it was read: to a
    // temporary file in the same folder that then replaces the old one. Throws
    // EIniFileException ("nach <path> kann nicht geschrieben werden") when the
    // file cannot be written; the old file is then left as it was.
    void save();

    static constexpr int MaxValueLength = 2047;

    // Integer text as readInteger takes it; nullopt when malformed.
    static std::optional<int> parseInteger(const QString &text);

private:
    struct Section {
        QByteArray header;
        std::vector<QByteArray> lines;
        // Lines up to the last one that is not blank; new keys go there, so
        // that blank lines stay in front of the next section.
        int contentEnd = 0;
        bool erased = false;
        // Folded key to the index of its first line. Built when the section is
        // first looked into, so that a section that is only erased costs nothing.
        mutable QHash<QString, int> keys;
        mutable bool indexed = false;
    };

    void parse(const QByteArray &bytes);
    static const QHash<QString, int> &keysOf(const Section &section);
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    Section &appendSection(const QString &name);
    bool endsWithBlankLine() const;
    QByteArray serialize() const;

    QString m_path;
    QByteArray m_bom;
    QByteArray m_eol = "\n";
    // m_sections[0] holds the lines before the first section header.
    std::vector<Section> m_sections;
    // Folded name to the sections of that name, in file order.
    QHash<QString, std::vector<int>> m_sectionIndex;
    bool m_unreadable = false;
    bool m_modified = false;
};
