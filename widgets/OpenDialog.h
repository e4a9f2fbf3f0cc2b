#pragma once

#include <functional>
#include <optional>

#include <QString>

class QFileDialog;
class QWidget;

// The file open dialog. `filter` uses the "Text|*.a;*.b|Text|*.c" form; patterns
// match in any letter case. Only an existing file in an existing folder is
// accepted; symbolic links are returned as themselves. GUI thread only.
class OpenDialog {
public:
    QString filter;
    int filterIndex = 1; // 1-based, the preselected entry
    QString initialFolder;
    // Where the dialog opens while initialFolder names no folder (the loaded file's
    // folder, say).
    QString fallbackFolder;
    QString fileName;

    // Runs the dialog; true with fileName set when the user chose a file.
    bool choose(QWidget *parent);

    // Tests script the user's answer instead of showing a modal dialog: the script
    // returns the chosen path, or nothing for Cancel. An empty script restores the
    // real dialog.
    using Script = std::function<std::optional<QString>(const OpenDialog &dialog)>;
    void setScript(Script script) { m_script = std::move(script); }

    // The filter in Qt's "Text (*.a *.b);;..." form.
    QStringList qtNameFilters() const;
    // The folder the dialog opens in: initialFolder, else fallbackFolder, else the
    // user's videos folder, else the home folder; the first that exists.
    QString startFolder() const;
    // Gives a Qt file dialog this dialog's folder, filters and options, with
    // patterns that match in any letter case.
    void setUp(QFileDialog &dialog) const;

private:
    Script m_script;
};
