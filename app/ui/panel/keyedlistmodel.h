#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A list of rows for a Repeater or a list view, each a map of plain values with a unique
// "key". How a new list reaches the views is chosen when the model is made.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the view models")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Updates {
        // The difference is applied (removes, moves, inserts, changed rows), so the views
        // of unchanged rows stay and can move instead of being rebuilt.
        Differences,
        // As Differences for a small change (a few rows removed, added or moved, or rows
        // only added or taken at the end); a larger one replaces every row at once. A long
        // run of single moves and inserts restarts, at each step, the move animations of the
        // rows it passes, and a row moved out of view and back in the middle of one is left
        // drawn where it stopped, over another row, until the list is scrolled.
        SmallDifferencesOrReset,
        // For lists of thousands of rows: the same keys in the same order update only the
        // rows that changed (a tick, a selection), so the list keeps its place; any other
        // list replaces every row at once.
        ChangedRowsOrReset,
    };

    // The roles, in order; "key" is added when missing.
    explicit KeyedListModel(const QStringList &roles, QObject *parent = nullptr,
                            Updates updates = Updates::Differences);

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<QVariantMap> &rows() const { return m_rows; }
    void setRows(QList<QVariantMap> rows);
    // Replaces every row at once, whatever the update mode: for a list that is new rather
    // than changed, so no view of an old row lives on.
    void resetRows(QList<QVariantMap> rows);
    // Applies the difference however large, whatever the update mode: for a row dragged
    // along the list, which moves by one single step for each row it passes.
    void setRowsAsDifferences(const QList<QVariantMap> &rows);

    // The most single steps a change may take and still reach the views as differences
    // under SmallDifferencesOrReset.
    static constexpr qsizetype smallChangeSteps = 3;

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
    // One single step of a difference: a row removed, or the wanted row at `to` inserted
    // there or moved there from `from`.
    struct Step
    {
        enum class Kind { Remove, Insert, Move };
        Kind kind;
        int from;
        int to;
    };
    [[nodiscard]] QList<Step> differencesTo(const QList<QVariantMap> &rows) const;
    void applyDifferences(const QList<Step> &steps, const QList<QVariantMap> &rows);
    void resetUnlessSameKeys(QList<QVariantMap> rows);
    // Every row replaced at once (a reset); a shorter list loses its old tail just after.
    void replaceAll(QList<QVariantMap> rows);

    QStringList m_roles;
    Updates m_updates;
    QList<QVariantMap> m_rows;
};
