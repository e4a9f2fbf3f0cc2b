#pragma once

#include <optional>

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

// Our drag source tool (tests/tools/dragsource) on a test's Xvfb display, standing in for
// a file manager: its window sits at (10, 10), 120 x 80, and a press in it starts a real
// XDND drag of its files as a text/uri-list. The drag is driven with real X input
// (xdotool through XTEST): press in the window, move to the target, release.
//
// XDND needs no window manager: the source finds the target by walking the window tree
// under the pointer to a window that carries XdndAware, which Qt sets on its top-level
// windows. What the test must wait for is the target's answer (XdndStatus) before the
// release, or the source sends a leave instead of the drop; the tool prints each change
// of the answer, so the wait polls for it.
class DragSource {
public:
    // `display` is the X display (":N") to run on.
    explicit DragSource(QString display);
    ~DragSource();
    DragSource(const DragSource &) = delete;
    DragSource &operator=(const DragSource &) = delete;

    // Starts the tool with paths or URLs; `actions` is "copy", "move" or "copy,move".
    // False (with error()) when its window does not show.
    bool start(const QStringList &items, const QString &actions = QStringLiteral("copy"));
    // Drags from the tool's window to the screen point `to` and releases there once the
    // target has accepted the drag, or after a while when it refuses. The action the drag
    // ended with (1 copy, 0 refused); none when the drag did not start or end.
    std::optional<int> dropAt(QPoint to);
    QString error() const { return m_error; }

private:
    bool xdotool(const QStringList &arguments) const;
    // Reads what the tool printed; true once `line` is among its lines.
    bool printed(const QString &line, int timeoutMs);

    QString m_display;
    QProcess m_process;
    QStringList m_lines;
    QString m_error;
};
