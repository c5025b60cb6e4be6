#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A list of rows for a Repeater, each a map of plain values with a unique "key". Setting
// a new list applies the difference (removes, moves, inserts, changed rows), so the views
// of unchanged rows stay and can move instead of being rebuilt.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the panel models")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The roles, in order; "key" is added when missing.
    explicit KeyedListModel(const QStringList &roles, QObject *parent = nullptr);

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<QVariantMap> &rows() const { return m_rows; }
    void setRows(const QList<QVariantMap> &rows);

    // A row's map by its key (empty when there is none), and its position (-1).
    Q_INVOKABLE [[nodiscard]] QVariantMap get(const QString &key) const;
    Q_INVOKABLE [[nodiscard]] int indexOf(const QString &key) const;
    Q_INVOKABLE [[nodiscard]] QVariantMap at(int row) const;
    Q_INVOKABLE [[nodiscard]] QStringList keys() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QStringList m_roles;
    QList<QVariantMap> m_rows;
};
