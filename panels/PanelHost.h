#pragma once

#include <QString>

#include "media/MediaGraph.h"

class ErrorBox;
class OpenDialog;
class VideoWindow;

// What the overlay panels need of the main window. The main window implements it;
// panel tests use a small stand-in. GUI thread only.
class PanelHost {
public:
    virtual ~PanelHost() = default;

    virtual VideoWindow &videoWindow() = 0;
    // The media graph's state.
    virtual MediaGraph::State graphState() const = 0;
    // Full path of the loaded media file; empty when none.
    virtual QString currentFile() const = 0;
    // Loads a media file without starting it; may throw (EAbort ends the caller's command).
    virtual void OpenMedia(const QString &path) = 0;
    // Executes the play/pause command.
    virtual void executePlayPause() = 0;
    // Executes the full-screen command (switches between window and full screen).
    virtual void executeFullscreen() = 0;
    // The main window's open dialog, shared by the playlist.
    virtual OpenDialog &openDialog() = 0;
    // Where the panels show the errors of their handlers.
    virtual ErrorBox &errorBox() const = 0;

    // The current and the stop position as last polled (100 ns units).
    virtual RefTime position() const = 0;
    virtual RefTime stopPosition() const = 0;
    // Seeks the loaded media (100 ns units); nothing happens without a graph.
    virtual void SetPosition(RefTime target) = 0;
    // The time text of a position in the user's long time format. Throws
    // EConvertError for a position of 24 hours or more, or of a second or more
    // before zero.
    virtual QString TimeText(RefTime time) const = 0;
    // Reads a typed time in the user's format; the reference time of its whole
    // seconds. Throws EConvertError for text that is no time.
    virtual RefTime ReadTimeText(const QString &text) const = 0;
};
