/*
 * Serves the crowd results table from three parallel lists: the rows, the cell maps built from
 * them, and the selection flags. A row number indexes all three, so they must keep the same length
 * and order. setRows either resets the whole model or patches single rows, setSelection touches
 * only the flags, and views read the cached cells through data.
 */
#include "crowdresultsmodel.h"

namespace {

// The cells' names, then the selection.
const QStringList &roles()
{
    // QVariantMap keeps its keys sorted, so a default row gives the role names in character order.
    // "selected" must stay last: setSelection and data find its role by that position.
    static const QStringList names = [] {
        QStringList keys = CrowdResultRow().cells().keys();
        keys.append(QStringLiteral("selected"));
        return keys;
    }();
    return names;
}

} // namespace

CrowdResultsModel::CrowdResultsModel(QObject *parent) : QAbstractListModel(parent) {}

void CrowdResultsModel::setRows(const QList<CrowdResultRow> &rows, const QSet<QString> &selection)
{
    // The sizes are compared first because std::equal walks m_rows for as many elements as rows
    // has.
    const bool sameSongs = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), [](const CrowdResultRow &a, const CrowdResultRow &b) { return a.id == b.id; });
    if (!sameSongs) {
        beginResetModel();
        // Taken before the swap, since count() reads m_rows.
        const int before = count();
        m_rows = rows;
        m_cells.clear();
        m_selected.clear();
        for (const CrowdResultRow &row : rows) {
            m_cells.append(row.cells());
            m_selected.append(selection.contains(row.id));
        }
        endResetModel();
        if (before != count())
            emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool selected = selection.contains(rows[i].id);
        if (rows[i] == m_rows[i] && selected == m_selected[i])
            continue;
        // A change of selection alone keeps the cached cells and renews only the flag below.
        if (rows[i] != m_rows[i]) {
            m_rows[i] = rows[i];
            m_cells[i] = rows[i].cells();
        }
        m_selected[i] = selected;
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

void CrowdResultsModel::setSelection(const QSet<QString> &selection)
{
    const int selectedRole = Qt::UserRole + int(roles().size()) - 1;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool selected = selection.contains(m_rows[i].id);
        if (selected != m_selected[i]) {
            m_selected[i] = selected;
            emit dataChanged(index(int(i)), index(int(i)), {selectedRole});
        }
    }
}

QVariantMap CrowdResultsModel::at(int row) const
{
    if (row < 0 || row >= count())
        return {};
    QVariantMap cells = m_cells[row];
    cells.insert(QStringLiteral("selected"), m_selected[row]);
    return cells;
}

int CrowdResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CrowdResultsModel::data(const QModelIndex &index, int role) const
{
    // Built-in roles such as Qt::DisplayRole lie below Qt::UserRole, so they turn negative here
    // and get an empty value.
    const int r = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= count() || r < 0 || r >= roles().size())
        return {};
    if (r == roles().size() - 1)
        return m_selected[index.row()];
    return m_cells[index.row()].value(roles()[r]);
}

QHash<int, QByteArray> CrowdResultsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < roles().size(); ++i)
        names.insert(Qt::UserRole + int(i), roles()[i].toUtf8());
    return names;
}
