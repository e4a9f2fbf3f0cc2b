#pragma once

#include <span>
#include <vector>

#include <QSize>

#include "video/OverlayBlend.h"

typedef struct _GstBuffer GstBuffer;
typedef struct _GstCaps GstCaps;
typedef struct _GstElement GstElement;
typedef struct _GstQuery GstQuery;

// Subtitles reach the frame sink as pictures attached to each video buffer
// (GstVideoOverlayCompositionMeta) instead of blended into it: the sink tells
// the renderers the size the picture is shown at, they draw the text at that
// size, and the frame converter blends it on after scaling the picture.
namespace gstoverlay {

// `caps` (taken) once as they are and once more with the overlay composition
// feature, which renderers need before they attach instead of blending.
GstCaps *withOverlayFeature(GstCaps *caps);
// Answers an allocation query that carries the feature: attached overlays are
// taken, and best drawn for a whole picture shown at `shown` (empty: its own size).
void offerOverlays(GstQuery *query, QSize shown);
// Makes every renderer in `bin` that draws at the shown size ask for it again
// at its next picture.
void askForRenderSize(GstElement *bin);

// The overlay pictures attached to a buffer, their pixels readable while this lives.
class AttachedOverlays {
public:
    explicit AttachedOverlays(GstBuffer *buffer);
    ~AttachedOverlays();
    AttachedOverlays(const AttachedOverlays &) = delete;
    AttachedOverlays &operator=(const AttachedOverlays &) = delete;

    std::span<const OverlayPicture> pictures() const { return m_pictures; }

private:
    struct Mapped; // a pixel buffer, referenced and mapped
    std::vector<OverlayPicture> m_pictures;
    std::vector<Mapped> m_mapped;
};

} // namespace gstoverlay
