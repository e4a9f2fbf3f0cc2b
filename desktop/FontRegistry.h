#pragma once

// Makes the font faces the windows are designed with available: the free,
// metric-compatible "Tahoma" (regular and bold) and "MS Sans Serif" of Debian's
// fonts-wine package are registered as application fonts when installed, and
// "Verdana" (and any face that could not be registered) falls back to DejaVu Sans.
// Call once on the GUI thread after the QApplication exists and before any window
// is built. Missing files are no error.
void registerPlatformFonts();
