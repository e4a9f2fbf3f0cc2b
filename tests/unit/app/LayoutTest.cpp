#include <QApplication>
#include <QMenuBar>
#include <QToolBar>

#include "WindowFixture.h"
#include "app/ButtonImages.h"
#include "app/WindowPlacement.h"
#include "widgets/Action.h"
#include "widgets/SeekBar.h"
#include "widgets/VideoWindow.h"

namespace {

using LayoutTest = WindowFixture;

TEST_F(LayoutTest, AboutTextCreditsFrameworkWidgetsAndCompilerInNineLines) {
    // The fake graph names no framework.
    const QString expected = QStringLiteral("qim's mediaplayer\r"
                                            "==================\r"
                                            "Version: V20030526\r"
                                            "\r"
                                            "My Mediaplayer with Playlist and Marker-Support.\r"
                                            "Created with:\r"
                                            " \r"
                                            " Qt ") +
                             QLatin1String(qVersion()) + QStringLiteral("\r GCC ") +
                             QLatin1String(__VERSION__) + QStringLiteral("\r");
    EXPECT_EQ(window->aboutText(), expected);
    EXPECT_FALSE(window->aboutText().contains(QLatin1Char('\n')));
}

TEST_F(LayoutTest, OpenDialogOffersPlainPatternsInTheirOrder) {
    EXPECT_EQ(window->openDialog().qtNameFilters(),
              QStringList({"Video-Files (*.avi *.mpg *.mpeg *.mp4 *.mkv *.webm *.mov *.ogv)",
                           "MPEG (*.mpg *.mpeg)", "AVI (*.avi)", "MP3 (*.mp3)", "WAV (*.wav)",
                           "MIDI (*.midi *.mid)", "All (*)"}));
    EXPECT_EQ(window->openDialog().filterIndex, 1);
}

TEST_F(LayoutTest, OpenDialogStartsInTheLoadedFilesFolderUntilAFileIsChosenInIt) {
    window->OpenMedia(mediaFile(QStringLiteral("a.avi")));
    QString startFolder;
    window->setDialogScript([&](const OpenDialog &dialog) {
        startFolder = dialog.startFolder();
        return std::optional<QString>();
    });
    window->openAction->trigger();
    EXPECT_EQ(startFolder, dir.path() + QLatin1Char('/'));
}

TEST_F(LayoutTest, DesignSizeGivesBarsOfTheirHeightAndTheVideoTheRest) {
    window->resize(848, 478);
    QApplication::processEvents();
    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("toolBar"));
    auto *panel = window->findChild<QWidget *>(QStringLiteral("seekBarPanel"));
    ASSERT_TRUE(toolBar && panel);
    EXPECT_EQ(window->menuBar()->height(), 20);
    EXPECT_EQ(toolBar->height(), 37);
    EXPECT_EQ(panel->height(), 31);
    EXPECT_EQ(window->videoWindow().size(), QSize(848, 390));
}

TEST_F(LayoutTest, BarsTakeTheSystemsColourNotTheWindowsLightBlue) {
    window->resize(848, 478);
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    const QColor bar = QApplication::palette().color(QPalette::Button);
    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("toolBar"));
    auto *panel = window->findChild<QWidget *>(QStringLiteral("seekBarPanel"));
    ASSERT_TRUE(toolBar && panel);
    // The styles shade bars a little; light blue is far from any shade of grey.
    const auto nearBar = [&](QPoint p) {
        const QColor c = shot.pixelColor(p);
        return std::abs(c.red() - bar.red()) <= 12 && std::abs(c.green() - bar.green()) <= 12 &&
               std::abs(c.blue() - bar.blue()) <= 12;
    };
    // Right of the last button, the panel's corner beside the seek bar, the menu bar's end.
    EXPECT_TRUE(nearBar(toolBar->mapTo(window.get(), QPoint(toolBar->width() - 4, 18))));
    EXPECT_TRUE(nearBar(panel->mapTo(window.get(), QPoint(panel->width() - 1, 1))));
    EXPECT_TRUE(nearBar(QPoint(window->width() - 4, window->menuBar()->height() / 2)));
}

// The first-start placement keeps the whole window (with a frame like the design's)
// on the screen's available area.
struct PlacementCase {
    const char *name;
    QRect available;
    QRect expected;
};

class DesignPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(DesignPlacementTest, WindowStaysInsideTheAvailableArea) {
    EXPECT_EQ(designClientRect(GetParam().available), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, DesignPlacementTest,
    ::testing::Values(PlacementCase{"RoomyScreen", {0, 0, 1280, 800}, {235, 188, 848, 478}},
                      PlacementCase{"NoScreen", {}, {235, 188, 848, 478}},
                      // 1024 - 856 = 168 for the frame, 4 more to the client area.
                      PlacementCase{"Narrow1024x768", {0, 0, 1024, 740}, {172, 188, 848, 478}},
                      // 568 - 512 = 56 for the frame, 30 more for the title bar.
                      PlacementCase{"Low1024x600", {0, 0, 1024, 568}, {172, 86, 848, 478}},
                      PlacementCase{"SecondScreen", {1280, 32, 1024, 568}, {1284, 118, 848, 478}},
                      PlacementCase{"SmallerThanTheDesign", {0, 0, 800, 480}, {4, 30, 792, 446}}),
    [](const auto &p) { return std::string(p.param.name); });

// On a screen of two device pixels per pixel the button pictures are drawn at that
// size (32 x 30), not handed out at 16 x 15 for the tool bar to enlarge.
TEST(ButtonPictures, AreDrawnForTheScreensScale) {
    const QImage stop = ButtonImages::icon(4).pixmap(QSize(16, 15), 2.0).toImage();
    ASSERT_EQ(stop.size(), QSize(32, 30));
    // The square covers 4..11 x 3..10 at scale 1, so 8..23 x 6..21 at scale 2.
    EXPECT_EQ(qAlpha(stop.pixel(7, 12)), 0);
    EXPECT_EQ(stop.pixel(8, 12), qRgb(0, 0, 0));
    EXPECT_EQ(stop.pixel(23, 21), qRgb(0, 0, 0));
    EXPECT_EQ(qAlpha(stop.pixel(24, 21)), 0);
    const QImage plain = ButtonImages::icon(4).pixmap(QSize(16, 15), 1.0).toImage();
    EXPECT_EQ(plain.size(), QSize(16, 15));
}

} // namespace
