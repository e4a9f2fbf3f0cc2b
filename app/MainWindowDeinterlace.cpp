// Control -> Deinterlace: how the graph shows interlaced pictures, kept in the
// settings file's section [Video] as Deinterlace=Automatic, On or Off.
#include <QActionGroup>
#include <QMenu>

#include "app/MainWindow.h"
#include "settings/ProfileFile.h"
#include "settings/WindowStorage.h"
#include "widgets/ErrorGuard.h"

namespace {

using Deinterlacing = MediaGraph::Deinterlacing;

const QString kSection = QStringLiteral("Video");
const QString kKey = QStringLiteral("Deinterlace");

struct ModeName {
    Deinterlacing mode;
    const char *name; // in the menu and in the settings file
};
constexpr ModeName kModes[] = {{Deinterlacing::Automatic, "Automatic"},
                               {Deinterlacing::On, "On"},
                               {Deinterlacing::Off, "Off"}};

void apply(MediaGraph &graph, QActionGroup &entries, Deinterlacing mode) {
    graph.setDeinterlacing(mode);
    for (QAction *entry : entries.actions())
        entry->setChecked(entry->data().toInt() == static_cast<int>(mode));
}

} // namespace

void MainWindow::createDeinterlaceMenu(QMenu *control) {
    QMenu *menu = control->addMenu(QStringLiteral("Deinterlace"));
    m_deinterlaceModes = new QActionGroup(this);
    for (const auto &[mode, name] : kModes) {
        QAction *entry = menu->addAction(QLatin1String(name));
        entry->setCheckable(true);
        entry->setChecked(mode == Deinterlacing::Automatic);
        entry->setData(static_cast<int>(mode));
        m_deinterlaceModes->addAction(entry);
        connectGuarded(entry, &QAction::triggered, this, [this, mode, name] {
            apply(*m_graph, *m_deinterlaceModes, mode);
            // Written at once, so no later save of another section can miss it.
            ProfileFile file(m_storage->settingsFile());
            file.writeString(kSection, kKey, QLatin1String(name));
            file.save();
        });
    }
}

// The stored mode; Automatic when none is stored or the name is unknown.
void MainWindow::restoreDeinterlacing() {
    const QString stored = ProfileFile(m_storage->settingsFile()).readString(kSection, kKey, {});
    Deinterlacing mode = Deinterlacing::Automatic;
    for (const auto &[known, name] : kModes)
        if (stored.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            mode = known;
    apply(*m_graph, *m_deinterlaceModes, mode);
}
