// Looping a span of the media with segment seeks, and the media's own chapters
// from the table of contents the demuxer posts.
#include <algorithm>

#include <gst/gst.h>

#include "gst/GstMediaGraph.h"
#include "gst/GstSeeker.h"

namespace {

// The chapters of `entry` and of the entries below it (an edition holds chapters,
// a chapter may hold sub-chapters), in the order they stand.
void collectChapters(const GstTocEntry *entry, QList<MediaGraph::Chapter> &chapters) {
    if (gst_toc_entry_get_entry_type(entry) == GST_TOC_ENTRY_TYPE_CHAPTER) {
        gint64 start = -1;
        gint64 stop = -1;
        if (gst_toc_entry_get_start_stop_times(entry, &start, &stop) && start >= 0) {
            MediaGraph::Chapter chapter;
            chapter.start = start / kNsPerRefTime;
            gchar *title = nullptr;
            if (const GstTagList *tags = gst_toc_entry_get_tags(entry);
                tags && gst_tag_list_get_string(tags, GST_TAG_TITLE, &title)) {
                chapter.title = QString::fromUtf8(title);
                g_free(title);
            }
            chapters.append(chapter);
        }
    }
    for (GList *sub = gst_toc_entry_get_sub_entries(entry); sub; sub = sub->next)
        collectChapters(static_cast<const GstTocEntry *>(sub->data), chapters);
}

} // namespace

// Positions count from the start of the media (see renderFile).
QList<MediaGraph::Chapter> GstMediaGraph::chapters() const {
    QList<Chapter> chapters = m_chapters;
    for (Chapter &chapter : chapters)
        chapter.start = std::max<RefTime>(chapter.start - m_streamStart, 0);
    return chapters;
}

bool GstMediaGraph::setLoop(RefTime start, RefTime end) {
    if (hold([this, start, end] { setLoop(start, end); }))
        return true;
    if (!m_rendered || start >= end)
        return false;
    m_looping = true;
    m_loopStart = start;
    m_loopEnd = end;
    RefTime from = start;
    if (currentPosition(from) && (from < start || from >= end))
        from = start;
    sendLoopSeek(from, true);
    return true;
}

void GstMediaGraph::clearLoop() {
    if (hold([this] { clearLoop(); }) || !m_looping)
        return;
    m_looping = false;
    // A plain seek to where playback stands clears the segment's stop.
    RefTime now = 0;
    if (currentPosition(now))
        setPositions(now);
}

// With the segment flag the demuxer posts SEGMENT_DONE at `m_loopEnd` instead of
// ending the stream; without the flush the next pass queues up behind the last
// pictures of this one.
void GstMediaGraph::sendLoopSeek(RefTime from, bool flush) {
    const auto flags =
        static_cast<GstSeekFlags>((flush ? GST_SEEK_FLAG_FLUSH : GST_SEEK_FLAG_NONE) |
                                  GST_SEEK_FLAG_ACCURATE | GST_SEEK_FLAG_SEGMENT);
    GstEvent *seek = gst_event_new_seek(1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                        (from + m_streamStart) * kNsPerRefTime, GST_SEEK_TYPE_SET,
                                        (m_loopEnd + m_streamStart) * kNsPerRefTime);
    m_latestSeek = gst_event_get_seqnum(seek);
    m_seeker->queue(seek);
    m_stopSet = true;
    if (flush) {
        m_lastPosition = from;
        markSeekPending();
    }
    m_atEnd = false;
    m_completionRaised = false;
    m_completionOnRun = false;
}

void GstMediaGraph::loopSegmentDone() {
    if (m_rendered && m_looping)
        sendLoopSeek(m_loopStart, false);
}

void GstMediaGraph::takeChapters(GstMessage *message) {
    GstToc *toc = nullptr;
    gboolean updated = FALSE;
    gst_message_parse_toc(message, &toc, &updated);
    if (!toc)
        return;
    QList<Chapter> chapters;
    for (GList *entry = gst_toc_get_entries(toc); entry; entry = entry->next)
        collectChapters(static_cast<const GstTocEntry *>(entry->data), chapters);
    gst_toc_unref(toc);
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter &a, const Chapter &b) { return a.start < b.start; });
    if (chapters == m_chapters)
        return;
    m_chapters = chapters;
    emit chaptersChanged();
}
