#include "gst/elements/GstSubtitleTypes.h"

#include <QRegularExpression>
#include <gst/gst.h>

namespace gstsubtitle {

namespace {

// The most a file's start is read for its first cue.
constexpr guint64 kLargestPeek = 1024;

void findSubRip(GstTypeFind *find, gpointer) {
    const guint64 length = gst_type_find_get_length(find);
    const guint size =
        static_cast<guint>(length > 0 && length < kLargestPeek ? length : kLargestPeek);
    const guint8 *data = gst_type_find_peek(find, 0, size);
    if (!data || !looksLikeSubRip(QByteArrayView(data, size)))
        return;
    // Below GStreamer's own finder's certainty, so that it decides wherever it can.
    GstCaps *caps = gst_caps_new_empty_simple("application/x-subtitle");
    gst_type_find_suggest(find, GST_TYPE_FIND_LIKELY, caps);
    gst_caps_unref(caps);
}

} // namespace

bool looksLikeSubRip(QByteArrayView text) {
    // Read as Latin-1: only digits and punctuation count, and a UTF-8 byte order
    // mark is its three bytes.
    static const QRegularExpression start(QStringLiteral(
        "^(\\x{ef}\\x{bb}\\x{bf})?\\s*\\d+[ \\t]*\\r?\\n"
        "\\d{1,2}:\\d{2}:\\d{2}[,.]\\d{1,3}[ \\t]*-->[ \\t]*\\d{1,2}:\\d{2}:\\d{2}[,.]\\d{1,3}"));
    return start.match(QString::fromLatin1(text.first(std::min<qsizetype>(text.size(), 256))))
        .hasMatch();
}

bool registerTypeFinders() {
    return gst_type_find_register(nullptr, "qims-subrip", GST_RANK_MARGINAL, &findSubRip, "srt",
                                  nullptr, nullptr, nullptr);
}

} // namespace gstsubtitle
