/*
 * Checks where the markers of a media file are kept: beside it when its folder takes the file,
 * otherwise in a state folder under a name made from a hash of the media path. Saving picks the
 * place by whether the folder can be written, reading by which file exists, with the one beside
 * the media first. The fixture supplies a temporary media path, a state folder and a list of one
 * marker.
 */
#include "markers/MarkerFileLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "markers/Marker.h"
#include "markers/MarkerFile.h"
#include "markers/MarkerList.h"
#include "unit/markers/HandRecords.h"

namespace {

// A file the system itself keeps in a folder that takes no new file, whoever asks
// (root included): media on read-only storage.
const QString readOnlyMedia = QStringLiteral("/proc/version");

class MarkerFileLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Neither this folder nor the media file is created here, so a test can tell whether
        // saving touched the state folder.
        state = m_dir.filePath(QStringLiteral("state/markers"));
        media = m_dir.filePath(QStringLiteral("film.avi"));
        list.append(std::make_unique<Marker>());
        list.at(0).setNumber(3);
        list.at(0).setPosition(42);
    }
    static QByteArray readFile(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &contents) {
        // The state folder does not exist at first, and opening a file does not create its folder.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QTemporaryDir m_dir;
    QString state;
    QString media;
    MarkerList list;
};

TEST_F(MarkerFileLocationTest, FallbackIsNamedByTheHashOfTheFullPath) {
    const QString name = FallbackMarkerFileName(media, state);
    EXPECT_EQ(QFileInfo(name).path(), state);
    // 64 hexadecimal digits hold a hash of 256 bits.
    EXPECT_TRUE(QFileInfo(name).fileName().contains(QRegularExpression("^[0-9a-f]{64}\\.VMA$")))
        << name.toStdString();
    // The folder "sub" does not exist, so the path has to be tidied without asking the disk.
    // Otherwise one film could have two fallback files, depending on how its path was spelled.
    const QString sameFile = m_dir.path() + QStringLiteral("/./sub/../film.avi");
    EXPECT_EQ(FallbackMarkerFileName(sameFile, state), name);
    EXPECT_NE(FallbackMarkerFileName(m_dir.filePath(QStringLiteral("film.mpg")), state), name);
    // The whole path counts, so films of the same name in different folders do not share markers.
    EXPECT_NE(FallbackMarkerFileName(m_dir.filePath(QStringLiteral("x/film.avi")), state), name);
}

TEST_F(MarkerFileLocationTest, WritableFolderKeepsTheMarkersBesideTheMedia) {
    ASSERT_TRUE(SaveMarkerFileOf(media, state, 40, list));
    // One marker in the list makes one record of 40 bytes.
    EXPECT_EQ(readFile(MarkerFileName(media)).size(), 40);
    EXPECT_FALSE(QFileInfo::exists(state)) << "the state folder was touched";
    EXPECT_EQ(MarkerFileToRead(media, state), MarkerFileName(media));
}

TEST_F(MarkerFileLocationTest, MarkerFileBesideTheMediaWinsOverTheFallback) {
    writeFile(MarkerFileName(media), handRecord(1, "beside", 1));
    // The two files differ in content, so the check after the save can tell whether the fallback
    // was overwritten.
    writeFile(FallbackMarkerFileName(media, state), handRecord(2, "fallback", 2));
    EXPECT_EQ(MarkerFileToRead(media, state), MarkerFileName(media));
    ASSERT_TRUE(SaveMarkerFileOf(media, state, 40, list));
    EXPECT_EQ(readFile(FallbackMarkerFileName(media, state)), handRecord(2, "fallback", 2))
        << "the fallback was written although the folder takes the file";
}

TEST_F(MarkerFileLocationTest, FallbackIsReadOnlyWhenNothingLiesBesideTheMedia) {
    // An empty name means that there is no marker file in either place.
    EXPECT_TRUE(MarkerFileToRead(media, state).isEmpty());
    writeFile(FallbackMarkerFileName(media, state), handRecord(2, "fallback", 2));
    EXPECT_EQ(MarkerFileToRead(media, state), FallbackMarkerFileName(media, state));
}

TEST_F(MarkerFileLocationTest, FolderThatTakesNoFileSendsTheMarkersToTheStateFolder) {
    ASSERT_TRUE(QFileInfo::exists(readOnlyMedia));
    ASSERT_TRUE(SaveMarkerFileOf(readOnlyMedia, state, 40, list));
    EXPECT_FALSE(QFileInfo::exists(MarkerFileName(readOnlyMedia)));
    const QString fallback = FallbackMarkerFileName(readOnlyMedia, state);
    const Marker &marker = list.at(0);
    // The file must hold the raw 40 bytes of the fixture's only marker, the same record that would
    // otherwise lie beside the media.
    EXPECT_EQ(readFile(fallback),
              QByteArray(reinterpret_cast<const char *>(marker.bytes().data()), 40));
    EXPECT_EQ(MarkerFileToRead(readOnlyMedia, state), fallback);
}

} // namespace
