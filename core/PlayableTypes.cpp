/*
 * Holds the fixed list of MIME types for playable media and hands it out by reference. Video
 * containers come first and audio types after them. Alternative spellings of a format, such as
 * audio/wav and audio/x-wav, are entries of their own, because a plain string comparison would not
 * see them as equal.
 */
#include "core/PlayableTypes.h"

const QStringList &playableMimeTypes() {
    // Built on the first call and kept until the program ends, which is what makes the returned
    // reference valid after the call. The language guards this first construction when threads
    // call at once; afterwards the list is const.
    static const QStringList types = {
        // Video containers.
        QStringLiteral("video/x-msvideo"),
        QStringLiteral("video/avi"),
        QStringLiteral("video/vnd.avi"),
        QStringLiteral("video/msvideo"),
        QStringLiteral("video/mpeg"),
        QStringLiteral("video/x-mpeg"),
        QStringLiteral("video/x-mpeg2"),
        QStringLiteral("video/mpeg-system"),
        QStringLiteral("video/x-mpeg-system"),
        QStringLiteral("video/mp2t"),
        QStringLiteral("video/mp4"),
        QStringLiteral("video/x-m4v"),
        QStringLiteral("video/quicktime"),
        QStringLiteral("video/x-matroska"),
        QStringLiteral("video/webm"),
        QStringLiteral("video/ogg"),
        QStringLiteral("video/x-theora+ogg"),
        QStringLiteral("video/x-flv"),
        QStringLiteral("video/3gpp"),
        QStringLiteral("video/3gpp2"),
        QStringLiteral("video/x-ms-wmv"),
        QStringLiteral("video/x-ms-asf"),
        // Audio.
        QStringLiteral("audio/mpeg"),
        QStringLiteral("audio/x-mpeg"),
        QStringLiteral("audio/mp3"),
        QStringLiteral("audio/x-mp3"),
        QStringLiteral("audio/wav"),
        QStringLiteral("audio/x-wav"),
        QStringLiteral("audio/vnd.wave"),
        QStringLiteral("audio/midi"),
        QStringLiteral("audio/x-midi"),
        QStringLiteral("audio/flac"),
        QStringLiteral("audio/x-flac"),
        QStringLiteral("audio/ogg"),
        QStringLiteral("audio/x-vorbis+ogg"),
        QStringLiteral("audio/x-opus+ogg"),
        QStringLiteral("audio/mp4"),
        QStringLiteral("audio/x-m4a"),
        QStringLiteral("audio/aac"),
        QStringLiteral("audio/x-aac"),
        QStringLiteral("audio/x-matroska"),
        QStringLiteral("audio/webm"),
        QStringLiteral("audio/x-ms-wma"),

        QStringLiteral("audio/ac3"),
    };
    return types;
}
