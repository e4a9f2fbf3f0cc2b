/*
 * Builds the playlist panel and joins its list view, the entry model and the settings storage.
 * Showing the panel restores the stored entries, drops those whose files are gone, selects a row,
 * then colours and docks the panel; closing it saves the entries. Buttons, keys, double clicks and
 * drops all change or read the one model, which the list view displays and the storage reads and
 * writes directly. Starting an entry goes through the host, which loads the file and then runs its
 * play/pause command.
 */
#include "panels/PlayListPanel.h"

#include <algorithm>
#include <utility>

#include <QLabel>
#include <QPainter>

#include "panels/FlatButton.h"
#include "panels/PanelHost.h"
#include "panels/PanelListBox.h"
#include "playlist/PlayListModel.h"
#include "settings/WindowStorage.h"
#include "widgets/ErrorGuard.h"
#include "widgets/FileDropTarget.h"
#include "widgets/OpenDialog.h"
#include "widgets/VideoWindow.h"

namespace {

const QColor Lime(0, 255, 0);
const QColor Yellow(255, 255, 0);
constexpr int RowHeight = 13;

const OverlayPanel::Style PlayListStyle{.title = QStringLiteral("Playlist"),
                                        .clientSize = QSize(412, 378),
                                        .placement = PanelGeometry::Placement::RightEdge,
                                        .closesOnDeactivation = false,
                                        .initialColor = Qt::black,
                                        .fontPixels = 13};

} // namespace

PlayListPanel::PlayListPanel(PanelHost &host, const QString &settingsFile, QWidget *parent)
    : OverlayPanel(host, PlayListStyle, parent),
      title(new QLabel(QStringLiteral("Playlist"), surface())),
      addButton(new FlatButton(QStringLiteral("Add Video"), surface())),
      closeButton(new FlatButton(QStringLiteral("X"), surface())),
      fileList(new PanelListBox(surface())),
      okButton(new FlatButton(QStringLiteral("OK"), surface())),
      storage(new WindowStorage(this, WindowStorage::Trigger::Announced)),
      dropTarget(new FileDropTarget(this)), m_items(new PlayListModel(this)) {
    setObjectName(QStringLiteral("playListPanel"));
    title->setFont(panelFont(QStringLiteral("Verdana"), 16));
    placeCaption(title, 182, 10, 60, 18);
    addButton->setGeometry(21, 10, 79, 25);
    closeButton->setGeometry(374, 14, 19, 16);
    fileList->setGeometry(19, 35, 382, 280);
    okButton->setGeometry(158, 330, 121, 25);

    fileList->setModel(m_items);
    fileList->setOwnerDraw(
        RowHeight, [this](QPainter &canvas, int index, const QRect &rect, QStyle::State state) {
            drawFileRow(canvas, index, rect, state);
        });
    fileList->setOnKeyDown(
        [this](std::uint16_t &key, TShiftState shift) { fileListKeyDown(key, shift); });
    fileList->setOnDoubleClick([this] { fileListDoubleClicked(); });
    fileList->setErrorBox(host.errorBox());
    setInnerControl(fileList);
    setColor(Qt::black);
    setOkButton(okButton);

    connectGuarded(okButton, &QAbstractButton::clicked, this, [this] { okClicked(); });
    connectGuarded(addButton, &QAbstractButton::clicked, this, [this] { addClicked(); });
    connectGuarded(closeButton, &QAbstractButton::clicked, this, [this] { closeClicked(); });

    storage->setErrorBox(host.errorBox());
    dropTarget->setErrorBox(host.errorBox());
    storage->setSettingsSection(QStringLiteral("PLAYLIST"));
    storage->setSizeable(false);
    // The storage gets accessors to the model rather than a list of its own, so a save takes the
    // entries as they are then and a restore replaces them all.
    storage->addStoredProp(StoredProperty::textList(
        QStringLiteral("lstFiles.Items"), [this] { return m_items->entries(); },
        [this](const QStringList &entries) { m_items->setEntries(entries); }));
    storage->setOnRestorePlacement([this] { restorePlacement(); });
    setStorageSteps([this] { storage->restoreNow(); }, [this] { storage->saveNow(); });
    dropTarget->setOnDrop([this](const QStringList &paths) { addDroppedFiles(paths); });
    if (!settingsFile.isEmpty()) {
        storage->setSettingsFile(settingsFile);
        storage->setActive(true);
    }
    dropTarget->setTarget(fileList);
}

PlayListPanel::~PlayListPanel() {
    // Written while the list still exists.
    storage->windowDestroying();
}

void PlayListPanel::AddFile(const QString &path) {
    m_items->addFile(path);
}

int PlayListPanel::IndexOfFile(const QString &path) const {
    return static_cast<int>(m_items->indexOf(path));
}

void PlayListPanel::showAtEnd() {
    // The host's command toggles, so it may run only while full screen is on; otherwise it would
    // enter full screen instead of leaving it.
    if (host().videoWindow().fullScreen())
        host().executeFullscreen();
    showPanel();
}

void PlayListPanel::PurgeMissing() {
    m_items->purgeMissing();
}

void PlayListPanel::restorePlacement() {
    PurgeMissing();
}

void PlayListPanel::addDroppedFiles(const QStringList &paths) {
    for (const QString &path : paths)
        AddFile(path);
}

void PlayListPanel::Dock() {
    place();
}

void PlayListPanel::setStorageSteps(std::function<void()> restore, std::function<void()> save) {
    m_restoreStep = std::move(restore);
    m_saveStep = std::move(save);
}

void PlayListPanel::okClicked() {
    const int selected = fileList->itemIndex();
    if (selected >= 0) {
        // OpenMedia adds to the list, so the path is taken out first.
        const QString path = m_items->at(selected);
        host().OpenMedia(path);
        host().executePlayPause();
    }
    // Reached without a selection too, so OK then just closes. If loading or starting throws, this
    // is skipped and the panel stays open with its selection.
    closePanel();
}

void PlayListPanel::fileListDoubleClicked() {
    // The list reports double clicks anywhere on it; without this check one made with nothing
    // selected would close the panel through okClicked.
    if (fileList->itemIndex() >= 0)
        okClicked();
}

void PlayListPanel::addClicked() {
    OpenDialog &dialog = host().openDialog();
    if (!dialog.choose(this))
        return;
    AddFile(dialog.fileName);
    // Keeps the folder with its trailing slash for the next choice: "/videos/a.mkv" gives
    // "/videos/". A name without a slash gives an empty folder, as -1 + 1 takes no characters.
    dialog.initialFolder = dialog.fileName.left(dialog.fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

void PlayListPanel::closeClicked() {
    closePanel();
}

// Runs before the list's own key handling. A key set to 0 stops there; any other, such as plain Up
// or Ctrl+Up on the first row, goes on to the list.
void PlayListPanel::fileListKeyDown(std::uint16_t &key, TShiftState shift) {
    const int s = fileList->itemIndex();
    if (s < 0)
        return;
    // Counted before any change, so after a removal the last row is n - 2. With n = 5, deleting
    // row 4 selects row 3; deleting the only entry gives -1, which clears the selection.
    const int n = static_cast<int>(m_items->count());
    const bool ctrl = shift.testFlag(ShiftKey::Ctrl);
    switch (key) {
    case VK::Up:
        if (ctrl && s > 0) {
            m_items->exchange(s, s - 1);
            // The selection follows the moved entry, so repeated presses carry the same entry
            // further.
            fileList->setItemIndex(s - 1);
            key = 0;
        }
        break;
    case VK::Down:
        if (ctrl && s < n - 1) {
            m_items->exchange(s, s + 1);
            fileList->setItemIndex(s + 1);
            key = 0;
        }
        break;
    case VK::Delete:
        if (ctrl) {
            m_items->clear();
        } else {
            m_items->remove(s);
            // The entry that moved into the place is selected, so Delete can repeat.
            fileList->setItemIndex(std::min(s, n - 2));
        }
        key = 0;
        break;
    default:
        break;
    }
}

void PlayListPanel::drawFileRow(QPainter &canvas, int index, const QRect &rect, QStyle::State) {
    canvas.fillRect(rect, color());
    // An unlisted file gives -1, which matches no row, so nothing is highlighted.
    const bool current = index == IndexOfFile(host().currentFile());
    QFont font = fileList->font();
    font.setBold(current);
    canvas.setFont(font);
    canvas.setPen(current ? Yellow : Lime);
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    PlayListModel::displayName(m_items->at(index)));
}

void PlayListPanel::restoreListAhead() {
    if (m_restoreStep)
        m_restoreStep();
    // Set only once the restore has succeeded; if it throws, the next showing reads the list
    // again.
    m_restoredAhead = true;
}

void PlayListPanel::showSteps() {
    // The flag is cleared as it is tested, so a restore done ahead replaces just one showing's
    // read; later showings read the stored list again.
    if (m_restoreStep && !std::exchange(m_restoredAhead, false))
        m_restoreStep();
    // Must follow the restore, whose purge clears the selection. Selecting the first row gives OK
    // and Enter an entry to act on.
    if (fileList->itemIndex() < 0 && m_items->count() > 0)
        fileList->setItemIndex(0);
    // Replaces the base class's steps, which colour the panel unconditionally; without a graph it
    // keeps the colour it has.
    if (host().graphState() != MediaGraph::NoGraph)
        applyColorKey();
    Dock();
}

void PlayListPanel::closeStep() {
    if (m_saveStep)
        m_saveStep();
}
