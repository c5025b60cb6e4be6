/*
 * Keeps a care sheet's songs in display order, with the selection held by row ID, and passes both
 * to QML. Replacing the rows, sorting them or changing the selected set ends in publish(), which
 * makes every row's cells anew; smaller changes such as the busy state only emit changed(). Three
 * fields steer the selection: the anchor a range starts from, the current row the keys act on, and
 * the kept set a keyboard range is laid over. Being IDs and not row numbers, they survive a sort,
 * and setSongs() drops those no longer listed.
 */
#include "caresheet.h"

#include "appmodel.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace {

// The Finder's order of names: case ignored, digit runs by their value.
const QCollator &finderOrder()
{
    // Numeric mode puts "Track 2" before "Track 10".
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

// Returns a reference into the row, so it must not outlive it. Any column name not tested here,
// "artist" included, gives the artist.
const QString &textOf(const CareRow &row, const QString &column)
{
    if (column == u"title")
        return row.title;
    if (column == u"album")
        return row.album;
    if (column == u"genre")
        return row.genre;
    if (column == u"status")
        return row.status;
    return row.artist;
}

} // namespace

CareSheet::CareSheet(const QStringList &roles, QObject *parent)
    : AppModelView(parent), m_rowsModel(new KeyedListModel(roles, this, KeyedListModel::Updates::ChangedRowsOrReset))
{
}

QString CareSheet::statusKind() const
{
    if (!m_status)
        return {};
    if (!m_statusKind.isEmpty())
        return m_statusKind;
    return m_status->startsWith(QLatin1String("Couldn")) ? QStringLiteral("error") : QStringLiteral("success");
}

void CareSheet::setConfirming(bool on)
{
    if (on == m_confirming)
        return;
    m_confirming = on;
    emit changed();
}

QStringList CareSheet::ids() const
{
    QStringList list;
    list.reserve(m_songs.size());
    for (const CareRow &row : m_songs)
        list << row.id;
    return list;
}

void CareSheet::sortSongs()
{
    if (m_sortColumn.isEmpty())
        return;
    if (m_sortColumn == u"added") {
        std::stable_sort(m_songs.begin(), m_songs.end(), [this](const CareRow &a, const CareRow &b) {
            // Descending swaps the operands; negating the result would call equal dates "less"
            // both ways, which a sort comparison must not do.
            return m_ascending ? a.added < b.added : b.added < a.added;
        });
        return;
    }
    // Each name's collation key made once: thousands of rows are sorted by comparing keys,
    // not by collating the two names again at every comparison.
    QList<QCollatorSortKey> keys;
    keys.reserve(m_songs.size());
    for (const CareRow &row : std::as_const(m_songs))
        keys << finderOrder().sortKey(textOf(row, m_sortColumn));
    // keys[i] belongs to m_songs[i], so only these indexes are sorted and the rows stay put until
    // the order is final.
    QList<qsizetype> order(m_songs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this, &keys](qsizetype a, qsizetype b) {
        const int c = keys[a].compare(keys[b]);
        // Equal keys give false in both directions, so ties are not reversed when the column is
        // turned over.
        return m_ascending ? c < 0 : c > 0;
    });
    // The rows moved into that order in place, one cycle of the permutation at a time.
    for (qsizetype start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        // order[i] names the row that belongs at i. With rows A, B, C and order 2, 0, 1: A is
        // held, C moves to 0, B moves to 2, and A goes into the gap left at 1, giving C, A, B.
        CareRow held = std::move(m_songs[start]);
        qsizetype at = start;
        while (order[at] != start) {
            const qsizetype from = order[at];
            m_songs[at] = std::move(m_songs[from]);
            // Marks the place as settled, so the outer loop skips it later.
            order[at] = at;
            at = from;
        }
        m_songs[at] = std::move(held);
        order[at] = at;
    }
}

void CareSheet::sortBy(const QString &column, bool ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
    sortSongs();
    publish();
}

// With no column, sortSongs() leaves the rows alone and sortByHeader() ignores clicks, until
// sortBy() names one again.
void CareSheet::keepOrder() { m_sortColumn.clear(); }

void CareSheet::sortByHeader(const QString &column)
{
    if (m_sortColumn.isEmpty())
        return; // a table in its own fixed order
    // Another column starts ascending: from artist, a click on title sorts it upwards and a second
    // click downwards.
    sortBy(column, column == m_sortColumn ? !m_ascending : true);
}

void CareSheet::setSongs(QList<CareRow> rows)
{
    // The new rows go in first, because the pruning below checks the remembered IDs against them.
    m_songs = std::move(rows);
    sortSongs();
    if (!m_selection.isEmpty()) {
        QSet<QString> listed;
        listed.reserve(m_songs.size());
        for (const CareRow &row : std::as_const(m_songs))
            listed.insert(row.id);
        m_selection.intersect(listed);
        m_kept.intersect(listed);
    }
    // moveCurrent() uses the anchor's position without testing for -1, so an anchor whose row has
    // gone has to be cleared here.
    for (QString *id : {&m_anchor, &m_current}) {
        if (!id->isEmpty() && std::ranges::none_of(m_songs, [id](const CareRow &row) { return row.id == *id; }))
            id->clear();
    }
    publish();
}

void CareSheet::clearSelection()
{
    m_anchor.clear();
    m_current.clear();
    m_kept.clear();
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    publish();
}

void CareSheet::select(const QString &id, bool toggle, bool extend)
{
    if (extend && !m_anchor.isEmpty()) {
        const QStringList order = ids();
        qsizetype from = order.indexOf(m_anchor);
        qsizetype to = order.indexOf(id);
        // If either end is not listed, the call falls through and acts as a click without Shift.
        if (from >= 0 && to >= 0) {
            if (from > to)
                std::swap(from, to);
            // A Shift-click only adds rows and leaves the anchor where it was, so a later one
            // still measures from the same row.
            for (qsizetype i = from; i <= to; ++i)
                m_selection.insert(order[i]);
            m_current = id;
            publish();
            return;
        }
    }
    if (toggle) {
        // remove() returns false when the ID was not selected, which makes this one lookup serve
        // as the toggle.
        if (!m_selection.remove(id))
            m_selection.insert(id);
    } else {
        m_selection = {id};
    }
    m_anchor = id;
    m_current = id;
    // Remembers the other selected rows, so that moveCurrent() can redraw its range without losing
    // them.
    m_kept = m_selection;
    m_kept.remove(id);
    publish();
}

int CareSheet::currentRow() const
{
    if (m_current.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_songs.size(); ++i) {
        if (m_songs[i].id == m_current)
            return int(i);
    }
    return -1;
}

void CareSheet::moveCurrent(int row, const QString &how)
{
    if (m_songs.isEmpty())
        return;
    // Clamped, so in a table of three rows 5 means the last (2) and -1 the first (0); the caller
    // can pass current row plus or minus one unchecked.
    const QString &id = m_songs[std::clamp<qsizetype>(row, 0, m_songs.size() - 1)].id;
    if (how == u"focus") {
        if (id != m_current) {
            m_current = id;
            // The current row is not among the cells, so the table need not be published.
            emit changed();
        }
        return;
    }
    if (how == u"extend" && m_anchor.isEmpty() && !m_current.isEmpty()) {
        // From a row reached without choosing it (the table's first, on entering it).
        m_anchor = m_current;
        m_kept = m_selection;
    }
    // Without an anchor or a current row to start from, "extend" selects the one row, as does any
    // other word.
    if (how != u"extend" || m_anchor.isEmpty()) {
        select(id, false, false);
        return;
    }
    const QStringList order = ids();
    qsizetype from = order.indexOf(m_anchor);
    qsizetype to = order.indexOf(id);
    if (from > to)
        std::swap(from, to);
    // Starting from the kept set and not the present selection lets the range shrink. With A kept
    // and the anchor at C, extending to E selects A, C, D, E; moving back to D leaves A, C, D.
    m_selection = m_kept;
    for (qsizetype i = from; i <= to; ++i)
        m_selection.insert(order[i]);
    m_current = id;
    publish();
}

void CareSheet::toggleCurrent()
{
    if (!m_current.isEmpty())
        select(m_current, true, false);
}

QStringList CareSheet::menuTargets(const QString &id) const
{
    if (!m_selection.contains(id))
        return {id};
    QStringList targets;
    // Walks the rows and not the set, whose order is arbitrary, so the targets come in display
    // order.
    for (const CareRow &row : m_songs) {
        if (m_selection.contains(row.id))
            targets << row.id;
    }
    return targets;
}

QString CareSheet::songOf(const QString &key) const
{
    const auto row = std::ranges::find(m_songs, key, &CareRow::id);
    // The row's key and its song's ID are separate fields and may differ, so the ID is read from
    // the stored song.
    return row == m_songs.cend() ? QString() : row->track.id;
}

void CareSheet::showInMusic(const QString &key)
{
    if (const QString song = songOf(key); m_model && !song.isEmpty())
        m_model->showInMusic(song);
}

void CareSheet::showSelectedInMusic()
{
    // With none or several selected there is no single song to show, so nothing happens.
    if (m_selection.size() == 1)
        showInMusic(*m_selection.begin());
}

void CareSheet::dismissStatus() { setStatus(std::nullopt); }

void CareSheet::setStatus(const std::optional<QString> &status, const QString &kind)
{
    // A cleared line drops its kind too, so clearing twice emits nothing the second time.
    const QString ownKind = status ? kind : QString();
    if (status == m_status && ownKind == m_statusKind)
        return;
    m_status = status;
    m_statusKind = ownKind;
    emit changed();
}

void CareSheet::setBusy(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    emit changed();
}

void CareSheet::publish()
{
    QList<QVariantMap> cells;
    cells.reserve(m_songs.size());
    for (const CareRow &row : std::as_const(m_songs)) {
        // The sheet's own cells go in first, so the shared ones below win if a name is used twice.
        QVariantMap map = extraCells(row);
        map.insert(QStringLiteral("key"), row.id);
        map.insert(QStringLiteral("title"), row.title);
        map.insert(QStringLiteral("artist"), row.artist);
        map.insert(QStringLiteral("album"), row.album);
        map.insert(QStringLiteral("selected"), m_selection.contains(row.id));
        cells << std::move(map);
    }
    m_rowsModel->setRows(std::move(cells));
    // Emitted after the model has its rows, so a handler that reads count or currentRow finds the
    // table already in step.
    emit changed();
}
