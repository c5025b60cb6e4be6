#pragma once

#include "appmodelview.h"
#include "carerow.h"
#include "keyedlistmodel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What the library care sheets share: a table of songs taken from the library when the
// sheet loads, sorted by one column (a header click sorts by it, a second click turns it
// over; ties keep their order), rows selected by click, Ctrl-click and Shift-click or by the
// keys of a desktop table, the context menu's rows, Show in Music, and the one result line
// with its look.
class CareSheet : public AppModelView
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(KeyedListModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    // The row the keys act on (the last one clicked or moved to); -1 when none.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY changed)
    // "title", "artist", "album", "genre", "status" or "added".
    Q_PROPERTY(QString sortColumn READ sortColumn NOTIFY changed)
    Q_PROPERTY(bool ascending READ ascending NOTIFY changed)
    // The result line; "" when none.
    Q_PROPERTY(QString status READ statusText NOTIFY changed)
    // "error" for a line that begins "Couldn", else "success", unless the sheet gave the
    // line a kind of its own ("info" for a line that tells of nothing done).
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming WRITE setConfirming NOTIFY changed)

public:
    [[nodiscard]] KeyedListModel *rowsModel() const { return m_rowsModel; }
    [[nodiscard]] const QList<CareRow> &songs() const { return m_songs; }
    [[nodiscard]] int count() const { return int(m_songs.size()); }
    [[nodiscard]] const QSet<QString> &selection() const { return m_selection; }
    [[nodiscard]] int selectedCount() const { return int(m_selection.size()); }
    [[nodiscard]] QString sortColumn() const { return m_sortColumn; }
    [[nodiscard]] bool ascending() const { return m_ascending; }
    [[nodiscard]] const std::optional<QString> &status() const { return m_status; }
    [[nodiscard]] QString statusText() const { return m_status.value_or(QString()); }
    [[nodiscard]] QString statusKind() const;
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool confirming() const { return m_confirming; }
    void setConfirming(bool on);

    // The IDs of the rows in display order.
    [[nodiscard]] QStringList ids() const;

    Q_INVOKABLE void sortByHeader(const QString &column);
    void sortBy(const QString &column, bool ascending);
    // A click on a row: alone, with Ctrl (toggle) or with Shift (the rows from the last
    // clicked one).
    Q_INVOKABLE void select(const QString &id, bool toggle, bool extend);
    [[nodiscard]] int currentRow() const;
    [[nodiscard]] QString currentID() const { return m_current; }
    // The keys of the table: the current row goes to `row` (kept inside the table) and the
    // selection with it. "select": that row alone is selected (Up, Down, Home, End);
    // "extend": the rows from the last one chosen alone or by Ctrl to it are selected, with
    // what was selected before that one (Shift and an arrow); "focus": the selection stays
    // (Ctrl and an arrow, or the table taking the focus).
    Q_INVOKABLE void moveCurrent(int row, const QString &how);
    // Space or Ctrl+Space: the current row into the selection, or out of it.
    Q_INVOKABLE void toggleCurrent();
    // The rows a context menu opened on this row acts on: the selection when the row is
    // selected, else that row alone.
    Q_INVOKABLE [[nodiscard]] QStringList menuTargets(const QString &id) const;
    // The song a row shows, by the row's key (a song's ID, or a key of the sheet's own where
    // a song can have several rows); empty when no row has that key.
    [[nodiscard]] QString songOf(const QString &key) const;
    // Shows the row's song in the player (a failure is the model's to report).
    Q_INVOKABLE void showInMusic(const QString &key);
    // The footer's button: the one selected song.
    Q_INVOKABLE void showSelectedInMusic();
    Q_INVOKABLE void dismissStatus();

signals:
    void changed();

protected:
    explicit CareSheet(const QStringList &roles, QObject *parent = nullptr);

    // The cells of a row beyond its text columns (ticks, chips …).
    [[nodiscard]] virtual QVariantMap extraCells(const CareRow &row) const = 0;
    // Replaces the rows and sorts them by the current order; the selection keeps the
    // IDs still listed.
    void setSongs(QList<CareRow> rows);
    void setStatus(const std::optional<QString> &status, const QString &kind = {});
    // No row selected, no current row, and no row to extend a Shift-click from.
    void clearSelection();
    void setBusy(bool on);
    // The rows stay in the order given: the table does not sort.
    void keepOrder();
    // The table rows and every count again.
    void publish();

private:
    // Puts the rows in the current order (stable: ties keep their order).
    void sortSongs();

    KeyedListModel *m_rowsModel = nullptr;
    QList<CareRow> m_songs;
    QSet<QString> m_selection;
    QString m_anchor;
    // What stays selected beside the rows a Shift and an arrow extend over from the anchor.
    QSet<QString> m_kept;
    QString m_current;
    QString m_sortColumn = QStringLiteral("artist");
    bool m_ascending = true;
    std::optional<QString> m_status;
    QString m_statusKind; // empty: from the text
    bool m_busy = false;
    bool m_confirming = false;
};
