/*
 * Runs a state change that may block on a detached thread, while the owner waits for a bounded
 * time or walks away. Both hold the same Shared block, so either may finish first. Its mutex
 * settles whether completion or abandonment came first, and so which side runs the leftover
 * callback.
 */
#include "gst/GstStateThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

std::atomic<int> abandonedPipelines{0};

} // namespace

struct GstStateThread::Shared {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool abandoned = false;
    std::function<void()> afterwards;
};

GstStateThread::GstStateThread(GstElement *pipeline, GstState state, std::function<bool()> prepare,
                               std::function<void(GstStateChangeReturn)> done)
    : m_shared(std::make_shared<Shared>()) {
    // Taken before the thread starts, so the caller may drop its own reference once the
    // constructor returns.
    gst_object_ref(pipeline);
    std::thread([shared = m_shared, pipeline, state, prepare = std::move(prepare),
                 done = std::move(done)] {
        const GstStateChangeReturn result = !prepare || prepare()
                                                ? gst_element_set_state(pipeline, state)
                                                : GST_STATE_CHANGE_FAILURE;
        // Runs before the flag is set, so waitFor() returns true only after this callback has
        // finished.
        if (done)
            done(result);
        std::function<void()> afterwards;
        bool abandoned = false;
        {
            std::lock_guard lock(shared->mutex);
            // Setting done and reading abandoned under one lock leaves no gap in which abandon()'s
            // callback could be lost or run twice.
            shared->done = true;
            abandoned = shared->abandoned;
            afterwards = std::move(shared->afterwards);
        }
        shared->returned.notify_all();
        if (abandoned)
            gst_element_set_state(pipeline, GST_STATE_NULL);
        if (afterwards)
            afterwards();
        gst_object_unref(pipeline);
        if (abandoned)
            --abandonedPipelines;
    }).detach();
}

bool GstStateThread::waitFor(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_shared->mutex);
    return m_shared->returned.wait_for(lock, bound, [this] { return m_shared->done; });
}

void GstStateThread::abandon(std::function<void()> afterwards) {
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->done) {
            m_shared->abandoned = true;
            m_shared->afterwards = std::move(afterwards);
            // Counted under the lock, so the thread's decrement cannot come first.
            ++abandonedPipelines;
            return;
        }
    }
    // It returned just now, after the thread looked for work: nothing is stuck.
    if (afterwards)
        afterwards();
}

int GstStateThread::abandonedCount() {
    return abandonedPipelines;
}
