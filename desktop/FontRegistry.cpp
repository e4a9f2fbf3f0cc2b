/*
 * Registers font files from a fixed folder and fills the gaps with family substitutions, which Qt
 * consults only when a family itself is missing.
 */
#include "desktop/FontRegistry.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace {

const QString wineFontFolder = QStringLiteral("/usr/share/wine/fonts/");
const QString fallbackFace = QStringLiteral("DejaVu Sans");

// True when the file was found and at least one face in it was registered.
bool registerFile(const QString &fileName) {
    const QString path = wineFontFolder + fileName;
    return QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0;
}

} // namespace

void registerPlatformFonts(qreal devicePixelRatio) {
    const bool tahoma = registerFile(QStringLiteral("tahoma.ttf"));
    // The result is not needed: the substitutions below go by family, judged by the regular file.
    registerFile(QStringLiteral("tahomabd.ttf"));
    // The ratio is tested first, so at 1.25 the bitmap file is not registered and the substitution
    // below takes effect.
    const bool msSansSerif =
        devicePixelRatio == 1.0 && registerFile(QStringLiteral("ms_sans_serif.ttf"));
    if (!tahoma)
        QFont::insertSubstitution(QStringLiteral("Tahoma"), fallbackFace);
    if (!msSansSerif)
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                                  tahoma ? QStringLiteral("Tahoma") : fallbackFace);
    QFont::insertSubstitution(QStringLiteral("Verdana"), fallbackFace);
}
