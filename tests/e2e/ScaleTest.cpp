// The program at the scales of HiDPI screens (QT_SCALE_FACTOR, as a desktop at 150 % or
// 200 % sets it): its texts grow with the scale, not only their spacing.
#include <QImage>
#include <gtest/gtest.h>

#include "e2e/E2eHarness.h"
#include "e2e/Printers.h"

namespace {

// The dark pixels of the menu bar's first titles ("File", "Control", "Aspect Ratio")
// at `scale`: a text drawn at its size grows with the square of the scale.
int menuTitleInk(double scale) {
    E2eHarness h;
    h.setPlayerVariable(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    EXPECT_TRUE(h.startDisplay() && h.startPlayer({})) << h.error().toStdString();
    const QRect main = h.windowGeometry(h.mainWindow());
    const QRect titles(main.topLeft(), QSize(int(170 * scale), int(20 * scale)));
    EXPECT_TRUE(QRect(0, 0, E2eHarness::ScreenWidth, E2eHarness::ScreenHeight).contains(titles))
        << "the menu bar lies off the screen at scale " << scale;
    const int ink =
        E2eHarness::countPixels(h.screenshot(), titles, [](QRgb p) { return qGray(p) < 110; });
    h.terminatePlayer();
    h.waitForExit();
    return ink;
}

TEST(Scale, MenuTextGrowsWithTheScale) {
    const int plain = menuTitleInk(1);
    ASSERT_GT(plain, 100) << "no menu text found";
    for (const double scale : {1.5, 2.0}) {
        const double growth = double(menuTitleInk(scale)) / plain;
        EXPECT_NEAR(growth, scale * scale, 0.35 * scale * scale) << "scale " << scale;
    }
}

} // namespace
