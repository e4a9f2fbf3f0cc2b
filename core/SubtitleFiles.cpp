/*
 * Finds the subtitle file lying beside a media file by comparing names, and lists the user's
 * languages. companionSubtitleFile walks the folder once, sorts the names that fit into plain
 * (base and suffix) or tagged (base, tag and suffix), and keeps the lowest-ranked of either kind.
 * It compares lower-case copies but returns the name as it is on disk, so the path also works
 * where file names are case-sensitive.
 */
#include "core/SubtitleFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

const QStringList kPlainSuffixes = {QStringLiteral("srt"), QStringLiteral("ass"),
                                    QStringLiteral("ssa"), QStringLiteral("vtt"),
                                    QStringLiteral("sub")};
// Suffixes that follow a language tag.
const QStringList kTaggedSuffixes = {QStringLiteral("srt"), QStringLiteral("ass")};

// Where a tagged name stands: its language's place in `languages`, then the
// suffix's place; names with other tags come after all of those.
qsizetype rank(const QString &tag, const QString &suffix, const QStringList &languages) {
    const qsizetype language = languages.indexOf(tag.toLower());
    const qsizetype place = language < 0 ? languages.size() : language;
    // With the languages de and en, "en.srt" gets 1 * 2 + 0 = 2 and "fr.ass" gets 2 * 2 + 1 = 5;
    // lower is better.
    return place * kTaggedSuffixes.size() + kTaggedSuffixes.indexOf(suffix);
}

} // namespace

bool isSubtitleFileName(const QString &path) {
    return kPlainSuffixes.contains(QFileInfo(path).suffix().toLower());
}

QString companionSubtitleFile(const QString &mediaPath, const QStringList &languages) {
    const QFileInfo media(mediaPath);
    const QString base = media.completeBaseName().toLower();
    QDir folder = media.absoluteDir();
    folder.setFilter(QDir::Files | QDir::Readable);
    folder.setSorting(QDir::Name);
    QString plain;
    qsizetype plainRank = kPlainSuffixes.size();
    QString tagged;
    qsizetype taggedRank = 0;
    // rank lowers the tag but not the list, so the list has to be lower-case beforehand.
    QStringList wanted;
    for (const QString &language : languages)
        wanted.append(language.toLower());
    for (const QString &name : folder.entryList()) {
        const QString lower = name.toLower();
        if (!lower.startsWith(base + u'.'))
            continue;
        const QString rest = lower.mid(base.size() + 1);
        const qsizetype dot = rest.lastIndexOf(u'.');
        if (dot < 0) {
            const qsizetype place = kPlainSuffixes.indexOf(rest);
            if (place >= 0 && place < plainRank) {
                plain = name;
                plainRank = place;
            }
            continue;
        }
        const QString tag = rest.left(dot);
        const QString suffix = rest.mid(dot + 1);
        if (tag.isEmpty() || tag.contains(u'.') || !kTaggedSuffixes.contains(suffix))
            continue;
        const qsizetype place = rank(tag, suffix, wanted);
        // On equal rank the earlier file stays, which is the first by name thanks to the folder's
        // sorting.
        if (tagged.isEmpty() || place < taggedRank) {
            tagged = name;
            taggedRank = place;
        }
    }
    const QString found = plain.isEmpty() ? tagged : plain;
    return found.isEmpty() ? QString() : folder.filePath(found);
}

QStringList userLanguages() {
    QStringList codes;
    for (const QString &name : QLocale::system().uiLanguages()) {
        // Region and script are cut off, so "pt-BR" and "pt_PT" both become "pt", which is listed
        // once at its first place.
        const QString code = name.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (!code.isEmpty() && code != QStringLiteral("c") && !codes.contains(code))
            codes.append(code);
    }
    return codes;
}
