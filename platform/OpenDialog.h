#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

// The file open dialog. `Filter` uses the "Text|*.a;*.b|Text|*.c" form; patterns
// match in any letter case. Only an existing file in an existing folder is
// accepted; symbolic links are returned as themselves. GUI thread only.
class OpenDialog {
public:
    QString Filter;
    int FilterIndex = 1; // 1-based, the preselected entry
    QString InitialDir;
    QString FileName;

    // Runs the dialog; true with FileName set when the user chose a file.
    bool Execute(QWidget *parent);

    // Tests script the user's answer instead of showing a modal dialog: the hook
    // returns the chosen path, or nothing for Cancel. An empty hook restores the
    // real dialog.
    using Script = std::function<std::optional<QString>(const OpenDialog &dialog)>;
    static void setScript(Script script);

    // The filter in Qt's "Text (*.a *.b);;..." form, patterns spelled to match in
    // any letter case.
    QStringList qtNameFilters() const;
};
