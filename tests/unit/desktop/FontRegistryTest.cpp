/*
 * Registers the platform fonts and checks that the Wine faces then show up in Qt's font database,
 * with bold Tahoma still resolving to Tahoma.
 */
#include "desktop/FontRegistry.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

TEST(FontRegistry, MakesTheWineFacesAvailableWhenInstalled) {
    registerPlatformFonts(1.0);
    if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
        GTEST_SKIP() << "fonts-wine is not installed";
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("Tahoma")));
    EXPECT_TRUE(families.contains(QStringLiteral("MS Sans Serif")));
    QFont bold(QStringLiteral("Tahoma"), 12);
    bold.setBold(true);
    // QFontInfo reports the font really matched, so a substitute family would show here.
    EXPECT_EQ(QFontInfo(bold).family(), QStringLiteral("Tahoma"));
}

} // namespace
