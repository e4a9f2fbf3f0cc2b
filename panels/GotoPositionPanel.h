#pragma once

#include "panels/OverlayPanel.h"

class FlatButton;
class QLabel;
class QLineEdit;
class QScrollBar;

// The goto-position panel: a scroll bar spanning the loaded media in whole
// seconds and an edit field holding a time text, which follow each other; OK
// (or Enter) seeks to the scroll bar's second. Centred on the video window;
// Esc and the loss of activation close it without seeking. It keeps no state
// beyond its controls. GUI thread only.
class GotoPositionPanel : public OverlayPanel {
    Q_OBJECT
public:
    explicit GotoPositionPanel(PanelHost &host, QWidget *parent = nullptr);
    ~GotoPositionPanel() override;

    QLabel *const title;
    QScrollBar *const timeBar; // first in the tab order
    QLineEdit *const timeEdit;
    FlatButton *const okButton;

    // Spans the scroll bar over the stop position's whole seconds, stands it at the
    // current position's and writes that position's time text into the edit field.
    void LoadPosition();

    // Event handlers; they may throw (the error guard that called them reports it).
    // Rewrites the edit field, only while the scroll bar has the focus (so that the
    // program's own moves and the user's typing are left alone).
    void timeBarChanged();
    // Moves the scroll bar to the typed time (at most its maximum); text that is no
    // time leaves everything as it was.
    void timeEditChanged();
    void okClicked();

protected:
    void showSteps() override;
};
