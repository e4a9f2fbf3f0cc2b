#pragma once

#include <functional>

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "widgets/ErrorGuard.h"

class QAction;
class QShortcut;
class QWidget;

// A command of the main window: caption, hint, picture, shortcut, checked and
// enabled state, and a trigger handler. Menu entries and tool buttons are bound
// to it through link() and follow its state; the shortcut works application-wide,
// also while another top-level window of the program is active. GUI thread only.
class Action : public QObject {
    Q_OBJECT
public:
    Action(const QString &objectName, const QString &caption, QObject *parent);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString hint() const { return m_hint; }
    void setHint(const QString &hint);
    // Index into the owner's image list; -1 for none.
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index, const QIcon &icon);
    QKeySequence shortcut() const { return m_shortcut; }
    // Registers the shortcuts on `window` with application-wide scope; each executes
    // the action, menus show the first.
    void setShortcuts(const QList<QKeySequence> &shortcuts, QWidget *window);
    // The key menus show beside the caption, which may be served elsewhere (a key of
    // the window's own key handler); none: no key shown.
    void setShownKey(const QKeySequence &key);
    bool checked() const { return m_checked; }
    void setChecked(bool checked);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    void setOnTrigger(std::function<void()> handler) { m_onTrigger = std::move(handler); }
    // Runs the handler when the action is enabled, after announcing it with
    // triggered(). Returns whether it ran.
    bool trigger();

    // A QAction for a menu or a tool bar that shows this action's picture, enabled
    // and checked state, and calls trigger(). With `ownCaption` it keeps that text
    // instead of following the action's caption.
    QAction *link(QObject *parent, const QString &ownCaption = QString());
    // Where the errors of its handler are shown when a shortcut or a link runs it;
    // the standard error box until set.
    void setErrorBox(ErrorBox &box) { m_errorBox = &box; }
    ErrorBox &errorBox() const { return *m_errorBox; }

signals:
    void changed();
    void triggered();

private:
    void updateLink(QAction *link) const;
    void updateLinks();

    QString m_caption;
    QString m_hint;
    int m_imageIndex = -1;
    QIcon m_icon;
    QKeySequence m_shortcut;
    bool m_checked = false;
    bool m_enabled = true;
    std::function<void()> m_onTrigger;
    ErrorBox *m_errorBox = &ErrorBox::standard();
    struct Link {
        QPointer<QAction> action;
        QString ownCaption;
    };
    QList<Link> m_links;
    QList<QPointer<QShortcut>> m_shortcutObjects;
};
