/*
 * Builds the audio end of a pipeline: a sink and a filter that keeps the pitch. createSink tries
 * the environment's description first, then starts autoaudiosink briefly to learn which element it
 * picks, and makes a new one of that kind; a null sink covers the remaining cases. createFilter
 * names its inner elements convert and tempo, and renewFilter finds them by those names to swap
 * tempo inside the same bin.
 */
#include "gst/GstAudioOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <gst/gst.h>

// Debug messages show only when asked for (QT_LOGGING_RULES="qims.*.debug=true").
Q_LOGGING_CATEGORY(lcAudio, "qims.graph.audio", QtWarningMsg)

namespace gstaudio {

namespace {

// The first element of a bin (autoaudiosink holds exactly one once it is READY).
GstElement *firstChild(GstElement *bin) {
    GstIterator *it = gst_bin_iterate_elements(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    GstElement *child = nullptr;
    // Takes a reference of its own, which outlives the iterator and the value; the caller must
    // drop it.
    if (gst_iterator_next(it, &item) == GST_ITERATOR_OK)
        child = GST_ELEMENT(g_value_dup_object(&item));
    g_value_unset(&item);
    gst_iterator_free(it);
    return child;
}

GstElement *makeNullAudioSink() {
    if (GstElement *sink = gst_element_factory_make("fakeaudiosink", "audio-sink"))
        return sink;
    GstElement *sink = gst_element_factory_make("fakesink", "audio-sink");
    // By default fakesink does not wait for the clock, and the sound would run through as fast as
    // it is decoded.
    g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

// A sound server or a sound card. Without either, probing the sound systems
// only fills the terminal with each library's complaints.
bool soundSystemPresent() {
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && (QFileInfo::exists(runtime + QStringLiteral("/pulse/native")) ||
                               QFileInfo::exists(runtime + QStringLiteral("/pipewire-0"))))
        return true;
    // QDir::System is needed because device nodes are not listed as ordinary files.
    return !QDir(QStringLiteral("/dev/snd"))
                .isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

GstElement *createSink() {
    const QByteArray chosen = qgetenv("QIMS_AUDIO_SINK");
    if (!chosen.isEmpty()) {
        GError *error = nullptr;
        // TRUE gives the bin ghost pads for its unlinked pads, so it can be linked like a single
        // sink. The returned element decides success, not error.
        GstElement *sink = gst_parse_bin_from_description(chosen.constData(), TRUE, &error);
        g_clear_error(&error);
        if (sink) {
            // A stand-in plays in real time, as a device does.
            GstIterator *sinks = gst_bin_iterate_sinks(GST_BIN(sink));
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
                GObject *element = G_OBJECT(g_value_get_object(&item));
                if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "sync"))
                    g_object_set(element, "sync", TRUE, nullptr);
                g_value_reset(&item);
            }
            g_value_unset(&item);
            gst_iterator_free(sinks);
            return sink;
        }
        qCWarning(lcAudio) << "cannot make the audio sink" << chosen;
    }
    GstElement *probe =
        soundSystemPresent() ? gst_element_factory_make("autoaudiosink", nullptr) : nullptr;
    if (!probe) {
        qCDebug(lcAudio) << "no sound system; playing sound into a null sink";
        return makeNullAudioSink();
    }
    // The probe never joins a bin, so its floating reference is claimed here and dropped once the
    // choice is known.
    gst_object_ref_sink(probe);
    GstElement *device = nullptr;
    if (gst_element_set_state(probe, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
        if (GstElement *kid = firstChild(probe)) {
            GstElementFactory *factory = gst_element_get_factory(kid);
            const gchar *name = factory ? GST_OBJECT_NAME(factory) : nullptr;
            // autoaudiosink falls back to fakesink when it finds no working device, so that name
            // counts as none. If the child is a pulsesink, say, a new pulsesink named audio-sink
            // is returned.
            if (name && g_strcmp0(name, "fakesink") != 0)
                device = gst_element_factory_make(name, "audio-sink");
            gst_object_unref(kid);
        }
    }
    // An element must be in NULL before its last reference goes; this also releases the device
    // before the new sink opens it.
    gst_element_set_state(probe, GST_STATE_NULL);
    gst_object_unref(probe);
    if (device)
        return device;
    qCDebug(lcAudio) << "no sound device; playing sound into a null sink";
    return makeNullAudioSink();
}

GstElement *createFilter() {
    GstElement *convert = gst_element_factory_make("audioconvert", "convert");
    GstElement *tempo = gst_element_factory_make("scaletempo", "tempo");
    if (!convert || !tempo) {
        qCWarning(lcAudio) << "scaletempo is missing: sound changes pitch with the speed";
        for (GstElement *element : {convert, tempo})
            if (element)
                gst_object_unref(element);
        return nullptr;
    }
    GstElement *bin = gst_bin_new("audio-filter");
    gst_bin_add_many(GST_BIN(bin), convert, tempo, nullptr);
    gst_element_link(convert, tempo);
    GstPad *sink = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", sink));
    gst_object_unref(sink);
    GstPad *src = gst_element_get_static_pad(tempo, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src));
    gst_object_unref(src);
    return bin;
}

void renewFilter(GstElement *filter) {
    GstBin *bin = GST_BIN(filter);
    GstElement *convert = gst_bin_get_by_name(bin, "convert");
    GstElement *stale = gst_bin_get_by_name(bin, "tempo");
    // Made before anything is taken out: if this fails, the old element stays in place.
    GstElement *fresh =
        convert && stale ? gst_element_factory_make("scaletempo", nullptr) : nullptr;
    if (fresh) {
        gst_element_set_state(stale, GST_STATE_NULL);
        gst_bin_remove(bin, stale); // unlinks it
        // Named while still outside the bin, as an element with a parent cannot be renamed; the
        // next renewal looks it up as tempo.
        g_object_set(fresh, "name", "tempo", nullptr);
        gst_bin_add(bin, fresh);
        gst_element_link(convert, fresh);
        GstPad *ghost = gst_element_get_static_pad(filter, "src");
        GstPad *src = gst_element_get_static_pad(fresh, "src");
        // The ghost pad itself stays, so links outside the bin survive; only its target changes.
        gst_ghost_pad_set_target(GST_GHOST_PAD(ghost), src);
        gst_object_unref(src);
        gst_object_unref(ghost);
        // Adding to a bin leaves an element's state alone, so it is brought to the bin's here.
        gst_element_sync_state_with_parent(fresh);
    }
    for (GstElement *element : {convert, stale})
        if (element)
            gst_object_unref(element);
}

} // namespace gstaudio
