#include "markers/MarkerFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include <QFile>

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"

namespace {

EInOutError ioError(int error) {
    return EInOutError(QString::fromLocal8Bit(std::strerror(error)), error);
}

void checkRecordSize(int recordSize) {
    if (recordSize < 1 || static_cast<std::size_t>(recordSize) > Marker::RecordSize) {
        throw std::invalid_argument("marker record size must be 1 to " +
                                    std::to_string(Marker::RecordSize) + " bytes");
    }
}

// An open descriptor that is closed when it goes out of scope unless close() took it.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int fd() const { return m_fd; }
    // Returns 0 or the error number of the close.
    int close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Hands out a file one record at a time while reading it in large pieces: a file
// at a marker path can be of any size, and one system call per record is slow.
class RecordReader {
public:
    explicit RecordReader(int fd) : m_fd(fd), m_buffer(64 * 1024) {}

    // Copies up to `size` bytes to `record`; fewer only where the file ends. Returns
    // the count, or -1 with errno set.
    ssize_t next(std::uint8_t *record, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            if (m_begin == m_end && !refill()) {
                if (m_error) {
                    return -1;
                }
                break;
            }
            const std::size_t piece = std::min(size - done, m_end - m_begin);
            std::memcpy(record + done, m_buffer.data() + m_begin, piece);
            m_begin += piece;
            done += piece;
        }
        return static_cast<ssize_t>(done);
    }

private:
    // Returns false at the end of the file or on an error (m_error, errno set).
    bool refill() {
        ssize_t got;
        do {
            got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        } while (got < 0 && errno == EINTR);
        m_error = got < 0;
        m_begin = 0;
        m_end = got > 0 ? static_cast<std::size_t>(got) : 0;
        return got > 0;
    }

    int m_fd;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_error = false;
};

bool isRegularFile(const QByteArray &path, struct stat &status) {
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

QString MarkerFileName(const QString &mediaPath) {
    const qsizetype dot = mediaPath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = mediaPath.lastIndexOf(QLatin1Char('/'));
    const QString stem = dot > slash ? mediaPath.left(dot) : mediaPath;
    return stem + QStringLiteral(".VMA");
}

bool LoadMarkerFile(const QString &path, int recordSize, MarkerList &list) {
    checkRecordSize(recordSize);
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (!isRegularFile(name, status)) {
        return false;
    }
    // Read and write access, as the marker file's owner has it: a file that may not
    // be written back is not read either.
    Descriptor file(::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (file.fd() < 0) {
        return false;
    }
    if (::fstat(file.fd(), &status) != 0) {
        throw ioError(errno);
    }
    const auto size = static_cast<std::size_t>(recordSize);
    RecordReader reader(file.fd());
    off_t readPosition = 0;
    while (readPosition < status.st_size) {
        Marker::Record buffer{};
        const ssize_t got = reader.next(buffer.data(), size);
        if (got < 0) {
            throw ioError(errno);
        }
        if (static_cast<std::size_t>(got) < size) {
            throw EAbort();
        }
        list.append(std::make_unique<Marker>(buffer.data(), size));
        readPosition += got;
    }
    if (const int error = file.close()) {
        throw ioError(error);
    }
    return true;
}

bool SaveMarkerFile(const QString &path, int recordSize, const MarkerList &list) {
    checkRecordSize(recordSize);
    const QByteArray name = QFile::encodeName(path);
    struct stat old;
    if (::stat(name.constData(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            return false;
        }
        // A marker file we may not write stays as it is, as it would if it were
        // emptied in place.
        Descriptor probe(::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY));
        if (probe.fd() < 0) {
            return false;
        }
    }
    AtomicFile file(path);
    if (file.open() != 0) {
        return false;
    }
    const auto size = static_cast<std::size_t>(recordSize);
    for (int i = 0; i < list.count(); ++i) {
        const long long written = file.write(list.at(i).bytes().data(), size);
        if (written < 0) {
            throw ioError(errno);
        }
        if (static_cast<std::size_t>(written) < size) {
            throw EAbort();
        }
    }
    if (const int error = file.commit()) {
        throw ioError(error);
    }
    return true;
}
