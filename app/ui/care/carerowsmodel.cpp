/*
 * Serves keyed maps of cells to a list view, one role per cell name. setRows() compares the keys
 * of the old and new lists to choose between a full reset and per-row updates.
 */
#include "carerowsmodel.h"

namespace {
const QString keyRole = QStringLiteral("key");
}

CareRowsModel::CareRowsModel(const QStringList &roles, QObject *parent) : QAbstractListModel(parent), m_roles(roles)
{
    // Roles of "title" alone become "key", "title", so role numbers count from the list after this
    // step.
    if (!m_roles.contains(keyRole))
        m_roles.prepend(keyRole);
}

void CareRowsModel::setRows(QList<QVariantMap> rows)
{
    // Keys are compared by position: A, B against B, A counts as different and resets, although
    // the same rows are present.
    bool sameKeys = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i)
        sameKeys = rows[i].value(keyRole) == m_rows[i].value(keyRole);
    if (!sameKeys) {
        const int before = count();
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (count() != before)
            emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] != m_rows[i]) {
            m_rows[i] = std::move(rows[i]);
            // No roles are named, which tells the view that any of the row's cells may have
            // changed.
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
}

QVariantMap CareRowsModel::at(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row] : QVariantMap();
}

int CareRowsModel::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].value(keyRole).toString() == key)
            return int(i);
    }
    return -1;
}

// A flat list has no children, so a valid parent has no rows.
int CareRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant CareRowsModel::data(const QModelIndex &index, int role) const
{
    // Undoes the numbering of roleNames(): Qt::UserRole + 1 gives 1, the second name. Built-in
    // roles such as Qt::DisplayRole lie below Qt::UserRole, turn negative and get an empty value.
    const int r = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= m_rows.size() || r < 0 || r >= m_roles.size())
        return {};
    return m_rows[index.row()].value(m_roles[r]);
}

QHash<int, QByteArray> CareRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + i, m_roles[i].toUtf8());
    return names;
}
