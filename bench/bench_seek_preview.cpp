// bench_seek_preview CLIP SECONDS: how long a seek-bar preview takes to show, from
// the hover to the popup painted with the picture of that time, on the real
// preview pipeline (QT_QPA_PLATFORM=offscreen will do). Prints, in milliseconds:
//   start    the first preview after the source was released (pipeline start),
//            median of 5
//   hover    20 positions spread over the clip, visited out of order so every one
//            is a seek away from the last, pipeline open, each hovered once the
//            previewer's gap between requests has passed (a pointer that moved on
//            sooner waits out the rest of the gap): median, fastest, slowest
//   cpu      the process's CPU time per hover of those 20 (every thread, the
//            popup's painting included)
//   cached   the same 20 hovered again: median
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "gst/GstPreviewSource.h"
#include "widgets/SeekPreviewPopup.h"
#include "widgets/SeekPreviewer.h"

namespace {

constexpr RefTime kSecond = 10'000'000;
constexpr int kPositions = 20;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_seek_preview CLIP SECONDS\n");
        return 2;
    }
    const QString clip = QString::fromLocal8Bit(argv[1]);
    const RefTime duration = static_cast<RefTime>(std::atof(argv[2]) * kSecond);

    GstPreviewSource source(160);
    SeekPreviewer previewer(&source);
    QWidget window;
    window.resize(800, 500);
    window.show();
    SeekPreviewPopup popup(&window);
    popup.setAnchor({400, 400});
    QEventLoop waiting;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setInterval(20'000);
    QObject::connect(&deadline, &QTimer::timeout, &waiting, &QEventLoop::quit);
    bool shown = false;
    QObject::connect(&previewer, &SeekPreviewer::previewChanged,
                     [&](RefTime position, const QImage &picture, bool current) {
                         popup.showPreview(picture, QString::number(position / kSecond));
                         popup.repaint();
                         shown = current && !picture.isNull();
                         if (shown)
                             waiting.quit();
                     });
    // Milliseconds from the hover to its picture painted; -1 when none came.
    const auto hover = [&](RefTime position) {
        QElapsedTimer timer;
        timer.start();
        shown = false;
        previewer.hover(position);
        if (!shown) {
            deadline.start();
            waiting.exec();
            deadline.stop();
        }
        return shown ? static_cast<double>(timer.nsecsElapsed()) / 1e6 : -1.0;
    };

    std::vector<double> start;
    for (int round = 0; round < 5; ++round) {
        previewer.setMedia({}, false); // drops the pictures and releases the source
        previewer.setMedia(clip, true);
        start.push_back(hover(duration * (2 * round + 1) / 10));
    }
    previewer.setMedia({}, false);
    previewer.setMedia(clip, true);
    hover(0); // opens the pipeline
    std::vector<RefTime> positions;
    for (int i = 0; i < kPositions; ++i)
        positions.push_back(duration * ((i * 7) % kPositions) / kPositions + kSecond / 3);
    std::vector<double> warm, cached;
    const std::clock_t warmStart = std::clock();

    // Waits out the gap after the last request, as a pointer resting a moment does.
    const auto restAfterRequest = [&] {
        QEventLoop resting;
        QTimer::singleShot(SeekPreviewTiming{}.gap, &resting, &QEventLoop::quit);
        resting.exec();
    };
    for (RefTime position : positions) {
        restAfterRequest();
        warm.push_back(hover(position));
    }
    const double cpuPerPreview =
        1000.0 * static_cast<double>(std::clock() - warmStart) / CLOCKS_PER_SEC / kPositions;
    for (RefTime position : positions)
        cached.push_back(hover(position));
    if (std::min({*std::min_element(start.begin(), start.end()),
                  *std::min_element(warm.begin(), warm.end())}) < 0) {
        std::fprintf(stderr, "a preview did not come\n");
        return 1;
    }
    std::printf("start   median %.1f ms (of %zu)\n", median(start), start.size());
    std::printf("hover   median %.1f ms, fastest %.1f, slowest %.1f (of %d positions)\n",
                median(warm), *std::min_element(warm.begin(), warm.end()),
                *std::max_element(warm.begin(), warm.end()), kPositions);
    std::printf("cpu     %.1f ms of the process's CPU time per preview (all threads)\n",
                cpuPerPreview);
    std::printf("cached  median %.2f ms\n", median(cached));
    return 0;
}
