// The commands that open the colour control, goto-position and marker list panels.
#include "app/umain.h"
#include "core/TimeValues.h"
#include "panels/ColorControl.h"
#include "panels/MarkerControl.h"
#include "panels/TimeControl.h"
#include "widgets/Action.h"

void TfMain::CheckColorControlSupport() {
    // Once enabled, the command stays available for the rest of the run.
    a_ColorControl->setEnabled(true);
}

void TfMain::a_ColorControlExecute() {
    if (FilterGraph1->state() != MediaGraph::NoGraph && ColorControlForm)
        ColorControlForm->showPanel();
}

void TfMain::a_GotoPosExecute() {
    if (FilterGraph1->state() != MediaGraph::NoGraph && TimeControlForm)
        TimeControlForm->showPanel();
}

void TfMain::a_MarkerlistExecute() {
    if (FilterGraph1->state() != MediaGraph::NoGraph && MarkerControlForm)
        MarkerControlForm->showPanel();
}

RefTime TfMain::ReadTimeText(const QString &text) const {
    return ::TimeToRefTime(::ParseTimeText(text, *timeFormat));
}
