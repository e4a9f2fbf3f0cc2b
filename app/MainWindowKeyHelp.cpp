// The everyday keys beside the transport: speed, frame steps, screenshot, and
// F1 for the panel that lists every key.
#include "app/MainWindow.h"
#include "panels/KeyHelpPanel.h"

bool MainWindow::everydayKey(std::uint16_t key) {
    switch (key) {
    case VK::Oem4:
        changeSpeed(-1);
        return true;
    case VK::Oem6:
        changeSpeed(1);
        return true;
    case VK::OemPlus:
        setSpeed(1);
        return true;
    case VK::OemPeriod:
        stepFrame(true);
        return true;
    case VK::OemComma:
        stepFrame(false);
        return true;
    case 'S':
        takeScreenshot();
        return true;
    case VK::F1:
        showKeyHelp();
        return true;
    default:
        return false;
    }
}

void MainWindow::showKeyHelp() {
    if (!m_keyHelp)
        m_keyHelp = std::make_unique<KeyHelpPanel>(*this);
    m_keyHelp->showPanel();
}
