#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <gst/gst.h>

// Changes a pipeline's state on a thread of its own, so that the GUI thread
// waits for it at most a bounded time, or not at all.
//
// Going up opens the file, which blocks on a pipe with no writer yet or a slow
// mount; going down waits for every streaming thread to let go of its stream
// lock, and an element stuck on a damaged file may never let go. Such a
// pipeline is abandoned: its thread goes on waiting, and once the change has
// returned (if ever) it takes the pipeline down to NULL, runs what the owner
// left with it and drops its reference.
class GstStateThread {
public:
    // Starts taking `pipeline` (a reference is kept) to `state`. On the thread,
    // `prepare` (when given) runs first and may call the change off (false);
    // `done` (when given) runs once the change returned, with its result
    // (GST_STATE_CHANGE_FAILURE when called off), abandoned or not.
    GstStateThread(GstElement *pipeline, GstState state, std::function<bool()> prepare = {},
                   std::function<void(GstStateChangeReturn)> done = {});
    // Waits at most `bound` for the change to return; true once it has.
    bool waitFor(std::chrono::milliseconds bound);
    // Leaves the pipeline to the thread, which runs `afterwards` once the
    // pipeline is down, then drops its reference.
    void abandon(std::function<void()> afterwards);

    // The pipelines abandoned and not freed yet, in this process.
    static int abandonedCount();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
