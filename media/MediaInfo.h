#pragma once

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include "core/RefTime.h"

// What a media file holds, as the media information panel shows it. Anything
// unknown stays empty, 0 or -1.
struct MediaInfo {
    struct Video {
        QString codec; // as the framework names it ("H.264 (High Profile)")
        QString profile;
        QString level;
        QSize codedSize;
        QSize displaySize;   // the pixel aspect applied
        QString aspectRatio; // "16:9"
        double frameRate = 0;
        int bitDepth = 0;
        QString chroma; // "4:2:0"
        QString matrix, range, primaries, transfer;
        QString hdr; // mastering display and content light level, when given
        int rotation = 0;
        QString decoder; // the element that decodes it
    };
    struct Audio {
        QString codec;
        int sampleRate = 0;
        int channels = 0;
        QString language;
        QString title;
        QString decoder;
    };
    struct Subtitle {
        QString codec;
        QString language;
        QString title;
    };
    struct Chapter {
        RefTime start = 0;
        QString title;
    };

    QString location; // the path or URL asked for
    QString container;
    RefTime duration = -1;
    qint64 size = -1;   // bytes; -1 for a stream
    qint64 bitRate = 0; // bits per second overall
    bool seekable = false;
    bool live = false;
    QList<QPair<QString, QString>> tags; // name, value, in the file's order
    QList<Video> video;
    QList<Audio> audio;
    QList<Subtitle> subtitles;
    QList<Chapter> chapters;
    QString error; // why nothing (or not all) could be read; empty when all is well

    // The panel's text: one line per fact, a blank line between the parts.
    QString text() const;
};
