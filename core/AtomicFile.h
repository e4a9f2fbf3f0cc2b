#pragma once

#include <cstddef>

#include <QByteArray>
#include <QString>

// Replaces a file as a whole, so that it is never seen half-written: the new
// contents go to a temporary file in the same folder, which is flushed to the
// disk and renamed over the file only when complete; without commit() the old
// file stays as it was and the temporary file is removed. A file that is
// replaced keeps its permission bits; a symbolic link is followed, so the file
// it names is replaced and the link stays a link. Errors are system error
// numbers (errno). Any thread, one object per write.
class AtomicFile {
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file (with the permission bits of the file it
    // replaces). 0 or the error number.
    int open();
    // Writes all of `size` bytes. The count written: less when the disk filled
    // up part way; -1 with errno set when nothing could be written.
    long long write(const void *data, std::size_t size);
    // Flushes, closes and renames over the file. 0 or the error number of the
    // step that failed; the old file is then unchanged.
    int commit();

private:
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    bool m_committed = false;
};
