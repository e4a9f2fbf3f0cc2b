#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The main window's pictures, drawn in code: the 14 button pictures (16 × 15) and
// the two volume meter pictures (104 × 23).
namespace ButtonImages {

constexpr int Count = 14;
// imgButtons[index]; a null icon for an index outside 0..13.
QIcon icon(int index);

// m_volumeMeter: image 0 the empty meter (green bars), image 1 the full one (lime bars),
// with the transparent pixels filled with `background` (no colour: black).
QImage volumeMeter(int index, const QColor &background);

} // namespace ButtonImages
