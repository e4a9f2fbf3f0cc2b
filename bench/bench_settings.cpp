#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "bench/BenchPanelHost.h"
#include "panels/PlayListPanel.h"
#include "playlist/PlayListModel.h"
#include "settings/WindowStorage.h"

namespace {

// A playlist window whose list of 10,000 entries is kept in the settings file,
// beside another window's section, as the program keeps its playlist.
struct PlaylistWindow {
    PlaylistWindow() {
        for (int i = 0; i < 10'000; ++i)
            items
                << QStringLiteral("/home/user/Videos/Series %1/Episode %2.avi").arg(i / 100).arg(i);
        storage->setSettingsFile(dir.filePath(QStringLiteral("qimsplayer.INI")));
        storage->setSettingsSection(QStringLiteral("PLAYLIST"));
        storage->addStoredProp(StoredProperty::textList(
            QStringLiteral("lstFiles.Items"), [this] { return items; },
            [this](const QStringList &list) { items = list; }));
        storage->setActive(true);
        window.show();
        window.close();
    }

    QTemporaryDir dir;
    QWidget window;
    WindowStorage *storage = new WindowStorage(&window);
    QStringList items;
};

void BM_SaveTenThousandItemList(benchmark::State &state) {
    PlaylistWindow playlist;
    for (auto _ : state) {
        state.PauseTiming();
        playlist.window.show();
        playlist.window.hide();
        state.ResumeTiming();
        playlist.window.close();
    }
}
BENCHMARK(BM_SaveTenThousandItemList)->Unit(benchmark::kMillisecond);

void BM_RestoreTenThousandItemList(benchmark::State &state) {
    PlaylistWindow playlist;
    for (auto _ : state) {
        playlist.items.clear();
        playlist.window.show();
        playlist.window.hide();
    }
    if (playlist.items.size() != 10'000)
        state.SkipWithError("the list did not come back");
}
BENCHMARK(BM_RestoreTenThousandItemList)->Unit(benchmark::kMillisecond);

// The playlist panel itself with 10,000 entries naming real files: the restore at a
// showing reads the file once and then checks each entry's file (PurgeMissing); the
// save at a closing writes the file once.
struct PlaylistPanel {
    PlaylistPanel() {
        QStringList entries;
        for (int i = 0; i < 10'000; ++i) {
            const QString path = media.filePath(QStringLiteral("Episode %1.avi").arg(i));
            if (!QFile(path).open(QIODevice::WriteOnly))
                qFatal("cannot create %s", qPrintable(path));
            entries << path;
        }
        form.items().setEntries(entries);
        form.storage->restoreNow(); // nothing stored yet: the entries stay
        form.storage->saveNow();
    }

    QTemporaryDir media;
    QTemporaryDir settings;
    BenchPanelHost host;
    PlayListPanel form{host, settings.filePath(QStringLiteral("qimsplayer.INI"))};
};

void BM_PlaylistPanelSave(benchmark::State &state) {
    PlaylistPanel panel;
    for (auto _ : state)
        panel.form.storage->saveNow();
}
BENCHMARK(BM_PlaylistPanelSave)->Unit(benchmark::kMillisecond);

void BM_PlaylistPanelRestoreAndPurge(benchmark::State &state) {
    PlaylistPanel panel;
    for (auto _ : state) {
        state.PauseTiming();
        panel.form.items().clear();
        state.ResumeTiming();
        panel.form.storage->restoreNow();
    }
    if (panel.form.items().count() != 10'000)
        state.SkipWithError("the list did not come back");
}
BENCHMARK(BM_PlaylistPanelRestoreAndPurge)->Unit(benchmark::kMillisecond);

} // namespace
