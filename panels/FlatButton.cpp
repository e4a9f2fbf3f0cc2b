/*
 * Draws a clickable caption and leaves the click handling to QAbstractButton.
 */
#include "panels/FlatButton.h"

#include <QPainter>

FlatButton::FlatButton(const QString &caption, QWidget *parent) : QAbstractButton(parent) {
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
}

// An ampersand marking a shortcut letter takes no width, matching the flag used for painting; a 40
// by 13 text asks for 48 by 19.
QSize FlatButton::sizeHint() const {
    return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(8, 6);
}

void FlatButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // A pressed button shows its caption one pixel down and right.
    const QRect area = isDown() ? rect().translated(1, 1) : rect();
    painter.drawText(area, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
