/*
 * Turns the argument list into one CommandLine and supplies the help, version and hint texts. A
 * single pass from left to right collects files and options; the first help, version or list
 * request, or the first mistake, ends it at once, so whichever stands earlier wins. Nothing is
 * printed here; that is left to the caller.
 */
#include "desktop/CommandLine.h"

#include "core/Errors.h"
#include "core/TimeValues.h"

namespace {

const QString program = QStringLiteral("qimsplayer");

// Starts from a fresh value, so files and options collected before the mistake are dropped.
CommandLine invalid(const QString &error) {
    CommandLine line;
    line.request = CommandLine::Request::Invalid;
    line.error = error;
    return line;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments, const RegionalTimeFormat &format) {
    CommandLine line;
    // Only "--" clears this; a file name does not, so "a.avi --fullscreen" still turns on full
    // screen.
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-" is no option: the file named so.
        if (!options || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            line.files << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            options = false;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.request = Request::Help;
            return line;
        } else if (argument == QLatin1String("--version")) {
            line.request = Request::Version;
            return line;
        } else if (argument == QLatin1String("--list-commands")) {
            line.request = Request::ListCommands;
            return line;
        } else if (argument == QLatin1String("--fullscreen")) {
            line.fullScreen = true;
        } else if (argument == QLatin1String("--new-window")) {
            line.newWindow = true;
        } else if (argument == QLatin1String("--start") ||
                   argument.startsWith(QLatin1String("--start="))) {
            QString time;
            // "--start" has 7 characters, so anything longer is the "=" form with its value from
            // index 8 on; "--start=" yields empty text, which ParseTimeText rejects.
            if (argument.size() > 7) {
                time = argument.mid(8);
            } else if (++i < arguments.size()) {
                // The next argument is taken as the time even if it looks like an option, and the
                // increment keeps the loop from reading it again.
                time = arguments.at(i);
            } else {
                return invalid(QStringLiteral("option '--start' needs a time"));
            }
            try {
                // With ":" as separator 1:23:45 is 5025 s, stored as 50250000000 units. The result
                // is never negative, so it stays distinct from the -1 default.
                line.start = TimeToRefTime(ParseTimeText(time, format));
            } catch (const EConvertError &) {
                return invalid(QStringLiteral("'%1' is no time for '--start'").arg(time));
            }
        } else {
            return invalid(QStringLiteral("unknown option '%1'").arg(argument));
        }
    }
    return line;
}

QString CommandLine::helpText() {
    return QStringLiteral(
        "Usage: qimsplayer [OPTION]... [--] [FILE]...\n"
        "Plays video and audio files; each file resumes where it was left.\n"
        "One file is opened and played; several are added to the playlist.\n"
        "\n"
        "  --fullscreen       start in full screen\n"
        "  --start TIME       start the file at TIME (as the goto panel takes it,\n"
        "                     e.g. 1:23:45) instead of where it was left\n"
        "  --new-window       start a player of its own\n"
        "  --list-commands    list the commands with their keys and captions\n"
        "  -h, --help         show this help and end\n"
        "  --version          show the version and end\n"
        "  --                 end the options: what follows names files\n");
}

QString CommandLine::versionText() {
    return program + QLatin1Char(' ') + QStringLiteral(QIMS_VERSION) + QLatin1Char('\n');
}

QString CommandLine::usageHint() {
    return QStringLiteral("Try 'qimsplayer --help' for more.\n");
}
