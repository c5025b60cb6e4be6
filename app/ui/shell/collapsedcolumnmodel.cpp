/*
 * Turns the app model's playing song and Up Next into the values the folded column shows. attach()
 * ties the model's, the queue's and the artwork cache's signals to scheduleRefresh(), and
 * rebuild() compares new values with the last ones and signals only on a difference. The cover's
 * getters read the model live, while the song list is the copy made by the last rebuild(). Without
 * a model the getters return empty or default values and the actions do nothing.
 */
#include "collapsedcolumnmodel.h"

#include "appmodel.h"
#include "artworkcache.h"
#include "songactions.h"

CollapsedColumnModel::CollapsedColumnModel(QObject *parent) : AppModelView(parent) {}

QString CollapsedColumnModel::playingID() const
{
    return m_model && m_model->nowPlaying() ? m_model->nowPlaying()->id : QString();
}

QString CollapsedColumnModel::coverTip() const
{
    if (!m_model || !m_model->nowPlaying())
        return QStringLiteral("Show the column");
    const Track &song = *m_model->nowPlaying();
    return song.title + QStringLiteral(" · ") + song.artist + QStringLiteral(": click to show the column");
}

QString CollapsedColumnModel::coverText() const
{
    return m_model && m_model->nowPlaying() ? m_model->nowPlaying()->album : QStringLiteral("Tavorin");
}

QVariantList CollapsedColumnModel::columnMenu() const
{
    return m_model ? SongActions::stripCoverMenu(*m_model) : QVariantList();
}

QVariantList CollapsedColumnModel::coverMenu(const QString &songID) const
{
    if (!m_model)
        return {};
    for (const Track &t : m_model->engine()->upcoming()) {
        if (t.id == songID)
            return SongActions::upNextRowMenu(*m_model, t);
    }
    return {};
}

QString CollapsedColumnModel::perform(const QString &action, const QString &songID)
{
    if (!m_model)
        return {};
    // An empty ID means the playing song; with nothing playing it stays empty, and no action runs.
    const QString id = songID.isEmpty() && m_model->nowPlaying() ? m_model->nowPlaying()->id : songID;
    return id.isEmpty() ? QString() : SongActions::run(*m_model, action, id);
}

void CollapsedColumnModel::select(const QString &songID)
{
    if (m_model)
        m_model->setSelectedIDText(songID);
}

QString CollapsedColumnModel::artworkOf(const QString &songID) const
{
    const auto data = m_model ? m_model->artworkCache()->imageData(songID) : std::nullopt;
    if (!data || data->isEmpty())
        return {};
    return QStringLiteral("data:image;base64,") + QString::fromLatin1(data->toBase64());
}

void CollapsedColumnModel::requestArtwork(const QString &songID)
{
    if (!m_model)
        return;
    // An ID that has left Up Next since the cover was drawn matches nothing, so nothing is
    // requested.
    for (const Track &track : m_model->engine()->upcoming()) {
        if (track.id == songID) {
            m_model->artworkCache()->request(track);
            return;
        }
    }
}

void CollapsedColumnModel::attach(AppModel &model)
{
    // The signals in the list must share one signature, as the loop deduces a single pointer type
    // for them.
    for (auto signal : {&AppModel::nowPlayingValueChanged, &AppModel::tracksChanged, &AppModel::selectedIDChanged})
        connect(&model, signal, this, &CollapsedColumnModel::scheduleRefresh);
    connect(model.engine(), &QueueEngine::upcomingChanged, this, &CollapsedColumnModel::scheduleRefresh);
    connect(model.artworkCache(), &ArtworkCache::imagesChanged, this, &CollapsedColumnModel::scheduleRefresh);
}

void CollapsedColumnModel::rebuild()
{
    // These four share the changed signal, so they are compared as one. m_shown serves only this
    // comparison; the getters don't read it.
    const QVariantList shown{playingID(), coverTip(), coverText(), columnMenu()};
    if (shown != m_shown) {
        m_shown = shown;
        emit changed();
    }
    QVariantList songs;
    if (m_model) {
        const QString selected = m_model->selectedIDText();
        bool first = true;
        for (const Track &track : m_model->engine()->upcoming()) {
            songs << QVariantMap{
                {QStringLiteral("id"), track.id},
                {QStringLiteral("tip"), QString(track.title + QStringLiteral(" · ") + track.artist)},
                {QStringLiteral("placeholder"), track.album.isEmpty() ? track.artist : track.album},
                {QStringLiteral("artwork"), artworkOf(track.id)},
                {QStringLiteral("selected"), track.id == selected},
                {QStringLiteral("isFirst"), first},
            };
            first = false;
        }
    }
    // The artwork is part of the comparison: an image that arrives for a listed song sends the
    // signal, one for a song outside Up Next does not.
    if (songs != m_songs) {
        m_songs = songs;
        emit songsChanged();
    }
}
