/*
 * Carries a window's placement and properties between the widget and its settings section. Show
 * and close events, or the window's own calls, arrive at restoreNow and saveNow, which do nothing
 * while inactive and turn exceptions into messages. restore() and save() each open their own
 * ProfileFile and hand it first to the placement methods, then to the property methods. A restore
 * must have completed before save() writes anything, and m_saved tells windowDestroying whether a
 * last save is still due.
 */
#include "settings/WindowStorage.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "core/Errors.h"
#include "settings/ProfileFile.h"
#include "widgets/ErrorGuard.h"

namespace {

// A list Count beyond this can only come from a damaged file; reading it in full
// would exhaust memory.
constexpr int MaxListItems = 1'000'000;

QScreen *primaryScreen() {
    return QGuiApplication::primaryScreen();
}

// Written at a save and compared at a restore, so both sides must use this function; without a
// screen it gives 96.
int pixelsPerInch() {
    const QScreen *screen = primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

// "(1024x768)": the size of the screen the positions were taken on.
QString screenSuffix() {
    // A default QSize is -1 by -1, so without a screen the suffix is "(-1x-1)".
    const QSize size = primaryScreen() ? primaryScreen()->geometry().size() : QSize();
    return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
}

// Words 1 to 4 of "a,b,c,d" (split at commas and spaces); a missing or malformed
// word gives the fallback at its place.
std::array<int, 4> fourWords(const QString &text, const std::array<int, 4> &fallback) {
    // Skipping empty parts makes "10, 20" two words, although both the comma and the space
    // separate.
    static const QRegularExpression separators(QStringLiteral("[, ]"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    // With the fallback {0, 5, 0, 400}, the text "10,x,300" gives {10, 5, 300, 400}: "x" is
    // malformed and the fourth word is missing.
    std::array<int, 4> result = fallback;
    for (int i = 0; i < 4 && i < words.size(); ++i)
        result[i] = ProfileFile::parseInteger(words[i]).value_or(fallback[i]);
    return result;
}

QString joinWords(const std::array<int, 4> &words) {
    return QStringLiteral("%1,%2,%3,%4").arg(words[0]).arg(words[1]).arg(words[2]).arg(words[3]);
}

// The rectangle itself when it overlaps a screen, else moved into the nearest one.
QRect ontoScreen(const QRect &rect) {
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return rect;
    // The screen that shows most of the window, else the one nearest to it; a
    // placement stored on a bigger screen is moved and shrunk into its area.
    long long most = 0;
    // Negative means that no distance has been measured yet. Distances count only until some
    // screen shares an area with the rectangle; from then on the largest shared area decides.
    long long best = -1;
    QRect nearest;
    for (const QScreen *screen : screens) {
        const QRect area = screen->availableGeometry();
        const QRect shared = area.intersected(rect);
        const long long shown = static_cast<long long>(shared.width()) * shared.height();
        if (shown > most) {
            most = shown;
            nearest = area;
            continue;
        }
        if (most > 0)
            continue;
        const QPoint c = rect.center();
        // The distance along an axis is 0 while the centre lies within the area's range. For an
        // area from 0 to 1919 and a centre at 2500 it is 581.
        const long long dx = std::max({area.left() - c.x(), 0, c.x() - area.right()});
        const long long dy = std::max({area.top() - c.y(), 0, c.y() - area.bottom()});
        if (best < 0 || dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = area;
        }
    }
    // Shrinking comes first: it keeps the upper bound of each clamp from falling below the lower
    // one, which std::clamp requires. A window that is only partly on the screen is moved fully
    // inside: 800 wide at left 1500 on a screen from 0 to 1919, it goes to left 1120.
    const QSize size = rect.size().boundedTo(nearest.size());
    const int left = std::clamp(rect.left(), nearest.left(), nearest.right() + 1 - size.width());
    const int top = std::clamp(rect.top(), nearest.top(), nearest.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}

// writePlacement produces only 1, 2 and 3. The values 6 and 7 are also taken as minimised, and
// anything else, including the 0 read for a missing key, as normal.
Qt::WindowState stateOfShowCmd(int showCmd) {
    switch (showCmd) {
    case 2:
    case 6:
    case 7:
        return Qt::WindowMinimized;
    case 3:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

// The state bits that a restore replaces; other bits, such as the active one, are carried over.
constexpr Qt::WindowStates SizeStates =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

// The window is the QObject parent and so deletes the storage. With Announced no filter is
// installed, and the window has to call restoreNow and saveNow itself.
WindowStorage::WindowStorage(QWidget *window, Trigger trigger) : QObject(window), m_window(window) {
    if (trigger == Trigger::WindowEvents)
        m_window->installEventFilter(this);
}

QString WindowStorage::settingsSection() const {
    // metaObject() is virtual. While destructors run it names the class whose destructor is
    // executing, so windowDestroying called from a base class would pick a different section when
    // none is set.
    return m_settingsSection.isEmpty() ? QString::fromLatin1(m_window->metaObject()->className())
                                       : m_settingsSection;
}

bool WindowStorage::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window)
        return false;
    // Spontaneous show events come from the window system, for example when a minimised window
    // reappears; restoring then would undo what the user has moved since. Returning false
    // afterwards lets the window handle the event itself.
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        restoreNow();
    } else if (event->type() == QEvent::Close) {
        // The window's own close handler decides first; the save follows only
        // when it let the close go on.
        static_cast<QObject *>(m_window)->event(event);
        if (event->isAccepted())
            saveNow();
        // The window has already handled the event through the direct call, so true keeps it from
        // being delivered a second time.
        return true;
    }
    return false;
}

void WindowStorage::restoreNow() {
    if (m_active)
        reportErrors([this] { restore(); });
}

void WindowStorage::saveNow() {
    if (m_active)
        reportErrors([this] { save(); });
}

void WindowStorage::windowDestroying() {
    m_window->removeEventFilter(this);
    if (!m_active || m_saved)
        return;
    // save() reads this flag to choose the Visible value. The exceptions caught in reportErrors do
    // not get past it, so the flag is reset and the calling destructor is not left by them.
    m_destroying = true;
    reportErrors([this] { save(); });
    m_destroying = false;
}

void WindowStorage::reportErrors(const std::function<void()> &action) const {
    // EAbort ends the action silently, and its handler stands ahead of those that show a message.
    try {
        action();
    } catch (const EAbort &) {
    } catch (const Exception &error) {
        m_errorBox->show(error.message());
    } catch (const std::exception &error) {
        m_errorBox->show(QString::fromLocal8Bit(error.what()));
    }
}

void WindowStorage::restore() {
    // Cleared before anything can fail, so that the next close or destruction counts as unsaved.
    m_saved = false;
    const ProfileFile file(m_settingsFile);
    const QString section = settingsSection();
    // A missing FormVersion reads as 0: it passes while m_version is 0, and the reads below then
    // fall back to their defaults. With m_version 2, a section of version 1 is skipped.
    if (file.readInteger(section, QStringLiteral("FormVersion"), 0) >= m_version) {
        restorePlacement(file, section);
        restoreProperties(file, section);
        if (m_onRestorePlacement)
            m_onRestorePlacement();
    }
    // Also reached when the version test fails, so that the next save can rewrite the section with
    // the current version. An exception above skips it, and after a failed first restore save()
    // writes nothing.
    m_restored = true;
}

void WindowStorage::save() {
    if (!m_restored)
        return;
    // The file is read afresh, so entries that others wrote since the restore are kept.
    ProfileFile file(m_settingsFile);
    const QString section = settingsSection();
    file.writeString(section, QStringLiteral("FormVersion"), QString::number(m_version));
    writePlacement(file, section);
    file.writeString(section, QStringLiteral("Visible"),
                     m_destroying ? QStringLiteral("1") : QStringLiteral("0"));
    writeProperties(file, section);
    file.save();
    if (m_onSavePlacement)
        m_onSavePlacement();
    // Set last: if writing or the handler throws, windowDestroying still tries again.
    m_saved = true;
}

QRect WindowStorage::normalFrameRect() const {
    // A widget inside another window keeps its place in screen pixels, as a window
    // of its own would.
    if (!m_window->isWindow())
        return QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
    // The margins are empty until the native window exists; the result is then the inside
    // rectangle.
    const QMargins frame =
        m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
    // geometry() describes the minimised, maximised or full-screen window here, so the normal
    // rectangle is asked for, and the current one serves only when that is invalid.
    if (m_window->windowState() & SizeStates) {
        const QRect normal = m_window->normalGeometry();
        if (normal.isValid())
            return normal.marginsAdded(frame);
    }
    // With margins of 8 left, right and below and 31 above, an inside of 800x600 at (108,131)
    // gives a frame of 816x639 at (100,100).
    return m_window->geometry().marginsAdded(frame);
}

void WindowStorage::applyNormalFrameRect(const QRect &frame) {
    if (!m_window->isWindow()) {
        // Only the position of an embedded widget is restored. It has a parent for certain, since
        // a widget without one is a window.
        m_window->move(m_window->parentWidget()->mapFromGlobal(frame.topLeft()));
        return;
    }
    const QMargins margins =
        m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
    // move() places a window's frame; resize() sizes its inside.
    m_window->move(frame.topLeft());
    // The reverse of normalFrameRect: a frame of 816x639 with those margins gives an inside of
    // 800x600.
    m_window->resize(frame.width() - margins.left() - margins.right(),
                     frame.height() - margins.top() - margins.bottom());
}

void WindowStorage::restorePlacement(const ProfileFile &file, const QString &section) {
    const QString suffix = screenSuffix();
    const auto readPosition = [&](const QString &key) {
        // The key for the present screen size, such as "NormPos(1920x1080)", goes before the plain
        // one, which holds the placement saved last on whatever screen.
        const QString value = file.readString(section, key + suffix, QString());
        return value.isEmpty() ? file.readString(section, key, QString()) : value;
    };
    const QString minMaxPos = readPosition(QStringLiteral("MinMaxPos"));
    const QString normPos = readPosition(QStringLiteral("NormPos"));
    if (!minMaxPos.isEmpty())
        m_minMaxPos = fourWords(minMaxPos, {0, 0, 0, 0});

    const int currentPixelsPerInch = pixelsPerInch();
    // A missing key gives the current value and so counts as the same.
    const bool samePixelsPerInch = file.readInteger(section, QStringLiteral("PixelsPerInch"),
                                                    currentPixelsPerInch) == currentPixelsPerInch;
    if (m_options.testFlag(fpPosition) && (!minMaxPos.isEmpty() || !normPos.isEmpty()) &&
        samePixelsPerInch) {
        const QRect current = normalFrameRect();
        // The fallback adds the width and height because the stored right and bottom are
        // exclusive, while QRect::right() is one less. The text "100,100,916,739" gives a frame of
        // 816x639, and an empty NormPos gives the current rectangle.
        const auto [left, top, right, bottom] =
            fourWords(normPos, {current.left(), current.top(), current.left() + current.width(),
                                current.top() + current.height()});
        QRect frame(left, top, right - left, bottom - top);
        if (!m_sizeable)
            frame.setSize(current.size());
        if (frame.width() > 0) // the left edge lies left of the right edge
            applyNormalFrameRect(ontoScreen(frame));
    }

    if (m_options.testFlag(fpState)) {
        const Qt::WindowState state =
            stateOfShowCmd(file.readInteger(section, QStringLiteral("ShowCmd"), 0));
        const Qt::WindowStates others = m_window->windowState() & ~SizeStates;
        if (state == Qt::WindowMinimized && m_mainWindow) {
            // A window cannot be minimised while it is being shown: minimise it
            // once the show is through.
            m_window->setWindowState(others);
            QWidget *window = m_window;
            // The queued call runs once control is back in the event loop. The window is its
            // context object, so the call is dropped if the window is destroyed before that.
            QMetaObject::invokeMethod(
                window,
                [window] { window->setWindowState(window->windowState() | Qt::WindowMinimized); },
                Qt::QueuedConnection);
            return;
        }
        m_window->setWindowState(others | state);
    }
    m_window->update();
}

void WindowStorage::writePlacement(ProfileFile &file, const QString &section) const {
    const QString suffix = screenSuffix();
    const Qt::WindowStates state = m_window->windowState();
    // Minimised is tested first because a window can carry both flags; such a window is stored as
    // 2. A full-screen window is stored as 1.
    const int showCmd = state.testFlag(Qt::WindowMinimized)   ? 2
                        : state.testFlag(Qt::WindowMaximized) ? 3
                                                              : 1;
    const QRect normal = normalFrameRect();
    const QString normPos = joinWords({normal.left(), normal.top(), normal.left() + normal.width(),
                                       normal.top() + normal.height()});
    file.writeString(section, QStringLiteral("Flags"), QStringLiteral("0"));
    file.writeString(section, QStringLiteral("ShowCmd"), QString::number(showCmd));
    file.writeString(section, QStringLiteral("PixelsPerInch"), QString::number(pixelsPerInch()));
    file.writeString(section, QStringLiteral("MinMaxPos") + suffix, joinWords(m_minMaxPos));
    file.writeString(section, QStringLiteral("MinMaxPos"), joinWords(m_minMaxPos));
    file.writeString(section, QStringLiteral("NormPos") + suffix, normPos);
    file.writeString(section, QStringLiteral("NormPos"), normPos);
}

void WindowStorage::restoreProperties(const ProfileFile &file, const QString &section) const {
    for (const StoredProperty &property : m_storedProps) {
        try {
            if (property.kind() != StoredProperty::Kind::TextList) {
                // The current value serves as the default, so for a missing key the setter
                // normally just receives the value it already has.
                property.setValueText(
                    file.readString(section, property.key(), property.valueText()));
                continue;
            }
            // Section "Main" and property "Box1.Items" give the list section "Main.Box1_Items";
            // writeProperties must build the same name.
            const QString listSection = section + u'.' + property.key();
            const int count = std::min(
                ProfileFile::parseInteger(
                    file.readString(listSection, QStringLiteral("Count"), QStringLiteral("0")))
                    .value_or(0),
                MaxListItems);
            // A missing, malformed, zero or negative Count leaves the component's list as it is.
            if (count < 1)
                continue;
            QStringList items;
            // A missing item reads as an empty string, so the later ones keep their positions. The
            // setter is called once, with the whole list.
            items.reserve(count);
            for (int i = 0; i < count; ++i)
                items << file.readString(listSection, QStringLiteral("Item%1").arg(i), QString());
            property.setList(items);
        } catch (const std::exception &) {
            // One property that cannot be set keeps its value; the others still load.
        }
    }
}

void WindowStorage::writeProperties(ProfileFile &file, const QString &section) const {
    for (const StoredProperty &property : m_storedProps) {
        if (property.kind() != StoredProperty::Kind::TextList) {
            file.writeString(section, property.key(), property.valueText());
            continue;
        }
        const QString listSection = section + u'.' + property.key();
        // Erasing first removes leftovers of a longer list: going from five items to three would
        // otherwise leave Item3 and Item4 behind. An empty list ends up with no section at all.
        file.eraseSection(listSection);
        const QStringList items = property.list();
        if (items.isEmpty())
            continue;
        file.writeString(listSection, QStringLiteral("Count"), QString::number(items.size()));
        for (int i = 0; i < items.size(); ++i)
            file.writeString(listSection, QStringLiteral("Item%1").arg(i), items[i]);
    }
}
