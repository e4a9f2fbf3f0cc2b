#pragma once

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "gst/GstMediaGraph.h"

// What the pipeline's streaming threads reach the graph through. A pipeline the
// graph abandons may wake up later: cut off, it can touch neither the graph nor
// the pipeline that replaced it. Lives as long as the pipeline.
struct GstMediaGraph::Link {
    explicit Link(GstMediaGraph *owner) : graph(owner) {}

    // Runs `use` with the graph unless the pipeline was cut off.
    template <typename Use> void withGraph(Use use) {
        std::shared_lock lock(mutex);
        if (graph)
            use(*graph);
    }
    // Once this returns no callback of the pipeline is inside the graph.
    void cut() {
        std::unique_lock lock(mutex);
        graph = nullptr;
    }

    std::shared_mutex mutex;
    GstMediaGraph *graph;
    // Whether the track shown is the subtitle file's, whose cues the renderers
    // mend after a jump (GstFileCues.h).
    std::atomic<bool> cuesFromFile{false};
};
