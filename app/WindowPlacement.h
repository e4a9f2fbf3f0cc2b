#pragma once

#include <QRect>

// The main window's client rectangle before any placement is restored: the design
// place (left 235, top 188, 848 x 478 inside an outer frame of 856 x 512), moved,
// and shrunk where the screen is smaller, so that the whole window lies inside the
// screen's `available` area. An empty area leaves the design place.
QRect designClientRect(const QRect &available);
