#pragma once

#include <functional>

#include <QList>
#include <QStyle>

#include "markers/ChapterFile.h"
#include "panels/OverlayPanel.h"

class FlatButton;
class QLineEdit;
class QTimer;
class MarkerList;
class PanelListBox;
class QLabel;
class QPainter;
class QStringListModel;

// The marker list panel: one line per record of the loaded file's markers in list order, and a
// seek to the marker of the line picked. The file's own chapters follow below a line of their
// own, read-only. F2 or a slow second click edits a marker's name in place (Enter keeps it,
// Esc drops the edit); the panel hands the checked name to its owner. Centred on the
// video window; Esc and the loss of activation close it without seeking.
// GUI thread only.
class MarkerListPanel : public OverlayPanel {
    Q_OBJECT
public:
    // `markers`: the loaded file's markers, kept by the main window; they outlive the panel.
    MarkerListPanel(PanelHost &host, const MarkerList &markers, QWidget *parent = nullptr);
    ~MarkerListPanel() override;

    QLabel *const title;
    QLabel *const hint;
    PanelListBox *const lineList;
    FlatButton *const okButton;
    // What became of the last name edit, when there is something to tell.
    QLabel *const notice;

    // Stores a checked name for the marker at `index` of the list.
    using Rename = std::function<void(int index, const QString &name)>;
    void setOnRename(Rename rename) { m_onRename = std::move(rename); }
    // The media file's own chapters, listed after the markers; refilled while open.
    void setChapters(const QList<Chapter> &chapters);

    // Opens the name editor on the selected line when it is a marker other than 0.
    void beginNameEdit();
    // Enter: stores the edited name (cut to 30 characters with a notice) and
    // closes the editor; a name the record cannot hold keeps the editor open with
    // the reason. Esc: drops the edit.
    void endNameEdit(bool keep);
    bool editingName() const;
    QLineEdit *nameEditor() const { return m_nameEditor; }

    // Lists the markers as "number  time text  name", in list order, nothing
    // selected. A marker whose position has no time text stops the filling with
    // the error, the lines before it listed.
    void FillList();
    // The marker list was emptied and filled again (another file was loaded):
    // while open, the panel lists the new markers, so a line always stands for a
    // marker of the loaded file.
    void MarkersReplaced();

    // Event handlers; they may throw (the error guard that called them reports it).
    void okClicked();
    void lineListDoubleClicked();
    void drawMarkerRow(QPainter &canvas, int index, const QRect &rect, QStyle::State state);

protected:
    void showSteps() override;
    void keyDown(std::uint16_t &key, TShiftState shift) override;
    void closeStep() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The line that heads the chapters, right after the markers' lines.
    int chapterHeadingRow() const;

    const MarkerList &m_markers;
    QList<Chapter> m_chapters;
    QStringListModel *m_lines;
    Rename m_onRename;
    QLineEdit *m_nameEditor;
    int m_editedRow = -1;
    // A press on the line already selected starts the editor unless a double click follows.
    QTimer *m_slowClick;
};
