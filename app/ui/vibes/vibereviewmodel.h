#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The rows of the Look Up Vibes review list, built lazily by the view: one map per row
// ({id, title, subtitle, placeholder, cover, starsOn, starsOff, badge, pills, ticked,
// tickEnabled}) under the role "row".
class VibeReviewModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<QVariantMap> &rows() const { return m_rows; }

    // Replaces the rows; rows whose content is unchanged are not touched, so a decision on
    // one song redraws only that row.
    void setRows(QList<QVariantMap> rows);

signals:
    void countChanged();

private:
    QList<QVariantMap> m_rows;
};
