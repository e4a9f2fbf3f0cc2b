#pragma once

#include <QStringList>

#include "widgets/ErrorGuard.h"

// Stands in for the standard error box while it lives: the messages the box
// would show are kept in `messages`, in order. The real box is back once the
// recorder is gone. GUI thread only.
class ErrorBoxRecorder {
public:
    ErrorBoxRecorder() {
        setErrorBoxHook([this](const QString &message) { messages << message; });
    }
    ~ErrorBoxRecorder() { setErrorBoxHook({}); }
    ErrorBoxRecorder(const ErrorBoxRecorder &) = delete;
    ErrorBoxRecorder &operator=(const ErrorBoxRecorder &) = delete;

    QStringList messages;
};
