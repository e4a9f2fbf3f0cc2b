#pragma once

#include <optional>

#include <QList>
#include <QPair>

#include "media/PreviewSource.h"

// A preview source the test answers by hand: it records the requests and
// releases, and answers the newest request when told.
class FakePreviewSource : public PreviewSource {
    Q_OBJECT
public:
    using PreviewSource::PreviewSource;

    void request(const QString &path, RefTime position) override {
        requests.append({path, position});
        holding = true;
    }
    void release() override {
        ++releases;
        holding = false;
    }
    // Answers the newest request with `picture`, made at `shownTime` (by default
    // the time asked for).
    void answer(const QImage &picture, std::optional<RefTime> shownTime = std::nullopt) {
        const auto [path, position] = requests.last();
        emit pictureReady(path, position, picture, shownTime.value_or(position));
    }

    QList<QPair<QString, RefTime>> requests;
    int releases = 0;
    bool holding = false; // a request was made since the last release
};
