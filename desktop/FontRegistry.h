#pragma once

#include <QtGlobal>

// Makes the font faces the windows are designed with available: the free,
// metric-compatible "Tahoma" (regular and bold) and "MS Sans Serif" of Debian's
// fonts-wine package are registered as application fonts when installed, and
// "Verdana" (and any face that could not be registered) falls back to DejaVu Sans.
// "MS Sans Serif" holds bitmaps of 13, 16 and 20 pixels only: at a `devicePixelRatio`
// other than 1 its letters would be drawn at a bitmap's size with the scaled spacing
// ("F i l e"), so Tahoma (or the fallback) stands for it there. Call once on the GUI
// thread after the QApplication exists and before any window is built, with the
// highest ratio of the screens. Missing files are no error.
void registerPlatformFonts(qreal devicePixelRatio);
