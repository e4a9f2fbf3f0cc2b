/*
 * Changes a pipeline's state on a detached thread while the owner waits for a bounded time or
 * walks away. Both hold the shared block, so the owner may be destroyed while the thread is still
 * stuck. The block's mutex settles whether the thread finishes or abandon() comes first, and so
 * which of them runs the leftover work.
 */
#include "gst/GstPipelineStop.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

std::atomic<int> abandonedPipelines{0};

} // namespace

struct GstPipelineStop::Shared {
    std::mutex mutex;
    std::condition_variable stopped;
    bool done = false;
    bool abandoned = false;
    std::function<void()> afterwards;
};

GstPipelineStop::GstPipelineStop(GstElement *pipeline, GstState state)
    : m_shared(std::make_shared<Shared>()) {
    // Taken before the thread starts, so the pipeline outlives the caller's own reference.
    gst_object_ref(pipeline);
    std::thread([shared = m_shared, pipeline, state] {
        gst_element_set_state(pipeline, state);
        std::function<void()> afterwards;
        bool abandoned = false;
        {
            std::lock_guard lock(shared->mutex);
            shared->done = true;
            abandoned = shared->abandoned;
            afterwards = std::move(shared->afterwards);
        }
        shared->stopped.notify_all();
        if (afterwards)
            afterwards();
        gst_object_unref(pipeline);
        // Counted down after the reference is dropped, and only if abandon() had counted it up.
        if (abandoned)
            --abandonedPipelines;
    }).detach();
}

bool GstPipelineStop::waitFor(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_shared->mutex);
    return m_shared->stopped.wait_for(lock, bound, [this] { return m_shared->done; });
}

void GstPipelineStop::abandon(std::function<void()> afterwards) {
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->done) {
            m_shared->abandoned = true;
            m_shared->afterwards = std::move(afterwards);
            ++abandonedPipelines;
            return;
        }
    }
    // It stopped just now, after the thread looked for work: nothing is stuck.
    if (afterwards)
        afterwards();
}

int GstPipelineStop::abandonedCount() {
    return abandonedPipelines;
}
