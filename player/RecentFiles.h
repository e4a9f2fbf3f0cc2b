#pragma once

#include <QString>
#include <QStringList>

// The files opened last, most recent first, at most Limit of them, kept in the
// settings file's section [RecentFiles] (Count, Item0, Item1...). Each change is
// written at once, so that no later save of another section can lose it. GUI thread.
class RecentFiles {
public:
    static constexpr int Limit = 10;

    // Reads the list from `settingsFile`.
    explicit RecentFiles(QString settingsFile);

    QStringList files() const { return m_files; }
    // Puts `path` first (once), dropping the oldest beyond the limit.
    void add(const QString &path);
    void remove(const QString &path);
    // Removes the files that no longer exist; true when any went.
    bool removeMissing();
    void clear();

private:
    void save() const;

    QString m_settingsFile;
    QStringList m_files;
};
