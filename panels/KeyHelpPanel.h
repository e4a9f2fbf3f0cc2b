#pragma once

#include <QList>
#include <QPair>

#include "panels/OverlayPanel.h"

class QLabel;

// The key help panel (F1): every key of the player with what it does, in two
// columns over the video. Centred on the video window; Esc, Enter and the loss
// of activation close it. GUI thread only.
class KeyHelpPanel : public OverlayPanel {
    Q_OBJECT
public:
    explicit KeyHelpPanel(PanelHost &host, QWidget *parent = nullptr);
    ~KeyHelpPanel() override;

    // The keys and what they do, in the order shown.
    static const QList<QPair<QString, QString>> &keys();

    QLabel *const title;
    QLabel *const keyColumn;
    QLabel *const actionColumn;
};
