/*
 * Turns a path into GStreamer's URI text; a null result becomes an empty string.
 */
#include "gst/GstFileUri.h"

#include <QFile>
#include <gst/gst.h>

namespace gsturi {

QString fromPath(const QString &path) {
    gchar *uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
    const QString text = QString::fromUtf8(uri);
    g_free(uri);
    return text;
}

} // namespace gsturi
