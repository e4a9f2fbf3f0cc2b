#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QFlags>
#include <QObject>
#include <QRect>
#include <QString>

#include "settings/StoredProperty.h"
#include "widgets/ErrorGuard.h"

class ProfileFile;
class QWidget;

// Keeps one window's placement and a list of its components' properties in a
// section of the settings file. It restores them each time the window is shown
// (before the window's own show handler) and saves them when the window's close
// is accepted (after the window's own close handler), or when the window is
// destroyed if it was not saved since it was last restored. Each restore reads
// the file once and each save writes it once.
//
// The placement keys keep the meaning of the window system's placement record in
// screen pixels: NormPos is the outer (frame) rectangle of the window's normal
// state as left, top, right, bottom with right and bottom exclusive; ShowCmd is 1
// normal, 2 minimised, 3 maximised; PixelsPerInch the primary screen's logical
// dots per inch. GUI thread only.
class WindowStorage : public QObject {
    Q_OBJECT
public:
    enum Option { fpPosition = 0x1, fpState = 0x2 };
    Q_DECLARE_FLAGS(PlacementOptions, Option)

    // Whether the storage follows the window's show and close events, or the
    // window announces its showing and closing itself (restoreNow, saveNow), as
    // a window does whose closing only hides it.
    enum class Trigger { WindowEvents, Announced };

    // Becomes a child of `window`; with WindowEvents it watches the window's show
    // and close events.
    explicit WindowStorage(QWidget *window, Trigger trigger = Trigger::WindowEvents);

    const QString &settingsFile() const { return m_settingsFile; }
    void setSettingsFile(const QString &path) { m_settingsFile = path; }
    // The section: the one set, or when none is set the window's class name
    // (its meta-object's, so the window class needs Q_OBJECT).
    QString settingsSection() const;
    void setSettingsSection(const QString &section) { m_settingsSection = section; }
    // Nothing is read or written while false (the default).
    bool Active() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    // What of the placement is restored; both by default.
    PlacementOptions Options() const { return m_options; }
    void setOptions(PlacementOptions options) { m_options = options; }
    // A section with a lower FormVersion is not restored.
    int Version() const { return m_version; }
    void setVersion(int version) { m_version = version; }
    // Restored and saved in this order.
    const std::vector<StoredProperty> &StoredProps() const { return m_storedProps; }
    void addStoredProp(StoredProperty property) { m_storedProps.push_back(std::move(property)); }
    // Called after a restore that passed the version test, and after a save.
    void setOnRestorePlacement(std::function<void()> handler) {
        m_onRestorePlacement = std::move(handler);
    }
    void setOnSavePlacement(std::function<void()> handler) {
        m_onSavePlacement = std::move(handler);
    }

    // Whether the window's border can be dragged to resize it (default true); a
    // window that cannot keeps its current size at a restore.
    void setSizeable(bool sizeable) { m_sizeable = sizeable; }
    // The application's main window: a stored minimised state minimises it once it
    // is shown, instead of minimising it during the show.
    void setMainWindow(bool mainWindow) { m_mainWindow = mainWindow; }
    // Where the errors of a restore or save are shown; the standard error box until set.
    void setErrorBox(ErrorBox &box) { m_errorBox = &box; }

    bool restored() const { return m_restored; }
    bool saved() const { return m_saved; }
    bool destroying() const { return m_destroying; }

    // Restores as at a showing, when active.
    void restoreNow();
    // Saves as at an accepted close, when active. For closing a window that is
    // already closed: the window system sends no close event then.
    void saveNow();

    // The window calls this first in its destructor, while its components still
    // exist: saves when active and not saved since the last restore, with
    // Visible "1". The storage ignores the window from then on.
    void windowDestroying();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restore();
    void save();
    void restorePlacement(const ProfileFile &file, const QString &section);
    void writePlacement(ProfileFile &file, const QString &section) const;
    void restoreProperties(const ProfileFile &file, const QString &section) const;
    void writeProperties(ProfileFile &file, const QString &section) const;
    QRect normalFrameRect() const;
    void applyNormalFrameRect(const QRect &frame);
    void reportErrors(const std::function<void()> &action) const;

    QWidget *m_window;
    QString m_settingsFile;
    QString m_settingsSection;
    bool m_active = false;
    PlacementOptions m_options{fpPosition | fpState};
    int m_version = 0;
    std::vector<StoredProperty> m_storedProps;
    std::function<void()> m_onRestorePlacement;
    std::function<void()> m_onSavePlacement;
    bool m_sizeable = true;
    bool m_mainWindow = false;
    ErrorBox *m_errorBox = &ErrorBox::standard();
    bool m_restored = false;
    bool m_saved = false;
    bool m_destroying = false;
    // Minimised and maximised positions: the window system has none to offer, so
    // the stored ones are written back as they were read.
    std::array<int, 4> m_minMaxPos{-1, -1, -1, -1};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WindowStorage::PlacementOptions)
