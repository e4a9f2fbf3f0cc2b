#include "gst/elements/GstAviCodecMap.h"

#include <array>

#include <gst/base/gstbasetransform.h>
#include <gst/gst.h>

namespace {

constexpr const char *kUnknownAvi = "video/x-avi-unknown";

struct CodecCode {
    guint32 fourcc;
    const char *caps;
};

// The data in the AVI chunks is what the codec's own elementary stream holds:
// VP9 frames (superframes included), AV1 temporal units in low-overhead OBU
// format, HEVC access units in Annex B with their parameter sets in band.
constexpr const char *kVp9 = "video/x-vp9";
constexpr const char *kAv1 = "video/x-av1, stream-format=(string)obu-stream, alignment=(string)tu";
constexpr const char *kHevc =
    "video/x-h265, stream-format=(string)byte-stream, alignment=(string)au";

constexpr guint32 code(const char (&text)[5]) {
    return static_cast<guint32>(static_cast<unsigned char>(text[0])) |
           static_cast<guint32>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<guint32>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<guint32>(static_cast<unsigned char>(text[3])) << 24;
}

// Only codes the demuxer leaves unknown; 'H265' and 'X265' it maps itself.
constexpr std::array kCodes{
    CodecCode{code("VP90"), kVp9},  CodecCode{code("vp90"), kVp9},  CodecCode{code("AV01"), kAv1},
    CodecCode{code("av01"), kAv1},  CodecCode{code("HEVC"), kHevc}, CodecCode{code("hevc"), kHevc},
    CodecCode{code("hev1"), kHevc}, CodecCode{code("HEV1"), kHevc}, CodecCode{code("hvc1"), kHevc},
    CodecCode{code("HVC1"), kHevc},
};

GstCaps *unknownCaps(guint32 fourcc) {
    return gst_caps_new_simple(kUnknownAvi, "fourcc", G_TYPE_INT, static_cast<gint>(fourcc),
                               nullptr);
}

GstCaps *sinkTemplateCaps() {
    GstCaps *caps = gst_caps_new_empty();
    for (const CodecCode &entry : kCodes)
        caps = gst_caps_merge(caps, unknownCaps(entry.fourcc));
    return caps;
}

GstCaps *srcTemplateCaps() {
    GstCaps *caps = gst_caps_new_empty();
    for (const CodecCode &entry : kCodes)
        caps = gst_caps_merge(caps, gst_caps_from_string(entry.caps));
    return caps;
}

// Sink to source: each known code to its codec's caps. Source to sink: every
// code whose codec's caps meet the given ones.
GstCaps *mapCaps(GstPadDirection direction, GstCaps *caps) {
    GstCaps *result = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure *structure = gst_caps_get_structure(caps, i);
        for (const CodecCode &entry : kCodes) {
            if (direction == GST_PAD_SINK) {
                gint fourcc = 0;
                if (!gst_structure_has_name(structure, kUnknownAvi))
                    break;
                // Without a code (a query for what could pass) every mapping answers.
                if (gst_structure_get_int(structure, "fourcc", &fourcc) &&
                    static_cast<guint32>(fourcc) != entry.fourcc)
                    continue;
                result = gst_caps_merge(result, gst_caps_from_string(entry.caps));
            } else {
                GstCaps *codec = gst_caps_from_string(entry.caps);
                GstCaps *one = gst_caps_new_full(gst_structure_copy(structure), nullptr);
                if (gst_caps_can_intersect(codec, one))
                    result = gst_caps_merge(result, unknownCaps(entry.fourcc));
                gst_caps_unref(one);
                gst_caps_unref(codec);
            }
        }
    }
    return result;
}

GstCaps *transformCaps(GstBaseTransform *, GstPadDirection direction, GstCaps *caps,
                       GstCaps *filter) {
    GstCaps *mapped = mapCaps(direction, caps);
    if (!filter)
        return mapped;
    GstCaps *result = gst_caps_intersect_full(filter, mapped, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(mapped);
    return result;
}

void initClass(gpointer klass, gpointer) {
    GstElementClass *element = GST_ELEMENT_CLASS(klass);
    // "Parser" puts it among the factories decodebin tries on a new stream.
    gst_element_class_set_static_metadata(
        element, "AVI codec code mapper", "Codec/Parser/Video",
        "Gives AVI streams of VP9, AV1 and HEVC their codec's caps", "qimsplayer");
    GstCaps *sink = sinkTemplateCaps();
    GstCaps *src = srcTemplateCaps();
    gst_element_class_add_pad_template(
        element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, sink));
    gst_element_class_add_pad_template(
        element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, src));
    gst_caps_unref(sink);
    gst_caps_unref(src);
    GST_BASE_TRANSFORM_CLASS(klass)->transform_caps = &transformCaps;
}

void initInstance(GTypeInstance *instance, gpointer) {
    // The data passes untouched; only the caps change.
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(instance), TRUE);
}

gboolean registerElements(GstPlugin *plugin) {
    const GType type = g_type_register_static_simple(
        GST_TYPE_BASE_TRANSFORM, "QimsAviCodecMap", sizeof(GstBaseTransformClass), &initClass,
        sizeof(GstBaseTransform), &initInstance, GTypeFlags{});
    return gst_element_register(plugin, "qimsavicodecmap", GST_RANK_PRIMARY, type);
}

} // namespace

namespace gstavi {

bool registerCodecMap() {
    return gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "qimsavi",
                                      "Maps AVI codec codes that the AVI demuxer leaves unknown",
                                      &registerElements, "1.0", "LGPL", "qimsplayer", "qimsplayer",
                                      "qimsplayer");
}

} // namespace gstavi
