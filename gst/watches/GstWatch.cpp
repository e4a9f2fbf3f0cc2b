#include "gst/watches/GstWatch.h"

#include <array>
#include <cstring>

#include <gst/gst.h>

#include "gst/watches/GstCueShift.h"
#include "gst/watches/GstFileCues.h"
#include "gst/watches/GstInterlacedPictures.h"
#include "gst/watches/GstLateQuality.h"
#include "gst/watches/GstPassingKeyframe.h"
#include "gst/watches/GstProgramStreamSeeks.h"
#include "gst/watches/GstUnseenPictures.h"

namespace gstwatch {
namespace {

// In the order they were installed in before they shared a table: a decoder's
// unseen pictures are dropped before the keyframe watch sees its input.
constexpr std::array<Watch, 7> kWatches{
    &mendProgramStreamSeeks, &skipUnseenPictures,  &passKeyframes,          &shiftCues,
    &mendFileCues,           &passLateQualityOnly, &mendInterlacedPictures,
};

} // namespace

void watchElement(GstElement *element, const Context &context) {
    for (const Watch watch : kWatches)
        watch(element, context);
}

const char *factoryName(GstElement *element) {
    GstElementFactory *factory = gst_element_get_factory(element);
    return factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
}

bool isVideoDecoder(GstElement *element) {
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory)
        return false;
    const gchar *klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    return klass && std::strstr(klass, "Decoder") && std::strstr(klass, "Video");
}

} // namespace gstwatch
