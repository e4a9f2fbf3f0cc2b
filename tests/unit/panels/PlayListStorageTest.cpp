/*
 * Checks how the playlist panel's entries travel between its list box and the settings file. A
 * test writes ini text, shows the panel so that it loads the stored list, changes the entries,
 * closes or destroys the panel, and reads the file back through storedList, stored or iniBytes.
 * Showing reads and leaves the file alone; closing writes, and so does destroying a panel that is
 * still open. Because of that last rule, tests must destroy the old panel before they write ini
 * text for a new one. The drop test sends Qt drag events straight to the list's viewport.
 */
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "e2e/Printers.h"
#include "panels/FlatButton.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "playlist/PlayListModel.h"
#include "settings/ProfileFile.h"
#include "settings/WindowStorage.h"
#include "unit/panels/FakePanelHost.h"

namespace {

const QString ListSection = QStringLiteral("PLAYLIST.lstFiles_Items");

// The playlist panel of a program whose settings file lies in a folder of its own,
// beside media files a.avi, b.avi, c.avi, d.avi and a folder "clips".
class PlayListStorageTest : public ::testing::Test {
protected:
    // Uses EXPECT because ASSERT contains a return statement, which a constructor does not allow.
    // The media files are left empty; the tests here need them only to exist under their names.
    // The folder is there to be refused wherever a file is wanted.
    PlayListStorageTest() {
        EXPECT_TRUE(m_dir.isValid());
        for (const char *name : {"a.avi", "b.avi", "c.avi", "d.avi"}) {
            QFile file(m_dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            files << file.fileName();
        }
        folder = m_dir.filePath(QStringLiteral("clips"));
        QDir().mkdir(folder);
        newForm();
    }

    void newForm() {
        // The old panel has to go before the new one is built. With the assignment alone,
        // make_unique would construct the new panel first, and an old one left open would write to
        // the settings file after that.
        form.reset();
        form = std::make_unique<PlayListPanel>(host, iniPath());
    }
    QString iniPath() const { return m_dir.filePath(QStringLiteral("qimsplayer.INI")); }
    // Truncates, so the file holds exactly the given text and nothing of an earlier case. The
    // QFile closes as it goes out of scope, so the bytes are on disk once this returns. A failed
    // ASSERT leaves only this helper, not the calling test.
    void writeIni(const QString &text) const {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    // Gives the same empty array for a missing file as for an empty one; a test that must tell
    // them apart asks QFileInfo::exists.
    QByteArray iniBytes() const {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The stored list as the settings file holds it: Count, then the items.
    QStringList storedList() const {
        const ProfileFile file(iniPath());
        // The default of -1 separates a missing Count from a stored 0: without the key the result
        // is "<no list>", with Count=0 it is an empty list.
        const int count = file.readInteger(ListSection, QStringLiteral("Count"), -1);
        if (count < 0)
            return {QStringLiteral("<no list>")};
        QStringList items;
        // An item that Count promises but the file lacks becomes "<missing>", so a gap shows up in
        // the comparison instead of shortening the list.
        for (int i = 0; i < count; ++i)
            items << file.readString(ListSection, QStringLiteral("Item%1").arg(i),
                                     QStringLiteral("<missing>"));
        return items;
    }
    QString stored(const QString &key) const {
        return ProfileFile(iniPath()).readString(QStringLiteral("PLAYLIST"), key,
                                                 QStringLiteral("<missing>"));
    }

    // Declared before form and so destroyed after it: a panel still open at the end of a test
    // writes its settings while the folder exists.
    QTemporaryDir m_dir;
    QStringList files;
    QString folder;
    FakePanelHost host;
    std::unique_ptr<PlayListPanel> form;
};

TEST_F(PlayListStorageTest, EachShowingStartsFromTheStoredListWithoutTheFilesThatAreGone) {
    const QString gone = m_dir.filePath(QStringLiteral("gone.avi"));
    // Only a Count above zero replaces the entries. With Count=0, "two" or -1 the list keeps
    // files[0], while Count=1 naming a missing file still replaces it and leaves it empty. In the
    // case of five items, Item1 is gone, Item2 is a folder and Item3 is empty, so Item0 and Item4
    // remain, in that order.
    const struct {
        const char *what;
        QString ini;
        QStringList before; // the list when the panel is shown
        QStringList after;
    } cases[] = {
        {"no stored list: the entries stay", "", {files[0], files[1]}, {files[0], files[1]}},
        {"a stored list replaces the entries",
         "[PLAYLIST.lstFiles_Items]\nCount=3\nItem0=" + files[2] + "\nItem1=" + files[3] +
             "\nItem2=" + files[1] + "\n",
         {files[0], files[1]},
         {files[2], files[3], files[1]}},
        {"deleted files, folders and empty items are dropped, the order kept",
         "[PLAYLIST.lstFiles_Items]\nCount=5\nItem0=" + files[2] + "\nItem1=" + gone +
             "\nItem2=" + folder + "\nItem3=\nItem4=" + files[0] + "\n",
         {},
         {files[2], files[0]}},
        {"Count 3 with Item1 missing gives two entries",
         "[PLAYLIST.lstFiles_Items]\nCount=3\nItem0=" + files[0] + "\nItem2=" + files[1] + "\n",
         {},
         {files[0], files[1]}},
        {"duplicates written by hand stay, in any letter case",
         "[playlist.lstfiles_items]\ncount = 3 \nItem0=" + files[0] + "\nItem1=" + files[1] +
             "\nitem2=" + files[0] + "\n",
         {},
         {files[0], files[1], files[0]}},
        {"Count 0 leaves the entries",
         "[PLAYLIST.lstFiles_Items]\nCount=0\nItem0=" + files[3],
         {files[0]},
         {files[0]}},
        {"a malformed Count leaves the entries",
         "[PLAYLIST.lstFiles_Items]\nCount=two\nItem0=" + files[3],
         {files[0]},
         {files[0]}},
        {"a negative Count leaves the entries",
         "[PLAYLIST.lstFiles_Items]\nCount=-1\nItem0=" + files[3],
         {files[0]},
         {files[0]}},
        {"a stored list of missing files empties the list",
         "[PLAYLIST.lstFiles_Items]\nCount=1\nItem0=" + gone,
         {files[0]},
         {}},
        {"a FormVersion above the storage's is read",
         "[PLAYLIST]\nFormVersion=3\n[PLAYLIST.lstFiles_Items]\nCount=1\nItem0=" + files[3],
         {files[0]},
         {files[3]}},
    };
    for (const auto &c : cases) {
        form.reset(); // a panel left open writes at its end
        writeIni(c.ini);
        newForm();
        // Added before the showing, so these entries are what a stored list has to replace, or
        // what must survive when there is none.
        for (const QString &path : c.before)
            form->AddFile(path);
        form->showPanel();
        EXPECT_EQ(form->items().entries(), c.after) << c.what;
        // After a showing the first entry is selected; an empty list has no selection, which is
        // -1.
        EXPECT_EQ(form->fileList->itemIndex(), c.after.isEmpty() ? -1 : 0) << c.what;
        // Compared while the panel is still open, since destroying it would write the file.
        EXPECT_EQ(iniBytes(), c.ini.toUtf8()) << c.what << ": a showing writes nothing";
    }
}

TEST_F(PlayListStorageTest, EveryShowingRestoresAgainDiscardingEntriesAddedWhileHidden) {
    writeIni("[PLAYLIST.lstFiles_Items]\nCount=1\nItem0=" + files[0] + "\n");
    form->showPanel();
    // This closing stores files[0] again, so the second showing finds a list of one entry and
    // drops files[1].
    form->closePanel();
    form->AddFile(files[1]); // opened with openAction while the panel was hidden
    form->showPanel();
    EXPECT_EQ(form->items().entries(), QStringList{files[0]});
}

TEST_F(PlayListStorageTest, ClosingWritesThePlacementAndTheListInOrder) {
    writeIni("[TfMain]\nFormVersion=0\n");
    // The file has no playlist section yet, so this entry survives the showing and comes first in
    // the stored list.
    form->AddFile(files[2]);
    form->showPanel();
    form->AddFile(files[0]);
    form->AddFile(files[1]);
    form->closeButton->click();
    EXPECT_EQ(storedList(), QStringList({files[2], files[0], files[1]}));
    EXPECT_EQ(stored(QStringLiteral("Visible")), QStringLiteral("0"));

    // The section holds the placement keys and Visible, and no property key.
    const QString text = QString::fromUtf8(iniBytes());
    // Takes what follows the [PLAYLIST] line, up to the bracket that opens the next section. The
    // list's own section has a longer name and does not match the first separator, which includes
    // the closing bracket.
    const QString section = text.section(QStringLiteral("[PLAYLIST]\n"), 1).section(u'[', 0, 0);
    QStringList keys;
    // Each line is reduced to its key, and a part in parentheses is cut off. Keys that differ only
    // inside the parentheses then read the same, so MinMaxPos and NormPos are each expected twice.
    // The comparison also fixes the order of the keys.
    for (const QString &line : section.split(u'\n', Qt::SkipEmptyParts))
        keys << line.section(u'=', 0, 0).remove(QRegularExpression(QStringLiteral("\\(.*\\)")));
    EXPECT_EQ(keys, QStringList({"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos",
                                 "MinMaxPos", "NormPos", "NormPos", "Visible"}));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[TfMain]\nFormVersion=0\n")))
        << "the other window's section is left alone";

    // Closing an already empty list removes the list's section.
    form->showPanel();
    // Emptied while the panel is shown, because another showing would load the stored entries
    // again. The closing must remove the old section, or the three entries would come back next
    // time.
    form->items().clear();
    form->closePanel();
    EXPECT_EQ(storedList(), QStringList{"<no list>"});
    EXPECT_FALSE(iniBytes().contains("lstFiles_Items"));
    // With no list stored, the next showing keeps what the list holds.
    form->AddFile(files[3]);
    form->showPanel();
    EXPECT_EQ(form->items().entries(), QStringList{files[3]});
}

TEST_F(PlayListStorageTest, EveryWayOfClosingWrites) {
    const struct {
        const char *what;
        std::function<void(PlayListPanel &)> close;
    } cases[] = {
        {"X", [](PlayListPanel &f) { f.closeButton->click(); }},
        {"OK", [](PlayListPanel &f) { f.okButton->click(); }},
        {"the window system's close", [](PlayListPanel &f) { f.close(); }},
        // The player played an entry while the panel was hidden: it closes once more.
        {"an entry played from the hidden panel",
         [](PlayListPanel &f) {
             // The first call hides the panel and writes. Removing the file then makes sure that
             // the list found afterwards comes from the second call, made while the panel is
             // already hidden.
             f.closePanel();
             QFile::remove(f.storage->settingsFile());
             f.closePanel();
         }},
    };
    for (const auto &c : cases) {
        // With no file left from the round before, the showing keeps the two added entries, and
        // whatever storedList finds was written by this closing.
        QFile::remove(iniPath());
        newForm();
        form->AddFile(files[0]);
        form->AddFile(files[1]);
        form->showPanel();
        c.close(*form);
        EXPECT_FALSE(form->isVisible()) << c.what;
        EXPECT_EQ(storedList(), QStringList({files[0], files[1]})) << c.what;
    }
}

TEST_F(PlayListStorageTest, TheEndOfTheProgramWritesOnlyAPanelLeftOpen) {
    // Never shown in this run: the stored list stays as it was, to the byte.
    const QString ini = "[PLAYLIST.lstFiles_Items]\nCount=1\nItem0=" + files[3] + "\n";
    writeIni(ini);
    form->AddFile(files[0]);
    // Destroying the panel is how these tests end the program for it.
    form.reset();
    EXPECT_EQ(iniBytes(), ini.toUtf8());

    // Open at the end: written with Visible 1.
    newForm();
    // The showing loads files[3] from the file, so the entry added next makes the list files[3],
    // files[1].
    form->showPanel();
    form->AddFile(files[1]);
    form.reset();
    EXPECT_EQ(storedList(), QStringList({files[3], files[1]}));
    EXPECT_EQ(stored(QStringLiteral("Visible")), QStringLiteral("1"));

    // Closed since last shown: the end writes nothing more.
    newForm();
    form->showPanel();
    form->closePanel();
    // Taken after the closing has written. files[2] is added later and must not reach the file
    // when the panel is destroyed.
    const QByteArray afterClose = iniBytes();
    form->AddFile(files[2]);
    form.reset();
    EXPECT_EQ(iniBytes(), afterClose);
}

TEST_F(PlayListStorageTest, DroppedFilesAreAppendedInOrderSkippingWhatAddFileSkips) {
    form->AddFile(files[0]);
    form->showPanel();
    form->fileList->setItemIndex(0);
    // The space, #, % and ä are changed by URL encoding, so this entry comes out right only if the
    // dropped URL is decoded back into a local path.
    const QString named = m_dir.filePath(QStringLiteral("Film #2 100% Käse.avi"));
    const QString otherCase = m_dir.filePath(QStringLiteral("A.AVI"));
    // Both files are created, so A.AVI is not skipped for being missing: it differs from the
    // listed a.avi only in letter case.
    for (const QString &path : {named, otherCase})
        QFile(path).open(QIODevice::WriteOnly);
    QByteArray list;
    // Of these seven paths three are appended: files[2], named and files[1]. The folder, the other
    // spelling of a.avi, files[0] itself and the missing file are skipped, as is the web address
    // added below.
    for (const QString &path : {folder, otherCase, files[2], files[0],
                                m_dir.filePath(QStringLiteral("gone.avi")), named, files[1]})
        list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    list += "http://example.com/e.avi\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list);
    // A drag enters the widget before it drops, so the events are sent in that order, both to the
    // viewport, where an item view receives its drops.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(form->fileList->viewport(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(form->fileList->viewport(), &drop);
    QCoreApplication::processEvents();
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(form->items().entries(), QStringList({files[0], files[2], named, files[1]}));
    EXPECT_EQ(form->fileList->itemIndex(), 0) << "the selection does not change";
    EXPECT_TRUE(host.calls.isEmpty()) << "nothing is opened";
    EXPECT_FALSE(QFileInfo::exists(iniPath())) << "written only at the next closing";
}

} // namespace
