#pragma once

#include <memory>

#include "media/PreviewSource.h"

// Previews from a pipeline of their own, apart from playback: playbin with the
// video stream only (no sound device, no subtitles, one decoding thread), decoders
// told to decode at a reduced size where the codec can, and every picture scaled
// to `width` pixels across (display aspect kept) before it leaves the pipeline.
// The pipeline stays paused between requests; a request is a flushing key-frame
// seek answered with the picture the pipeline prerolls. The waiting happens on a
// thread of the source's own, which lives from the first request to release().
class GstPreviewSource : public PreviewSource {
    Q_OBJECT
public:
    explicit GstPreviewSource(int width, QObject *parent = nullptr);
    ~GstPreviewSource() override;

    void request(const QString &path, RefTime position) override;
    void release() override;

private:
    class Worker;

    const int m_width;
    std::unique_ptr<Worker> m_worker;
    // Answers of a released worker still queued for the GUI thread are dropped.
    quint64 m_generation = 0;
};
