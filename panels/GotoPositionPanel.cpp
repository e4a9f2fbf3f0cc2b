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
      timeBar(new QScrollBar(Qt::Horizontal, surface())), timeEdit(new QLineEdit(surface())),
      okButton(new FlatButton(QStringLiteral("OK"), surface())) {
    setObjectName(QStringLiteral("gotoPositionPanel"));
    placeCaption(title, 56, 8, 63, 13);
    timeEdit->setGeometry(19, 25, 122, 21);
    timeBar->setGeometry(18, 49, 121, 16);
    timeBar->setRange(0, 100);
    timeBar->setSingleStep(1);
    timeBar->setPageStep(1);
    // Keys as on a slider: Right, Page Up and End move towards the end of the media
    // (a Qt scroll bar turns the arrow keys round, so that Right would go back).
    timeBar->setInvertedControls(false);
    // A click on the scroll bar gives it the focus, as the arrow keys then need.
    timeBar->setFocusPolicy(Qt::StrongFocus);
    okButton->setGeometry(20, 70, 121, 25);
    setTabOrder(timeBar, timeEdit);
    setInnerControl(timeEdit);
    setOkButton(okButton);

    connectGuarded(timeBar, &QScrollBar::valueChanged, this, [this] { timeBarChanged(); });
    connectGuarded(timeEdit, &QLineEdit::textChanged, this, [this] { timeEditChanged(); });
    connectGuarded(okButton, &QAbstractButton::clicked, this, [this] { okClicked(); });
}

GotoPositionPanel::~GotoPositionPanel() = default;

void GotoPositionPanel::LoadPosition() {
    timeBar->setMinimum(0);
    timeBar->setMaximum(RefTimeToSeconds(host().stopPosition()));
    timeBar->setValue(RefTimeToSeconds(host().position()));
    timeEdit->setText(host().TimeText(host().position()));
}

void GotoPositionPanel::timeBarChanged() {
    if (!timeBar->hasFocus())
        return;
    timeEdit->setText(host().TimeText(SecondsToRefTime(timeBar->value())));
}

void GotoPositionPanel::timeEditChanged() {
    RefTime typed = 0;
    try {
        typed = host().ReadTimeText(timeEdit->text());
    } catch (const Exception &) {
        return; // not (yet) a time: the scroll bar stays where it was
    }
    timeBar->setValue(std::min(RefTimeToSeconds(typed), timeBar->maximum()));
}

void GotoPositionPanel::okClicked() {
    host().SetPosition(SecondsToRefTime(timeBar->value()));
    closePanel();
}

void GotoPositionPanel::showSteps() {
    OverlayPanel::showSteps();
    // The focus goes to the scroll bar the first time, later back to whichever of
    // the two controls had it when the panel closed; it is given after the fill,
    // so that the fill's moves of the scroll bar leave the edit field alone.
    QWidget *focus = focusWidget() == timeEdit ? static_cast<QWidget *>(timeEdit) : timeBar;
    const auto giveFocus = qScopeGuard([focus] { focus->setFocus(); });
    LoadPosition();
}
