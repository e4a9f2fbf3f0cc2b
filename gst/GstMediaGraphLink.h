#pragma once

#include <mutex>
#include <shared_mutex>

#include "gst/GstFrameSink.h"
#include "gst/watches/GstWatch.h"

// What the pipeline's streaming threads reach the graph through: the frame sink
// and the watches' context. A pipeline the graph abandons may wake up later:
// cut off, it can touch neither the graph nor the pipeline that replaced it.
// Lives as long as the pipeline.
class GstGraphLink {
public:
    GstGraphLink(GstFrameSink *frames, const gstwatch::Context &watches)
        : m_frames(frames), m_watches(watches) {}

    // The keyframe watch, made after the link whose frame sink it shows to.
    void setKeyframes(gstwatch::PassingKeyframe *keyframes) { m_watches.keyframes = keyframes; }
    // Runs `use` with the frame sink unless the pipeline was cut off.
    template <typename Use> void withFrames(Use use) {
        std::shared_lock lock(m_mutex);
        if (m_frames)
            use(*m_frames);
    }
    // The watches on an element added anywhere in the pipeline; once cut off,
    // only those that need nothing of the graph.
    void watch(GstElement *element) {
        std::shared_lock lock(m_mutex);
        gstwatch::watchElement(element, m_frames ? m_watches : gstwatch::Context{});
    }
    // Once this returns no callback of the pipeline is inside the graph.
    void cut() {
        std::unique_lock lock(m_mutex);
        m_frames = nullptr;
    }

private:
    std::shared_mutex m_mutex;
    GstFrameSink *m_frames;
    gstwatch::Context m_watches;
};
