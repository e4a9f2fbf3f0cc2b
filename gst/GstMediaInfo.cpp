/*
 * Collects the facts about a media file or URL with GStreamer's discoverer and returns them as a
 * plain MediaInfo, without touching the playing graph. `read` blocks its caller while the
 * discoverer works, then passes the result to the helpers above it for tags, streams and chapters.
 * The helpers copy what they need into Qt types and release what GStreamer handed over, so the
 * result holds no GStreamer object. A missing fact usually ends up as an empty string rather than
 * an error. `readLater` runs `read` on a thread of its own and brings the answer back through the
 * application's event loop.
 */
#include "gst/GstMediaInfo.h"

#include <thread>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include "core/FilePaths.h"
#include "core/RefTime.h"
#include "gst/GstFileUri.h"

namespace gstinfo {
namespace {

// An unknown time becomes -1, which callers can tell from a true zero.
RefTime refTime(GstClockTime ns) {
    return GST_CLOCK_TIME_IS_VALID(ns) ? RefTime(ns / kNsPerRefTime) : -1;
}

// Takes null, as many GStreamer getters return it for a missing value. The characters are copied,
// so the caller may free its string straight afterwards.
QString text(const gchar *value) {
    return value ? QString::fromUtf8(value) : QString();
}

// The framework's name of what `caps` hold ("H.264 (High Profile)").
QString describe(const GstCaps *caps) {
    if (!caps)
        return {};
    // The description is a new string that belongs to us. It may be null, which both `text` and
    // g_free accept.
    gchar *description = gst_pb_utils_get_codec_description(caps);
    const QString result = text(description);
    g_free(description);
    return result;
}

// Reads the first structure of the caps and turns a value of whatever type into text, so numbers
// and strings share one path: an integer bit depth of 10 comes back as "10", which videoOf parses
// again.
QString field(const GstCaps *caps, const char *name) {
    if (!caps || gst_caps_is_empty(caps))
        return {};
    const GstStructure *structure = gst_caps_get_structure(caps, 0);
    const GValue *value = gst_structure_get_value(structure, name);
    if (!value)
        return {};
    // Strings are taken as they stand, since serialising could add quotes and escapes.
    if (G_VALUE_HOLDS_STRING(value))
        return text(g_value_get_string(value));
    gchar *serialised = gst_value_serialize(value);
    const QString result = text(serialised);
    g_free(serialised);
    return result;
}

// The element the playing pipeline would pick to decode `caps`: the decoder of the
// highest rank that takes them.
QString decoderFor(const GstCaps *caps) {
    if (!caps)
        return {};
    // Asking for at least marginal rank leaves out the decoders ranked none, which automatic
    // plugging passes over too.
    GList *decoders =
        gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER, GST_RANK_MARGINAL);
    // FALSE means that overlapping caps are enough; the decoder need not accept every form of
    // them. The filter returns a second list with references of its own, so both lists are freed
    // below.
    GList *fitting = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
    // The comparison puts the highest rank first. Sorting may change the head of the list, so the
    // result has to be assigned back.
    fitting = g_list_sort(fitting, gst_plugin_feature_rank_compare_func);
    // The name belongs to the factory and must be copied before the lists are freed.
    const QString name =
        fitting ? text(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(fitting->data))) : QString();
    gst_plugin_feature_list_free(fitting);
    gst_plugin_feature_list_free(decoders);
    return name;
}

QString tagString(const GstTagList *tags, const char *tag) {
    gchar *value = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, tag, &value))
        return {};
    const QString result = text(value);
    g_free(value);
    return result;
}

// A stream's caps, held while its facts are read.
class StreamCaps {
public:
    // The getter hands over a reference, or null when the stream has no caps; the destructor gives
    // it back.
    explicit StreamCaps(gpointer stream)
        : m_caps(gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(stream))) {}
    ~StreamCaps() {
        if (m_caps)
            gst_caps_unref(m_caps);
    }
    // A copy would release the same reference twice.
    StreamCaps(const StreamCaps &) = delete;
    StreamCaps &operator=(const StreamCaps &) = delete;
    // Borrowed: the pointer must not be used after this object is gone.
    const GstCaps *get() const { return m_caps; }

private:
    GstCaps *m_caps;
};

// The tag list still belongs to the stream info, so unlike the caps it is not released here.
QString streamTag(gpointer stream, const char *tag) {
    return tagString(gst_discoverer_stream_info_get_tags(GST_DISCOVERER_STREAM_INFO(stream)), tag);
}

void readColour(const GstCaps *caps, MediaInfo::Video &video) {
    GstVideoColorimetry colorimetry;
    const QString given = field(caps, "colorimetry");
    // `colorimetry` is uninitialised until the parse succeeds, so everything derived from it stays
    // inside this branch.
    if (!given.isEmpty() &&
        gst_video_colorimetry_from_string(&colorimetry, given.toUtf8().constData())) {
        // Primaries and transfer are shown by their ISO code points: BT.709 primaries read
        // "primaries 1".
        const auto name = [](const char *prefix, int value) {
            return QString::fromLatin1(prefix) + QString::number(value);
        };
        gchar *matrix = gst_video_colorimetry_to_string(&colorimetry);
        video.matrix = text(matrix); // "bt709", "bt2100-pq", …
        g_free(matrix);
        video.range =
            colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255    ? QStringLiteral("full range")
            : colorimetry.range == GST_VIDEO_COLOR_RANGE_16_235 ? QStringLiteral("limited range")
                                                                : QString();
        video.primaries =
            name("primaries ", gst_video_color_primaries_to_iso(colorimetry.primaries));
        video.transfer =
            name("transfer ", gst_video_transfer_function_to_iso(colorimetry.transfer));
    }
    QStringList hdr;
    GstVideoMasteringDisplayInfo mastering;
    // The caps carry these luminances in steps of 0.0001 cd/m², so 10000000 is shown as 1000 and
    // 50 as 0.005.
    if (gst_video_mastering_display_info_from_caps(&mastering, caps))
        hdr << QStringLiteral("mastered at %1 to %2 cd/m²")
                   .arg(mastering.min_display_mastering_luminance / 10000.0)
                   .arg(mastering.max_display_mastering_luminance / 10000.0);
    GstVideoContentLightLevel light;
    if (gst_video_content_light_level_from_caps(&light, caps))
        hdr << QStringLiteral("MaxCLL %1, MaxFALL %2 cd/m²")
                   .arg(light.max_content_light_level)
                   .arg(light.max_frame_average_light_level);
    video.hdr = hdr.join(QStringLiteral("; "));
}

MediaInfo::Video videoOf(GstDiscovererVideoInfo *stream) {
    MediaInfo::Video video;
    const StreamCaps held(stream);
    const GstCaps *caps = held.get();
    video.codec = describe(caps);
    video.profile = field(caps, "profile");
    video.level = field(caps, "level");
    const int width = int(gst_discoverer_video_info_get_width(stream));
    const int height = int(gst_discoverer_video_info_get_height(stream));
    video.codedSize = QSize(width, height);
    // Pixels need not be square: 720x576 at a pixel ratio of 16:15 is shown 720 * 16 / 15 = 768
    // wide. A zero in the ratio means the coded size is kept. The product is formed in 64 bits so
    // that it cannot wrap.
    const guint parN = gst_discoverer_video_info_get_par_num(stream);
    const guint parD = gst_discoverer_video_info_get_par_denom(stream);
    video.displaySize =
        parN && parD ? QSize(int(qint64(width) * parN / parD), height) : video.codedSize;
    // An empty size is skipped, which also keeps the divisor below from being zero. The loop is
    // Euclid's: 768 and 576 leave 192, giving "4:3".
    if (!video.displaySize.isEmpty()) {
        int a = video.displaySize.width();
        int b = video.displaySize.height();
        while (b) {
            const int r = a % b;
            a = b;
            b = r;
        }
        video.aspectRatio = QStringLiteral("%1:%2")
                                .arg(video.displaySize.width() / a)
                                .arg(video.displaySize.height() / a);
    }
    const guint rateN = gst_discoverer_video_info_get_framerate_num(stream);
    const guint rateD = gst_discoverer_video_info_get_framerate_denom(stream);
    // A fraction such as 30000/1001 gives about 29.97; a zero denominator gives 0 instead of a
    // division by zero.
    video.frameRate = rateD ? double(rateN) / rateD : 0;
    video.bitDepth = field(caps, "bit-depth-luma").toInt();
    video.chroma = field(caps, "chroma-format");
    readColour(caps, video);
    const QString orientation = streamTag(stream, GST_TAG_IMAGE_ORIENTATION);
    // "rotate-90" gives 90, the 7 being the length of the prefix. Mirrored orientations start with
    // "flip-" and leave the rotation as it was.
    if (orientation.startsWith(QLatin1String("rotate-")))
        video.rotation = orientation.mid(7).toInt();
    video.decoder = decoderFor(caps);
    return video;
}

MediaInfo::Audio audioOf(GstDiscovererAudioInfo *stream) {
    MediaInfo::Audio audio;
    const StreamCaps caps(stream);
    audio.codec = describe(caps.get());
    audio.sampleRate = int(gst_discoverer_audio_info_get_sample_rate(stream));
    audio.channels = int(gst_discoverer_audio_info_get_channels(stream));
    audio.language = text(gst_discoverer_audio_info_get_language(stream));
    audio.title = streamTag(stream, GST_TAG_TITLE);
    audio.decoder = decoderFor(caps.get());
    return audio;
}

MediaInfo::Subtitle subtitleOf(GstDiscovererSubtitleInfo *stream) {
    MediaInfo::Subtitle subtitle;
    // The temporary holds the caps until the end of this statement, long enough for `describe` to
    // copy its answer.
    subtitle.codec = describe(StreamCaps(stream).get());
    subtitle.language = text(gst_discoverer_subtitle_info_get_language(stream));
    subtitle.title = streamTag(stream, GST_TAG_TITLE);
    return subtitle;
}

void readChapters(const GstToc *toc, MediaInfo &info) {
    // Chapters lie in editions, or straight in the table.
    std::function<void(GList *)> walk = [&](GList *entries) {
        for (GList *item = entries; item; item = item->next) {
            auto *entry = static_cast<GstTocEntry *>(item->data);
            if (gst_toc_entry_get_entry_type(entry) == GST_TOC_ENTRY_TYPE_CHAPTER) {
                gint64 start = 0;
                gst_toc_entry_get_start_stop_times(entry, &start, nullptr);
                info.chapters << MediaInfo::Chapter{
                    refTime(GstClockTime(start)),
                    tagString(gst_toc_entry_get_tags(entry), GST_TAG_TITLE)};
            } else {
                walk(gst_toc_entry_get_sub_entries(entry));
            }
        }
    };
    walk(gst_toc_get_entries(toc));
}

void readTags(const GstTagList *tags, MediaInfo &info) {
    if (!tags)
        return;
    for (gint i = 0; i < gst_tag_list_n_tags(tags); ++i) {
        const gchar *tag = gst_tag_list_nth_tag_name(tags, i);
        // A tag may hold several values; the first one stands for it.
        const GValue *value = gst_tag_list_get_value_index(tags, tag, 0);
        if (!value || G_VALUE_HOLDS(value, GST_TYPE_SAMPLE))
            continue; // pictures and other binary data
        // Both branches yield a string of our own, so one g_free serves either.
        gchar *serialised =
            G_VALUE_HOLDS_STRING(value) ? g_value_dup_string(value) : gst_value_serialize(value);
        const QString shown = text(serialised);
        g_free(serialised);
        if (!shown.isEmpty())
            info.tags << qMakePair(text(gst_tag_get_nick(tag)), shown);
    }
}

} // namespace

// Blocks for as long as discovery takes, so a GUI thread should go through `readLater`. Failure is
// reported in `info.error`, and whatever was found is still filled in.
MediaInfo read(const QString &location, std::chrono::milliseconds timeout) {
    MediaInfo info;
    info.location = location;
    const bool isUrl = IsUrl(location);
    const QString uri = isUrl ? location : gsturi::fromPath(location);
    // A URL gets no size here, and so no bit rate at the end.
    if (!isUrl && QFileInfo(location).isFile())
        info.size = QFileInfo(location).size();
    GError *error = nullptr;
    GstDiscoverer *discoverer =
        gst_discoverer_new(GstClockTime(timeout.count()) * GST_MSECOND, &error);
    if (!discoverer) {
        info.error = text(error ? error->message : "no discoverer");
        g_clear_error(&error);
        return info;
    }
    GstDiscovererInfo *found =
        gst_discoverer_discover_uri(discoverer, uri.toUtf8().constData(), &error);
    // An error does not rule out a result: both may come back, so the error is noted and `found`
    // is still read.
    if (error)
        info.error = text(error->message);
    g_clear_error(&error);
    if (found) {
        // A timeout leaves partial facts, and this message replaces the error noted above.
        if (gst_discoverer_info_get_result(found) == GST_DISCOVERER_TIMEOUT)
            info.error = QStringLiteral("Only what was found within %1 s is shown.")
                             .arg(timeout.count() / 1000);
        info.duration = refTime(gst_discoverer_info_get_duration(found));
        info.seekable = gst_discoverer_info_get_seekable(found);
        info.live = gst_discoverer_info_get_live(found);
        if (GstDiscovererStreamInfo *top = gst_discoverer_info_get_stream_info(found)) {
            // A bare elementary stream has no container around it: the top is then the stream
            // itself, and the container stays empty.
            if (GST_IS_DISCOVERER_CONTAINER_INFO(top)) {
                GstCaps *caps = gst_discoverer_stream_info_get_caps(top);
                info.container = describe(caps);
                if (caps)
                    gst_caps_unref(caps);
            }
            g_object_unref(top);
        }
        readTags(gst_discoverer_info_get_tags(found), info);
        GList *streams = gst_discoverer_info_get_video_streams(found);
        for (GList *item = streams; item; item = item->next)
            info.video << videoOf(GST_DISCOVERER_VIDEO_INFO(item->data));
        // Frees the list together with its references to the streams, so it must come after the
        // loop and before `streams` is used again.
        gst_discoverer_stream_info_list_free(streams);
        streams = gst_discoverer_info_get_audio_streams(found);
        for (GList *item = streams; item; item = item->next)
            info.audio << audioOf(GST_DISCOVERER_AUDIO_INFO(item->data));
        gst_discoverer_stream_info_list_free(streams);
        streams = gst_discoverer_info_get_subtitle_streams(found);
        for (GList *item = streams; item; item = item->next)
            info.subtitles << subtitleOf(GST_DISCOVERER_SUBTITLE_INFO(item->data));
        gst_discoverer_stream_info_list_free(streams);
        if (const GstToc *toc = gst_discoverer_info_get_toc(found))
            readChapters(toc, info);
        g_object_unref(found);
    }
    gst_object_unref(discoverer);
    // An average over the whole file, container included: 10000000 bytes lasting 80 s give 1000000
    // bit/s. Working in double keeps the product of a large size from overflowing.
    if (info.size > 0 && info.duration > 0)
        info.bitRate =
            qint64(double(info.size) * 8 * RefTimeUnitsPerSecond / double(info.duration));
    return info;
}

// Calls `done` at most once, on the application object's thread, and not at all if `context` is
// null or destroyed by then. The thread is detached, so nothing can wait for it or cancel it.
void readLater(const QString &location, QObject *context,
               std::function<void(const MediaInfo &)> done, std::chrono::milliseconds timeout) {
    QPointer<QObject> receiver(context);
    // Everything is captured by value, as the caller's references may be gone before the thread
    // reads them.
    std::thread([location, receiver, done = std::move(done), timeout] {
        const MediaInfo info = read(location, timeout);
        // The application lives on; the receiver is asked for on its own (GUI) thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, done, info] {
                // Checked at the moment of delivery: the receiver may have been destroyed while
                // the file was read, or while this call sat in the queue.
                if (receiver)
                    done(info);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace gstinfo
