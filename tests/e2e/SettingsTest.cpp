#include <utility>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "e2e/E2eFixture.h"
#include "e2e/Printers.h"
#include "e2e/StoredFiles.h"

namespace {

using namespace std::chrono_literals;
using Section = std::vector<std::pair<QString, QString>>;

// The keys and values of one section, in file order.
Section readSection(const QString &path, const QString &name) {
    Section section;
    for (const QString &line : iniSection(path, name))
        if (line.contains(QLatin1Char('=')))
            section.emplace_back(line.section(QLatin1Char('='), 0, 0),
                                 line.section(QLatin1Char('='), 1));
    return section;
}

QStringList keys(const Section &section) {
    QStringList names;
    for (const auto &[key, value] : section)
        names << key;
    return names;
}

QString value(const Section &section, const QString &key) {
    for (const auto &[name, text] : section)
        if (name == key)
            return text;
    return {};
}

// Replaces the values of the given keys in the file, keeping everything else.
bool rewriteValues(const QString &path, const QList<std::pair<QString, QString>> &values) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    for (QString &line : lines)
        for (const auto &[key, text] : values)
            if (line.startsWith(key + QLatin1Char('=')))
                line = key + QLatin1Char('=') + text;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    return file.write(lines.join(QLatin1Char('\n')).toUtf8()) > 0;
}

int limePixels(const QImage &image, const QRect &rect) {
    return E2eHarness::countPixels(image, rect, &E2eHarness::lime);
}

class Settings : public E2eFixture {
protected:
    void SetUp() override {
        clip = h.copyMedia(QStringLiteral("clip-mjpeg.avi"));
        ASSERT_FALSE(clip.isEmpty());
    }
    // Whether the status block stays on screen at every look over four ticks of play:
    // Ctrl+P alone leaves it for one, a switched-on display redraws it at each. The looks
    // end well before the end of the 5-second clip, whose stop draws it once more.
    bool statusStays() {
        const QRect rows = E2eHarness::statusRows(video);
        return E2eHarness::holdsFor([&] { return limePixels(h.screenshot(), rows) >= 40; }, 2200ms,
                                    250ms);
    }
    bool statusGone() {
        return E2eHarness::waitUntil(
            [&] { return limePixels(h.screenshot(), E2eHarness::statusRows(video)) == 0; }, 3s);
    }

    QString clip;
};

TEST_F(Settings, AltXWritesTheMainWindowSectionInItsKeyOrder) {
    ASSERT_NO_FATAL_FAILURE(startPlayer({clip}));
    ASSERT_NO_FATAL_FAILURE(playUntilThePictureShows());
    ASSERT_TRUE(statusGone()) << "the display is on before Ctrl+D on a first run";
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+d")));
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());

    const Section section = readSection(h.settingsPath(), QStringLiteral("TfMain"));
    const QString suffix =
        QStringLiteral("(%1x%2)").arg(E2eHarness::ScreenWidth).arg(E2eHarness::ScreenHeight);
    EXPECT_EQ(keys(section),
              (QStringList{"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos" + suffix,
                           "MinMaxPos", "NormPos" + suffix, "NormPos", "Visible",
                           "OpenDialog1_InitialDir", "a_OSD_Checked", "a_save_marker_Checked"}));
    EXPECT_EQ(value(section, "FormVersion"), "0");
    EXPECT_EQ(value(section, "ShowCmd"), "1");
    EXPECT_EQ(value(section, "Visible"), "1") << "Alt+X ends the program without closing";
    EXPECT_EQ(value(section, "a_OSD_Checked"), "True");
    EXPECT_EQ(value(section, "a_save_marker_Checked"), "False");

    // The normal rectangle is the window's place on the screen, left, top, right, bottom.
    const QString normal = QStringLiteral("%1,%2,%3,%4")
                               .arg(main.left())
                               .arg(main.top())
                               .arg(main.left() + main.width())
                               .arg(main.top() + main.height());
    EXPECT_EQ(value(section, "NormPos" + suffix), normal);
    EXPECT_EQ(value(section, "NormPos"), normal);
    const QRegularExpression fourNumbers(QStringLiteral("^-?\\d+,-?\\d+,-?\\d+,-?\\d+$"));
    EXPECT_TRUE(fourNumbers.match(value(section, "MinMaxPos")).hasMatch());
    EXPECT_GT(value(section, "PixelsPerInch").toInt(), 0);
}

TEST_F(Settings, NextStartRestoresThePlacementAndTheDisplaySwitch) {
    ASSERT_NO_FATAL_FAILURE(startPlayer({clip}));
    ASSERT_NO_FATAL_FAILURE(playUntilThePictureShows());
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+d")));
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());
    const QString suffix =
        QStringLiteral("(%1x%2)").arg(E2eHarness::ScreenWidth).arg(E2eHarness::ScreenHeight);
    ASSERT_TRUE(rewriteValues(
        h.settingsPath(), {{"NormPos" + suffix, "100,60,900,560"}, {"NormPos", "100,60,900,560"}}));

    ASSERT_NO_FATAL_FAILURE(startPlayer({clip}));
    EXPECT_EQ(main, QRect(100, 60, 800, 500)) << "the stored placement is not restored";
    ASSERT_NO_FATAL_FAILURE(playUntilThePictureShows());
    EXPECT_TRUE(statusStays()) << "the display switch is not restored";
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());
    const Section section = readSection(h.settingsPath(), QStringLiteral("TfMain"));
    EXPECT_EQ(value(section, "a_OSD_Checked"), "True");
    EXPECT_EQ(value(section, "NormPos"), "100,60,900,560");
}

// A settings file and a marker file as an earlier build wrote them (the playlist's
// folder left as @FOLDER@): this build reads them back and, with nothing changed,
// writes both again byte for byte.
TEST_F(Settings, EarlierFilesReadBackAndRewriteUnchanged) {
    const QString first = h.copyMedia(QStringLiteral("short1.avi"));
    ASSERT_FALSE(h.copyMedia(QStringLiteral("short2.avi")).isEmpty());
    const QString markers = h.folder() + QStringLiteral("/short1.VMA");
    const auto fixture = [](const QString &name) {
        QFile file(QStringLiteral(QIMS_FIXTURE_DIR "/stored/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray settings =
        fixture(QStringLiteral("qimsplayer.INI")).replace("@FOLDER@", h.folder().toUtf8());
    const QByteArray markerRecords = fixture(QStringLiteral("short1.VMA"));
    ASSERT_FALSE(settings.isEmpty());
    ASSERT_FALSE(markerRecords.isEmpty());
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(h.settingsPath(), settings));
    ASSERT_TRUE(write(markers, markerRecords));

    ASSERT_NO_FATAL_FAILURE(startPlayer({first}));
    // The 500 ms tick reads the resumed position, which leaving the file records again.
    E2eHarness::letTimePass(1500ms);
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());

    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The file opened joins the recent files in a section of its own; every earlier
    // line stays as it was.
    QByteArray written = read(h.settingsPath());
    const QByteArray recent = "\n[RecentFiles]\nCount=1\nItem0=" + first.toUtf8() + "\n";
    EXPECT_TRUE(written.contains(recent)) << written.toStdString();
    written.replace(recent, "");
    EXPECT_EQ(written.toStdString(), settings.toStdString());
    EXPECT_EQ(read(markers).toHex().toStdString(), markerRecords.toHex().toStdString());
}

// Help and the version need no display; a wrong option or time is named on stderr
// and ends the program with 2 before any window opens.
TEST_F(Settings, CommandLineAnswersHelpVersionAndWrongOptionsWithoutAPlayer) {
    struct Run {
        QStringList arguments;
        bool display;
        int exitCode;
        const char *output; // on stdout for 0, on stderr otherwise
    };
    const Run runs[] = {
        {{QStringLiteral("--help")}, false, 0, "Usage: qimsplayer [OPTION]... [--] [FILE]..."},
        {{QStringLiteral("--version")}, false, 0, "qimsplayer 1."},
        {{QStringLiteral("--bogus"), clip}, true, 2, "qimsplayer: unknown option '--bogus'"},
        {{QStringLiteral("--start"), QStringLiteral("soon"), clip},
         true,
         2,
         "qimsplayer: 'soon' is no time for '--start'"},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(qPrintable(run.arguments.join(QLatin1Char(' '))));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!run.display)
            for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                environment.remove(QLatin1String(name));
        program.setProcessEnvironment(environment);
        program.start(h.folder() + QStringLiteral("/qimsplayer"), run.arguments);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), run.exitCode);
        const QString output = QString::fromUtf8(
            run.exitCode == 0 ? program.readAllStandardOutput() : program.readAllStandardError());
        EXPECT_TRUE(output.contains(QLatin1String(run.output))) << output.toStdString();
    }
}

// --start opens the file at that time instead of where it was left, and --fullscreen
// shows it on the whole screen; marker 0 records where it stood at the end.
TEST_F(Settings, StartAndFullScreenOptionsApplyToTheOpenedFile) {
    ASSERT_NO_FATAL_FAILURE(switchOnMarkerSaving(h.settingsPath()));
    const QString demo = h.copyMedia(QStringLiteral("demo.avi"));
    ASSERT_FALSE(demo.isEmpty());
    ASSERT_NO_FATAL_FAILURE(startPlayer({QStringLiteral("--fullscreen"), QStringLiteral("--start"),
                                         QStringLiteral("0:00:12"), demo}));
    ASSERT_TRUE(E2eHarness::waitUntil([&] { return h.fullScreenWindow() != h.mainWindow(); }, 5s))
        << "no window covers the screen";
    E2eHarness::letTimePass(800ms);
    ASSERT_NO_FATAL_FAILURE(press(h.fullScreenWindow(), QStringLiteral("alt+x")));
    EXPECT_EQ(h.waitForExit(), std::optional<int>(0));
    const std::vector<MarkerRecord> records =
        readMarkerFile(h.folder() + QStringLiteral("/demo.VMA"));
    ASSERT_FALSE(records.empty());
    EXPECT_NEAR(static_cast<double>(records.front().position), 12.0 * 10'000'000, 2'000'000.0);
}

// The settings file's [Keys] binds the play command to K for the real program, which
// writes the section back unchanged; --list-commands shows the keys in force without a
// window or a display.
TEST_F(Settings, KeysSectionRebindsACommandAndListCommandsShowsTheKeysInForce) {
    const QByteArray keys = "[Keys]\nplay-pause=K\nno-such-command=F6\n";
    {
        QFile file(h.settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(keys), keys.size());
    }
    QProcess list;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    list.setProcessEnvironment(environment);
    list.start(h.folder() + QStringLiteral("/qimsplayer"), {QStringLiteral("--list-commands")});
    ASSERT_TRUE(list.waitForFinished(20000));
    EXPECT_EQ(list.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_GE(lines.size(), 50);
    for (const QString &line : lines)
        EXPECT_EQ(line.count(u'\t'), 2) << line.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("play-pause\tK\tPlay/Pause")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("step-forward\tRight;PgUp;Ctrl+Shift+F\tStep forward")));

    ASSERT_NO_FATAL_FAILURE(startPlayer({clip}));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("k")));
    const QRect middle(main.center() - QPoint(50, 30), QSize(100, 60));
    EXPECT_TRUE(E2eHarness::waitUntil(
        [&] {
            return E2eHarness::countPixels(h.screenshot(), middle,
                                           [](QRgb p) { return E2eHarness::nonBlack(p); }) > 5000;
        },
        5s))
        << "no picture after K";
    ASSERT_NO_FATAL_FAILURE(exitWithAltX());
    QFile written(h.settingsPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith(keys));
}

} // namespace
