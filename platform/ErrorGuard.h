#pragma once

#include <functional>

#include <QString>

class Exception;

// The one guard every entry from Qt or GStreamer into the player's code passes
// through (actions, timers, keys, mouse, bus events, show and close handlers):
// EAbort is dropped silently, any other error is shown in the standard error box
// and the program returns to its event loop. Returns false when something was
// caught. GUI thread only.
bool guarded(const std::function<void()> &handler);

// Shows `message` in the standard error box: a critical message box titled with
// the application title. Tests replace the box with a recorder.
void showErrorBox(const QString &message);
using ErrorBoxHook = std::function<void(const QString &message)>;
// Replaces the error box (an empty hook restores the real one); returns the old hook.
ErrorBoxHook setErrorBoxHook(ErrorBoxHook hook);
