// The playlist with 10,000 entries: adding them, finding the last one, and
// drawing the rows in view; and one composited repaint of the panel over video.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/BenchPanelHost.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "playlist/PlayListModel.h"
#include "widgets/VideoWindow.h"

namespace {

constexpr int Entries = 10000;

// The media files, created once for all benchmarks.
const QStringList &mediaFiles() {
    static QTemporaryDir dir;
    static const QStringList files = [] {
        QStringList paths;
        for (int i = 0; i < Entries; ++i) {
            QFile file(dir.filePath(
                QStringLiteral("Holiday clip %1.avi").arg(i, 5, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot create %s", qPrintable(file.fileName()));
            paths << file.fileName();
        }
        return paths;
    }();
    return files;
}

void BM_AddFileTenThousand(benchmark::State &state) {
    BenchPanelHost host;
    PlayListPanel form(host);
    const QStringList &files = mediaFiles();
    for (auto _ : state) {
        form.items().clear();
        for (const QString &file : files)
            form.AddFile(file);
        benchmark::DoNotOptimize(form.items().count());
    }
    state.SetItemsProcessed(state.iterations() * Entries);
}
BENCHMARK(BM_AddFileTenThousand)->Unit(benchmark::kMillisecond);

void BM_IndexOfFileLast(benchmark::State &state) {
    BenchPanelHost host;
    PlayListPanel form(host);
    form.items().setEntries(mediaFiles());
    const QString last = mediaFiles().last().toUpper();
    for (auto _ : state)
        benchmark::DoNotOptimize(form.IndexOfFile(last));
}
BENCHMARK(BM_IndexOfFileLast);

// A removal shifts the rows; the first look-up afterwards rebuilds the index.
void BM_IndexOfFileAfterDelete(benchmark::State &state) {
    BenchPanelHost host;
    PlayListPanel form(host);
    form.items().setEntries(mediaFiles());
    const QString last = mediaFiles().last();
    for (auto _ : state) {
        form.items().remove(0);
        benchmark::DoNotOptimize(form.IndexOfFile(last));
        state.PauseTiming();
        form.items().setEntries(mediaFiles());
        form.IndexOfFile(last);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IndexOfFileAfterDelete)->Unit(benchmark::kMicrosecond);

// Every visible row is drawn, each asking for the current entry.
void BM_RepaintVisibleRows(benchmark::State &state) {
    BenchPanelHost host;
    host.current = mediaFiles().at(Entries / 2 + 3);
    PlayListPanel form(host);
    form.items().setEntries(mediaFiles());
    form.showPanel();
    form.fileList->setItemIndex(Entries / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(form.fileList->grab());
}
BENCHMARK(BM_RepaintVisibleRows)->Unit(benchmark::kMicrosecond);

// The whole panel drawn with the colour key replaced by the overlay picture.
void BM_RepaintPanelOverVideo(benchmark::State &state) {
    BenchPanelHost host;
    host.showPicture();
    PlayListPanel form(host);
    form.items().setEntries(mediaFiles());
    form.showPanel();
    if (form.color() != host.video.colorKey())
        state.SkipWithError("the panel is not keyed");
    for (auto _ : state)
        benchmark::DoNotOptimize(form.grab());
}
BENCHMARK(BM_RepaintPanelOverVideo)->Unit(benchmark::kMicrosecond);

} // namespace
