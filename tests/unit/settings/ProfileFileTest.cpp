/*
 * Checks the reading and writing of an INI file down to its exact bytes. Most tests put raw bytes
 * in a temporary folder, open a ProfileFile on them, and compare the values read or the bytes left
 * after save(). Changes are visible to reads on the same object at once, but the tests look for
 * them on disk only after save(). Writing must leave untouched lines, line ends, comments and even
 * invalid UTF-8 as they were. A final random test compares many changes saved together with the
 * same changes saved one by one.
 */
#include "settings/ProfileFile.h"

#include <functional>
#include <optional>
#include <random>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "unit/settings/SettingsTestSupport.h"

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("qimsplayer.INI")); }

    // Replaces the whole file. The bytes go out without text translation, so CR LF and LF stay as
    // written in the test.
    void writeBytes(const QByteArray &bytes) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The marker keeps a missing file apart from an empty one; it is also returned when a folder
    // stands at the path.
    QByteArray readBytes() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir{settingsTestFolderTemplate()};
};

struct ReadCase {
    const char *name;
    QByteArray file;
    const char *section;
    const char *key;
    QString expected;
};

TEST_F(ProfileFileTest, ReadsValuesByTheProfileRules) {
    // A value no case contains, so getting it back proves that the key was not found, which is
    // different from an empty value.
    const QString def = QStringLiteral("<default>");
    // Only one matching pair of quotes is removed, so a doubled pair leaves one behind. With
    // duplicates only the first section is searched: a key found just in the second [S] gives the
    // default. Grüße is split before its e because a hex escape would otherwise take that letter
    // as another digit.
    const std::vector<ReadCase> cases = {
        {"letter case ignored", "[TfMain]\nFormVersion=5\n", "tfmain", "FORMVERSION", "5"},
        {"blanks around key and value", "[S]\n  Key  =  v w  \n", "S", "key", "v w"},
        {"blanks around section name", "  [ S ]  \nK=1\n", "s", "K", "1"},
        {"double quotes removed", "[S]\nK=\"a b\"\n", "S", "K", "a b"},
        {"single quotes removed", "[S]\nK='a'\n", "S", "K", "a"},
        {"one pair only", "[S]\nK=\"\"x\"\"\n", "S", "K", "\"x\""},
        {"mismatched quotes kept", "[S]\nK=\"x'\n", "S", "K", "\"x'"},
        {"lone quote kept", "[S]\nK=\"\n", "S", "K", "\""},
        {"empty value is no default", "[S]\nK=\n", "S", "K", ""},
        {"equals inside value", "[S]\nK=a=b\n", "S", "K", "a=b"},
        {"first duplicate key wins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
        {"first duplicate section wins", "[S]\nK=1\n[s]\nK=2\n", "S", "K", "1"},
        {"later duplicate section unseen", "[S]\nA=1\n[S]\nK=2\n", "S", "K", def},
        {"line without equals ignored", "[S]\nK\nK=2\n", "S", "K", "2"},
        {"key without equals is missing", "[S]\nnoequals\n", "S", "noequals", def},
        {"keys above any section unseen", "K=1\n[S]\n", "S", "K", def},
        {"missing section", "[S]\nK=1\n", "T", "K", def},
        {"missing key", "[S]\nK=1\n", "S", "J", def},
        {"CR LF line ends", "[S]\r\nK=v\r\n", "S", "K", "v"},
        {"byte order mark", "\xEF\xBB\xBF[S]\nK=v\n", "S", "K", "v"},
        {"no final line break", "[S]\nK=v", "S", "K", "v"},
        {"UTF-8 text",
         "[S]\nK=Gr\xC3\xBC\xC3\x9F"
         "e\n",
         "S", "K", QStringLiteral("Grüße")},
        {"non-ASCII letter case", "[\xC3\x84]\n\xC3\x96=1\n", "\xC3\xA4", "\xC3\xB6", "1"},
        {"section header with text after", "[S] trailing\nK=1\n", "S", "K", "1"},
    };
    for (const ReadCase &c : cases) {
        writeBytes(c.file);
        // Opened anew for each case, after the bytes are in place, so nothing is left over from
        // the previous one.
        const ProfileFile file(path());
        EXPECT_EQ(file.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), def),
                  c.expected)
            << c.name;
    }
}

TEST_F(ProfileFileTest, ContainsTellsAnEmptyValueFromAMissingKey) {
    writeBytes("[Keys]\nstop=\nPlay-Pause = K\n[Other]\nmute=F9\n");
    const ProfileFile file(path());
    // The key exists with nothing after the equals sign, so contains() is true and readString
    // gives an empty string instead of the default.
    EXPECT_TRUE(file.contains(QStringLiteral("Keys"), QStringLiteral("stop")));
    EXPECT_TRUE(file.contains(QStringLiteral("keys"), QStringLiteral("play-pause")));
    EXPECT_FALSE(file.contains(QStringLiteral("Keys"), QStringLiteral("mute")));
    EXPECT_FALSE(file.contains(QStringLiteral("Missing"), QStringLiteral("stop")));
    EXPECT_EQ(file.readString(QStringLiteral("Keys"), QStringLiteral("stop"), QStringLiteral("x")),
              QString());
}

TEST_F(ProfileFileTest, MissingFileReadsDefaults) {
    const ProfileFile file(path());
    // A file that does not exist is no error: reads simply give the default passed in.
    EXPECT_EQ(file.readString("S", "K", "d"), "d");
    EXPECT_EQ(file.readInteger("S", "K", 7), 7);
}

TEST_F(ProfileFileTest, ValuesReadBackAtMost2047Characters) {
    const QByteArray megabyte(1 << 20, 'x');
    const std::vector<std::pair<QByteArray, qsizetype>> cases = {
        {QByteArray(2047, 'x'), 2047},
        {QByteArray(2048, 'x'), 2047},
        {megabyte, 2047},
        {'"' + megabyte + '"', 2047},
    };
    for (const auto &[value, length] : cases) {
        // The key after the long value shows that the rest of the file is still read properly.
        writeBytes("[S]\nK=" + value + "\nNext=1\n");
        const ProfileFile file(path());
        const QString read = file.readString("S", "K", QString());
        EXPECT_EQ(read.size(), length);
        EXPECT_EQ(read.count(u'x'), length) << "the enclosing quote is removed first";
        EXPECT_EQ(file.readString("S", "Next", QString()), "1");
    }
}

TEST_F(ProfileFileTest, IntegersAreDecimalOrHexadecimal) {
    // An empty result means that the text is no number, which keeps it apart from a real 0. The
    // whole text must fit: 12a and a bare 0x fail, 2147483648 is one above the largest int, and
    // digits outside ASCII are refused.
    const std::vector<std::pair<QString, std::optional<int>>> cases = {
        {"0", 0},
        {"42", 42},
        {"-1", -1},
        {"+3", 3},
        {"0x10", 16},
        {"0X1f", 31},
        {"$1F", 31},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483647", std::numeric_limits<int>::max()},
        {"2147483648", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {"1 2", std::nullopt},
        {QStringLiteral("\u0661"), std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ProfileFile::parseInteger(text), expected) << text.toStdString();
}

struct WriteCase {
    const char *name;
    // Empty means that no file exists beforehand, not that an empty one does.
    QByteArray before;
    std::function<void(ProfileFile &)> change;
    QByteArray after;
};

TEST_F(ProfileFileTest, WritesChangeOnlyWhatTheyTouch) {
    // Returns a function that carries out the write later, so each row can hold its change as
    // data.
    const auto write = [](const char *s, const char *k, const char *v) {
        return [=](ProfileFile &f) { f.writeString(s, k, QString::fromUtf8(v)); };
    };
    // The expected bytes fix where things go: a new key lands before the blank line that ends its
    // section, and a new section is set off by a blank line. A value in matching quotes gets one
    // more pair, since reading takes one away. Each CR or LF inside a value becomes one space, so
    // a value cannot start a new line.
    const std::vector<WriteCase> cases = {
        {"value replaced in place", "[A]\nx=1\ny=2\n[B]\nz=3\n", write("a", "X", "9"),
         "[A]\nx=9\ny=2\n[B]\nz=3\n"},
        {"key spelling and blanks before equals kept", "[A]\n  Key =1\n", write("A", "key", "2"),
         "[A]\n  Key =2\n"},
        {"new key at the end of its section", "[A]\nx=1\n\n[B]\nz=3\n", write("A", "n", "5"),
         "[A]\nx=1\nn=5\n\n[B]\nz=3\n"},
        {"new section at the end of the file", "[A]\nx=1\n", write("C", "k", "v"),
         "[A]\nx=1\n\n[C]\nk=v\n"},
        {"new file", "", write("S", "K", "v"), "[S]\nK=v\n"},
        {"first duplicate key replaced", "[S]\nK=1\nK=2\n", write("S", "K", "3"),
         "[S]\nK=3\nK=2\n"},
        {"first duplicate section written", "[S]\nA=1\n[S]\nB=2\n", write("S", "B", "3"),
         "[S]\nA=1\nB=3\n[S]\nB=2\n"},
        {"section erased", "[A]\nx=1\n\n[B]\nz=3\n\n[C]\nw=1\n",
         [](ProfileFile &f) { f.eraseSection("b"); }, "[A]\nx=1\n\n[C]\nw=1\n"},
        {"erased section written anew at the end", "[A]\nx=1\n\n[B]\nz=3\n\n[C]\nw=1\n",
         [](ProfileFile &f) {
             // The write must already see the section as gone, so it makes a new one at the end
             // and does not reuse the old place.
             f.eraseSection("B");
             f.writeString("B", "n", "1");
         },
         "[A]\nx=1\n\n[C]\nw=1\n\n[B]\nn=1\n"},
        {"erasing a missing section", "[A]\nx=1\n", [](ProfileFile &f) { f.eraseSection("Z"); },
         "[A]\nx=1\n"},
        {"quoted value wrapped", "", write("S", "K", "\"abc\""), "[S]\nK=\"\"abc\"\"\n"},
        {"single-quoted value wrapped", "", write("S", "K", "'x'"), "[S]\nK=\"'x'\"\n"},
        {"half-quoted value unchanged", "", write("S", "K", "\"abc"), "[S]\nK=\"abc\n"},
        {"line breaks become spaces", "", write("S", "K", "a\nb\r\nc"), "[S]\nK=a b  c\n"},
        {"comments and lines without equals kept", "; note\n[S]\njunk line\nK=1\n",
         write("S", "K", "2"), "; note\n[S]\njunk line\nK=2\n"},
        {"CR LF kept", "[S]\r\nK=1\r\n", write("S", "J", "2"), "[S]\r\nK=1\r\nJ=2\r\n"},
        {"bytes that are not UTF-8 kept", "[S]\n\xFF\xFE garbage\nK=1\n\xC3(\n",
         write("S", "K", "2"), "[S]\n\xFF\xFE garbage\nK=2\n\xC3(\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[S]\nK=1\n", write("S", "K", "2"),
         "\xEF\xBB\xBF[S]\nK=2\n"},
        {"UTF-8 written", "",
         write("S", "K",
               "Gr\xC3\xBC\xC3\x9F"
               "e"),
         "[S]\nK=Gr\xC3\xBC\xC3\x9F"
         "e\n"},
    };
    for (const WriteCase &c : cases) {
        // Removes the result of the previous case, which a row without starting bytes would
        // otherwise open.
        QFile::remove(path());
        if (!c.before.isEmpty())
            writeBytes(c.before);
        ProfileFile file(path());
        c.change(file);
        file.save();
        EXPECT_EQ(readBytes(), c.after) << c.name;
    }
}

TEST_F(ProfileFileTest, QuotedValuesReadBackUnchanged) {
    // Covers full pairs, lone quotes and mixed ones. Only the blanks around a value are lost,
    // hence the comparison with the trimmed text.
    const QStringList values = {"\"abc\"", "'x'", "\"", "'", "\"a'", " spaced ", "\"\""};
    ProfileFile file(path());
    for (int i = 0; i < values.size(); ++i)
        file.writeString("S", QString::number(i), values[i]);
    file.save();
    // A second object reads from disk, so the check does not rest on what the first one holds in
    // memory.
    const ProfileFile reread(path());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(reread.readString("S", QString::number(i), "<none>"), values[i].trimmed());
}

TEST_F(ProfileFileTest, NothingWrittenWithoutAChange) {
    ProfileFile file(path());
    file.readString("S", "K", QString());
    // Erasing a section that does not exist is no change either, so save() must not create the
    // file.
    file.eraseSection("S");
    file.save();
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(ProfileFileTest, SaveLeavesNoTemporaryFileBehind) {
    writeBytes("[S]\nK=1\n");
    ProfileFile file(path());
    file.writeString("S", "K", "2");
    file.save();
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"qimsplayer.INI"});
}

TEST_F(ProfileFileTest, UnwritableFileThrowsAndStaysIntact) {
    const QString expected = QStringLiteral("nach %1 kann nicht geschrieben werden").arg(path());
    const std::vector<std::pair<const char *, std::function<void()>>> cases = {
        {"read-only file",
         [&] {
             writeBytes("[S]\nK=old\n");
             // The folder stays writable, and on Unix a rename over the file would still succeed
             // there; save() must refuse all the same.
             QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup);
         }},
        {"folder in its place", [&] { QDir(m_dir.path()).mkdir("qimsplayer.INI"); }},
    };
    for (const auto &[name, prepare] : cases) {
        prepare();
        // Taken after the preparation, so it holds the old contents or, for the folder, the marker
        // for a missing file.
        const QByteArray before = readBytes();
        ProfileFile file(path());
        file.writeString("S", "K", "new");
        try {
            file.save();
            // Reached only when save() returns normally; the checks below still run after it.
            ADD_FAILURE() << name << ": no error";
        } catch (const EIniFileException &e) {
            EXPECT_EQ(e.message(), expected) << name;
        }
        EXPECT_EQ(readBytes(), before) << name;
        // Folders are not counted by this listing, so the expected number is 1 for the read-only
        // file and 0 for the folder.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                  QFileInfo(path()).isFile() ? 1 : 0)
            << name << ": temporary file left";
        // Makes the path free for the next case. Of the two removals one fits what stands there
        // and the other fails without effect.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path());
        QDir(m_dir.path()).rmdir("qimsplayer.INI");
    }
}

// Random files and random operations: a batch on one ProfileFile must leave the
// same bytes as the same operations made one by one, each read from and saved to
// the file, and every write must read back.
TEST_F(ProfileFileTest, BatchEqualsKeyByKeyOnRandomFiles) {
    // Rich in brackets, equals signs, quotes and line ends, so that random text often forms
    // sections and keys. Bytes are picked singly, so the two halves of ä get separated and give
    // invalid UTF-8.
    const QByteArray alphabet = "[]=\n\r \"'aAbBsSkK;\xC3\xA4\xFF";
    // Names differ by case or by blanks only, so operations often hit the same section or key.
    const QStringList names = {"s", "S", "a", "k", "K", "b", " s "};
    // The fixed seed gives the same generator sequence on every run.
    std::mt19937 random(20240601);
    const auto pick = [&](const auto &list) { return list[random() % list.size()]; };
    for (int round = 0; round < 200; ++round) {
        QByteArray initial;
        const int length = int(random() % 200);
        for (int i = 0; i < length; ++i)
            initial += alphabet.at(int(random() % alphabet.size()));

        struct Op {
            bool erase;
            QString section, key, value;
        };
        std::vector<Op> ops;
        for (int i = 0; i < 8; ++i) {
            // One operation in five erases. A value is a number followed by a name, such as 42 and
            // then a padded s, so some values end in a blank that reading drops.
            ops.push_back({random() % 5 == 0, pick(names), pick(names),
                           QString::number(random() % 100) + pick(names)});
        }

        writeBytes(initial);
        ProfileFile batch(path());
        for (const Op &op : ops) {
            if (op.erase) {
                batch.eraseSection(op.section);
            } else {
                batch.writeString(op.section, op.key, op.value);
                // Reads from the unsaved object, so each write must be visible at once, even amid
                // broken lines and duplicates.
                ASSERT_EQ(batch.readString(op.section, op.key, "<none>"), op.value.trimmed());
            }
        }
        batch.save();
        const QByteArray batchBytes = readBytes();

        // Starts again from the same bytes, since the batch has overwritten the file.
        writeBytes(initial);
        for (const Op &op : ops) {
            // A new object per operation forces a full read and save each time. Anything that
            // save() altered beyond the change itself would build up and show as a difference.
            ProfileFile single(path());
            if (op.erase)
                single.eraseSection(op.section);
            else
                single.writeString(op.section, op.key, op.value);
            single.save();
        }
        // The starting bytes are printed in hex because they may hold line breaks and invalid
        // UTF-8.
        ASSERT_EQ(readBytes(), batchBytes)
            << "round " << round << " from " << initial.toHex().toStdString();
    }
}

} // namespace
