#include "vibereviewmodel.h"

int VibeReviewModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant VibeReviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::UserRole)
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> VibeReviewModel::roleNames() const { return {{Qt::UserRole, "row"}}; }

void VibeReviewModel::setRows(QList<QVariantMap> rows)
{
    const auto idOf = [](const QVariantMap &row) { return row.value(QStringLiteral("id")).toString(); };
    bool sameSongs = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameSongs && i < rows.size(); ++i)
        sameSongs = idOf(rows.at(i)) == idOf(m_rows.at(i));
    if (!sameSongs) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(int(i)), index(int(i)), {Qt::UserRole});
    }
}
