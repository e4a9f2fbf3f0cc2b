/*
 * Writes the new contents into a randomly named sibling of the target and swaps it in with a
 * rename. The calls must run in the order open(), write() as often as needed, then commit(), since
 * the later ones use the descriptor that open() leaves in m_fd. The destructor reads m_fd,
 * m_temporary and m_committed to undo whatever stage was reached.
 */
#include "core/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>

namespace {

QByteArray folderOf(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a symbolic link names, so that the link stays a link; the path
// itself when nothing (or nothing resolvable) is there yet.
QByteArray resolvedTarget(const QByteArray &path) {
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return path;
    QByteArray target(resolved);
    std::free(resolved);
    return target;
}

} // namespace

AtomicFile::AtomicFile(const QString &path) : m_target(resolvedTarget(QFile::encodeName(path))) {}

AtomicFile::~AtomicFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.isEmpty() && !m_committed)
        ::unlink(m_temporary.constData());
}

int AtomicFile::open() {
    struct stat old;
    const bool replacing = ::stat(m_target.constData(), &old) == 0;
    const QByteArray folder = folderOf(m_target);
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        // The same folder is needed because rename() cannot cross file systems. O_EXCL turns a
        // name already taken into EEXIST, which draws another random name, up to 16 times.
        m_temporary = folder + "/.qimsplayer-" +
                      QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                      0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        // An empty name keeps the destructor from unlinking a file this object did not create.
        m_temporary.clear();
        return error;
    }
    // The umask may have trimmed the 0666 above, so the old mode is set explicitly, without its
    // file type bits.
    if (replacing && ::fchmod(m_fd, old.st_mode & 07777) != 0)
        return errno;
    return 0;
}

long long AtomicFile::write(const void *data, std::size_t size) {
    const char *bytes = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(m_fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        // After partial progress the count wins over the error: 4096 of 10000 bytes gives 4096, so
        // callers must compare it with size.
        if (written < 0)
            return done > 0 ? static_cast<long long>(done) : -1;
        if (written == 0)
            break;
        done += static_cast<std::size_t>(written);
    }
    return static_cast<long long>(done);
}

int AtomicFile::commit() {
    // The data has to reach the disk before the rename, or a crash could leave the target's name
    // on incomplete contents.
    if (::fsync(m_fd) != 0)
        return errno;
    const int closed = ::close(m_fd);
    // Reset before the result is checked, so the destructor cannot close the descriptor twice.
    m_fd = -1;
    if (closed != 0)
        return errno;
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return errno;
    m_committed = true;
    // The rename reaches the disk with the folder; a folder that cannot be synced
    // still holds the complete new file, so that is no failure.
    const int folder = ::open(folderOf(m_target).constData(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}
