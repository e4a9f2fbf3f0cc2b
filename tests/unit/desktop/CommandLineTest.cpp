/*
 * Checks how the argument list becomes a request with files, a full-screen flag and a start
 * position. Each row goes through parse(), which supplies the program name and a fixed 24-hour
 * time format, so the result does not depend on the machine's locale.
 */
#include "desktop/CommandLine.h"

#include <gtest/gtest.h>

#include "TestTimes.h"
#include "core/RegionalTimeFormat.h"

namespace {

using Request = CommandLine::Request;

CommandLine parse(const QStringList &arguments) {
    RegionalTimeFormat format; // "01:02:03", 24-hour clock
    // The list starts with the program's own name, as in argv, so the rows can leave it out.
    return CommandLine::parse(QStringList{QStringLiteral("qimsplayer")} + arguments, format);
}

// A start of -1 means that none was given, which keeps it apart from a start at 0.
struct Case {
    QStringList arguments;
    Request request;
    QStringList files;
    bool fullScreen;
    RefTime start;
};

} // namespace

TEST(CommandLine, OptionsFilesAndTheirEnd) {
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    // Options may follow a file, and --start takes its time as the next argument or after "=". A
    // missing or unreadable time is an error, and "--startle" is not taken for --start.
    const Case cases[] = {
        {{}, Request::Play, {}, false, -1},
        {{s("a.mkv"), s("b.mp4")}, Request::Play, {s("a.mkv"), s("b.mp4")}, false, -1},
        {{s("--fullscreen"), s("a.mkv")}, Request::Play, {s("a.mkv")}, true, -1},
        {{s("--start"), s("0:01:30"), s("a.mkv")}, Request::Play, {s("a.mkv")}, false, 90 * Second},
        {{s("--start=1:00:00"), s("a.mkv")}, Request::Play, {s("a.mkv")}, false, 3600 * Second},
        // A file named like an option opens after "--"; "-" alone names a file.
        {{s("--"), s("--help"), s("-")}, Request::Play, {s("--help"), s("-")}, false, -1},
        {{s("a.mkv"), s("--fullscreen")}, Request::Play, {s("a.mkv")}, true, -1},
        {{s("--help"), s("a.mkv")}, Request::Help, {}, false, -1},
        {{s("-h")}, Request::Help, {}, false, -1},
        {{s("--version")}, Request::Version, {}, false, -1},
        {{s("--list-commands")}, Request::ListCommands, {}, false, -1},
        {{s("--bogus"), s("a.mkv")}, Request::Invalid, {}, false, -1},
        {{s("-x")}, Request::Invalid, {}, false, -1},
        {{s("--start")}, Request::Invalid, {}, false, -1},
        {{s("--start"), s("soon"), s("a.mkv")}, Request::Invalid, {}, false, -1},
        {{s("--startle")}, Request::Invalid, {}, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(QLatin1Char(' '))));
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.request, c.request);
        // An error text is present exactly when the request is Invalid.
        EXPECT_EQ(line.error.isEmpty(), c.request != Request::Invalid) << qPrintable(line.error);
        // For the other requests the remaining fields are not compared, so their values in the
        // table carry no meaning.
        if (c.request != Request::Play)
            continue;
        EXPECT_EQ(line.files, c.files);
        EXPECT_EQ(line.fullScreen, c.fullScreen);
        EXPECT_EQ(line.start, c.start);
    }
    EXPECT_TRUE(parse({QStringLiteral("--new-window")}).newWindow);
    EXPECT_EQ(parse({QStringLiteral("--bogus")}).error, QStringLiteral("unknown option '--bogus'"));
}

TEST(CommandLine, HelpNamesEveryOption) {
    const QString help = CommandLine::helpText();
    // The two blanks after the last "--" matter: without them the entry would match the start of
    // any long option and prove nothing.
    for (const char *option : {"--fullscreen", "--start TIME", "--new-window", "--list-commands",
                               "--help", "--version", "--  "})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    // Only the major version is fixed here, so a new minor version does not break the test.
    EXPECT_TRUE(CommandLine::versionText().startsWith(QLatin1String("qimsplayer 1.")));
}
