#include "panels/GotoPositionPanel.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>

#include "core/Errors.h"
#include "core/TimeValues.h"
#include "panels/FlatButton.h"
#include "panels/PanelHost.h"
#include "widgets/ErrorGuard.h"

GotoPositionPanel::GotoPositionPanel(PanelHost &host, QWidget *parent)
    : OverlayPanel(host, {.title = QStringLiteral("Goto Position"), .clientSize = QSize(164, 112)},
                   parent),
      title(new QLabel(QStringLiteral("Goto Position"), surface())),
      ScrollTime(new QScrollBar(Qt::Horizontal, surface())), edTime(new QLineEdit(surface())),
      BtnOK(new FlatButton(QStringLiteral("OK"), surface())) {
    setObjectName(QStringLiteral("gotoPositionPanel"));
    placeCaption(title, 56, 8, 63, 13);
    edTime->setGeometry(19, 25, 122, 21);
    ScrollTime->setGeometry(18, 49, 121, 16);
    ScrollTime->setRange(0, 100);
    ScrollTime->setSingleStep(1);
    ScrollTime->setPageStep(1);
    // Keys as on a slider: Right, Page Up and End move towards the end of the media
    // (a Qt scroll bar turns the arrow keys round, so that Right would go back).
    ScrollTime->setInvertedControls(false);
    // A click on the scroll bar gives it the focus, as the arrow keys then need.
    ScrollTime->setFocusPolicy(Qt::StrongFocus);
    BtnOK->setGeometry(20, 70, 121, 25);
    setTabOrder(ScrollTime, edTime);
    setInnerControl(edTime);
    setOkButton(BtnOK);

    connectGuarded(ScrollTime, &QScrollBar::valueChanged, this, [this] { ScrollTimeChange(); });
    connectGuarded(edTime, &QLineEdit::textChanged, this, [this] { edTimeChange(); });
    connectGuarded(BtnOK, &QAbstractButton::clicked, this, [this] { BtnOKClick(); });
}

GotoPositionPanel::~GotoPositionPanel() = default;

void GotoPositionPanel::LoadPosition() {
    ScrollTime->setMinimum(0);
    ScrollTime->setMaximum(RefTimeToSeconds(host().stopPosition()));
    ScrollTime->setValue(RefTimeToSeconds(host().position()));
    edTime->setText(host().TimeText(host().position()));
}

void GotoPositionPanel::ScrollTimeChange() {
    if (!ScrollTime->hasFocus())
        return;
    edTime->setText(host().TimeText(SecondsToRefTime(ScrollTime->value())));
}

void GotoPositionPanel::edTimeChange() {
    RefTime typed = 0;
    try {
        typed = host().ReadTimeText(edTime->text());
    } catch (const Exception &) {
        return; // not (yet) a time: the scroll bar stays where it was
    }
    ScrollTime->setValue(std::min(RefTimeToSeconds(typed), ScrollTime->maximum()));
}

void GotoPositionPanel::BtnOKClick() {
    host().SetPosition(SecondsToRefTime(ScrollTime->value()));
    closePanel();
}

void GotoPositionPanel::FormShow() {
    OverlayPanel::FormShow();
    // The focus goes to the scroll bar the first time, later back to whichever of
    // the two controls had it when the panel closed; it is given after the fill,
    // so that the fill's moves of the scroll bar leave the edit field alone.
    QWidget *focus = focusWidget() == edTime ? static_cast<QWidget *>(edTime) : ScrollTime;
    const auto giveFocus = qScopeGuard([focus] { focus->setFocus(); });
    LoadPosition();
}
