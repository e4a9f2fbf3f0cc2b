/*
 * Checks loading and saving of marker files, which are plain rows of 40-byte records without a
 * header. Calls go through load and save, which turn return values and exceptions into one
 * Outcome, and the results are compared byte by byte with hand-made records. Tests about
 * permissions run their action through runBoundByPermissions, since root is not held back by file
 * modes, and FileSizeLimit makes writes fail. Many tests end by listing the folder, so that a
 * temporary file left behind by a save is noticed.
 */
#include "markers/MarkerFile.h"

#include <cerrno>
#include <csignal>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "unit/markers/HandRecords.h"

namespace {

enum Outcome { ReturnedFalse, ReturnedTrue, Aborted, InOutError, OtherError };

// Folds the result and the exceptions of a call into one value that can be compared. The error
// code is written only for EInOutError, so a caller has to preset it.
Outcome outcomeOf(const std::function<bool()> &call, int *errorCode = nullptr) {
    try {
        return call() ? ReturnedTrue : ReturnedFalse;
    } catch (const EAbort &) {
        return Aborted;
    } catch (const EInOutError &e) {
        if (errorCode) {
            *errorCode = e.errorCode();
        }
        return InOutError;
    } catch (...) {
        return OtherError;
    }
}

// The list is filled in place, so records read before an abort stay visible to the caller.
Outcome load(const QString &path, MarkerList &list) {
    return outcomeOf([&] { return LoadMarkerFile(path, 40, list); });
}

Outcome save(const QString &path, const MarkerList &list, int *errorCode = nullptr) {
    return outcomeOf([&] { return SaveMarkerFile(path, 40, list); }, errorCode);
}

// Runs `action` where file permissions apply: here, or in a child process that has
// become the user "nobody" when the tests run as root (root reads and writes past
// every permission). Returns the action's result, -1 when the child died, or nothing
// when permissions cannot be made to apply. `folder` must stay reachable.
std::optional<int> runBoundByPermissions(const QString &folder,
                                         const std::function<int()> &action) {
    // An ordinary user is already bound by permissions, so the action runs right here without a
    // child.
    if (::geteuid() != 0) {
        return action();
    }
    // Must differ from every result of an action; those in this program return 0 or 1.
    constexpr int cannotDrop = 200;
    const pid_t child = ::fork();
    if (child < 0) {
        return std::nullopt;
    }
    // The child has its own copy of memory, so what the action changes there is lost and only its
    // exit status comes back. It leaves through _exit so that the exit handlers and static
    // destructors of the test program do not run in it.
    if (child == 0) {
        const uid_t nobody = 65534;
        // The order matters: groups can be changed only while the process is still root, so the
        // user id goes last. The folder is then tried as the new user, because a closed parent
        // folder would make the action fail for the wrong reason.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0 ||
            ::access(QFile::encodeName(folder).constData(), X_OK) != 0) {
            ::_exit(cannotDrop);
        }
        ::_exit(action());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        // A child killed by a signal gives -1, which fails the test instead of skipping it.
        return -1;
    }
    if (WEXITSTATUS(status) == cannotDrop) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

// Caps the size of files this process writes, so that writes fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. When it is ignored, the write returns the error
        // EFBIG instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

class MarkerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Reachable for the unprivileged child of runBoundByPermissions.
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void writeFile(const QString &filePath, const QByteArray &contents) {
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(contents), contents.size());
    }
    static QByteArray readFile(const QString &filePath) {
        QFile file(filePath);
        // A marker text instead of empty bytes, so that a missing file cannot pass for an empty
        // one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static void setMode(const QString &filePath, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(filePath).constData(), mode), 0);
    }
    // Hidden and system entries are listed too, so leftovers with a leading dot are seen. Sorting
    // by name keeps the comparison stable.
    QStringList entries() const {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    static QByteArray bytesOf(const MarkerList &list) {
        QByteArray bytes;
        for (int i = 0; i < list.count(); ++i) {
            bytes.append(reinterpret_cast<const char *>(list.at(i).bytes().data()), 40);
        }
        return bytes;
    }
    // The records are sorted neither by position nor by number, so a load or save that reorders
    // them is caught.
    static QByteArray threeRecords() {
        return handRecord(300000000, "0:00:30", 3) + handRecord(100000000, "0:00:10", 1) +
               handRecord(450000000, "Last Position", 0);
    }
    // Builds each marker from its raw 40 bytes. An incomplete record at the end would be left out.
    static void fill(MarkerList &list, const QByteArray &records) {
        for (qsizetype offset = 0; offset + 40 <= records.size(); offset += 40) {
            list.append(std::make_unique<Marker>(
                reinterpret_cast<const std::uint8_t *>(records.constData() + offset), 40));
        }
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(MarkerFileTest, SavedFileHoldsTheRecordsInListOrder) {
    MarkerList markers;
    // Positions count 10'000'000 to the second, so 300000000 is the 0:00:30 of the name.
    markers.set(3, QStringLiteral("0:00:30"), 300000000);
    markers.set(1, QStringLiteral("0:00:10"), 100000000);
    markers.set(0, QStringLiteral("Last Position"), 450000000);
    const Outcome saved = save(path("film.VMA"), markers);

    EXPECT_EQ(saved, ReturnedTrue);
    EXPECT_EQ(readFile(path("film.VMA")), threeRecords());
    EXPECT_EQ(entries(), QStringList{"film.VMA"});
}

TEST_F(MarkerFileTest, LoadAndSaveKeepEveryByteOfArbitraryRecords) {
    // Random records: name tails, length bytes up to 255, repeated numbers, numbers above 9.
    QRandomGenerator random(1234);
    QByteArray contents(100 * 40, '\0');
    // The range is counted in 32-bit words: 4000 bytes make 1000 of them. The fixed seed gives the
    // same records in every run.
    random.fillRange(reinterpret_cast<quint32 *>(contents.data()), contents.size() / 4);
    // Byte 8 is the name length of the first record. It claims 255 although the field has room for
    // 30, so name() must stop at 30 while the byte itself is saved unchanged.
    contents[8] = static_cast<char>(255);
    // Bytes 39 and 79 are the numbers of the first two records. Both become 5, and loading must
    // keep the two apart instead of replacing one.
    contents[39] = contents[79] = 5;

    writeFile(path("in.VMA"), contents);
    MarkerList list;
    EXPECT_EQ(load(path("in.VMA"), list), ReturnedTrue);
    ASSERT_EQ(list.count(), 100);
    EXPECT_EQ(list.at(0).name().size(), 30);
    EXPECT_EQ(save(path("out.VMA"), list), ReturnedTrue);
    EXPECT_EQ(readFile(path("out.VMA")), contents);
}

TEST_F(MarkerFileTest, LoadAppendsBehindWhatTheListHolds) {
    MarkerList list;
    fill(list, handRecord(1, "mine", 4));
    writeFile(path("a.VMA"), threeRecords());

    EXPECT_EQ(load(path("a.VMA"), list), ReturnedTrue);
    EXPECT_EQ(bytesOf(list), handRecord(1, "mine", 4) + threeRecords());
}

TEST_F(MarkerFileTest, FileLengthDecidesHowManyRecordsLoadAndWhetherItAborts) {
    struct Case {
        qsizetype bytes;
        Outcome outcome;
        int records;
    };
    // Whole records are kept even when the load aborts: 100 bytes give two records and a rest of
    // 20, so two are in the list afterwards. With 39 bytes there is not even one.
    const Case cases[] = {
        {0, ReturnedTrue, 0},
        {39, Aborted, 0},
        {40, ReturnedTrue, 1},
        {100, Aborted, 2},
        {4000000, ReturnedTrue, 100000},
    };
    QByteArray pattern;
    // A period of 251 shares no factor with 40, so neighbouring records differ and a skipped or
    // repeated one would show.
    for (int i = 0; i < 251; ++i) {
        pattern.append(static_cast<char>(i));
    }
    for (const Case &c : cases) {
        // Enough copies to cover the length, then cut: for 100 bytes, 100 / 251 + 1 is one copy of
        // 251 bytes, shortened to 100.
        const QByteArray contents = pattern.repeated(c.bytes / pattern.size() + 1).left(c.bytes);
        writeFile(path("m.VMA"), contents);
        MarkerList list;
        EXPECT_EQ(load(path("m.VMA"), list), c.outcome) << c.bytes;
        EXPECT_EQ(list.count(), c.records) << c.bytes;
        EXPECT_EQ(bytesOf(list), contents.left(c.records * 40)) << c.bytes;
    }
}

TEST_F(MarkerFileTest, NothingLoadsWhereNoRegularFileIs) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.VMA"));
    MarkerList list;
    EXPECT_EQ(load(path("missing.VMA"), list), ReturnedFalse);
    // A folder with the right name is treated like a missing file: the result is false, without an
    // exception.
    EXPECT_EQ(load(path("folder.VMA"), list), ReturnedFalse);
    EXPECT_EQ(list.count(), 0);
}

TEST_F(MarkerFileTest, SaveRefusesAFolderAtTheMarkerPath) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.VMA"));
    MarkerList list;
    fill(list, threeRecords());
    EXPECT_EQ(save(path("folder.VMA"), list), ReturnedFalse);
    EXPECT_TRUE(QFileInfo(path("folder.VMA")).isDir());
    EXPECT_EQ(entries(), QStringList{"folder.VMA"});
}

TEST_F(MarkerFileTest, EmptyListSavesAnEmptyFile) {
    // The old records make sure that an empty list really replaces the contents.
    writeFile(path("m.VMA"), threeRecords());
    EXPECT_EQ(save(path("m.VMA"), MarkerList()), ReturnedTrue);
    EXPECT_EQ(readFile(path("m.VMA")), QByteArray());
}

TEST_F(MarkerFileTest, ReplacedFileKeepsItsPermissionsAndLinksStayLinks) {
    writeFile(path("real.VMA"), handRecord(1, "old", 1));
    setMode(path("real.VMA"), 0640);
    // Saving goes through the link, so the target must change and the link must stay. Renaming a
    // new file over the link's own path would break this.
    ASSERT_TRUE(QFile::link(path("real.VMA"), path("link.VMA")));
    MarkerList list;
    fill(list, threeRecords());

    EXPECT_EQ(save(path("link.VMA"), list), ReturnedTrue);
    EXPECT_TRUE(QFileInfo(path("link.VMA")).isSymLink());
    EXPECT_EQ(readFile(path("real.VMA")), threeRecords());
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(path("real.VMA")).constData(), &status), 0);
    // The mask removes the file type and leaves the permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), (QStringList{"link.VMA", "real.VMA"}));
}

TEST_F(MarkerFileTest, UnreadableFileLoadsNothing) {
    writeFile(path("m.VMA"), threeRecords());
    setMode(path("m.VMA"), 0);
    // Both conditions are packed into the result, because a list filled in the child cannot be
    // seen from here.
    const auto result = runBoundByPermissions(m_dir.path(), [&] {
        MarkerList list;
        return load(path("m.VMA"), list) == ReturnedFalse && list.count() == 0 ? 0 : 1;
    });
    if (!result) {
        GTEST_SKIP() << "permissions do not bind here";
    }
    EXPECT_EQ(*result, 0);
}

TEST_F(MarkerFileTest, ReadOnlyMarkerFileIsNeitherLoadedNorReplaced) {
    writeFile(path("m.VMA"), threeRecords());
    setMode(path("m.VMA"), 0444);
    MarkerList replacement;
    fill(replacement, handRecord(7, "new", 2));
    const auto result = runBoundByPermissions(m_dir.path(), [&] {
        MarkerList list;
        // The file can be read by everyone but not written, and loading is still expected to
        // refuse it.
        const Outcome loaded = load(path("m.VMA"), list);
        const Outcome saved = save(path("m.VMA"), replacement);
        return loaded == ReturnedFalse && list.count() == 0 && saved == ReturnedFalse ? 0 : 1;
    });
    if (!result) {
        GTEST_SKIP() << "permissions do not bind here";
    }
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(readFile(path("m.VMA")), threeRecords());
    EXPECT_EQ(entries(), QStringList{"m.VMA"});
}

TEST_F(MarkerFileTest, ReadOnlyMediaFolderRefusesTheSaveAndKeepsTheOldFile) {
    writeFile(path("old.VMA"), threeRecords());
    // The file itself is open to all, also to the child's other user, so only the folder can be
    // the reason for the refusal.
    setMode(path("old.VMA"), 0666);
    setMode(m_dir.path(), 0555);
    MarkerList list;
    fill(list, handRecord(7, "new", 2));
    const auto result = runBoundByPermissions(m_dir.path(), [&] {
        const Outcome replaced = save(path("old.VMA"), list);
        const Outcome created = save(path("new.VMA"), list);
        return replaced == ReturnedFalse && created == ReturnedFalse ? 0 : 1;
    });
    // Given back before the skip and the checks, since the temporary folder could not be emptied
    // by an ordinary user while it is read-only.
    setMode(m_dir.path(), 0755);
    if (!result) {
        GTEST_SKIP() << "permissions do not bind here";
    }
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(readFile(path("old.VMA")), threeRecords());
    EXPECT_EQ(entries(), QStringList{"old.VMA"});
}

TEST_F(MarkerFileTest, FailedWriteKeepsTheOldFile) {
    struct Case {
        rlim_t limit;
        Outcome outcome;
    };
    // At 80 bytes the third record is refused outright (an error); at 100 it is
    // written short.
    const Case cases[] = {{80, InOutError}, {100, Aborted}};
    MarkerList list;
    fill(list, threeRecords());
    for (const Case &c : cases) {
        writeFile(path("m.VMA"), handRecord(5, "old", 1));
        int errorCode = 0;
        Outcome outcome;
        {
            // The limit holds for the whole process, so its scope covers nothing but the save and
            // ends before the results are read and reported.
            FileSizeLimit limit(c.limit);
            outcome = save(path("m.VMA"), list, &errorCode);
        }
        EXPECT_EQ(outcome, c.outcome) << c.limit;
        if (c.outcome == InOutError) {
            EXPECT_EQ(errorCode, EFBIG);
        }
        // The old record must survive although part of the new data was already written, so a save
        // may touch the old file only once the new contents are complete.
        EXPECT_EQ(readFile(path("m.VMA")), handRecord(5, "old", 1)) << c.limit;
        EXPECT_EQ(entries(), QStringList{"m.VMA"}) << c.limit;
    }
}

TEST(MarkerFileName, ReplacesTheExtensionOfTheFileName) {
    // Only dots in the file name count, so the one in My.Videos stays. The last dot decides:
    // a.b.mpg keeps a.b, "film." loses just its dot, and .foo is extension only, which leaves
    // nothing before .VMA.
    const std::pair<QString, QString> cases[] = {
        {"/v/film.avi", "/v/film.VMA"},
        {"/v/film", "/v/film.VMA"},
        {"/My.Videos/film", "/My.Videos/film.VMA"},
        {"/v/film.", "/v/film.VMA"},
        {"/v/a.b.mpg", "/v/a.b.VMA"},
        {"/x/.foo", "/x/.VMA"},
        {"/v/film.VMA", "/v/film.VMA"},
        {"film.avi", "film.VMA"},
        {"/v/été.mkv", "/v/été.VMA"},
    };
    for (const auto &[media, marker] : cases) {
        EXPECT_EQ(MarkerFileName(media), marker) << media.toStdString();
    }
}
