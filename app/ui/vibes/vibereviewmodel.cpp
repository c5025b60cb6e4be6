#include "vibereviewmodel.h"

VibeReviewModel::VibeReviewModel(Builder build, QObject *parent) : QAbstractListModel(parent), m_build(std::move(build))
{
}

int VibeReviewModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_ids.size()); }

const QVariantMap &VibeReviewModel::rowAt(qsizetype i) const
{
    std::optional<QVariantMap> &row = m_built[i];
    if (!row)
        row = m_build(m_ids.at(i));
    return *row;
}

QVariant VibeReviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size() || role != Qt::UserRole)
        return {};
    return rowAt(index.row());
}

QHash<int, QByteArray> VibeReviewModel::roleNames() const { return {{Qt::UserRole, "row"}}; }

QList<QVariantMap> VibeReviewModel::rows() const
{
    QList<QVariantMap> all;
    all.reserve(m_ids.size());
    for (qsizetype i = 0; i < m_ids.size(); ++i)
        all.append(rowAt(i));
    return all;
}

void VibeReviewModel::setIDs(QStringList ids)
{
    // The new list as the old one with some songs taken out, in order?
    bool onlyRemoved = ids.size() <= m_ids.size();
    for (qsizetype i = 0, j = 0; onlyRemoved && i < ids.size(); ++i, ++j) {
        while (j < m_ids.size() && m_ids.at(j) != ids.at(i))
            ++j;
        onlyRemoved = j < m_ids.size();
    }
    if (!onlyRemoved) {
        // The reset leaves the list as long as it was and the old tail goes just after as
        // removed rows: a view still making a row past its edges gives it up by its old
        // place after a reset, a place a shorter list no longer has (a warning of the view).
        const qsizetype wanted = ids.size();
        if (wanted < m_ids.size())
            ids.append(m_ids.sliced(wanted));
        beginResetModel();
        m_ids = std::move(ids);
        m_built = QList<std::optional<QVariantMap>>(m_ids.size());
        endResetModel();
        if (m_ids.size() > wanted) {
            beginRemoveRows({}, int(wanted), int(m_ids.size()) - 1);
            m_ids.resize(wanted);
            m_built.resize(wanted);
            endRemoveRows();
        }
        emit countChanged();
        return;
    }
    // Rows that left go from the end backwards, in runs, so each index stays right.
    const qsizetype before = m_ids.size();
    qsizetype kept = ids.size() - 1;
    for (qsizetype j = m_ids.size() - 1; j >= 0;) {
        if (kept >= 0 && m_ids.at(j) == ids.at(kept)) {
            --kept;
            --j;
            continue;
        }
        qsizetype first = j;
        while (first > 0 && !(kept >= 0 && m_ids.at(first - 1) == ids.at(kept)))
            --first;
        beginRemoveRows({}, int(first), int(j));
        m_ids.remove(first, j - first + 1);
        m_built.remove(first, j - first + 1);
        endRemoveRows();
        j = first - 1;
    }
    for (std::optional<QVariantMap> &row : m_built)
        row.reset();
    if (!m_ids.isEmpty())
        emit dataChanged(index(0), index(int(m_ids.size()) - 1), {Qt::UserRole});
    if (m_ids.size() != before)
        emit countChanged();
}
