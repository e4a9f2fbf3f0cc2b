#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <gst/gst.h>

// Takes a pipeline down to a lower state on a thread of its own, so that the GUI
// thread waits for it at most a bounded time.
//
// Going down waits for every streaming thread to let go of its stream lock; an
// element stuck on a damaged file may never let go. Such a pipeline is abandoned:
// its thread goes on waiting, and once the pipeline has stopped (if ever) it runs
// what the owner left with it and drops its reference.
class GstPipelineStop {
public:
    // Starts taking `pipeline` (a reference is kept) to `state` (READY or NULL).
    GstPipelineStop(GstElement *pipeline, GstState state);
    // Waits at most `bound` for the pipeline to get there; true once it has.
    bool waitFor(std::chrono::milliseconds bound);
    // Leaves the pipeline to the thread, which runs `afterwards` once the
    // pipeline has stopped, then drops its reference. Call after waitFor() failed.
    void abandon(std::function<void()> afterwards);

    // The pipelines abandoned and not freed yet, in this process.
    static int abandonedCount();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
