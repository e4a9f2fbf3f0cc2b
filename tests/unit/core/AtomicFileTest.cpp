/*
 * Checks that a file is replaced completely or not at all. New contents go through open, write and
 * commit, and the old file must stay until the commit. The tests compare contents, mode and links,
 * and list the folder to find leftover temporary files.
 */
#include "core/AtomicFile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    static void writeFile(const QString &file, const QByteArray &bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
    static QByteArray readFile(const QString &file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    // Runs the whole sequence. Returns 0 on success, the error number of open or commit, or -1
    // after a short write.
    static int replace(const QString &file, const QByteArray &bytes) {
        AtomicFile out(file);
        if (const int error = out.open())
            return error;
        if (out.write(bytes.constData(), static_cast<std::size_t>(bytes.size())) != bytes.size())
            return -1;
        return out.commit();
    }
    // Hidden entries are listed too, since a temporary file may have a dotted name.
    QStringList entries() const {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

TEST_F(AtomicFileTest, ReplacesTheFileKeepingItsMode) {
    writeFile(path("a.INI"), "old");
    // A distinct mode is set, so that keeping it can be told from creating the file with default
    // permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(path("a.INI")).constData(), 0640), 0);
    EXPECT_EQ(replace(path("a.INI"), "new contents"), 0);
    EXPECT_EQ(readFile(path("a.INI")), "new contents");
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(path("a.INI")).constData(), &status), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), QStringList{"a.INI"}) << "no temporary file is left";
}

TEST_F(AtomicFileTest, WritingThroughASymlinkReplacesTheTargetAndKeepsTheLink) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    writeFile(path("real/a.VMA"), "old");
    ASSERT_TRUE(QFile::link(path("real/a.VMA"), path("link.VMA")));
    EXPECT_EQ(replace(path("link.VMA"), "new"), 0);
    // The link must still point to its target; replacing the link itself would turn it into a
    // plain file.
    EXPECT_EQ(QFileInfo(path("link.VMA")).symLinkTarget(), path("real/a.VMA"));
    EXPECT_EQ(readFile(path("real/a.VMA")), "new");
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.VMA"});
}

TEST_F(AtomicFileTest, WithoutCommitTheOldFileStaysAndNothingIsLeft) {
    writeFile(path("a.INI"), "old");
    {
        // The inner block destroys the object without a commit, and its destructor has to clean up
        // before the checks run.
        AtomicFile out(path("a.INI"));
        ASSERT_EQ(out.open(), 0);
        EXPECT_EQ(out.write("half", 4), 4);
    }
    EXPECT_EQ(readFile(path("a.INI")), "old");
    EXPECT_EQ(entries(), QStringList{"a.INI"});
}

TEST_F(AtomicFileTest, AMissingFolderIsReported) {
    // The error number comes back to the caller, and the empty listing shows that the missing
    // folders were not created.
    EXPECT_EQ(replace(path("no/such/a.INI"), "x"), ENOENT);
    EXPECT_EQ(entries(), QStringList{});
}

} // namespace
