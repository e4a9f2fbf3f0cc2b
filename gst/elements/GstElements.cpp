/*
 * Sets up GStreamer and our additions to it behind a single call. The outcome is kept for the life
 * of the process, so a failed start is not tried again.
 */
#include "gst/elements/GstElements.h"

#include <QLoggingCategory>
#include <gst/gst.h>

#include "gst/elements/GstAssScript.h"
#include "gst/elements/GstAvVideoDecoder.h"
#include "gst/elements/GstAviCodecMap.h"
#include "gst/elements/GstSubtitleTypes.h"

Q_DECLARE_LOGGING_CATEGORY(lcGraph)

namespace gstelements {

bool registerAll() {
    // The initialiser of a function-local static runs once, and threads calling meanwhile wait for
    // it.
    static const bool usable = [] {
        GError *error = nullptr;
        if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, &error)) {
            qCWarning(lcGraph) << "GStreamer is unusable:" << (error ? error->message : "");
            g_clear_error(&error);
            return false;
        }
        // The chain stops at the first failure, leaving the registrations after it undone.
        const bool registered = gstavi::registerCodecMap() && gstavdec::registerVideoDecoder() &&
                                gstsubtitle::registerTypeFinders() &&
                                gstass::registerScriptParser();
        if (!registered)
            qCWarning(lcGraph) << "an element of ours could not be registered";
        // A failed registration is only logged: the result tells whether GStreamer itself started.
        return true;
    }();
    return usable;
}

} // namespace gstelements
