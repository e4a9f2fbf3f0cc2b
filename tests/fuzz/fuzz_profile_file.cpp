// Feeds arbitrary bytes as a settings file, then a batch of writes and section
// erasures drawn from the input, including a list kept as Count and Item<n>
// keys in a section of its own. Whatever the bytes:
// - the batch saved at once leaves the same file as the same operations each
//   made with a ProfileFile of its own and saved at once;
// - a plain value (one line, no surrounding blanks, not too long) reads back as
//   written, before and after the save, and so does a list of such items;
// - no read returns more than MaxValueLength characters.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "settings/ProfileFile.h"

namespace {

QString folder;

void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_profile_file: %s\n", what);
        std::abort();
    }
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write a file");
    check(file.write(bytes) == bytes.size(), "cannot write a file");
}

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void removeFolder() {
    for (const char *name : {"/batch.INI", "/single.INI"})
        QFile::remove(folder + QLatin1String(name));
    ::rmdir(QFile::encodeName(folder).constData());
}

// Names the operations use; the variants in other letter cases and with blanks
// must meet the same sections and keys, and the input may hold any of them.
const char *const kSections[] = {
    "TfMain", "tfmain", "PLAYLIST", "PLAYLIST.lstFiles_Items", " playlist.LSTFILES_ITEMS ", "x"};
const char *const kKeys[] = {"Count", "count", "Item0", "Item1", "ITEM2", "Left", " left ", "k"};
const QString kList = QStringLiteral("PLAYLIST.lstFiles_Items");

bool isPlain(const QString &value) {
    if (value.size() > ProfileFile::MaxValueLength || value != value.trimmed())
        return false;
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85))
            return false;
    // A value enclosed in quotes of different kinds is read back without them.
    return value.size() < 2 || !((value.front() == u'"' || value.front() == u'\'') &&
                                 (value.back() == u'"' || value.back() == u'\''));
}

struct Operation {
    enum { Write, Erase, WriteList } kind;
    QString section;
    QString key;
    QString value;
    QStringList items;

    void apply(ProfileFile &file) const {
        switch (kind) {
        case Write:
            file.writeString(section, key, value);
            break;
        case Erase:
            file.eraseSection(section);
            break;
        case WriteList:
            file.eraseSection(kList);
            file.writeString(kList, QStringLiteral("Count"), QString::number(items.size()));
            for (int i = 0; i < items.size(); ++i)
                file.writeString(kList, QStringLiteral("Item%1").arg(i), items[i]);
            break;
        }
    }
};

QStringList readList(const ProfileFile &file) {
    const int count = std::clamp(file.readInteger(kList, QStringLiteral("Count"), 0), 0, 64);
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << file.readString(kList, QStringLiteral("Item%1").arg(i), QString());
    return items;
}

// What the operations promise to read back, checked on `file`.
void checkReadBack(const ProfileFile &file, const std::vector<Operation> &operations) {
    if (operations.empty())
        return;
    const Operation &last = operations.back();
    if (last.kind == Operation::Write && isPlain(last.value))
        check(file.readString(last.section, last.key, QStringLiteral("-")) == last.value,
              "a written value does not read back");
    if (last.kind == Operation::Erase)
        check(file.readString(last.section, QStringLiteral("Count"), QStringLiteral("-")) ==
                  QStringLiteral("-"),
              "an erased section still answers");
    if (last.kind == Operation::WriteList &&
        std::all_of(last.items.cbegin(), last.items.cend(), isPlain))
        check(readList(file) == last.items, "a written list does not read back");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Memory-backed when the system has it: every save syncs to the disk.
    const char *base = ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fuzz_profile_file.XXXXXX";
    check(::mkdtemp(pattern.data()) != nullptr, "cannot create a work folder");
    folder = QFile::decodeName(pattern.c_str());
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<Operation> operations(input.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (Operation &operation : operations) {
        operation.kind = static_cast<decltype(operation.kind)>(input.ConsumeIntegralInRange(0, 2));
        operation.section = QString::fromLatin1(
            kSections[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kSections) - 1)]);
        operation.key = QString::fromLatin1(
            kKeys[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)]);
        operation.value = QString::fromStdString(input.ConsumeRandomLengthString(40));
        const std::size_t items = input.ConsumeIntegralInRange<std::size_t>(0, 4);
        for (std::size_t i = 0; i < items; ++i)
            operation.items << QString::fromStdString(input.ConsumeRandomLengthString(12));
    }
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray contents(rest.data(), static_cast<qsizetype>(rest.size()));

    const QString batchPath = folder + QStringLiteral("/batch.INI");
    const QString singlePath = folder + QStringLiteral("/single.INI");
    writeBytes(batchPath, contents);
    writeBytes(singlePath, contents);

    ProfileFile batch(batchPath);
    for (const char *section : kSections)
        for (const char *key : kKeys)
            check(batch.readString(QString::fromLatin1(section), QString::fromLatin1(key), {})
                          .size() <= ProfileFile::MaxValueLength,
                  "a value longer than the limit");
    readList(batch);
    for (const Operation &operation : operations)
        operation.apply(batch);
    checkReadBack(batch, operations);
    batch.save();

    for (const Operation &operation : operations) {
        ProfileFile single(singlePath);
        operation.apply(single);
        single.save();
    }
    check(readBytes(batchPath) == readBytes(singlePath),
          "a batch leaves another file than single writes");
    checkReadBack(ProfileFile(batchPath), operations);
    return 0;
}
