#include "keyedlistmodel.h"

#include <QSet>

namespace {
const QString keyRole = QStringLiteral("key");
}

KeyedListModel::KeyedListModel(const QStringList &roles, QObject *parent, Updates updates)
    : QAbstractListModel(parent), m_roles(roles), m_updates(updates)
{
    if (!m_roles.contains(keyRole))
        m_roles.prepend(keyRole);
}

void KeyedListModel::setRows(QList<QVariantMap> rows)
{
    const int before = count();
    if (m_updates == Updates::Differences)
        applyDifferences(rows);
    else
        resetUnlessSameKeys(std::move(rows));
    if (count() != before)
        emit countChanged();
}

void KeyedListModel::resetRows(QList<QVariantMap> rows)
{
    const int before = count();
    replaceAll(std::move(rows));
    if (count() != before)
        emit countChanged();
}

void KeyedListModel::replaceAll(QList<QVariantMap> rows)
{
    // A view may still be making, frame by frame, the rows it keeps ready past its edges
    // when the list is replaced, and after a reset it gives such a row up by its old
    // place: in a shorter list that place is gone (a warning of the view). So the reset
    // leaves the list as long as it was, the old rows past the new end kept a moment
    // longer, and those then go as removed rows, which the view simply drops.
    const qsizetype wanted = rows.size();
    if (wanted < m_rows.size())
        rows.append(m_rows.sliced(wanted));
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (m_rows.size() > wanted) {
        beginRemoveRows({}, int(wanted), int(m_rows.size()) - 1);
        m_rows.resize(wanted);
        endRemoveRows();
    }
}

void KeyedListModel::resetUnlessSameKeys(QList<QVariantMap> rows)
{
    bool sameKeys = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i)
        sameKeys = rows.at(i).value(keyRole) == m_rows.at(i).value(keyRole);
    if (!sameKeys) {
        replaceAll(std::move(rows));
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) != m_rows.at(i)) {
            m_rows[i] = std::move(rows[i]);
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
}

void KeyedListModel::applyDifferences(const QList<QVariantMap> &rows)
{
    QSet<QString> wanted;
    for (const QVariantMap &row : rows)
        wanted.insert(row.value(keyRole).toString());

    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(m_rows[i].value(keyRole).toString())) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < rows.size(); ++i) {
        const QString key = rows[i].value(keyRole).toString();
        int found = -1;
        for (int j = i; j < m_rows.size(); ++j) {
            if (m_rows[j].value(keyRole).toString() == key) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, rows[i]);
            endInsertRows();
            continue;
        }
        if (found != i) {
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
        }
        if (m_rows[i] != rows[i]) {
            m_rows[i] = rows[i];
            emit dataChanged(index(i), index(i));
        }
    }
}

QVariantMap KeyedListModel::get(const QString &key) const
{
    const int i = indexOf(key);
    return i < 0 ? QVariantMap() : m_rows[i];
}

int KeyedListModel::indexOf(const QString &key) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].value(keyRole).toString() == key)
            return i;
    }
    return -1;
}

QVariantMap KeyedListModel::at(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row] : QVariantMap();
}

QStringList KeyedListModel::keys() const
{
    QStringList result;
    for (const QVariantMap &row : m_rows)
        result << row.value(keyRole).toString();
    return result;
}

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    const int r = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= m_rows.size() || r < 0 || r >= m_roles.size())
        return {};
    return m_rows[index.row()].value(m_roles[r]);
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + i, m_roles[i].toUtf8());
    return names;
}
