#include "keyedlistmodel.h"

#include <QSet>

#include <algorithm>

namespace {
const QString keyRole = QStringLiteral("key");

QString keyOf(const QVariantMap &row) { return row.value(keyRole).toString(); }

// The rows are only added or taken at the end (a list fitted to a taller or a lower
// window): none of the others moves.
bool onlyTheEndChanges(const QList<QVariantMap> &shown, const QList<QVariantMap> &wanted)
{
    const qsizetype common = std::min(shown.size(), wanted.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (keyOf(shown.at(i)) != keyOf(wanted.at(i)))
            return false;
    }
    return true;
}
} // namespace

KeyedListModel::KeyedListModel(const QStringList &roles, QObject *parent, Updates updates)
    : QAbstractListModel(parent), m_roles(roles), m_updates(updates)
{
    if (!m_roles.contains(keyRole))
        m_roles.prepend(keyRole);
}

void KeyedListModel::setRows(QList<QVariantMap> rows)
{
    const int before = count();
    switch (m_updates) {
    case Updates::Differences:
        applyDifferences(differencesTo(rows), rows);
        break;
    case Updates::SmallDifferencesOrReset: {
        const QList<Step> steps = differencesTo(rows);
        if (steps.size() > smallChangeSteps && !onlyTheEndChanges(m_rows, rows))
            replaceAll(std::move(rows));
        else
            applyDifferences(steps, rows);
        break;
    }
    case Updates::ChangedRowsOrReset:
        resetUnlessSameKeys(std::move(rows));
        break;
    }
    if (count() != before)
        emit countChanged();
}

void KeyedListModel::setRowsAsDifferences(const QList<QVariantMap> &rows)
{
    const int before = count();
    applyDifferences(differencesTo(rows), rows);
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

QList<KeyedListModel::Step> KeyedListModel::differencesTo(const QList<QVariantMap> &rows) const
{
    QSet<QString> wanted;
    for (const QVariantMap &row : rows)
        wanted.insert(keyOf(row));

    // The rows that go, from the last, then each wanted row in turn brought to its place:
    // inserted when it is new, else moved up from further down.
    QList<Step> steps;
    QStringList shown = keys();
    for (int i = int(shown.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(shown.at(i))) {
            steps.append({Step::Kind::Remove, i, i});
            shown.removeAt(i);
        }
    }
    for (int i = 0; i < rows.size(); ++i) {
        const QString key = keyOf(rows.at(i));
        const int found = int(shown.indexOf(key, i));
        if (found < 0) {
            steps.append({Step::Kind::Insert, i, i});
            shown.insert(i, key);
        } else if (found != i) {
            steps.append({Step::Kind::Move, found, i});
            shown.move(found, i);
        }
    }
    return steps;
}

void KeyedListModel::applyDifferences(const QList<Step> &steps, const QList<QVariantMap> &rows)
{
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Kind::Remove:
            beginRemoveRows({}, step.from, step.from);
            m_rows.removeAt(step.from);
            endRemoveRows();
            break;
        case Step::Kind::Insert:
            beginInsertRows({}, step.to, step.to);
            m_rows.insert(step.to, rows.at(step.to));
            endInsertRows();
            break;
        case Step::Kind::Move:
            beginMoveRows({}, step.from, step.from, {}, step.to);
            m_rows.move(step.from, step.to);
            endMoveRows();
            break;
        }
    }
    // The keys are now in the wanted order: what else changed in a row reaches its view.
    for (int i = 0; i < rows.size(); ++i) {
        if (m_rows.at(i) != rows.at(i)) {
            m_rows[i] = rows.at(i);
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
