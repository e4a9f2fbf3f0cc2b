/*
 * Checks the way from markers to chapters, from chapters to two written forms (CHAPTERnn lines and
 * comma-separated rows), and from bytes back to chapters. One reader takes both forms and returns
 * either chapters or an error text. The tables feed it input that must be accepted in spite of its
 * variations, and input that must be refused with a telling message.
 */
#include "markers/ChapterFile.h"

#include <memory>

#include <gtest/gtest.h>

#include "TestTimes.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"

namespace {

std::unique_ptr<Marker> marker(std::uint8_t number, std::int64_t position, const QString &name) {
    auto made = std::make_unique<Marker>();
    made->setNumber(number);
    made->setPosition(position);
    made->setName(name);
    return made;
}

} // namespace

TEST(ChapterFile, ExportsMarkersButTheLastPositionSortedWithNamesInBothForms) {
    MarkerList markers;
    // A second has 10'000'000 units, so 2'500'000 more than 83 s comes out as 83.250. The comma
    // and the quotes in the name test the quoting.
    markers.append(marker(3, 83 * Second + 2'500'000, QStringLiteral("Refrain, \"loud\"")));
    markers.append(marker(1, 5 * Second, QStringLiteral("Intro")));
    // Number 0 must appear in neither output, though its 60 s lie between two exported markers.
    markers.append(marker(0, 60 * Second, QStringLiteral("Last Position")));
    // 3725 s is 01:02:05, and 1234 units are less than a millisecond, so they vanish in the
    // output.
    markers.append(marker(2, 3725 * Second + 1234, QStringLiteral("Caf\u00e9")));

    const QList<Chapter> chapters = chaptersOfMarkers(markers);
    // Chapters are numbered afresh by position: marker 3 at 83.25 s becomes CHAPTER02, marker 2
    // becomes CHAPTER03.
    EXPECT_EQ(writeChapterText(chapters),
              QByteArray("CHAPTER01=00:00:05.000\nCHAPTER01NAME=Intro\n"
                         "CHAPTER02=00:01:23.250\nCHAPTER02NAME=Refrain, \"loud\"\n"
                         "CHAPTER03=01:02:05.000\nCHAPTER03NAME=Caf\xc3\xa9\n"));
    // Each row ends where the next one starts, and the last ends at the given duration of 4000 s.
    // Quotes inside a quoted name are doubled.
    EXPECT_EQ(writeChapterCsv(chapters, 4000 * Second),
              QByteArray("5.000,83.250,Intro\n"
                         "83.250,3725.000,\"Refrain, \"\"loud\"\"\"\n"
                         "3725.000,4000.000,Caf\xc3\xa9\n"));
    // Without a known duration the last end stays empty.
    EXPECT_EQ(writeChapterCsv({{Second, QStringLiteral("a")}}, 0), QByteArray("1.000,,a\n"));
}

TEST(ChapterFile, WhatIsWrittenReadsBackInEitherForm) {
    // All positions here are whole milliseconds, since both forms keep three decimals and anything
    // finer would not read back equal. The last chapter has no name, which must survive as well.
    const QList<Chapter> chapters = {{5 * Second, QStringLiteral("Intro")},
                                     {83 * Second + 2'500'000, QStringLiteral("Refrain, \"loud\"")},
                                     {3725 * Second, QStringLiteral("Caf\u00e9")},
                                     {3726 * Second, QString()}};
    for (const QByteArray &bytes :
         {writeChapterText(chapters), writeChapterCsv(chapters, 4000 * Second)}) {
        // The reader is not told which form it gets and has to see it from the bytes. The last
        // argument is the largest number of chapters it accepts.
        const ChapterRead read = readChapterFile(bytes, 4000 * Second, 9);
        EXPECT_EQ(read.error, QString()) << bytes.constData();
        EXPECT_EQ(read.chapters, chapters) << bytes.constData();
    }
}

TEST(ChapterFile, ReadsWhatOtherToolsWrite) {
    struct Case {
        const char *bytes;
        QList<Chapter> chapters;
    };
    const Case cases[] = {
        // Byte order mark, CR LF, chapters out of order, no name line, fewer decimals.
        {"\xef\xbb\xbf"
         "CHAPTER02=00:00:10.5\r\nCHAPTER02NAME=Two\r\nCHAPTER01=00:00:01.000\r\n",
         {{Second, {}}, {10 * Second + 5'000'000, QStringLiteral("Two")}}},
        // A heading line, an empty end, a name left out, integer seconds.
        {"start,end,name\n0,2.5,\"a,b\"\n2.5,,\n7\n",
         {{0, QStringLiteral("a,b")}, {25'000'000, {}}, {7 * Second, {}}}},
        // Names longer than a marker holds are cut to 30 characters.
        {"1,2,123456789012345678901234567890XYZ\n",
         {{Second, QStringLiteral("123456789012345678901234567890")}}},
    };
    for (const Case &c : cases) {
        const ChapterRead read = readChapterFile(QByteArray(c.bytes), 100 * Second, 9);
        EXPECT_EQ(read.error, QString()) << c.bytes;
        EXPECT_EQ(read.chapters, c.chapters) << c.bytes;
    }
}

TEST(ChapterFile, BadInputIsRefusedWithAReason) {
    struct Case {
        QByteArray bytes;
        const char *reason; // a part of the message
    };
    // Ten rows that are valid one by one, which leaves their number, one above the limit of 9, as
    // the only reason to refuse.
    QByteArray ten;
    for (int i = 1; i <= 10; ++i)
        ten += QByteArray::number(i) + ",,\n";
    // The duration passed below is 100 s, so 200 and 00:03:00 (180 s) lie past the end. The row
    // with a zero byte gives its length of 7, because the constructor would otherwise stop at that
    // byte. In the last row the message must name the second of the two non-ASCII characters.
    const Case cases[] = {
        {"", "no chapters"},
        {"\n  \n", "no chapters"},
        {"start,end,name\n", "no chapters"},
        {ten, "10 chapters; at most 9"},
        {"1,,a\n200,,b\n", "past the end"},
        {"CHAPTER01=00:03:00.000\n", "past the end"},
        {"Caf\xe9,,x\n", "not readable text"},
        {QByteArray("1,,a\0b\n", 7), "not readable text"},
        {"<xml>chapters</xml>\n", "Line 1"},
        {"-1,,a\n", "Line 1"},
        {"1e3,,a\n", "Line 1"},
        {"1,2,a,b\n", "Line 1"},
        {"1,2,\"a\n", "quote is not closed"},
        {"1,x,a\n", "not an end"},
        {"CHAPTER01=00:00:01.000\nCHAPTER1=garbage\n", "Line 2"},
        {"CHAPTER01=00:61:00.000\n", "not a time"},
        {"CHAPTER01=00:00:01.000\nCHAPTER01=00:00:02.000\n", "given twice"},
        {"CHAPTER01=00:00:01.000\nCHAPTER02NAME=x\n", "no time"},
        {"CHAPTER01=00:00:01.000\nfoo\n", "Line 2"},
        {"1,,\xe2\x82\xac \xe2\x98\x83\n", "\xe2\x98\x83"},
    };
    for (const Case &c : cases) {
        const ChapterRead read = readChapterFile(c.bytes, 100 * Second, 9);
        // A refusal is complete: in "1,,a" followed by "200,,b" the good first row is not handed
        // out either.
        EXPECT_TRUE(read.chapters.isEmpty()) << c.bytes.constData();
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.reason)))
            << c.bytes.constData() << " gave: " << read.error.toStdString();
    }
}
