#include <QFile>
#include <gtest/gtest.h>

#include "e2e/E2eHarness.h"
#include "e2e/Printers.h"

namespace {

using namespace std::chrono_literals;

// The keys and values of one section of an INI file, in file order ("key=value").
QStringList sectionLines(const QString &path, const QString &name) {
    QFile file(path);
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    bool inside = false;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inside =
                line.compare(QLatin1Char('[') + name + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

// The stored playlist as the file holds it: "Count=n" and the "Item<i>=" lines.
QStringList storedList(const QStringList &paths) {
    QStringList lines{QStringLiteral("Count=%1").arg(paths.size())};
    for (int i = 0; i < paths.size(); ++i)
        lines << QStringLiteral("Item%1=%2").arg(i).arg(paths[i]);
    return lines;
}

class PlaylistStorage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.startDisplay()) << h.error().toStdString();
        ball = h.copyMedia(QStringLiteral("short2.avi"));
        bars = h.copyMedia(QStringLiteral("short1.avi"));
        ASSERT_FALSE(ball.isEmpty() || bars.isEmpty());
    }
    void start(const QStringList &arguments) {
        ASSERT_TRUE(h.startPlayer(arguments)) << h.error().toStdString();
    }
    // The playlist panel, which must be showing.
    QString shownPanel() {
        const auto found = h.findPanel(QStringLiteral("Playlist"), E2eHarness::PlaylistSize, 10s);
        EXPECT_TRUE(found) << "the playlist panel does not show";
        return found.value_or(QString());
    }
    // The rows of the panel's list that show a name: lime text on the black list.
    int rowsShown(const QString &panel) {
        const QRect list = h.windowGeometry(panel).adjusted(21, 35, 0, 0);
        const QImage shot = h.screenshot();
        int rows = 0;
        for (int row = 0; row < 10; ++row) {
            const QRect text(list.left(), list.top() + row * 13 + 1, 300, 11);
            rows += E2eHarness::countPixels(shot, text, &E2eHarness::lime) > 10 ? 1 : 0;
        }
        return rows;
    }
    void press(const QString &window, const QString &keys) {
        ASSERT_TRUE(h.sendKeys(window, keys)) << h.error().toStdString();
    }
    void quit() {
        ASSERT_NO_FATAL_FAILURE(press(h.mainWindow(), QStringLiteral("alt+x")));
        ASSERT_EQ(h.waitForExit(), std::optional<int>(0)) << h.error().toStdString();
    }
    QStringList stored() const {
        return sectionLines(h.settingsPath(), QStringLiteral("PLAYLIST.lstFiles_Items"));
    }

    E2eHarness h;
    QString ball, bars;
};

TEST_F(PlaylistStorage, TheListComesBackAfterARestartWithoutTheFilesThatAreGone) {
    // First run: two files, the panel closed, then the program ended.
    ASSERT_NO_FATAL_FAILURE(start({ball, bars}));
    QString panel = shownPanel();
    ASSERT_FALSE(panel.isEmpty());
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 5s));
    EXPECT_EQ(stored(), storedList({ball, bars})) << "closing the panel writes the list";
    ASSERT_NO_FATAL_FAILURE(quit());

    // Second run without files: the panel opens on the stored list, and again at Ctrl+L.
    // Ending the program with it open writes it once more, marked visible.
    ASSERT_NO_FATAL_FAILURE(start({}));
    panel = shownPanel();
    ASSERT_FALSE(panel.isEmpty());
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return !h.isViewable(panel); }, 5s));
    ASSERT_NO_FATAL_FAILURE(press(h.mainWindow(), QStringLiteral("ctrl+l")));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return h.isViewable(panel); }, 5s))
        << "Ctrl+L does not show the panel";
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return rowsShown(panel) == 2; }, 3s))
        << "the panel shows " << rowsShown(panel) << " rows";
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(stored(), storedList({ball, bars}));
    EXPECT_TRUE(sectionLines(h.settingsPath(), QStringLiteral("PLAYLIST"))
                    .contains(QStringLiteral("Visible=1")));

    // A stored file deleted between runs is gone at the next showing.
    ASSERT_TRUE(QFile::remove(bars));
    ASSERT_NO_FATAL_FAILURE(start({}));
    panel = shownPanel();
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return rowsShown(panel) == 1; }, 3s))
        << "the panel shows " << rowsShown(panel) << " rows";
    ASSERT_NO_FATAL_FAILURE(press(panel, QStringLiteral("Escape")));
    EXPECT_TRUE(E2eHarness::waitUntil([&] { return stored() == storedList({ball}); }, 5s))
        << stored().join(u' ').toStdString();
}

} // namespace
