#pragma once

#include <utility>

#include <QList>
#include <QString>

#include "panels/OverlayPanel.h"

class QLabel;
class QScrollArea;

// The key help panel (F1): the lines it is given, each the keys and what they do, in
// two columns over the video. Unlike the see-through panels it lies on a dimmed
// backdrop of its own, so it stays legible over a bright picture. It fits the video
// window it opens over, shrinking as that does; the lines scroll when they do not
// fit (arrow and page keys, the wheel). Centred on the video window; Esc, Enter and
// the loss of activation close it. GUI thread only.
class KeyHelpPanel : public OverlayPanel {
    Q_OBJECT
public:
    // The keys, and what they do.
    using Line = std::pair<QString, QString>;

    KeyHelpPanel(PanelHost &host, const QList<Line> &lines, QWidget *parent = nullptr);
    ~KeyHelpPanel() override;

    // The backdrop: black, most of the picture beneath dimmed away.
    static QColor backdrop() { return QColor(0, 0, 0, 216); }
    // The panel's size with every line shown.
    QSize fullSize() const;

    QLabel *const title;
    QScrollArea *const scroller;
    QLabel *const keyColumn;
    QLabel *const actionColumn;

protected:
    // Fits and places the panel; the colour key is left alone.
    void showSteps() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitToVideo();
};
