/*
 * Holds one command's state and pushes it out to the QActions linked to it. The setters of what
 * links show store the new value, refresh the links and emit changed(). Shortcuts and clicks on
 * links both go through trigger(), which does nothing while the action is disabled or has no
 * handler. A click by itself leaves the checked state alone; that changes only through
 * setChecked().
 */
#include "widgets/Action.h"

#include <QAction>
#include <QShortcut>
#include <QWidget>

#include "widgets/ErrorGuard.h"

// The hint starts as the caption, but a later setCaption() does not carry over to it.
Action::Action(const QString &objectName, const QString &caption, QObject *parent)
    : QObject(parent), m_caption(caption), m_hint(caption) {
    setObjectName(objectName);
}

void Action::setCaption(const QString &caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    updateLinks();
}

void Action::setHint(const QString &hint) {
    m_hint = hint;
    updateLinks();
}

void Action::setImageIndex(int index, const QIcon &icon) {
    m_imageIndex = index;
    m_icon = icon;
    updateLinks();
}

void Action::setShortcuts(const QList<QKeySequence> &shortcuts, QWidget *window) {
    // An empty list gives an empty key here, so menus then show none.
    m_shortcut = shortcuts.value(0);
    // A shortcut already destroyed along with its window reads as null, and deleting null does
    // nothing.
    for (const QPointer<QShortcut> &object : std::as_const(m_shortcutObjects))
        delete object;
    m_shortcutObjects.clear();
    for (const QKeySequence &shortcut : shortcuts) {
        if (shortcut.isEmpty() || !window)
            continue;
        auto *object = new QShortcut(shortcut, window);
        object->setContext(Qt::ApplicationShortcut);
        object->setAutoRepeat(true);
        connectGuarded(object, &QShortcut::activated, this, [this] { trigger(); });
        m_shortcutObjects.append(object);
    }
    updateLinks();
}

void Action::setShownKey(const QKeySequence &key) {
    // Changes only the key on show: shortcuts registered by setShortcuts() keep working, and its
    // next call overwrites this key.
    m_shortcut = key;
    updateLinks();
}

void Action::setChecked(bool checked) {
    if (checked == m_checked)
        return;
    m_checked = checked;
    updateLinks();
}

void Action::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    updateLinks();
}

bool Action::trigger() {
    if (!m_enabled || !m_onTrigger)
        return false;
    emit triggered();
    m_onTrigger();
    return true;
}

QAction *Action::link(QObject *parent, const QString &ownCaption) {
    auto *qaction = new QAction(parent);
    m_links.append({qaction, ownCaption});
    // Qt flips a checkable QAction's state on every click; the action's own handler
    // decides what Checked becomes, so the link is put back before trigger() runs.
    connect(qaction, &QAction::triggered, this, [this, qaction] { updateLink(qaction); });
    // Slots run in the order they were connected, so this connection has to stay after the one
    // above.
    connectGuarded(qaction, &QAction::triggered, this, [this] { trigger(); });
    updateLink(qaction);
    return qaction;
}

void Action::updateLink(QAction *qaction) const {
    for (const Link &l : m_links) {
        if (l.action != qaction)
            continue;
        QString text = l.ownCaption.isEmpty() ? m_caption : l.ownCaption;
        // Taken before the key is appended, because tool buttons show the icon text and should not
        // get the tab and key.
        qaction->setIconText(text);
        // The shortcut is served by the action itself; menus only show its text.
        if (!m_shortcut.isEmpty())
            text += QLatin1Char('\t') + m_shortcut.toString(QKeySequence::NativeText);
        qaction->setText(text);
        qaction->setToolTip(m_hint);
        qaction->setIcon(m_icon);
        qaction->setEnabled(m_enabled);
        // An unchecked action's entry is not checkable at all, so it has no empty check box to
        // show.
        qaction->setCheckable(m_checked);
        qaction->setChecked(m_checked);
    }
}

void Action::updateLinks() {
    // A link destroyed with its parent leaves a null pointer, which would match itself in
    // updateLink() and be dereferenced there.
    m_links.removeIf([](const Link &l) { return l.action.isNull(); });
    for (const Link &l : m_links)
        updateLink(l.action);
    emit changed();
}
