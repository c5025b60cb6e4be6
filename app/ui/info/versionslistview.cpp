/*
 * Builds the rows for the versions of one song and carries out the two actions a row offers. The
 * setters and the model's signals ask for a refresh, and rebuild() then finds the song again,
 * collects its versions and replaces the whole row list before changed() goes out. A cover that is
 * not loaded yet is requested during that pass and appears in a later one. The actions take a
 * row's id, so they look the song up afresh.
 */
#include "versionslistview.h"

#include "appmodel.h"
#include "artworkcache.h"
#include "discoverkeys.h"
#include "queueengine.h"

VersionsListView::VersionsListView(QObject *parent) : AppModelView(parent) {}

void VersionsListView::setSongID(const QString &songID)
{
    if (songID == m_songID)
        return;
    m_songID = songID;
    emit songIDChanged();
    refresh();
}

void VersionsListView::setFromWarning(bool on)
{
    if (on == m_fromWarning)
        return;
    m_fromWarning = on;
    emit fromWarningChanged();
    refresh();
}

void VersionsListView::attach(AppModel &model)
{
    // The braced list has a single element type, so it only takes AppModel signals of the same
    // signature; signals of other classes are connected on their own.
    for (auto signal : {&AppModel::tracksChanged, &AppModel::nowPlayingValueChanged, &AppModel::addVersionsWarningChanged})
        connect(&model, signal, this, &VersionsListView::scheduleRefresh);
    connect(model.engine(), &QueueEngine::statusChanged, this, &VersionsListView::scheduleRefresh);
    connect(model.artworkCache(), &ArtworkCache::imagesChanged, this, &VersionsListView::scheduleRefresh);
}

QString VersionsListView::detailsText(const Track &track)
{
    QStringList parts;
    if (!track.album.isEmpty())
        parts << track.album;
    if (track.year)
        parts << QString::number(*track.year);
    if (track.duration > 0) {
        // The cast drops any fraction: 245.9 becomes 245 and reads "4:05". Minutes are not folded
        // into hours, so 3725 reads "62:05".
        const qint64 seconds = qint64(track.duration);
        parts << QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

void VersionsListView::rebuild()
{
    m_current.reset();
    QVariantList rows;
    if (m_model) {
        // The library's copy wins; the playing song is the fallback for a stream. If neither
        // matches, m_current stays empty, and so do title, artist and rows.
        if (const auto song = m_model->tracks().constFind(m_songID); song != m_model->tracks().cend())
            m_current = *song;
        else if (m_model->nowPlaying() && m_model->nowPlaying()->id == m_songID)
            m_current = m_model->nowPlaying();
    }
    if (m_current) {
        const bool running = m_model->engine()->status().kind == QueueEngine::StatusKind::running;
        const QList<Track> versions = !m_fromWarning ? m_model->versions(*m_current)
                                      : m_model->addVersionsWarning().value_or(QList<Track>());
        for (const Track &version : versions) {
            const bool isCurrent = version.id == m_current->id;
            const int stars = toRaw(version.stars());
            // No value means the cover is still to be requested; a present but empty image is not
            // requested again and leaves the row with its placeholder.
            const auto image = m_model->artworkCache()->imageData(version.id);
            if (!image)
                m_model->artworkCache()->request(version);
            rows << QVariantMap{
                {QStringLiteral("id"), version.id},
                {QStringLiteral("title"), version.title},
                {QStringLiteral("markers"), Discover::versionMarkers(version.title, version.album)},
                {QStringLiteral("details"), detailsText(version)},
                {QStringLiteral("stars"), QString(stars, QChar(0x2605))},
                {QStringLiteral("isCurrent"), isCurrent},
                {QStringLiteral("canPlayNext"), running && !isCurrent},
                {QStringLiteral("cover"), image && !image->isEmpty()
                                              ? QString(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(image->toBase64()))
                                              : QString()},
                {QStringLiteral("placeholder"), version.album.isEmpty() ? version.artist : version.album},
            };
        }
    }
    m_rows = rows;
    emit changed();
}

void VersionsListView::playNext(const QString &id)
{
    // Repeats the canPlayNext test, since the queue may have stopped after the row was built. A
    // refused call leaves the list open, while an id no longer in the library still closes it.
    if (!m_model || m_model->engine()->status().kind != QueueEngine::StatusKind::running || (m_current && id == m_current->id))
        return;
    if (const auto song = m_model->tracks().constFind(id); song != m_model->tracks().cend())
        m_model->engine()->playNext(*song);
    emit closeRequested();
}

void VersionsListView::showInMusic(const QString &id)
{
    if (m_model)
        m_model->showInMusic(id);
    emit closeRequested();
}
