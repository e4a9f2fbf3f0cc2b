/*
 * Exercises the playlist model: adding files, looking entries up, exchanging, removing, purging
 * and resetting them, and deriving display names. Lookup ignores letter case and gives the first
 * match, so most tests check that it still agrees with the entry list after an edit. Tests that
 * add or purge use real files in a temporary folder, while the others use invented paths, because
 * setEntries and append take entries without looking at the disk.
 */
#include "playlist/PlayListModel.h"

#include <random>

#include <QDir>
#include <QFile>
#include <QPersistentModelIndex>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PlayListModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // A folder named like a film, so that a check of the extension or of mere existence is not
        // enough to accept it.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Folder.avi")));
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Returns the full path of the new file. It uses EXPECT because ASSERT needs a function that
    // returns void.
    QString touch(const QString &name) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }

    QTemporaryDir m_dir;
    PlayListModel m_list;
};

TEST_F(PlayListModelTest, AddFileTakesOnlyExistingRegularFilesNotYetListed) {
    touch(QStringLiteral("Film.avi"));
    touch(QStringLiteral("clip.mpg"));
    // The steps share one list, so their order matters: Film.avi is accepted first and refused
    // when it comes again at the end.
    const struct {
        QString path;
        bool added;
    } steps[] = {
        {path(QStringLiteral("Film.avi")), true},     {path(QStringLiteral("Folder.avi")), false},
        {path(QStringLiteral("missing.avi")), false}, {QString(), false},
        {path(QStringLiteral("FILM.AVI")), false}, // listed in another letter case
        {path(QStringLiteral("film.avi")), false},    {path(QStringLiteral("clip.mpg")), true},
        {path(QStringLiteral("Film.avi")), false},
    };
    for (const auto &step : steps)
        EXPECT_EQ(m_list.addFile(step.path), step.added) << step.path.toStdString();
    EXPECT_EQ(m_list.entries(),
              QStringList({path(QStringLiteral("Film.avi")), path(QStringLiteral("clip.mpg"))}));
}

TEST_F(PlayListModelTest, EntriesKeepTheirSpellingAndOrder) {
    const QString odd = touch(QStringLiteral("Mixed Case #1 100%.Avi"));
    // Names the same file by another spelling; the model must keep this one rather than turn it
    // into an absolute path.
    const QString relative = QDir::current().relativeFilePath(odd);
    m_list.addFile(relative);
    EXPECT_EQ(m_list.at(0), relative);
    EXPECT_EQ(m_list.indexOf(odd), -1); // whole paths compared, no normalising
    EXPECT_EQ(m_list.indexOf(relative.toUpper()), 0);
}

TEST_F(PlayListModelTest, IndexOfFindsTheFirstEqualEntryIgnoringCase) {
    // Unlike addFile, setEntries lets duplicates in, which is what makes the first match matter.
    m_list.setEntries({"/v/a.avi", "/v/B.avi", "/v/b.AVI", "/v/a.avi", "/v/c.avi"});
    EXPECT_EQ(m_list.indexOf("/V/A.AVI"), 0);
    EXPECT_EQ(m_list.indexOf("/v/b.avi"), 1);
    EXPECT_EQ(m_list.indexOf("/v/c.avi"), 4);
    EXPECT_EQ(m_list.indexOf("/v/d.avi"), -1);
    EXPECT_EQ(m_list.indexOf(""), -1);
    m_list.remove(0);
    // The removal moves the second /v/a.avi from row 3 to row 2, so a stale index would give 0 or
    // 3.
    EXPECT_EQ(m_list.indexOf("/v/a.avi"), 2);
    m_list.clear();
    EXPECT_EQ(m_list.indexOf("/v/b.avi"), -1);
}

// Exchanges, removals, appends and resets in a long random run: the index must
// always give what a plain search from the top would give.
TEST_F(PlayListModelTest, IndexStaysRightThroughEveryEdit) {
    // Ignoring case, these are only four different names, so duplicates are frequent and the first
    // match changes often.
    const QStringList names = {"/m/A", "/m/a", "/m/B", "/m/c", "/m/C", "/m/d"};
    // A fixed seed makes a failing step repeatable.
    std::mt19937 random(7);
    auto pick = [&](qsizetype n) {
        // Both bounds are included, so n must be at least 1; the callers check the list size for
        // that.
        return std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
    };
    m_list.setEntries({"/m/A", "/m/b", "/m/a"});
    for (int step = 0; step < 3000; ++step) {
        const qsizetype n = m_list.count();
        switch (pick(6)) {
        case 0:
        case 1:
            if (n > 1) {
                const qsizetype a = pick(n - 1);
                // Exchanges neighbours only. Since a is at most n - 2, a + 1 is still a valid row.
                m_list.exchange(a + 1, a);
            }
            break;
        case 2:
            if (n > 0)
                m_list.remove(pick(n));
            break;
        case 3:
        case 4:
            m_list.append(names.at(pick(names.size())));
            break;
        default:
            // Reached in one step of six and then taken once in twenty, so a reset comes about
            // every 120 steps and the list has time to grow between them.
            if (pick(20) == 0)
                m_list.setEntries(n > 0 ? QStringList{m_list.at(0)} : QStringList{});
            break;
        }
        for (const QString &name : names) {
            const QStringList &entries = m_list.entries();
            qsizetype expected = -1;
            for (qsizetype i = 0; i < entries.size() && expected < 0; ++i)
                if (entries.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    expected = i;
            ASSERT_EQ(m_list.indexOf(name), expected) << "step " << step;
        }
    }
}

TEST_F(PlayListModelTest, ExchangeCarriesPersistentIndexesWithTheEntry) {
    m_list.setEntries({"/a", "/b", "/c"});
    // Follows the entry /c, not row 2, so each exchange must move it along.
    QPersistentModelIndex selected(m_list.index(2));
    m_list.exchange(2, 1);
    EXPECT_EQ(selected.row(), 1);
    EXPECT_EQ(m_list.entries(), QStringList({"/a", "/c", "/b"}));
    m_list.exchange(1, 0);
    EXPECT_EQ(selected.row(), 0);
    EXPECT_EQ(m_list.entries(), QStringList({"/c", "/a", "/b"}));
}

TEST_F(PlayListModelTest, PurgeMissingKeepsExistingFilesInOrderWithDuplicates) {
    const QString a = touch(QStringLiteral("a.avi"));
    const QString b = touch(QStringLiteral("b.avi"));
    // The list mixes a missing file, an empty path and a folder with real files; only the real
    // ones survive, and b keeps both of its places.
    m_list.setEntries(
        {path(QStringLiteral("gone.avi")), b, QString(), a, path(QStringLiteral("Folder.avi")), b});
    m_list.purgeMissing();
    EXPECT_EQ(m_list.entries(), QStringList({b, a, b}));
    // The first b was at row 1 before the purge, so the lookup must follow the new rows.
    EXPECT_EQ(m_list.indexOf(b), 0);
}

TEST(PlayListModel, DisplayNameDropsTheFolderAndTheLastExtension) {
    // Only the last dot of the file name counts: holiday.2004.mpg keeps .2004, the dot in a.dir is
    // ignored, and .hidden leaves nothing before its dot.
    const struct {
        const char *path;
        const char *name;
    } cases[] = {
        {"D:/clips/holiday.2004.mpg", "holiday.2004"},
        {"/media/clips/README", "README"},
        {"/media/a.dir/noext", "noext"},
        {"/media/clip.", "clip"},
        {"relative.avi", "relative"},
        {"/media/.hidden", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlayListModel::displayName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name))
            << c.path;
}

TEST_F(PlayListModelTest, TenThousandFilesAreAddedAndFound) {
    QStringList paths;
    for (int i = 0; i < 10000; ++i)
        paths << touch(QStringLiteral("clip%1.avi").arg(i));
    // Each add also looks for a duplicate; comparing with every earlier entry would take about 50
    // million comparisons here.
    for (const QString &p : paths)
        ASSERT_TRUE(m_list.addFile(p));
    EXPECT_EQ(m_list.count(), 10000);
    EXPECT_EQ(m_list.indexOf(paths.last().toUpper()), 9999);
    EXPECT_FALSE(m_list.addFile(paths.first().toUpper()));
    EXPECT_EQ(m_list.count(), 10000);
}

} // namespace
