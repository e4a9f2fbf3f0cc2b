/*
 * Holds the playlist rows and tells attached views about changes to them. Look-ups go through a
 * hash of case-folded paths that is rebuilt only when a search finds it stale, so several changes
 * in a row cost one rebuild at most. Changes to the rows stand between the matching begin and end
 * calls of the Qt model, as views rely on that pairing.
 */
#include "playlist/PlayListModel.h"

#include <algorithm>
#include <utility>

#include <QFileInfo>

qsizetype PlayListModel::indexOf(const QString &path) const {
    if (m_indexStale)
        rebuildIndex();
    return m_firstRow.value(folded(path), -1);
}

// The disk check comes first, then the duplicate search. That search leaves the index fresh, so
// adding many files in a row does not rebuild it for every file.
bool PlayListModel::addFile(const QString &path) {
    if (!isRegularFile(path) || indexOf(path) >= 0)
        return false;
    append(path);
    return true;
}

void PlayListModel::append(const QString &path) {
    const auto row = m_entries.size();
    beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
    m_entries.append(path);
    // A stale index is left alone, since the rebuild will read this row anyway. In a fresh one an
    // equal earlier row stays the first.
    if (!m_indexStale)
        keepFirst(folded(path), row);
    endInsertRows();
}

void PlayListModel::setEntries(const QStringList &entries) {
    beginResetModel();
    m_entries = entries;
    m_firstRow.clear();
    m_indexStale = true;
    endResetModel();
}

void PlayListModel::exchange(qsizetype a, qsizetype b) {
    const qsizetype lo = std::min(a, b);
    const qsizetype hi = std::max(a, b);
    // Callers must pass neighbours that exist: the assertion is gone in builds without debug
    // checks.
    Q_ASSERT(hi - lo == 1 && lo >= 0 && hi < m_entries.size());
    // Moving the upper row above the lower one is the same exchange.
    beginMoveRows(QModelIndex(), static_cast<int>(hi), static_cast<int>(hi), QModelIndex(),
                  static_cast<int>(lo));
    m_entries.swapItemsAt(lo, hi);
    if (!m_indexStale) {
        // The entry that went down was first at lo, so nothing equal lies before hi;
        // the entry that came up can only have become first.
        const QString down = folded(m_entries.at(hi));
        const QString up = folded(m_entries.at(lo));
        // Two entries that differ only in letter case share a key, and its first row is still lo.
        // Otherwise, with rows x, a, b, exchanging 1 and 2 moves a from 1 to 2 and b from 2 to 1.
        // Were row 0 also b, its key would stay at 0.
        if (down != up) {
            if (m_firstRow.value(down) == lo)
                m_firstRow.insert(down, hi);
            if (m_firstRow.value(up) == hi)
                m_firstRow.insert(up, lo);
        }
    }
    endMoveRows();
}

void PlayListModel::remove(qsizetype row) {
    beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
    m_entries.removeAt(row);
    m_indexStale = true;
    endRemoveRows();
}

void PlayListModel::clear() {
    beginResetModel();
    m_entries.clear();
    m_firstRow.clear();
    m_indexStale = false;
    endResetModel();
}

void PlayListModel::purgeMissing() {
    QStringList kept;
    kept.reserve(m_entries.size());
    for (const QString &path : std::as_const(m_entries)) {
        if (isRegularFile(path))
            kept.append(path);
    }
    // Goes through a model reset, so views drop their selection and current row even when nothing
    // was missing.
    setEntries(kept);
}

QString PlayListModel::displayName(const QString &path) {
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and is the whole text. That
    // also holds for a URL's last part.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool PlayListModel::isRegularFile(const QString &path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

int PlayListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant PlayListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayName(m_entries.at(index.row()));
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return m_entries.at(index.row());
    default:
        return {};
    }
}

void PlayListModel::keepFirst(const QString &key, qsizetype row) const {
    if (!m_firstRow.contains(key))
        m_firstRow.insert(key, row);
}

void PlayListModel::rebuildIndex() const {
    m_firstRow.clear();
    m_firstRow.reserve(m_entries.size());
    for (qsizetype row = 0; row < m_entries.size(); ++row)
        keepFirst(folded(m_entries.at(row)), row);
    m_indexStale = false;
}
