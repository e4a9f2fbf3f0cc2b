#pragma once

#include <QStringList>

#include "widgets/ErrorGuard.h"

// An error box that keeps the messages it is given in `messages`, in order, in
// place of showing them. GUI thread only.
class ErrorBoxRecorder : public ErrorBox {
public:
    void show(const QString &message) override { messages << message; }

    QStringList messages;
};
