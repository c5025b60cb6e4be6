/*
 * Runs the library search for the typed text and keeps its matches as rows, and passes the row
 * actions on to the app model, the queue engine and the song actions. A new query or a change of
 * the tracks refreshes the rows through rebuild, while a change of the engine's status just
 * re-announces whether Play Next is possible. Actions take a song's id rather than a row number,
 * so they don't depend on the current order of the results.
 */
#include "librarysearchmodel.h"

#include "appmodel.h"
#include "gurudiscover.h"
#include "queueengine.h"
#include "songactions.h"
#include "stars.h"

LibrarySearchModel::LibrarySearchModel(QObject *parent)
    : AppModelView(parent),
      m_results(new KeyedListModel({QStringLiteral("songID"), QStringLiteral("title"), QStringLiteral("details"),
                                    QStringLiteral("cover"), QStringLiteral("album"), QStringLiteral("albumHelp"),
                                    QStringLiteral("guruEnabled")},
                                   this))
{
}

void LibrarySearchModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    refresh();
}

// Stars are joined like another part: an artist "Ann", no album, genre "Jazz" and 3 stars give
// "Ann · Jazz · ★★★". With the three texts empty the stars stand without a separator, and 0 stars
// add nothing.
QString LibrarySearchModel::detailsLine(const Track &track)
{
    QStringList parts;
    for (const QString &part : {track.artist, track.album, track.genre}) {
        if (!part.isEmpty())
            parts << part;
    }
    QString line = parts.join(QStringLiteral(" · "));
    const int stars = toRaw(track.stars());
    if (stars > 0)
        line += (line.isEmpty() ? QString() : QStringLiteral(" · ")) + QString(stars, QChar(0x2605));
    return line;
}

QString LibrarySearchModel::albumHelp(const QString &album)
{
    return album.isEmpty() ? QStringLiteral("Play the album next") : QStringLiteral("Play the album next: ") + album;
}

void LibrarySearchModel::attach(AppModel &model)
{
    connect(&model, &AppModel::tracksChanged, this, &LibrarySearchModel::refresh);
    // Forwarded without a new search, since the matches don't depend on the engine's status.
    connect(model.engine(), &QueueEngine::statusChanged, this, &LibrarySearchModel::canPlayNextChanged);
}

void LibrarySearchModel::rebuild()
{
    // The answer depends on m_model as well as on the engine, so it is announced again with each
    // rebuild.
    emit canPlayNextChanged();
    QList<QVariantMap> rows;
    if (m_model) {
        for (const Track &track : m_model->searchLibrary(m_query)) {
            rows.append({{QStringLiteral("key"), track.id},
                         {QStringLiteral("songID"), track.id},
                         {QStringLiteral("title"), track.title},
                         {QStringLiteral("details"), detailsLine(track)},
                         {QStringLiteral("cover"), track.album.isEmpty() ? track.artist : track.album},
                         {QStringLiteral("album"), track.album},
                         {QStringLiteral("albumHelp"), albumHelp(track.album)},
                         {QStringLiteral("guruEnabled"),
                          SongActions::entry(*m_model, QStringLiteral("guruDiscover"), track.id)
                              .value(QStringLiteral("enabled"))}});
        }
    }
    m_results->setRows(rows);
    // Must follow setRows: noSongsFound reads the row count, and this is its notify signal.
    emit resultsChanged();
}

bool LibrarySearchModel::noSongsFound() const
{
    return m_query.size() >= 2 && m_results->count() == 0;
}

bool LibrarySearchModel::canPlayNext() const
{
    return m_model && m_model->engine()->status().kind == QueueEngine::StatusKind::running;
}

// Checks the engine's status again at the click, as it may have changed since the button was
// drawn. An id that is no longer among the tracks does nothing.
void LibrarySearchModel::playNext(const QString &songID)
{
    // The song form of Play Next: a song not yet in Up Next is put right after the
    // playing song, a queued one moves there.
    if (!m_model || !canPlayNext())
        return;
    const auto song = m_model->tracks().constFind(songID);
    if (song != m_model->tracks().cend())
        m_model->engine()->playNext(*song);
}

void LibrarySearchModel::guruDiscover(const QString &songID)
{
    // The check matters because value() on a missing id would give a default track as the seed.
    if (m_model && m_model->tracks().contains(songID))
        m_model->discover()->setSeeds({m_model->tracks().value(songID)});
}

// Takes the id of a song, not the album's name; the app model finds the album from it.
void LibrarySearchModel::playAlbumNext(const QString &songID)
{
    if (m_model)
        m_model->playAlbum(songID);
}

void LibrarySearchModel::openInMusic(const QString &songID)
{
    if (m_model)
        m_model->showInMusic(songID);
}

QVariantList LibrarySearchModel::rowMenu(const QString &songID) const
{
    return m_model ? SongActions::searchRowMenu(*m_model, songID) : QVariantList();
}

// Play Next is caught here so that the menu entry goes through the same running check as the
// button. Other actions go to SongActions, whose result is returned as it is; without a model the
// result is empty.
QString LibrarySearchModel::run(const QString &action, const QString &songID)
{
    if (action == QLatin1String("playNext")) {
        playNext(songID);
        return {};
    }
    return m_model ? SongActions::run(*m_model, action, songID) : QString();
}
