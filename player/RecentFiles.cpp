/*
 * Holds the recent paths in memory without duplicates and mirrors them to one section of the
 * settings file. The constructor reads that section; each method that really changes the list
 * rewrites it through save().
 */
#include "player/RecentFiles.h"

#include <QFileInfo>

#include "settings/ProfileFile.h"

namespace {

// Stored names.
const QString kSection = QStringLiteral("RecentFiles");
const QString kCount = QStringLiteral("Count");

QString itemKey(int index) {
    return QStringLiteral("Item%1").arg(index);
}

} // namespace

RecentFiles::RecentFiles(QString settingsFile) : m_settingsFile(std::move(settingsFile)) {
    const ProfileFile file(m_settingsFile);
    // The stored count is capped, so a larger number in the file cannot lengthen the list; a
    // missing count reads as 0.
    const int count = std::min(file.readInteger(kSection, kCount, 0), Limit);
    for (int i = 0; i < count; ++i) {
        const QString path = file.readString(kSection, itemKey(i), QString());
        if (!path.isEmpty() && !m_files.contains(path))
            m_files << path;
    }
}

void RecentFiles::add(const QString &path) {
    // Opening the newest file again changes nothing, so the settings file is not rewritten.
    if (path.isEmpty() || (!m_files.isEmpty() && m_files.constFirst() == path))
        return;
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > Limit)
        m_files.removeLast();
    save();
}

void RecentFiles::remove(const QString &path) {
    if (m_files.removeAll(path) > 0)
        save();
}

bool RecentFiles::removeMissing() {
    const auto missing =
        m_files.removeIf([](const QString &path) { return !QFileInfo(path).isFile(); });
    if (missing > 0)
        save();
    return missing > 0;
}

void RecentFiles::clear() {
    if (m_files.isEmpty())
        return;
    m_files.clear();
    save();
}

void RecentFiles::save() const {
    ProfileFile file(m_settingsFile);
    // Erased first, or a shrunken list would leave old keys behind: going from five files to three
    // would keep Item3 and Item4.
    file.eraseSection(kSection);
    file.writeString(kSection, kCount, QString::number(m_files.size()));
    for (int i = 0; i < m_files.size(); ++i)
        file.writeString(kSection, itemKey(i), m_files.at(i));
    file.save();
}
