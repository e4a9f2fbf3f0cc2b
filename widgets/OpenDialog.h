#pragma once

#include <functional>
#include <optional>

#include <QString>

class QFileDialog;
class QWidget;

// The file open dialog. `Filter` uses the "Text|*.a;*.b|Text|*.c" form; patterns
// match in any letter case. Only an existing file in an existing folder is
// accepted; symbolic links are returned as themselves. GUI thread only.
class OpenDialog {
public:
    QString Filter;
    int FilterIndex = 1; // 1-based, the preselected entry
    QString InitialDir;
    // Where the dialog opens while InitialDir names no folder (the loaded file's
    // folder, say).
    QString FallbackDir;
    QString FileName;

    // Runs the dialog; true with FileName set when the user chose a file.
    bool Execute(QWidget *parent);

    // Tests script the user's answer instead of showing a modal dialog: the script
    // returns the chosen path, or nothing for Cancel. An empty script restores the
    // real dialog.
    using Script = std::function<std::optional<QString>(const OpenDialog &dialog)>;
    void setScript(Script script) { m_script = std::move(script); }

    // The filter in Qt's "Text (*.a *.b);;..." form.
    QStringList qtNameFilters() const;
    // The folder the dialog opens in: InitialDir, else FallbackDir, else the
    // user's videos folder, else the home folder; the first that exists.
    QString startFolder() const;
    // Gives a Qt file dialog this dialog's folder, filters and options, with
    // patterns that match in any letter case.
    void setUp(QFileDialog &dialog) const;

private:
    Script m_script;
};
