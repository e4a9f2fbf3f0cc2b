/*
 * Drives a WindowStorage through a real QWidget and an INI file in a temporary folder, checking
 * what is restored when the window is shown and what is written when it closes or is destroyed.
 * The fixture builds the window and its storage and registers three properties whose getters and
 * setters work on m_c. The window's handlers and the storage's callbacks append to one shared log,
 * so their relative order can be compared. A typical run writes the file, shows the window,
 * changes something, closes it and reads the file back. Restoring happens inside show(), so the
 * file and the storage's settings have to be in place before it.
 */
#include "settings/WindowStorage.h"

#include <memory>
#include <optional>
#include <vector>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "fakes/ErrorBoxRecorder.h"
#include "settings/ProfileFile.h"
#include "unit/settings/SettingsTestSupport.h"

// A window whose own show and close handlers leave a trace.
class TracedWindow : public QWidget {
    Q_OBJECT
public:
    // Has to be set before the window is shown or closed, because both handlers dereference it
    // unchecked. A window that is just constructed can leave it null.
    std::vector<QString> *log = nullptr;
    // With false the close event is ignored, so QWidget::close() leaves the window visible.
    bool allowClose = true;

protected:
    void showEvent(QShowEvent *) override { log->push_back(QStringLiteral("shown")); }
    void closeEvent(QCloseEvent *event) override {
        log->push_back(QStringLiteral("closeAsked"));
        event->setAccepted(allowClose);
    }
};

namespace {

// What the stored properties of the tests stand for.
struct Components {
    QString initialDir = QStringLiteral("/designed");
    bool osd = false;
    bool saveMarker = true;
};

class WindowStorageTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before each test, and many tests call it again to get a new
    // window and storage with default values. m_dir is not touched, so an INI file written earlier
    // in the same test is still there afterwards.
    void SetUp() override {
        m_c = Components();
        m_log.clear();
        m_errors.messages.clear();
        m_window = std::make_unique<TracedWindow>();
        m_window->log = &m_log;
        // designedFrame() repeats these numbers; the two have to change together, or the expected
        // rectangles no longer describe this window.
        m_window->setGeometry(10, 20, 300, 200);
        m_storage = new WindowStorage(m_window.get());
        // The main window's section.
        m_storage->setSettingsSection(QStringLiteral("TfMain"));
        m_storage->setSettingsFile(path());
        m_storage->setActive(true);
        // The order of the addStoredProp calls is the order of the keys in the file, which
        // FirstCloseWritesTheWholeSectionInOrder compares byte for byte. The dot in a property
        // name becomes an underscore in its key, so this one is stored as OpenDialog1_InitialDir.
        m_storage->addStoredProp(StoredProperty::text(
            "OpenDialog1.InitialDir", [this] { return m_c.initialDir; },
            [this](const QString &v) { m_c.initialDir = v; }));
        m_storage->addStoredProp(StoredProperty::switchValue(
            "a_OSD.Checked", [this] { return m_c.osd; }, [this](bool v) { m_c.osd = v; }));
        m_storage->addStoredProp(StoredProperty::switchValue(
            "a_save_marker.Checked", [this] { return m_c.saveMarker; },
            [this](bool v) { m_c.saveMarker = v; }));
        m_storage->setOnRestorePlacement([this] { m_log.push_back(QStringLiteral("Restored")); });
        // destroying() is read while the callback runs, because it is false again once
        // windowDestroying() has returned. The two log texts tell a save at the close from one at
        // destruction.
        m_storage->setOnSavePlacement([this] {
            m_log.push_back(m_storage->destroying() ? QStringLiteral("SavedDestroying")
                                                    : QStringLiteral("Saved"));
        });
        m_storage->setErrorBox(m_errors);
    }

    QString path() const { return m_dir.filePath(QStringLiteral("qimsplayer.INI")); }

    // Replaces the whole file, since opening with WriteOnly truncates it. A failing ASSERT_TRUE
    // leaves this helper but not the test that called it. The QFile closes at the end of the
    // scope, so the bytes are on hand for the next show().
    void writeFile(const QByteArray &bytes) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gives an empty array for an absent file as well as for an empty one; tests that need to know
    // the difference ask QFile::exists().
    QByteArray readFile() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opens the file anew at each call, so it sees what is stored now. The default "<missing>"
    // separates an absent key from one with an empty value.
    QString stored(const QString &section, const QString &key) const {
        return ProfileFile(path()).readString(section, key, QStringLiteral("<missing>"));
    }

    // "(800x600)" for the screen the tests run on.
    static QByteArray suffix() {
        // This takes the full screen geometry, whereas NormPosPlacesTheWindow expects windows to
        // be moved into availableGeometry(), which can be smaller.
        const QSize size = QGuiApplication::primaryScreen()->geometry().size();
        return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height()).toUtf8();
    }

    static QByteArray pixelsPerInch() {
        return QByteArray::number(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    }

    // The window's outer rectangle as the placement keys hold it.
    QRect frame() const { return m_window->frameGeometry(); }

    // The outer rectangle of the designed 10,20 300x200 window once it is shown,
    // when the window system has given it a frame.
    static QRect designedFrame() {
        QWidget probe;
        probe.setGeometry(10, 20, 300, 200);
        // The frame margins are known once the window system has a window to decorate, so asking
        // an unshown probe could give the bare 300x200 rectangle.
        probe.show();
        return probe.frameGeometry();
    }

    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the folder outlasts the window.
    QTemporaryDir m_dir{settingsTestFolderTemplate()};
    std::unique_ptr<TracedWindow> m_window;
    // Created with new in SetUp and not deleted here; the pointer is replaced together with
    // m_window at each SetUp.
    WindowStorage *m_storage = nullptr;
    Components m_c;
    std::vector<QString> m_log;
    ErrorBoxRecorder m_errors;
};

TEST_F(WindowStorageTest, SectionIsTheOneSetElseTheWindowClassName) {
    TracedWindow window;
    // Declared after its window, so it is destroyed first, while the window still exists.
    WindowStorage storage(&window);
    EXPECT_EQ(storage.settingsSection(), "TracedWindow");
    storage.setSettingsSection("PLAYLIST");
    EXPECT_EQ(storage.settingsSection(), "PLAYLIST");
}

TEST_F(WindowStorageTest, FirstCloseWritesTheWholeSectionInOrder) {
    m_window->show();
    EXPECT_TRUE(m_storage->restored());
    EXPECT_FALSE(m_storage->saved());
    // Taken while the window is still shown, as the rectangle the close is expected to store.
    const QRect f = frame();
    m_window->close();

    // The third and fourth numbers are the edges just past the window, left plus width and top
    // plus height. QRect::right() and bottom() would be one less. Without a frame the designed
    // window gives 10,20,310,220.
    const QByteArray norm = QStringLiteral("%1,%2,%3,%4")
                                .arg(f.left())
                                .arg(f.top())
                                .arg(f.left() + f.width())
                                .arg(f.top() + f.height())
                                .toUtf8();
    // Compares the whole file, so a change in key order, number format or line ending shows up
    // here. Keys with the screen size come before their plain twins, and the stored properties
    // come last. FormVersion is 0 because no version was set, and Visible is 0 for a save at the
    // close.
    EXPECT_EQ(readFile(), "[TfMain]\n"
                          "FormVersion=0\n"
                          "Flags=0\n"
                          "ShowCmd=1\n"
                          "PixelsPerInch=" +
                              pixelsPerInch() + "\nMinMaxPos" + suffix() +
                              "=-1,-1,-1,-1\n"
                              "MinMaxPos=-1,-1,-1,-1\n"
                              "NormPos" +
                              suffix() + "=" + norm + "\nNormPos=" + norm +
                              "\n"
                              "Visible=0\n"
                              "OpenDialog1_InitialDir=/designed\n"
                              "a_OSD_Checked=False\n"
                              "a_save_marker_Checked=True\n");
    EXPECT_EQ(m_log, (std::vector<QString>{"Restored", "shown", "closeAsked", "Saved"}));
    EXPECT_TRUE(m_storage->saved());
    EXPECT_TRUE(m_errors.messages.isEmpty());
}

TEST_F(WindowStorageTest, RestoreRunsBeforeTheWindowsShowHandlerAtEveryShow) {
    writeFile("[TfMain]\nOpenDialog1_InitialDir=/first\n");
    m_window->show();
    EXPECT_EQ(m_c.initialDir, "/first");
    // hide() sends no close event, so nothing is saved here and the log holds neither "closeAsked"
    // nor "Saved".
    m_window->hide();
    writeFile("[TfMain]\nOpenDialog1_InitialDir=/second\n");
    m_window->show();
    EXPECT_EQ(m_c.initialDir, "/second");
    EXPECT_EQ(m_log, (std::vector<QString>{"Restored", "shown", "Restored", "shown"}));
}

TEST_F(WindowStorageTest, RefusedCloseSavesNothing) {
    m_window->show();
    m_window->allowClose = false;
    // The save has to wait for the window's answer to the close event. Saving as soon as the event
    // arrives would write the file although the window stays open.
    m_window->close();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(m_storage->saved());
}

TEST_F(WindowStorageTest, DestructionSavesWithVisibleOneUnlessSavedSinceRestore) {
    m_window->show();
    // The window was shown but not closed, so this is the first save, and Visible=1 records that
    // it was still open.
    m_storage->windowDestroying();
    EXPECT_EQ(stored("TfMain", "Visible"), "1");
    EXPECT_EQ(m_log.back(), "SavedDestroying");
    EXPECT_FALSE(m_storage->destroying());

    QFile::remove(path());
    SetUp();
    m_window->show();
    m_window->close();
    // Removing the file after the close makes a second save visible, because it would create the
    // file again.
    QFile::remove(path());
    m_storage->windowDestroying();
    EXPECT_FALSE(QFile::exists(path())) << "already saved at the close";

    SetUp();
    m_window->show();
    m_window->close();
    // Showing the window again restores again and ends the effect of the earlier save. The close
    // left Visible=0 in the file, so the 1 read below has to come from windowDestroying().
    m_window->show();
    m_storage->windowDestroying();
    EXPECT_EQ(stored("TfMain", "Visible"), "1") << "shown again after the close";
}

TEST_F(WindowStorageTest, SaveNowWritesAWindowThatIsClosedAgain) {
    QStringList items = {"/a"};
    m_storage->addStoredProp(StoredProperty::textList(
        "lstFiles.Items", [&] { return items; }, [&](const QStringList &v) { items = v; }));
    m_window->show();
    m_window->close();
    // Changed after the first close has stored one item, so a count of 2 means the getter was
    // asked again later.
    items << "/b";
    m_window->close();
    m_storage->saveNow();
    // A list goes into a section of its own, named after the storage's section, a dot and the
    // property's key, with Count and Item0, Item1 and so on inside.
    EXPECT_EQ(stored("TfMain.lstFiles_Items", "Count"), "2");
}

TEST_F(WindowStorageTest, AnAnnouncedStorageActsOnlyWhenItsWindowSaysSo) {
    // The section exists from the start but has no Visible key. Any save would add that key, so
    // its absence after show and close proves that none took place.
    writeFile("[Panel]\nFormVersion=0\n");
    TracedWindow window;
    window.log = &m_log;
    auto *storage = new WindowStorage(&window, WindowStorage::Trigger::Announced);
    storage->setSettingsFile(path());
    storage->setSettingsSection(QStringLiteral("Panel"));
    storage->setActive(true);
    storage->setOnRestorePlacement([this] { m_log.push_back(QStringLiteral("Restored")); });
    window.show();
    window.close();
    EXPECT_FALSE(storage->restored());
    EXPECT_EQ(stored("Panel", "Visible"), "<missing>") << "show and close pass it by";

    storage->restoreNow();
    storage->saveNow();
    // "Saved" is not in the log because this storage was given no save callback; the Visible key
    // below proves the save instead.
    EXPECT_EQ(m_log, (std::vector<QString>{"shown", "closeAsked", "Restored"}));
    EXPECT_EQ(stored("Panel", "Visible"), "0");
}

TEST_F(WindowStorageTest, NothingHappensUnlessActiveAndShown) {
    writeFile("[TfMain]\nOpenDialog1_InitialDir=/stored\n");
    const QByteArray before = readFile();
    m_window->close();
    m_storage->windowDestroying();
    EXPECT_EQ(readFile(), before) << "never shown, never written";

    // The file survives SetUp, so `before` still describes it for the inactive storage.
    SetUp();
    m_storage->setActive(false);
    m_window->show();
    m_window->close();
    m_storage->windowDestroying();
    EXPECT_EQ(m_c.initialDir, "/designed");
    EXPECT_EQ(readFile(), before);
    EXPECT_FALSE(m_storage->restored());
}

TEST_F(WindowStorageTest, LowerFormVersionSkipsTheRestoreButCountsAsRestored) {
    struct Case {
        const char *formVersion;
        int version;
        bool restores;
    };
    // The restore runs when the stored version is not below the storage's own. 0x10 and $10 are
    // hexadecimal and give 16, 0xF gives 15 and is too low for 16, and "abc" and an empty value
    // count as 0, which is enough for version 0 but not for 1.
    const std::vector<Case> cases = {
        {"0x10", 16, true}, {"0xF", 16, false}, {"16", 16, true}, {"abc", 0, true},
        {"abc", 1, false},  {"-1", 0, false},   {"", 0, true},    {"$10", 16, true},
    };
    for (const Case &c : cases) {
        SetUp();
        m_storage->setVersion(c.version);
        writeFile(QByteArray("[TfMain]\nFormVersion=") + c.formVersion +
                  "\nOpenDialog1_InitialDir=/stored\nShowCmd=3\n");
        m_window->show();
        EXPECT_EQ(m_c.initialDir == "/stored", c.restores) << c.formVersion;
        EXPECT_EQ(m_window->isMaximized(), c.restores) << c.formVersion;
        // When the restore is skipped its callback is skipped too, and the log then begins with
        // "shown".
        EXPECT_EQ(m_log.front() == "Restored", c.restores) << c.formVersion;
        EXPECT_TRUE(m_storage->restored());
        m_window->close();
        // restored() is true even after a skipped restore, so the close saves and replaces the old
        // version with the storage's own, in decimal: 0x10 becomes 16.
        EXPECT_EQ(stored("TfMain", "FormVersion"), QString::number(c.version));
    }
}

TEST_F(WindowStorageTest, NormPosPlacesTheWindow) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Cases whose position is not applied, or just in part, are expected to keep edges of this
    // rectangle, including any frame.
    const QRect designed = designedFrame();
    const QByteArray s = suffix();
    struct Case {
        const char *name;
        QByteArray keys;
        QRect expected;
        bool sizeable = true;
    };
    // The four words are left, top, right and bottom with the last two exclusive, so
    // 100,50,500,350 is 400 wide and 300 high. A window off the screen keeps its size and is moved
    // until its edges meet the screen's: with an available area of 1920x1080 at 0,0, the partly
    // visible case stores 1819,1029,2219,1329 and ends up at 1520,780. Adding 1 to right() and
    // bottom() undoes QRect's inclusive edges.
    const std::vector<Case> cases = {
        {"plain key", "NormPos=100,50,500,350\n", QRect(100, 50, 400, 300)},
        {"spaces and commas", "NormPos= 100 50, 500 ,350\n", QRect(100, 50, 400, 300)},
        {"suffixed key first", "NormPos" + s + "=60,70,160,170\nNormPos=100,50,500,350\n",
         QRect(60, 70, 100, 100)},
        {"other screen's key unused", "NormPos(1x1)=60,70,160,170\nNormPos=100,50,500,350\n",
         QRect(100, 50, 400, 300)},
        {"missing words are the current edges", "NormPos=100,50\n",
         QRect(QPoint(100, 50), designed.bottomRight())},
        {"malformed word is the current edge", "NormPos=100,x,500,350\n",
         QRect(100, designed.top(), 400, 350 - designed.top())},
        {"left beyond right not applied", "NormPos=500,50,100,350\n", designed},
        {"MinMaxPos alone changes nothing", "MinMaxPos=1,2,3,4\n", designed},
        {"other pixels per inch", "PixelsPerInch=1\nNormPos=100,50,500,350\n", designed},
        {"same pixels per inch", "PixelsPerInch=" + pixelsPerInch() + "\nNormPos=100,50,500,350\n",
         QRect(100, 50, 400, 300)},
        {"border not sizeable keeps the size", "NormPos=100,50,500,350\n",
         QRect(QPoint(100, 50), designed.size()), false},
        {"off every screen moved onto one", "NormPos=90000,90000,90400,90300\n",
         QRect(screen.right() + 1 - 400, screen.bottom() + 1 - 300, 400, 300)},
        {"partly off the screen moved inside",
         "NormPos=" + QByteArray::number(screen.right() - 100) + "," +
             QByteArray::number(screen.bottom() - 50) + "," +
             QByteArray::number(screen.right() + 300) + "," +
             QByteArray::number(screen.bottom() + 250) + "\n",
         QRect(screen.right() + 1 - 400, screen.bottom() + 1 - 300, 400, 300)},
        {"bigger than the screen shrunk into it",
         "NormPos=" + QByteArray::number(screen.left() - 10) + "," +
             QByteArray::number(screen.top() - 10) + "," +
             QByteArray::number(screen.right() + 500) + "," +
             QByteArray::number(screen.bottom() + 500) + "\n",
         screen},
    };
    for (const Case &c : cases) {
        SetUp();
        // Has to come before show(), which applies the stored rectangle.
        m_storage->setSizeable(c.sizeable);
        writeFile("[TfMain]\n" + c.keys);
        m_window->show();
        EXPECT_EQ(frame(), c.expected) << c.name;
    }
}

TEST_F(WindowStorageTest, ShowCmdSetsTheState) {
    struct Case {
        const char *showCmd;
        bool mainWindow;
        Qt::WindowState expected;
    };
    // 3 maximises, 2, 6 and 7 minimise, and the remaining values, a malformed one among them, give
    // a normal window.
    const std::vector<Case> cases = {
        {"1", false, Qt::WindowNoState},   {"3", false, Qt::WindowMaximized},
        {"2", false, Qt::WindowMinimized}, {"6", false, Qt::WindowMinimized},
        {"7", false, Qt::WindowMinimized}, {"9", false, Qt::WindowNoState},
        {"4", false, Qt::WindowNoState},   {"x", false, Qt::WindowNoState},
        {"2", true, Qt::WindowMinimized},  {"3", true, Qt::WindowMaximized},
    };
    for (const Case &c : cases) {
        SetUp();
        m_storage->setMainWindow(c.mainWindow);
        // Another screen density skips the position but not the state.
        writeFile(QByteArray("[TfMain]\nPixelsPerInch=1\nShowCmd=") + c.showCmd + "\n");
        m_window->show();
        if (c.mainWindow && c.expected == Qt::WindowMinimized) {
            EXPECT_FALSE(m_window->isMinimized()) << "the main window is minimised after showing";
            // The main window's minimising is left to the event loop, so the state is right once
            // the pending events have run.
            QCoreApplication::processEvents();
        }
        // The active flag depends on whether the window system gave the window focus, so it is
        // masked out.
        EXPECT_EQ(m_window->windowState() & ~Qt::WindowActive, c.expected) << c.showCmd;
    }
}

TEST_F(WindowStorageTest, StateIsWritten) {
    m_window->show();
    m_window->showMaximized();
    m_window->close();
    EXPECT_EQ(stored("TfMain", "ShowCmd"), "3");
    // The stored rectangle has to be the one from before maximising; otherwise restoring the
    // window down after the next start would leave it screen-sized.
    const QRect normal = designedFrame();
    EXPECT_EQ(stored("TfMain", "NormPos"), QStringLiteral("%1,%2,%3,%4")
                                               .arg(normal.left())
                                               .arg(normal.top())
                                               .arg(normal.left() + normal.width())
                                               .arg(normal.top() + normal.height()))
        << "the normal rectangle";
}

TEST_F(WindowStorageTest, PlacementRoundTrips) {
    m_window->show();
    m_window->setGeometry(50, 60, 320, 240);
    m_window->close();
    // The new window starts at the designed 10,20 300x200, so the geometry checked below can come
    // from nowhere but the file. Comparing geometry() rather than the frame also shows that the
    // stored outer rectangle is turned back into the inner one without drifting by the frame's
    // width.
    SetUp();
    m_window->show();
    EXPECT_EQ(m_window->geometry(), QRect(50, 60, 320, 240));
}

TEST_F(WindowStorageTest, StoredValuesComeBackByTheirKind) {
    struct Case {
        QByteArray line;
        QString initialDir;
        bool osd;
    };
    // A switch is on for the word True in any letter case; 1, yes and an empty value turn it off.
    // Text loses surrounding spaces, then one pair of quotes, then the spaces inside them. A key
    // with an empty value sets the text to empty, unlike an absent key, which leaves it alone.
    const std::vector<Case> cases = {
        {"a_OSD_Checked=True", "/designed", true},
        {"a_OSD_Checked=true", "/designed", true},
        {"a_OSD_Checked=TRUE", "/designed", true},
        {"a_OSD_Checked=1", "/designed", false},
        {"a_OSD_Checked=yes", "/designed", false},
        {"a_OSD_Checked=", "/designed", false},
        {"OpenDialog1_InitialDir=  /media/films  ", "/media/films", false},
        {"OpenDialog1_InitialDir=\" /quoted \"", "/quoted", false},
        {"OpenDialog1_InitialDir=", "", false},
    };
    for (const Case &c : cases) {
        SetUp();
        writeFile("[TfMain]\n" + c.line + "\n");
        m_window->show();
        EXPECT_EQ(m_c.initialDir, c.initialDir) << c.line.toStdString();
        EXPECT_EQ(m_c.osd, c.osd) << c.line.toStdString();
        EXPECT_TRUE(m_c.saveMarker) << "a missing key leaves the value";
    }
}

TEST_F(WindowStorageTest, TextRoundTripsWithoutSurroundingSpaces) {
    // Reading strips a pair of quotes, so the first two values come back whole only if saving
    // protects quotes that belong to the text.
    const QStringList values = {"\"/with quotes\"", "'single'", "  /spaced  ", "", "Grüße"};
    for (const QString &value : values) {
        SetUp();
        m_window->show();
        m_c.initialDir = value;
        m_window->close();
        // Overwritten between the close and the show, so the value compared below must have been
        // read from the file.
        m_c.initialDir = "/other";
        m_window->show();
        EXPECT_EQ(m_c.initialDir, value.trimmed());
    }
}

TEST_F(WindowStorageTest, IntegersEnumerationsAndListsComeBack) {
    int number = 5;
    int mode = 0;
    QStringList items = {"/designed"};
    m_storage->addStoredProp(StoredProperty::integer(
        "Panel.Width", [&] { return number; }, [&](int v) { number = v; }));
    m_storage->addStoredProp(StoredProperty::enumeration(
        "Video.Mode", {"Stretched", "LetterBox", "Crop"}, [&] { return mode; },
        [&](int v) { mode = v; }));
    m_storage->addStoredProp(StoredProperty::textList(
        "lstFiles.Items", [&] { return items; }, [&](const QStringList &v) { items = v; }));

    struct Case {
        QByteArray file;
        int number;
        int mode;
        QStringList items;
    };
    // An integer that does not parse in full, such as 12px, leaves the 5, and an unknown
    // enumeration name leaves mode at 0, while known names match in any letter case. Count decides
    // how many items are read: with Count=3 an absent Item1 becomes an empty string, and with
    // Count=2 Item2 is ignored. A count that is zero, negative, malformed or absent leaves the
    // list as it was.
    const std::vector<Case> cases = {
        {"[TfMain]\nPanel_Width=12\nVideo_Mode=crop\n", 12, 2, {"/designed"}},
        {"[TfMain]\nPanel_Width=0x10\nVideo_Mode=Zoom\n", 16, 0, {"/designed"}},
        {"[TfMain]\nPanel_Width=12px\n", 5, 0, {"/designed"}},
        {"[TfMain.lstFiles_Items]\nCount=3\nItem0=/a\nItem2=/c\n", 5, 0, {"/a", "", "/c"}},
        {"[TfMain.lstFiles_Items]\nCount= 2 \nItem0=/a\nItem1=/b\nItem2=/c\n", 5, 0, {"/a", "/b"}},
        {"[TfMain.lstFiles_Items]\nCount=0\nItem0=/a\n", 5, 0, {"/designed"}},
        {"[TfMain.lstFiles_Items]\nCount=-1\nItem0=/a\n", 5, 0, {"/designed"}},
        {"[TfMain.lstFiles_Items]\nCount=abc\nItem0=/a\n", 5, 0, {"/designed"}},
        {"[TfMain.lstFiles_Items]\nItem0=/a\n", 5, 0, {"/designed"}},
        {"[TfMain.lstFiles_Items]\nCount=1\nItem0=  \"/q\"  \n", 5, 0, {"/q"}},
    };
    for (const Case &c : cases) {
        // Reset by hand because SetUp would replace the storage and lose the three properties
        // added above.
        number = 5;
        mode = 0;
        items = QStringList{"/designed"};
        writeFile(c.file);
        m_window->show();
        EXPECT_EQ(number, c.number) << c.file.toStdString();
        EXPECT_EQ(mode, c.mode) << c.file.toStdString();
        EXPECT_EQ(items, c.items) << c.file.toStdString();
        // Hidden so that the next show() is a real show event, which is what triggers the restore.
        m_window->hide();
    }
}

TEST_F(WindowStorageTest, ListSectionIsRewrittenOrErased) {
    QStringList items = {"/a", "/b"};
    m_storage->setSettingsSection("PLAYLIST");
    m_storage->addStoredProp(StoredProperty::textList(
        "lstFiles.Items", [&] { return items; }, [&](const QStringList &v) { items = v; }));
    writeFile("[PLAYLIST.lstFiles_Items]\nCount=3\nItem0=/x\nItem1=/y\nItem2=/z\n");
    m_window->show();
    // The show has just loaded the three items from the file; going back to two makes the save
    // shorten the list, and Item2 must not stay behind.
    items = {"/a", "/b"};
    m_window->close();
    EXPECT_EQ(stored("PLAYLIST.lstFiles_Items", "Count"), "2");
    EXPECT_EQ(stored("PLAYLIST.lstFiles_Items", "Item1"), "/b");
    EXPECT_EQ(stored("PLAYLIST.lstFiles_Items", "Item2"), "<missing>");
    EXPECT_EQ(stored("PLAYLIST", "Visible"), "0");

    m_window->show();
    items.clear();
    m_window->close();
    // An empty list takes its whole section with it, with no Count=0 left in the file.
    EXPECT_FALSE(readFile().contains("lstFiles_Items"));
}

TEST_F(WindowStorageTest, OnePropertyFailingDoesNotStopTheOthers) {
    // Added before Last.Text so that the setter's exception comes first and the later property
    // shows that the restore went on. The exception reaches neither the error box nor the caller,
    // and the restore callback still runs.
    m_storage->addStoredProp(StoredProperty::text(
        "Broken.Text", [] { return QString(); },
        [](const QString &) { throw EConvertError("'x' ist kein gültiger Wert"); }));
    m_storage->addStoredProp(StoredProperty::text(
        "Last.Text", [] { return QString(); },
        [this](const QString &v) { m_c.initialDir = "last:" + v; }));
    writeFile("[TfMain]\nBroken_Text=x\nLast_Text=y\n");
    m_window->show();
    EXPECT_EQ(m_c.initialDir, "last:y");
    EXPECT_TRUE(m_errors.messages.isEmpty());
    EXPECT_EQ(m_log.front(), "Restored");
}

TEST_F(WindowStorageTest, WriteErrorIsShownAndTheWindowStillCloses) {
    m_window->show();
    // A directory with the INI file's name makes opening it for writing fail. It is created after
    // show(), so the restore is not affected.
    QDir(m_dir.path()).mkdir("qimsplayer.INI");
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_errors.messages,
              QStringList{QStringLiteral("nach %1 kann nicht geschrieben werden").arg(path())});
    EXPECT_FALSE(m_storage->saved());
    EXPECT_EQ(m_log.back(), "closeAsked") << "no save event after a failed save";
}

} // namespace

#include "WindowStorageTest.moc"
