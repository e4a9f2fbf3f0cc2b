#pragma once

#include <QAbstractButton>

// A flat button: only its caption, in the palette's button text colour, over
// whatever lies beneath it (the panel's background), with no frame or 3D edge.
// It takes no keyboard focus, so the panel's list or edit field keeps it.
class FlatButton : public QAbstractButton {
    Q_OBJECT
public:
    FlatButton(const QString &caption, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
