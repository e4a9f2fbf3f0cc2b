/*
 * Asks for one existing file, through Qt's dialog or a scripted answer, and puts both through the
 * same check. The filter entries are rewritten for Qt in their given order, which is what lets
 * FilterIndex pick one. FileName changes only when a file is accepted.
 */
#include "platform/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {

OpenDialog::Script &script() {
    static OpenDialog::Script hook;
    return hook;
}

// "*.avi" becomes "*.[aA][vV][iI]" so the dialog matches any letter case.
QString anyCase(const QString &pattern) {
    QString out;
    for (QChar c : pattern) {
        // Characters without two cases stay as they are: "*.mp3" becomes "*.[mM][pP]3".
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
        else
            out += c;
    }
    return out;
}

} // namespace

void OpenDialog::setScript(Script hook) {
    script() = std::move(hook);
}

QStringList OpenDialog::qtNameFilters() const {
    QStringList filters;
    const QStringList parts = Filter.split(QLatin1Char('|'));
    // Texts and patterns alternate, hence the step of two; a last text without patterns is left
    // out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // As a Qt wildcard "*.*" would miss names without a dot, so it becomes "*".
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : anyCase(p.trimmed()));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

bool OpenDialog::Execute(QWidget *parent) {
    std::optional<QString> chosen;
    if (script()) {
        chosen = script()(*this);
    } else {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setOption(QFileDialog::DontResolveSymlinks);
        dialog.setOption(QFileDialog::ReadOnly, false);
        dialog.setDirectory(InitialDir);
        const QStringList filters = qtNameFilters();
        dialog.setNameFilters(filters);
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[FilterIndex - 1]);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // Cancel ends here, and a scripted path must name a file too. isFile() follows symbolic links,
    // so a link to a file passes.
    if (!chosen || !QFileInfo(*chosen).isFile())
        return false;
    FileName = *chosen;
    return true;
}
