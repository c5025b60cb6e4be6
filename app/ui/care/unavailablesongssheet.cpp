/*
 * Lists the library songs that Music can't play as rows for a QML sheet and gathers them into one
 * playlist on request. The rows are read from the model on the first rebuild that has one; later
 * rebuilds leave them alone, while a direct call to load() reads them again. makePlaylist() hands
 * the listed IDs to a coroutine and reports through the busy flag, the status line and
 * playlistFinished.
 */
#include "unavailablesongssheet.h"

#include "appmodel.h"
#include "musicwriter.h"
#include "plural.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QPointer>

UnavailableSongsSheet::UnavailableSongsSheet(QObject *parent)
    : CareSheet({QStringLiteral("key"), QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("album"),
                 QStringLiteral("genre"), QStringLiteral("status"), QStringLiteral("tone"),
                 QStringLiteral("selected")},
                parent)
{
}

void UnavailableSongsSheet::attach(AppModel &) {}

void UnavailableSongsSheet::rebuild()
{
    if (m_model && !m_loaded)
        load();
}

void UnavailableSongsSheet::load()
{
    if (!m_model)
        return;
    m_loaded = true;
    QList<CareRow> rows;
    for (const Track &song : m_model->unavailableSongs()) {
        CareRow row = CareRow::of(song);
        // The flag tells the two reasons apart: a listed song that is still playable is here
        // because it was unticked.
        row.status = song.isPlayable ? untickedInMusic : noLongerAvailable;
        rows << row;
    }
    setSongs(std::move(rows));
}

QVariantMap UnavailableSongsSheet::extraCells(const CareRow &row) const
{
    // The tone is chosen by comparing the status text, so load() and this test must use the same
    // constant: red for noLongerAvailable, orange for anything else.
    return {{QStringLiteral("genre"), row.genre},
            {QStringLiteral("status"), row.status},
            {QStringLiteral("tone"), row.status == noLongerAvailable ? QStringLiteral("red") : QStringLiteral("orange")}};
}

QString UnavailableSongsSheet::chipText() const { return QLocale().toString(count()) + u' ' + Plural::word(count(), QStringLiteral("song")); }

QString UnavailableSongsSheet::confirmTitle() const
{
    return QStringLiteral("Make a playlist of ") + QString::number(count()) + QStringLiteral(" unavailable songs?");
}

QString UnavailableSongsSheet::confirmButton() const
{
    return QStringLiteral("Make \u201c") + playlistName + QStringLiteral("\u201d");
}

QString UnavailableSongsSheet::makeTitle() const
{
    return busy() ? QStringLiteral("Making playlist…") : QStringLiteral("Make Playlist in Music…");
}

QString UnavailableSongsSheet::info() const
{
    // The result is rich text, so the playlist name is escaped; a "<" or "&" in it would otherwise
    // be read as markup.
    return QStringLiteral("To delete: select a song and click <b>Show in Music</b>, then choose <i>Song \u203a Delete "
                          "from Library</i> there. For all at once, <b>Make Playlist in Music</b> gathers them in "
                          "\u201c")
        + playlistName.toHtmlEscaped()
        + QStringLiteral("\u201d: open it in Music, select all (Ctrl+A) and press Alt+Backspace.");
}

void UnavailableSongsSheet::makePlaylist()
{
    // Comes before the checks, so the confirmation closes even when there is nothing to do.
    setConfirming(false);
    if (busy() || songs().isEmpty())
        return;
    setBusy(true);
    setStatus(std::nullopt);
    QList<qint64> databaseIDs;
    for (const CareRow &row : songs())
        databaseIDs << row.databaseID;
    // The sheet and the IDs are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would die with this lambda when makePlaylist() returns.
    auto body = [](QPointer<UnavailableSongsSheet> sheet, QList<qint64> ids) -> QCoro::Task<> {
        std::optional<QString> line;
        try {
            const int n = co_await MusicWriter::fillPlaylist(playlistName, ids);
            line = QStringLiteral("\u201c") + playlistName + QStringLiteral("\u201d in Music now has ")
                + Plural::count(n, QStringLiteral("song")) + QStringLiteral(".");
        } catch (const std::exception &caught) { // an Error's text is its description
            line = QStringLiteral("Couldn't make the playlist: ") + QString::fromUtf8(caught.what());
        }
        // The sheet may be gone after the wait; then only the report is dropped. The signal comes
        // last, so its handlers see the final status and busy already off.
        if (sheet) {
            sheet->setStatus(line);
            sheet->setBusy(false);
            emit sheet->playlistFinished();
        }
    };
    body(this, databaseIDs);
}
