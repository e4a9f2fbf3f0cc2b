// F1: the panel that lists every key, made from the command table.
#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "panels/KeyHelpPanel.h"

void MainWindow::showKeyHelp() {
    if (!m_keyHelp) {
        QList<KeyHelpPanel::Line> lines;
        for (const KeyHelpLine &line : m_commands->help())
            lines.append({line.keysText(), line.text});
        // Keys of the panels and the mouse, not commands of the window.
        lines += {{QStringLiteral("F2"), QStringLiteral("Name a marker (marker list)")},
                  {QStringLiteral("Esc"), QStringLiteral("Close a panel")},
                  {QStringLiteral("Double click"), QStringLiteral("Full screen")},
                  {QStringLiteral("Mouse wheel"), QStringLiteral("Zoom")}};
        m_keyHelp = std::make_unique<KeyHelpPanel>(*this, lines);
    }
    m_keyHelp->showPanel();
}
