#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The rows of a library care sheet's table for a ListView: each a map of cells with a
// unique "key". The same keys in the same order update only the rows that changed (a
// tick, a selection), so the list keeps its place; any other list replaces the rows.
class CareRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the care sheets")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit CareRowsModel(const QStringList &roles, QObject *parent = nullptr);

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<QVariantMap> &rows() const { return m_rows; }
    void setRows(QList<QVariantMap> rows);

    Q_INVOKABLE [[nodiscard]] QVariantMap at(int row) const;
    Q_INVOKABLE [[nodiscard]] int indexOf(const QString &key) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QStringList m_roles;
    QList<QVariantMap> m_rows;
};
