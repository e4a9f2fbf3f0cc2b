#pragma once

#include <QRect>
#include <QSize>

// Aspect modes of the video window, as the player's menus number them.
enum TRatioModes { rmStretched = 0, rmLetterBox = 1, rmCrop = 2 };

// Where the picture goes in the video window: the aspect modes and the digital
// zoom as plain geometry in whole pixels. No state; any thread.
namespace VideoGeometry {

// The part of the picture that is shown, in picture pixels.
struct Placement {
    QRect source;
    // Where `source` lands in the window; empty when nothing is shown.
    QRect target;
    bool operator==(const Placement &) const = default;
};

// The central part of a `video`-sized picture that digital zoom `zoom` (0..99)
// keeps: width Wv - zoom*Wv/100, height Hv - zoom*Hv/100, centred, every step
// cut to whole pixels. An empty `video` gives an empty rectangle.
QRect zoomSourceRect(QSize video, int zoom);

// Places the picture part `source` in a window area of `area` in aspect mode
// `mode` (TRatioModes): stretched fills the area; letter box shows the whole part
// with its aspect ratio, centred (the rest are bars); crop fills the area with the
// aspect ratio kept by narrowing the source to the centre. The target always lies
// inside the area.
Placement place(QSize area, QRect source, int mode);

} // namespace VideoGeometry
