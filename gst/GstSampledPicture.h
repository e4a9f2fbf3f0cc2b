#pragma once

#include <memory>

#include <QMutex>

#include "video/FrameConverter.h"
#include "video/FrameMailbox.h"

typedef struct _GstSample GstSample;

namespace gstvideo {

// The frame sink's converter, shared by the graph, which sets the colour
// controls, and the pictures it posted, which convert on the GUI thread.
struct SharedConverter {
    QMutex mutex;
    FrameConverter converter;
};

// A decoded picture of the frame sink, posted unconverted: it holds its sample
// and converts it when shown, with the colour controls and subtitles in force
// then. Any thread.
class SampledPicture final : public UnconvertedPicture {
public:
    // Takes a reference to `sample`.
    SampledPicture(GstSample *sample, std::shared_ptr<SharedConverter> converter);
    ~SampledPicture() override;
    SampledPicture(const SampledPicture &) = delete;
    SampledPicture &operator=(const SampledPicture &) = delete;

    QSize displaySize() const override { return m_displaySize; }
    bool convertInto(const QRect &source, QImage &out) const override;

private:
    GstSample *const m_sample;
    const std::shared_ptr<SharedConverter> m_converter;
    const QSize m_displaySize;
};

} // namespace gstvideo
