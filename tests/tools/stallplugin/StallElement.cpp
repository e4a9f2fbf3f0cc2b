// qimsstall: passes a number of buffers on, then holds the next one for ever,
// deaf to flushes and state changes, as an element stuck on a damaged file
// does. The tests put it ahead of a sink to make a pipeline that will not stop.
#define PACKAGE "qimsplayer-tests"
#include <gst/gst.h>

namespace {

// GObject casts an instance pointer to its parent type, so the parent struct has to stay the first
// member. The count is touched by the streaming thread and by whoever reads or sets the property,
// so it is accessed under the object lock once the element is in use.
struct Stall {
    GstElement parent;
    GstPad *sink;
    GstPad *src;
    guint passes; // buffers passed on before the one held
};

struct StallClass {
    GstElementClass parent;
};

// Property ids start at 1 because GObject reserves 0.
enum { kPropBuffers = 1 };

GType stallType();

Stall *asStall(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, stallType(), Stall);
}

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
GstStaticPadTemplate srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

// Runs on the streaming thread and owns the buffer it is given. With passes at 2, two buffers go
// through, taking the count to 1 and then 0, and the third is held.
GstFlowReturn chain(GstPad *, GstObject *parent, GstBuffer *buffer) {
    Stall *stall = asStall(parent);
    GST_OBJECT_LOCK(stall);
    // Decided once, under the lock, and kept in a local: raising the property later does not
    // release a buffer already held.
    const bool hold = stall->passes == 0;
    if (!hold)
        --stall->passes;
    GST_OBJECT_UNLOCK(stall);
    // Sleeps without the object lock, so the property can still be read. GStreamer holds the sink
    // pad's stream lock around this call, and deactivating the pad waits for that lock, so the
    // pipeline's stop hangs.
    while (hold)
        g_usleep(G_USEC_PER_SEC);
    // The push takes over the buffer's reference, so nothing is unreferenced here, and its flow
    // result goes back upstream.
    return gst_pad_push(stall->src, buffer);
}

void setProperty(GObject *object, guint id, const GValue *value, GParamSpec *spec) {
    if (id != kPropBuffers) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
        return;
    }
    Stall *stall = asStall(object);
    GST_OBJECT_LOCK(stall);
    // Replaces what is left of the count rather than adding to it; 0 holds the very next buffer.
    stall->passes = g_value_get_uint(value);
    GST_OBJECT_UNLOCK(stall);
}

void getProperty(GObject *object, guint id, GValue *value, GParamSpec *spec) {
    if (id != kPropBuffers) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
        return;
    }
    Stall *stall = asStall(object);
    GST_OBJECT_LOCK(stall);
    // Gives what is left, not what was set: 25 reads as 22 after three buffers.
    g_value_set_uint(value, stall->passes);
    GST_OBJECT_UNLOCK(stall);
}

void classInit(gpointer klass, gpointer) {
    auto *objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    g_object_class_install_property(
        objectClass, kPropBuffers,
        g_param_spec_uint("buffers", "Buffers", "Buffers passed on before one is held", 0,
                          G_MAXUINT, 25, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    auto *elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    gst_element_class_set_static_metadata(elementClass, "Stall", "Generic",
                                          "Holds a buffer for ever after a number of them",
                                          "qimsplayer tests");
}

void instanceInit(GTypeInstance *instance, gpointer) {
    Stall *stall = asStall(instance);
    // The property is not a construct property, so GObject does not apply its default; this value
    // has to match the 25 given there.
    stall->passes = 25;
    stall->sink = gst_pad_new_from_static_template(&sinkTemplate, "sink");
    gst_pad_set_chain_function(stall->sink, chain);
    // Caps and allocation queries are answered by the neighbours across the element, so a pipeline
    // negotiates as if it were not there.
    GST_PAD_SET_PROXY_CAPS(stall->sink);
    GST_PAD_SET_PROXY_ALLOCATION(stall->sink);
    gst_element_add_pad(GST_ELEMENT(stall), stall->sink);
    stall->src = gst_pad_new_from_static_template(&srcTemplate, "src");
    GST_PAD_SET_PROXY_CAPS(stall->src);
    gst_element_add_pad(GST_ELEMENT(stall), stall->src);
}

GType stallType() {
    static GType type = 0;
    if (g_once_init_enter(&type)) {
        const GTypeInfo info{sizeof(StallClass), nullptr, nullptr,      classInit, nullptr, nullptr,
                             sizeof(Stall),      0,       instanceInit, nullptr};
        g_once_init_leave(
            &type, g_type_register_static(GST_TYPE_ELEMENT, "QimsStall", &info, GTypeFlags(0)));
    }
    return type;
}

gboolean pluginInit(GstPlugin *plugin) {
    // With no rank it is not picked by automatic plugging and has to be asked for by name.
    return gst_element_register(plugin, "qimsstall", GST_RANK_NONE, stallType());
}

} // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, qimsstall,
                  "An element that stops for ever, for the tests", pluginInit, "1.0", "LGPL",
                  "qimsplayer", "qimsplayer")
