/*
 * Decodes H.264 and HEVC with libavcodec inside a GstVideoDecoder subclass, handing decoded planes
 * on by reference where downstream reads their layout and copying them where it does not. A new
 * input format opens a context; after that each input frame goes in as one packet stamped with the
 * frame's number, and a picture that comes out, perhaps many packets later, finds its frame again
 * by that number. A picture whose shape differs from the last one announced renegotiates before it
 * is pushed. Draining pushes the pictures still inside the context before resetting it, while
 * flushing throws them away.
 */
#include "gst/elements/GstAvVideoDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include <gst/video/gstvideodecoder.h>
#include <gst/video/video.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

namespace gstavdec {
namespace {

// Looked up from libavcodec's side only, so two entries may share a GStreamer format: YUV420P and
// YUVJ420P are both I420, and fullRange alone tells them apart when the colorimetry is announced.
struct FormatPair {
    AVPixelFormat av;
    GstVideoFormat gst;
    bool fullRange; // the JPEG-range variants
};

// Each GStreamer format here is also listed in srcTemplate; one added here alone could not be
// negotiated, as the output caps must fit the template.
constexpr FormatPair kFormats[] = {
    {AV_PIX_FMT_YUV420P, GST_VIDEO_FORMAT_I420, false},
    {AV_PIX_FMT_YUVJ420P, GST_VIDEO_FORMAT_I420, true},
    {AV_PIX_FMT_YUV422P, GST_VIDEO_FORMAT_Y42B, false},
    {AV_PIX_FMT_YUVJ422P, GST_VIDEO_FORMAT_Y42B, true},
    {AV_PIX_FMT_YUV444P, GST_VIDEO_FORMAT_Y444, false},
    {AV_PIX_FMT_YUVJ444P, GST_VIDEO_FORMAT_Y444, true},
    {AV_PIX_FMT_GRAY8, GST_VIDEO_FORMAT_GRAY8, false},
    {AV_PIX_FMT_NV12, GST_VIDEO_FORMAT_NV12, false},
    {AV_PIX_FMT_YUV420P10LE, GST_VIDEO_FORMAT_I420_10LE, false},
    {AV_PIX_FMT_YUV422P10LE, GST_VIDEO_FORMAT_I422_10LE, false},
    {AV_PIX_FMT_YUV444P10LE, GST_VIDEO_FORMAT_Y444_10LE, false},
    {AV_PIX_FMT_YUV420P12LE, GST_VIDEO_FORMAT_I420_12LE, false},
    {AV_PIX_FMT_YUV422P12LE, GST_VIDEO_FORMAT_I422_12LE, false},
    {AV_PIX_FMT_YUV444P12LE, GST_VIDEO_FORMAT_Y444_12LE, false},
    {AV_PIX_FMT_P010LE, GST_VIDEO_FORMAT_P010_10LE, false},
    {AV_PIX_FMT_GBRP, GST_VIDEO_FORMAT_GBR, false},
    {AV_PIX_FMT_GBRP10LE, GST_VIDEO_FORMAT_GBR_10LE, false},
    {AV_PIX_FMT_GBRP12LE, GST_VIDEO_FORMAT_GBR_12LE, false},
};

// The streams the formats above cover, as the parsers describe them.
#define QIMS_DEPTHS                                                                                \
    "chroma-format=(string){ 4:2:0, 4:2:2, 4:4:4 }, "                                              \
    "bit-depth-luma=(uint){ 8, 10, 12 }, bit-depth-chroma=(uint){ 8, 10, 12 }"
// Grey has caps of its own, limited to 8 bits, because GRAY8 is the table's only grey format.
#define QIMS_GREY "chroma-format=(string)4:0:0, bit-depth-luma=(uint)8"
// Whole access units only: handleFrame sends each input buffer as one packet that belongs to one
// frame.
#define QIMS_H264 "video/x-h264, alignment=(string)au, stream-format=(string){ avc, byte-stream }, "
#define QIMS_H265                                                                                  \
    "video/x-h265, alignment=(string)au, stream-format=(string){ hvc1, hev1, byte-stream }, "

GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS(QIMS_H264 QIMS_DEPTHS "; " QIMS_H264 QIMS_GREY "; " QIMS_H265 QIMS_DEPTHS
                                          "; " QIMS_H265 QIMS_GREY));
GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE(
        "{ I420, Y42B, Y444, GRAY8, NV12, I420_10LE, I422_10LE, Y444_10LE, I420_12LE, "
        "I422_12LE, Y444_12LE, P010_10LE, GBR, GBR_10LE, GBR_12LE }")));

// Frame threads delay the output by one picture each; as libavcodec's own
// choice, no more than 16.
constexpr guint kMostThreads = 16;
// How many pictures in decoding order a stream may hold back before showing
// one (H.264's largest reorder depth), plus the frame threads' own delay.
constexpr guint32 kLargestDelay = 16 + kMostThreads;

// Starts at 1 because GObject reserves property id 0.
enum { PropMaxThreads = 1 };

// What the output format was made from; a picture that differs renegotiates.
struct PictureShape {
    // No table entry has this value, so the first picture after a fresh shape differs from it and
    // is negotiated.
    int format = AV_PIX_FMT_NONE;
    int width = 0;
    int height = 0;
    AVRational aspect{0, 1};
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    // Goes from false to true at most once in a shape's life, so a stream that alternates between
    // progressive and interlaced pictures does not renegotiate at each change.
    bool interlaced = false;

    static PictureShape of(const AVFrame &picture, bool interlacedBefore) {
        PictureShape shape;
        shape.format = picture.format;
        shape.width = picture.width;
        shape.height = picture.height;
        shape.aspect = picture.sample_aspect_ratio;
        shape.range = picture.color_range;
        shape.matrix = picture.colorspace;
        shape.transfer = picture.color_trc;
        shape.primaries = picture.color_primaries;
        // Once a picture came interlaced, the stream stays announced as mixed.
        shape.interlaced = interlacedBefore || picture.interlaced_frame;
        return shape;
    }
    // The aspect is compared by value, so 2:2 equals 1:1 and causes no new negotiation.
    bool operator==(const PictureShape &other) const {
        return format == other.format && width == other.width && height == other.height &&
               av_cmp_q(aspect, other.aspect) == 0 && range == other.range &&
               matrix == other.matrix && transfer == other.transfer &&
               primaries == other.primaries && interlaced == other.interlaced;
    }
};

// GObject allocates the instance as plain memory and runs no C++ constructor. The fields are
// therefore set in initInstance, and PictureShape, which relies on its default values, is held by
// pointer.
struct Decoder {
    // Must stay the first member: the casts between the base types and Decoder rely on both having
    // the same address.
    GstVideoDecoder parent;
    // Set before the element streams; read when a stream starts.
    gint maxThreads;
    // The rest belongs to the streaming thread (and to start and stop).
    AVCodecContext *context;
    // Allocated in start, freed in stop and reused for each input frame; its data is only borrowed
    // from the mapped input buffer.
    AVPacket *packet;
    // Receives one decoded picture at a time; buffers sent downstream hold references of their
    // own, so it can be reused at once.
    AVFrame *picture;
    // The format the open context was made for, as a reference held here. It is set only after
    // opening succeeds, so a failed attempt is not taken for the current format.
    GstVideoCodecState *input;
    // Created once the context is open and deleted with it, so pushPicture can rely on it for any
    // picture that comes out.
    PictureShape *shape;
    // Chooses between handing the planes on and copying them; decideAllocation sets it from
    // downstream's answer.
    gboolean downstreamReadsLayouts;
};

struct DecoderClass {
    GstVideoDecoderClass parent;
};

GstVideoDecoderClass *parentClass = nullptr;

Decoder *decoderOf(gpointer object) {
    return static_cast<Decoder *>(object);
}

// Null for a format the table lacks, which pushPicture reports as a stream error.
const FormatPair *formatOf(int avFormat) {
    const auto known = std::find_if(std::begin(kFormats), std::end(kFormats),
                                    [&](const FormatPair &pair) { return pair.av == avFormat; });
    return known == std::end(kFormats) ? nullptr : known;
}

// Also fine when nothing is open. Freeing the context releases the extradata given to it in
// setFormat, and both pointers end up null.
void closeContext(Decoder *decoder) {
    avcodec_free_context(&decoder->context);
    delete decoder->shape;
    decoder->shape = nullptr;
}

// Announces the format of `picture` downstream.
bool negotiate(Decoder *decoder, const AVFrame &picture, const FormatPair &format,
               const PictureShape &shape) {
    GstVideoDecoder *base = &decoder->parent;
    // The input state serves as the reference, so the frame rate and pixel aspect from the input
    // caps carry over unless the picture states its own aspect below.
    GstVideoCodecState *output =
        gst_video_decoder_set_output_state(base, format.gst, static_cast<guint>(picture.width),
                                           static_cast<guint>(picture.height), decoder->input);
    GstVideoInfo *info = &output->info;
    if (picture.sample_aspect_ratio.num > 0 && picture.sample_aspect_ratio.den > 0) {
        info->par_n = picture.sample_aspect_ratio.num;
        info->par_d = picture.sample_aspect_ratio.den;
    }
    if (format.fullRange || picture.color_range == AVCOL_RANGE_JPEG)
        info->colorimetry.range = GST_VIDEO_COLOR_RANGE_0_255;
    else if (picture.color_range == AVCOL_RANGE_MPEG)
        info->colorimetry.range = GST_VIDEO_COLOR_RANGE_16_235;
    // What the stream leaves unspecified keeps its default for the size.
    if (const auto matrix = gst_video_color_matrix_from_iso(picture.colorspace);
        matrix != GST_VIDEO_COLOR_MATRIX_UNKNOWN)
        info->colorimetry.matrix = matrix;
    if (const auto transfer = gst_video_transfer_function_from_iso(picture.color_trc);
        transfer != GST_VIDEO_TRANSFER_UNKNOWN)
        info->colorimetry.transfer = transfer;
    if (const auto primaries = gst_video_color_primaries_from_iso(picture.color_primaries);
        primaries != GST_VIDEO_COLOR_PRIMARIES_UNKNOWN)
        info->colorimetry.primaries = primaries;
    // Comes after the stream's own matrix has been applied, so that GBR planes are not announced
    // with a YUV matrix.
    if (GST_VIDEO_INFO_IS_RGB(info))
        info->colorimetry.matrix = GST_VIDEO_COLOR_MATRIX_RGB;
    // Mixed means that each buffer's flags say whether it is interlaced, and wrap sets them. An
    // interlaced mode already taken from the input caps is kept.
    if (shape.interlaced && info->interlace_mode == GST_VIDEO_INTERLACE_MODE_PROGRESSIVE)
        info->interlace_mode = GST_VIDEO_INTERLACE_MODE_MIXED;
    gst_video_codec_state_unref(output);
    // The output caps are made from the info filled in above, so all changes to it come before
    // this call. The shape is recorded only on success; after a failure the next picture still
    // differs and negotiates again.
    if (!gst_video_decoder_negotiate(base))
        return false;
    *decoder->shape = shape;
    return true;
}

// A buffer of `picture`'s planes as they are: each plane is a read-only memory
// holding a reference to the decoded frame.
GstBuffer *wrap(const AVFrame &picture, GstVideoFormat format) {
    const AVPixFmtDescriptor *layout =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    const int planes = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(picture.format));
    std::array<gsize, GST_VIDEO_MAX_PLANES> offsets{};
    std::array<gint, GST_VIDEO_MAX_PLANES> strides{};
    GstBuffer *buffer = gst_buffer_new();
    // Counts through the buffer's memories as if laid end to end. For I420 at 1080 rows with
    // strides 1984, 992 and 992, the planes take 2142720, 535680 and 535680 bytes, so the offsets
    // are 0, 2142720 and 2678400.
    gsize offset = 0;
    for (int plane = 0; plane < planes; ++plane) {
        // Planes after the first are chroma, but for RGB.
        const bool chroma = plane > 0 && !(layout->flags & AV_PIX_FMT_FLAG_RGB);
        // Rounded up, since an odd height still has a last chroma row: 1079 rows in 4:2:0 have 540
        // chroma rows.
        const int rows =
            chroma ? AV_CEIL_RSHIFT(picture.height, layout->log2_chroma_h) : picture.height;
        const gsize size = static_cast<gsize>(picture.linesize[plane]) * static_cast<gsize>(rows);
        // One reference for each plane, because each memory is freed on its own and in no fixed
        // order. The clone shares the pixels instead of copying them.
        AVFrame *held = av_frame_clone(&picture);
        if (!held) {
            // Frees the memories appended so far, and with them their frame references.
            gst_buffer_unref(buffer);
            return nullptr;
        }
        // Read-only because libavcodec may still predict later pictures from this one; writing
        // into it would damage them.
        gst_buffer_append_memory(
            buffer, gst_memory_new_wrapped(GST_MEMORY_FLAG_READONLY, held->data[plane], size, 0,
                                           size, held, [](gpointer frame) {
                                               AVFrame *owned = static_cast<AVFrame *>(frame);
                                               av_frame_free(&owned);
                                           }));
        offsets[static_cast<std::size_t>(plane)] = offset;
        strides[static_cast<std::size_t>(plane)] = picture.linesize[plane];
        offset += size;
    }
    // Without this metadata a reader would assume GStreamer's default strides and offsets, which
    // libavcodec's padded planes need not match.
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, format,
                                   static_cast<guint>(picture.width),
                                   static_cast<guint>(picture.height), static_cast<guint>(planes),
                                   offsets.data(), strides.data());
    if (picture.interlaced_frame) {
        GST_BUFFER_FLAG_SET(buffer, GST_VIDEO_BUFFER_FLAG_INTERLACED);
        if (picture.top_field_first)
            GST_BUFFER_FLAG_SET(buffer, GST_VIDEO_BUFFER_FLAG_TFF);
    }
    // A damaged picture is passed on with a mark, not dropped.
    if (picture.flags & AV_FRAME_FLAG_CORRUPT)
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_CORRUPTED);
    return buffer;
}

// For a downstream that reads only GStreamer's default layout: `wrapped`
// copied into a buffer of the decoder's pool, which `frame` then holds.
GstFlowReturn copyToDefaultLayout(Decoder *decoder, GstVideoCodecFrame *frame, GstBuffer *wrapped) {
    GstVideoDecoder *base = &decoder->parent;
    // Puts a buffer of the negotiated pool into the frame. If a later step fails, the caller drops
    // the frame and the buffer goes with it.
    GstFlowReturn flow = gst_video_decoder_allocate_output_frame(base, frame);
    if (flow != GST_FLOW_OK)
        return flow;
    GstVideoCodecState *output = gst_video_decoder_get_output_state(base);
    GstVideoFrame source;
    GstVideoFrame target;
    bool copied = false;
    // Mapping honours the video metadata of each buffer, so the source is read with libavcodec's
    // strides and the target written with the pool's own, row by row.
    if (gst_video_frame_map(&source, &output->info, wrapped, GST_MAP_READ)) {
        if (gst_video_frame_map(&target, &output->info, frame->output_buffer, GST_MAP_WRITE)) {
            copied = gst_video_frame_copy(&target, &source);
            gst_video_frame_unmap(&target);
        }
        gst_video_frame_unmap(&source);
    }
    gst_video_codec_state_unref(output);
    // Brings over the interlacing and corruption marks set by wrap; with only the flags asked for,
    // no memory is appended to the target.
    if (copied)
        gst_buffer_copy_into(frame->output_buffer, wrapped, GST_BUFFER_COPY_FLAGS, 0, 0);
    return copied ? GST_FLOW_OK : GST_FLOW_ERROR;
}

// Frames sent for decoding long before the one numbered `shown` that never came
// out (a damaged picture, a lone field) will not come out any more.
void releaseLostFrames(GstVideoDecoder *base, guint32 shown) {
    // The list holds a reference to each frame. Releasing a frame consumes one, hence the extra
    // reference taken below, and freeing the list then drops its own.
    GList *pending = gst_video_decoder_get_frames(base);
    for (GList *item = pending; item; item = item->next) {
        auto *frame = static_cast<GstVideoCodecFrame *>(item->data);
        // With a delay of 32 and picture 100 shown, frame 67 is released (67 + 32 is below 100)
        // and frame 68 stays. Frames left in the list for good would pile up in the base class.
        if (frame->system_frame_number + kLargestDelay < shown)
            gst_video_decoder_release_frame(base, gst_video_codec_frame_ref(frame));
    }
    g_list_free_full(pending, reinterpret_cast<GDestroyNotify>(gst_video_codec_frame_unref));
}

// Sends `picture` downstream in the frame it was decoded for.
GstFlowReturn pushPicture(Decoder *decoder, const AVFrame &picture) {
    GstVideoDecoder *base = &decoder->parent;
    // Each packet's time is its frame's number.
    GstVideoCodecFrame *frame =
        picture.pts >= 0 && picture.pts <= G_MAXINT
            ? gst_video_decoder_get_frame(base, static_cast<int>(picture.pts))
            : nullptr;
    // A picture without a time has a negative pts and ends here as well. The range check above
    // keeps the cast to int from wrapping to another frame's number.
    if (!frame)
        return GST_FLOW_OK; // its frame was given up as lost
    // From here on the frame's reference is given away exactly once: to drop_frame on each
    // failure, or to finish_frame at the end.
    const FormatPair *format = formatOf(picture.format);
    // A negative stride means rows stored bottom up, which wrap cannot express: it multiplies the
    // stride as an unsigned size.
    if (!format || picture.width <= 0 || picture.height <= 0 ||
        std::any_of(picture.linesize, picture.linesize + 4,
                    [](int stride) { return stride < 0; })) {
        gst_video_decoder_drop_frame(base, frame);
        GST_ELEMENT_ERROR(base, STREAM, DECODE, ("Unsupported picture format"),
                          ("libavcodec gave %s",
                           av_get_pix_fmt_name(static_cast<AVPixelFormat>(picture.format))));
        return GST_FLOW_ERROR;
    }
    const PictureShape shape = PictureShape::of(picture, decoder->shape->interlaced);
    if (!(shape == *decoder->shape) && !negotiate(decoder, picture, *format, shape)) {
        gst_video_decoder_drop_frame(base, frame);
        // A seek's flush fails the negotiation too; the next picture tries again.
        return GST_PAD_IS_FLUSHING(GST_VIDEO_DECODER_SRC_PAD(base)) ? GST_FLOW_FLUSHING
                                                                    : GST_FLOW_NOT_NEGOTIATED;
    }
    GstBuffer *wrapped = wrap(picture, format->gst);
    if (!wrapped) {
        gst_video_decoder_drop_frame(base, frame);
        return GST_FLOW_ERROR;
    }
    GstFlowReturn flow = GST_FLOW_OK;
    // Read only after the negotiation above, during which decideAllocation may change it.
    if (decoder->downstreamReadsLayouts) {
        // The frame takes over the buffer, so it is not released here, unlike in the copying
        // branch.
        frame->output_buffer = wrapped;
    } else {
        flow = copyToDefaultLayout(decoder, frame, wrapped);
        gst_buffer_unref(wrapped);
    }
    if (flow != GST_FLOW_OK) {
        gst_video_decoder_drop_frame(base, frame);
        return flow;
    }
    // Read beforehand, because finish_frame takes the frame and may free it.
    const guint32 number = frame->system_frame_number;
    flow = gst_video_decoder_finish_frame(base, frame);
    releaseLostFrames(base, number);
    return flow;
}

// Takes every picture libavcodec has ready.
GstFlowReturn receivePictures(Decoder *decoder) {
    for (;;) {
        // EAGAIN asks for more input and AVERROR_EOF ends a drain; neither is an error, so both
        // leave the loop with an OK flow.
        const int received = avcodec_receive_frame(decoder->context, decoder->picture);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return GST_FLOW_OK;
        GstFlowReturn flow = GST_FLOW_OK;
        if (received < 0) {
            // Counted against the element's tolerance; what else is ready comes
            // with the next packet.
            GST_VIDEO_DECODER_ERROR(&decoder->parent, 1, STREAM, DECODE, ("Could not decode"),
                                    ("libavcodec: %d", received), flow);
            // The macro has set the flow: still OK while errors stay within the tolerance, an
            // error once they exceed it.
            return flow;
        }
        flow = pushPicture(decoder, *decoder->picture);
        // Gives up this reference only; the pixels live on until the last buffer holding a clone
        // is freed.
        av_frame_unref(decoder->picture);
        if (flow != GST_FLOW_OK)
            return flow;
    }
}

// Sends `packet` (nullptr: the end of the stream) and takes what comes out.
GstFlowReturn decode(Decoder *decoder, const AVPacket *packet) {
    // libavcodec refuses a packet with EAGAIN while finished pictures wait inside. Those are taken
    // and the same packet is sent again; any other result, or a flow that is not OK, ends the
    // loop.
    for (;;) {
        const int sent = avcodec_send_packet(decoder->context, packet);
        const GstFlowReturn flow = receivePictures(decoder);
        if (flow != GST_FLOW_OK || sent != AVERROR(EAGAIN)) {
            // A flow that stopped downstream takes precedence over a send error. AVERROR_EOF only
            // says that the context is already draining, so it is not counted against the data.
            if (flow == GST_FLOW_OK && sent < 0 && sent != AVERROR_EOF) {
                GstFlowReturn tolerated = GST_FLOW_OK;
                GST_VIDEO_DECODER_ERROR(&decoder->parent, 1, STREAM, DECODE, ("Could not decode"),
                                        ("libavcodec: %d", sent), tolerated);
                return tolerated;
            }
            return flow;
        }
    }
}

// Every picture still inside libavcodec, then a fresh start for more input.
GstFlowReturn drainContext(Decoder *decoder) {
    if (!decoder->context)
        return GST_FLOW_OK;
    const GstFlowReturn flow = decode(decoder, nullptr);
    // After the null packet the context accepts no input until it is flushed, so this runs
    // whatever flow the drain returned.
    avcodec_flush_buffers(decoder->context);
    return flow;
}

gboolean start(GstVideoDecoder *base) {
    Decoder *decoder = decoderOf(base);
    decoder->packet = av_packet_alloc();
    decoder->picture = av_frame_alloc();
    return decoder->packet && decoder->picture;
}

gboolean stop(GstVideoDecoder *base) {
    Decoder *decoder = decoderOf(base);
    // This and the calls below accept null and leave null behind, so stopping also works when no
    // format ever arrived.
    closeContext(decoder);
    av_packet_free(&decoder->packet);
    av_frame_free(&decoder->picture);
    g_clear_pointer(&decoder->input, gst_video_codec_state_unref);
    return TRUE;
}

gboolean setFormat(GstVideoDecoder *base, GstVideoCodecState *state) {
    Decoder *decoder = decoderOf(base);
    // Repeated caps keep the context, and with it the pictures in progress and the references that
    // later ones need.
    if (decoder->input && gst_caps_is_equal(decoder->input->caps, state->caps))
        return TRUE;
    // Comes before anything is replaced: the remaining pictures may still negotiate, which needs
    // the old input state and shape.
    drainContext(decoder);
    closeContext(decoder);
    g_clear_pointer(&decoder->input, gst_video_codec_state_unref);

    const GstStructure *structure = gst_caps_get_structure(state->caps, 0);
    // The sink template admits only these two names, so whatever is not H.265 is H.264.
    const AVCodecID id =
        gst_structure_has_name(structure, "video/x-h265") ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    const AVCodec *codec = avcodec_find_decoder(id);
    decoder->context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder->context)
        return FALSE;
    // Streams in avc or hvc1 form keep their parameter sets here instead of in the data, and the
    // context needs them before it is opened.
    if (state->codec_data) {
        GstMapInfo map;
        if (gst_buffer_map(state->codec_data, &map, GST_MAP_READ)) {
            // The context will own and free this copy, so it comes from libav's allocator. The
            // zeroed padding is for bitstream readers that run past the end.
            auto *extra =
                static_cast<uint8_t *>(av_mallocz(map.size + AV_INPUT_BUFFER_PADDING_SIZE));
            if (extra) {
                std::memcpy(extra, map.data, map.size);
                decoder->context->extradata = extra;
                decoder->context->extradata_size = static_cast<int>(map.size);
            }
            gst_buffer_unmap(state->codec_data, &map);
        }
    }
    // As GStreamer's own libav decoders thread: one a core, frames and slices.
    decoder->context->thread_count = static_cast<int>(std::min(
        decoder->maxThreads > 0 ? static_cast<guint>(decoder->maxThreads) : g_get_num_processors(),
        kMostThreads));
    // Thread count and type must be set before avcodec_open2 starts the threads. With the property
    // at 0, a machine with 24 processors gets 16 threads and one with 4 gets 4.
    decoder->context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(decoder->context, codec, nullptr) < 0) {
        closeContext(decoder);
        return FALSE;
    }
    // A fresh shape makes the first picture under the new caps negotiate even if its size and
    // format are the same as before, since the input caps may have changed something else.
    decoder->shape = new PictureShape;
    decoder->input = gst_video_codec_state_ref(state);
    return TRUE;
}

GstFlowReturn handleFrame(GstVideoDecoder *base, GstVideoCodecFrame *frame) {
    Decoder *decoder = decoderOf(base);
    // No context means that no format was set or that opening it failed.
    if (!decoder->context) {
        gst_video_decoder_drop_frame(base, frame);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    // Late pictures: those that nothing refers to are skipped until it catches up.
    decoder->context->skip_frame = gst_video_decoder_get_max_decode_time(base, frame) < 0
                                       ? AVDISCARD_NONREF
                                       : AVDISCARD_DEFAULT;
    // A reference of its own, because the frame may be finished and freed inside decode while the
    // packet still points into this buffer.
    GstBuffer *input = gst_buffer_ref(frame->input_buffer);
    GstMapInfo map;
    if (!gst_buffer_map(input, &map, GST_MAP_READ)) {
        gst_buffer_unref(input);
        gst_video_decoder_drop_frame(base, frame);
        return GST_FLOW_ERROR;
    }
    // libavcodec copies the data, with the padding its readers need.
    AVPacket *packet = decoder->packet;
    // The packet carries no buffer reference, and that is what makes libavcodec copy the data; the
    // mapping is needed only until decode returns.
    packet->data = map.data;
    packet->size = static_cast<int>(map.size);
    // The number survives reordering. Frames 0, 1, 2, 3 sent as I, P, B, B come out as 0, 2, 3, 1,
    // and each picture still finds its own frame.
    packet->pts = frame->system_frame_number;
    packet->flags = GST_VIDEO_CODEC_FRAME_IS_SYNC_POINT(frame) ? AV_PKT_FLAG_KEY : 0;
    // The base class keeps the frame among its pending ones, so this drops only the reference
    // handed to this call.
    gst_video_codec_frame_unref(frame); // found again by its number when decoded
    const GstFlowReturn flow = decode(decoder, packet);
    gst_buffer_unmap(input, &map);
    gst_buffer_unref(input);
    // Resets the fields, so the packet does not keep a pointer into the released buffer.
    av_packet_unref(packet);
    return flow;
}

// Pictures inside the context are discarded, not pushed. Context and shape stay, so decoding
// resumes without reopening, and a picture of the same shape needs no negotiation for it.
gboolean flush(GstVideoDecoder *base) {
    Decoder *decoder = decoderOf(base);
    if (decoder->context)
        avcodec_flush_buffers(decoder->context);
    return TRUE;
}

GstFlowReturn drain(GstVideoDecoder *base) {
    return drainContext(decoderOf(base));
}

gboolean decideAllocation(GstVideoDecoder *base, GstQuery *query) {
    Decoder *decoder = decoderOf(base);
    // True when downstream's answer lists video metadata, that is, when it reads strides and
    // offsets from the buffer.
    decoder->downstreamReadsLayouts =
        gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    // The parent still sets up the pool, from which copyToDefaultLayout takes its buffers.
    return parentClass->decide_allocation(base, query);
}

void setProperty(GObject *object, guint id, const GValue *value, GParamSpec *spec) {
    // Takes effect the next time setFormat opens a context; one already open keeps its threads.
    if (id == PropMaxThreads)
        decoderOf(object)->maxThreads = g_value_get_int(value);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void getProperty(GObject *object, guint id, GValue *value, GParamSpec *spec) {
    if (id == PropMaxThreads)
        g_value_set_int(value, decoderOf(object)->maxThreads);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void initInstance(GTypeInstance *instance, gpointer) {
    Decoder *decoder = decoderOf(instance);
    decoder->maxThreads = 0;
    decoder->context = nullptr;
    decoder->packet = nullptr;
    decoder->picture = nullptr;
    decoder->input = nullptr;
    decoder->shape = nullptr;
    decoder->downstreamReadsLayouts = FALSE;
    // Each input buffer is a complete frame, so the base class does not ask this element to split
    // the stream.
    gst_video_decoder_set_packetized(&decoder->parent, TRUE);
    // Data that arrives before any caps is refused by the base class.
    gst_video_decoder_set_needs_format(&decoder->parent, TRUE);
    // With the flag below, caps are checked against the sink template alone, without a query that
    // would go on downstream.
    gst_video_decoder_set_use_default_pad_acceptcaps(&decoder->parent, TRUE);
    GST_PAD_SET_ACCEPT_TEMPLATE(GST_VIDEO_DECODER_SINK_PAD(&decoder->parent));
}

void initClass(gpointer klass, gpointer) {
    // Kept so that decideAllocation can call the implementation it overrides.
    parentClass = static_cast<GstVideoDecoderClass *>(g_type_class_peek_parent(klass));
    GObjectClass *object = G_OBJECT_CLASS(klass);
    // Both accessors have to be in place before the property is installed: GObject rejects a
    // readable and writable property without them.
    object->set_property = &setProperty;
    object->get_property = &getProperty;
    g_object_class_install_property(
        object, PropMaxThreads,
        g_param_spec_int("max-threads", "Maximum decoding threads",
                         "Threads libavcodec decodes with (0: one a core; 16 at most)", 0, G_MAXINT,
                         0, static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    GstElementClass *element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(
        element, "H.264 and HEVC decoder (libavcodec)", "Codec/Decoder/Video",
        "Decodes H.264 and HEVC with libavcodec and hands its pictures on uncopied", "qimsplayer");
    gst_element_class_add_static_pad_template(element, &sinkTemplate);
    gst_element_class_add_static_pad_template(element, &srcTemplate);
    auto *video = static_cast<GstVideoDecoderClass *>(klass);
    video->start = &start;
    video->stop = &stop;
    video->set_format = &setFormat;
    video->handle_frame = &handleFrame;
    video->flush = &flush;
    video->drain = &drain;
    // The end of the stream is handled like a drain, which leaves the context ready in case more
    // input follows.
    video->finish = &drain;
    video->decide_allocation = &decideAllocation;
}

} // namespace

bool registerVideoDecoder() {
    // Meant to run once in a process, after GStreamer is initialised: GObject refuses a second
    // type of the same name. The null plugin below registers the element for this process only.
    const GType type = g_type_register_static_simple(GST_TYPE_VIDEO_DECODER, "QimsAvVideoDecoder",
                                                     sizeof(DecoderClass), &initClass,
                                                     sizeof(Decoder), &initInstance, GTypeFlags{});
    // Ahead of GStreamer's libav decoders (primary).
    return gst_element_register(nullptr, "qimsavvideodec", GST_RANK_PRIMARY + 1, type);
}

} // namespace gstavdec
