#pragma once

#include <optional>

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include "media/MediaGraph.h"

// Asks `graph` to render `path` and spins the event loop until it answers;
// the answer (whether the file plays). For tests and tools that need the
// render done before they go on.
inline bool renderAndWait(MediaGraph &graph, const QString &path) {
    std::optional<bool> answer;
    QObject receiver;
    QObject::connect(&graph, &MediaGraph::rendered, &receiver, [&answer](bool ok) {
        if (!answer)
            answer = ok;
    });
    graph.renderFile(path);
    while (!answer)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *answer;
}

// Asks `graph` to show the subtitle file at `path` and spins the event loop
// until it answers; whether its subtitles are shown.
inline bool loadSubtitlesAndWait(MediaGraph &graph, const QString &path) {
    std::optional<bool> answer;
    QObject receiver;
    QObject::connect(&graph, &MediaGraph::subtitleFileLoaded, &receiver,
                     [&answer](const QString &, bool shown) {
                         if (!answer)
                             answer = shown;
                     });
    if (!graph.loadSubtitleFile(path))
        return false;
    while (!answer)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *answer;
}
