#pragma once

#include "crowdresultrow.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The rows of the crowd fetch window's results table for a ListView, with each row's
// selection. Rows come and go as a whole list; a list with the same songs in the same
// order updates only the rows that changed, so a running fetch does not rebuild the view.
class CrowdResultsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the crowd fetch results")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit CrowdResultsModel(QObject *parent = nullptr);

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<CrowdResultRow> &rows() const { return m_rows; }
    void setRows(const QList<CrowdResultRow> &rows, const QSet<QString> &selection);
    void setSelection(const QSet<QString> &selection);

    // The cells of a row (see CrowdResultRow::cells()), for tests and the menu.
    Q_INVOKABLE [[nodiscard]] QVariantMap at(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<CrowdResultRow> m_rows;
    QList<QVariantMap> m_cells;
    QList<bool> m_selected;
};
