#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QStringList>

// The playlist's entries: full media paths, kept exactly as they arrived, in list
// order. It is the only copy of the list; the panel's list view shows it. A
// case-folded index answers "is it listed" and "where is it first" in constant
// time however long the list. GUI thread only.
class PlayListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    qsizetype count() const { return m_entries.size(); }
    const QString &at(qsizetype row) const { return m_entries.at(row); }
    const QStringList &entries() const { return m_entries; }

    // Index of the first entry equal to `path` with letter case ignored, or -1.
    qsizetype indexOf(const QString &path) const;
    // Appends `path` if it names an existing regular file (not a folder) and no
    // entry equals it with letter case ignored; returns whether it was appended.
    bool addFile(const QString &path);
    // Appends `path` as it is: no check of the file and no duplicate check.
    void append(const QString &path);
    // Replaces all entries (stored lists may hold duplicates and missing files).
    void setEntries(const QStringList &entries);
    // Exchanges two neighbouring entries (|a - b| == 1).
    void exchange(qsizetype a, qsizetype b);
    void remove(qsizetype row);
    void clear();
    // Keeps, in order, only the entries that name existing regular files. No
    // duplicate check.
    void purgeMissing();

    // The text a row shows: the file name without its folder and without its last
    // extension ("/clips/holiday.2004.mpg" gives "holiday.2004").
    static QString displayName(const QString &path);
    static bool isRegularFile(const QString &path);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // DisplayRole: displayName(); ToolTipRole and EditRole: the full path.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    static QString folded(const QString &path) { return path.toCaseFolded(); }
    // Records `row` for `key` unless an earlier row holds it already.
    void keepFirst(const QString &key, qsizetype row) const;
    void rebuildIndex() const;

    QStringList m_entries;
    // Case-folded path -> row of its first entry. Appends and exchanges keep it up
    // to date; removals shift rows, so they mark it stale and the next look-up
    // rebuilds it once.
    mutable QHash<QString, qsizetype> m_firstRow;
    mutable bool m_indexStale = false;
};
