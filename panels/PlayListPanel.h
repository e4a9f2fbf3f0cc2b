#pragma once

#include <cstdint>
#include <functional>

#include <QStyle>

#include "panels/OverlayPanel.h"

class FileDropTarget;
class FlatButton;
class PanelListBox;
class PlayListModel;
class QLabel;
class QPainter;
class WindowStorage;

// The playlist panel: the ordered list of media files the player works through
// by itself. The list's entries are the items of `fileList` (the model below);
// there is no other copy. Docked to the right edge of the video window, coloured
// only while a graph exists, and it stays open when it loses the focus.
// The list is kept in the settings file: read back at every showing, written at
// every closing. Files dragged from other programs onto the list are added.
// GUI thread only.
class PlayListPanel : public OverlayPanel {
    Q_OBJECT
public:
    // `settingsFile`: where the list is kept; empty keeps it nowhere.
    explicit PlayListPanel(PanelHost &host, const QString &settingsFile = QString(),
                           QWidget *parent = nullptr);
    // Writes the list when the panel was not closed since it was last shown.
    ~PlayListPanel() override;

    // Appends `path` if it names an existing regular file not yet listed (letter
    // case ignored); otherwise nothing happens.
    void AddFile(const QString &path);
    // Index of the first entry equal to `path` with letter case ignored, or -1.
    int IndexOfFile(const QString &path) const;
    // After the last entry played to its end (the player's playlist steps decide
    // which entry comes next): leaves full screen, then shows the panel.
    void showAtEnd();
    // Keeps only the entries whose files still exist, in order; clears the selection.
    void PurgeMissing();
    // Moves the panel to the right edge of the video window, centred vertically.
    void Dock();

    // Reads the stored list now (then drops missing files), in place of the read at
    // the next showing: entries added from now until then stay. For files given at
    // start, which join the stored list.
    void restoreListAhead();

    // The entries (`lstFiles.Items`).
    PlayListModel &items() const { return *m_items; }

    // The stored list's restore runs at the start of every showing, its save after
    // every closing; either may throw. Empty functions do nothing. By default they
    // are storage's.
    void setStorageSteps(std::function<void()> restore, std::function<void()> save);

    QLabel *const title;
    FlatButton *const addButton;
    FlatButton *const closeButton;
    PanelListBox *const fileList;
    FlatButton *const okButton;
    // Section PLAYLIST of the settings file, with lstFiles.Items.
    WindowStorage *const storage;
    // Files dragged onto fileList.
    FileDropTarget *const dropTarget;

    // Event handlers; they may throw (the error guard that called them reports it).
    void okClicked();
    void fileListDoubleClicked();
    void addClicked();
    void closeClicked();
    void fileListKeyDown(std::uint16_t &key, TShiftState shift);
    void drawFileRow(QPainter &canvas, int index, const QRect &rect, QStyle::State state);
    void restorePlacement();
    // Adds each dropped path, in the drop's order, as AddFile does.
    void addDroppedFiles(const QStringList &paths);

protected:
    void showSteps() override;
    void closeStep() override;

private:
    PlayListModel *m_items;
    std::function<void()> m_restoreStep;
    std::function<void()> m_saveStep;
    bool m_restoredAhead = false;
};
