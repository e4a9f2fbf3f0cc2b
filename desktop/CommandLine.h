#pragma once

#include <QStringList>

#include "core/RefTime.h"

struct RegionalTimeFormat;

// What the program was started with. Options come first; "--" ends them, and
// every other argument names a media file to open.
struct CommandLine {
    enum class Request {
        Play,         // start the player with `files`
        Help,         // print helpText() and end
        Version,      // print versionText() and end
        ListCommands, // print the command table and end
        Invalid,      // print `error` and usageHint() on stderr, end with 2
    };

    Request request = Request::Play;
    QStringList files;
    bool fullScreen = false;
    bool newWindow = false;
    // --start: where the opened file starts, in place of where it was left; -1 when not given.
    RefTime start = -1;
    QString error;

    // `arguments` as QCoreApplication::arguments() gives them (the program first);
    // --start is read in `format`, as the goto panel reads a time.
    static CommandLine parse(const QStringList &arguments, const RegionalTimeFormat &format);
    static QString helpText();
    static QString versionText();
    static QString usageHint();
};
