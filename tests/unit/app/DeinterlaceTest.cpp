/*
 * Drives the Control menu's Deinterlace entries and checks that a choice reaches the graph, the
 * check marks and the settings file. A second window over the same file then shows that the choice
 * is read back at start.
 */
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include "WindowFixture.h"

namespace {

using Deinterlacing = MediaGraph::Deinterlacing;

// The stored mode's rules are the core's (tests/unit/player/DeinterlaceTest.cpp); here
// the menu that chooses it.
class DeinterlaceTest : public WindowFixture {
protected:
    // Control -> Deinterlace -> `caption` of `w`.
    static QAction *entry(MainWindow &w, const QString &caption) {
        for (QAction *menu : w.menuBar()->actions()) {
            if (menu->text() != QStringLiteral("Control"))
                continue;
            for (QAction *sub : menu->menu()->actions()) {
                if (sub->text() != QStringLiteral("Deinterlace"))
                    continue;
                for (QAction *item : sub->menu()->actions())
                    if (item->text() == caption)
                        return item;
            }
        }
        // Null when the menu path or caption does not exist; the test asserts on the first lookup
        // before using it.
        return nullptr;
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("test.INI")); }

    // A second window over the same settings file, as at the next start.
    std::unique_ptr<MainWindow> restart(FakeMediaGraph *&fake) {
        // The window owns the graph, so the pointer handed out is good only while the returned
        // window lives.
        auto owned = std::make_unique<FakeMediaGraph>();
        fake = owned.get();
        return std::make_unique<MainWindow>(std::move(owned), settingsPath(), errorBox);
    }
};

TEST_F(DeinterlaceTest, AutomaticUntilChosenThenStoredInASectionOfItsOwn) {
    ASSERT_TRUE(entry(*window, QStringLiteral("Automatic")));
    EXPECT_TRUE(entry(*window, QStringLiteral("Automatic"))->isChecked());
    EXPECT_EQ(graph->deinterlacing(), Deinterlacing::Automatic);
    EXPECT_FALSE(QFile::exists(settingsPath())) << "nothing is written until a mode is chosen";

    entry(*window, QStringLiteral("Off"))->trigger();
    EXPECT_EQ(graph->deinterlacing(), Deinterlacing::Off);
    EXPECT_FALSE(entry(*window, QStringLiteral("Automatic"))->isChecked());
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is compared, so choosing a mode must write this section and nothing else.
    EXPECT_EQ(file.readAll(), QByteArray("[Video]\nDeinterlace=Off\n"));
    file.close();

    FakeMediaGraph *next = nullptr;
    const auto again = restart(next);
    // Read straight after construction, with no file opened: the stored mode is applied at start.
    EXPECT_EQ(next->deinterlacing(), Deinterlacing::Off);
    EXPECT_TRUE(entry(*again, QStringLiteral("Off"))->isChecked());
}

} // namespace
