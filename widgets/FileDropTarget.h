#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "widgets/ErrorGuard.h"

class QByteArray;
class QDropEvent;
class QTimer;
class QWidget;

// Lets one control accept files dragged from other programs (a file manager, the
// desktop) in the X11 and Wayland standard form: a text/uri-list of file: URLs.
// Only the copy action is offered, whatever modifier keys are held; a drag that
// does not allow copying, or carries no uri-list, is refused. The list itself is
// fetched only at the drop. Its local file URLs become paths (URL-decoded, in the
// drag's order); URLs of other hosts and other schemes are left out. What to make
// of folders, missing files and duplicates is the caller's business.
//
// While a drag rests within the control font's height of an edge of a scrolling
// control, the control scrolls one line toward that edge every 100 ms.
//
// The drop handler runs right after the drop has been answered, so the program
// the files came from is not kept waiting; it is entered through the error guard.
// GUI thread only.
class FileDropTarget : public QObject {
    Q_OBJECT
public:
    using DropHandler = std::function<void(const QStringList &paths)>;

    explicit FileDropTarget(QObject *parent = nullptr);
    ~FileDropTarget() override;

    // From now on `control` accepts drops; the control registered before no longer
    // does. nullptr withdraws the registration.
    void setTarget(QWidget *control);
    QWidget *target() const { return m_control; }
    void setOnDrop(DropHandler handler) { m_onDrop = std::move(handler); }
    // Where the errors of its drop handler are shown; the standard error box until set.
    void setErrorBox(ErrorBox &box) { m_errorBox = &box; }
    ErrorBox &errorBox() const { return *m_errorBox; }

    // The local files of a text/uri-list (one URI a line, lines starting with '#'
    // are comments), URL-decoded, in list order.
    static QStringList localFiles(const QByteArray &uriList);

    static constexpr int ScrollIntervalMs = 100;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widget that receives the drag events: a scroll area's viewport, or the
    // control itself.
    QWidget *receiver() const;
    bool acceptable(QDropEvent *event) const;
    void dragMoved(QPoint position);
    void stopScrolling();
    void scrollOneLine();

    QPointer<QWidget> m_control;
    DropHandler m_onDrop;
    ErrorBox *m_errorBox = &ErrorBox::standard();
    QTimer *m_scrollTimer;
    // The edge the drag rests at: -1 toward the start, +1 toward the end, 0 none.
    int m_scrollX = 0;
    int m_scrollY = 0;
};
