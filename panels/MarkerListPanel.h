#pragma once

#include <QStyle>

#include "panels/OverlayPanel.h"

class FlatButton;
class MarkerList;
class PanelListBox;
class QLabel;
class QPainter;
class QStringListModel;

// The marker list panel: one line per record of the loaded file's markers in list order, and a
// seek to the marker of the line picked. It changes no marker. Centred on the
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
    PanelListBox *const lstMarker;
    FlatButton *const BtnOK;

    // Lists the markers as "number  time text  name", in list order, nothing
    // selected. A marker whose position has no time text stops the filling with
    // the error, the lines before it listed.
    void FillList();
    // The marker list was emptied and filled again (another file was loaded):
    // while open, the panel lists the new markers, so a line always stands for a
    // marker of the loaded file.
    void MarkersReplaced();

    // Event handlers; they may throw (the error guard that called them reports it).
    void BtnOKClick();
    void lstMarkerDblClick();
    void lstMarkerDrawItem(QPainter &canvas, int index, const QRect &rect, QStyle::State state);

protected:
    void FormShow() override;

private:
    const MarkerList &m_markers;
    QStringListModel *m_lines;
};
