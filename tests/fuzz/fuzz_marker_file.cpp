// Feeds arbitrary bytes as a marker file through LoadMarkerFile and writes the
// records back with SaveMarkerFile. Whatever the bytes, the complete records load,
// a trailing piece aborts silently, and the written file repeats the complete
// records byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "core/Errors.h"
#include "markers/Marker.h"
#include "markers/MarkerFile.h"
#include "markers/MarkerList.h"

namespace {

QString folder;

// Aborts so that the fuzzer counts a failed check as a crash and keeps the input. abort() skips
// the atexit handlers, so the work folder then stays behind.
void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_marker_file: %s\n", what);
        std::abort();
    }
}

// rmdir() removes only an empty folder, so a further work file has to be deleted here too.
void removeFolder() {
    QFile::remove(folder + QStringLiteral("/in.VMA"));
    QFile::remove(folder + QStringLiteral("/out.VMA"));
    ::rmdir(QFile::encodeName(folder).constData());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Memory-backed when the system has it: every save syncs to the disk.
    const char *base = ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    // An unset or empty base falls back to /tmp. mkdtemp() replaces the X's in place, so `pattern`
    // has to be writable and holds the real name only afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fuzz_marker_file.XXXXXX";
    check(::mkdtemp(pattern.data()) != nullptr, "cannot create a work folder");
    folder = QFile::decodeName(pattern.c_str());
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString in = folder + QStringLiteral("/in.VMA");
    const QString out = folder + QStringLiteral("/out.VMA");
    const QByteArray contents(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    {
        // The block closes the file, which flushes it before the loader opens it by name.
        QFile file(in);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input");
        check(file.write(contents) == contents.size(), "cannot write the input");
    }

    MarkerList list;
    bool aborted = false;
    try {
        check(LoadMarkerFile(in, Marker::RecordSize, list), "load returned false");
    } catch (const EAbort &) {
        aborted = true;
    }
    // Two records and 5 extra bytes give 2 here and a remainder of 5, so the load has to abort and
    // still leave 2 records in `list`.
    const std::size_t complete = size / Marker::RecordSize;
    check(aborted == (size % Marker::RecordSize != 0), "abort does not match a trailing piece");
    check(static_cast<std::size_t>(list.count()) == complete, "wrong number of records");

    for (int i = 0; i < list.count(); ++i) {
        Marker copy = list.at(i);
        check(copy.name().size() <= 30, "name longer than 30 characters");
        // Sets the decoded name again on a copy: encoding it must lose no character.
        copy.setName(copy.name());
        check(copy.name() == list.at(i).name(), "name does not survive Windows-1252");
    }

    check(SaveMarkerFile(out, Marker::RecordSize, list), "save returned false");
    QFile written(out);
    check(written.open(QIODevice::ReadOnly), "cannot read the output");
    // After an abort the trailing piece is left out of the comparison; input shorter than one
    // record has to give an empty file.
    check(written.readAll() == contents.left(static_cast<qsizetype>(complete * Marker::RecordSize)),
          "written records differ from the complete records read");
    return 0;
}
