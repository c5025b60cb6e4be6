#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The rows of the Look Up Vibes review list: one map per listed song ({id, title,
// subtitle, placeholder, cover, starsOn, starsOff, badge, pills, ticked, tickEnabled})
// under the role "row", built by the view's row builder when a row is first read and
// kept until the next update. With thousands of songs listed, an update costs the rows on
// screen, not the whole list.
class VibeReviewModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using Builder = std::function<QVariantMap(const QString &id)>;

    explicit VibeReviewModel(Builder build, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_ids.size()); }
    [[nodiscard]] const QStringList &ids() const { return m_ids; }
    // Every row, built now.
    [[nodiscard]] QList<QVariantMap> rows() const;

    // The songs listed now. Songs that stay are asked for again when next read; songs
    // that left are removed as rows (a list kept in order with some songs gone does not
    // start over, so the list keeps its place); any other change starts the list afresh.
    void setIDs(QStringList ids);

signals:
    void countChanged();

private:
    const QVariantMap &rowAt(qsizetype i) const;

    Builder m_build;
    QStringList m_ids;
    mutable QList<std::optional<QVariantMap>> m_built;
};
