#include "collapsedcolumnmodel.h"

#include "appmodel.h"
#include "artworkcache.h"
#include "infoviews.h"
#include "scenes.h"

namespace {

QVariantMap item(const QString &title, const QString &action, bool enabled)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("action"), action}, {QStringLiteral("enabled"), enabled}};
}

QVariantMap divider() { return item({}, {}, false); }

} // namespace

CollapsedColumnModel::CollapsedColumnModel(QObject *parent) : AppModelView(parent) {}

bool CollapsedColumnModel::modelHas(const char *signature) const
{
    return m_model && m_model->metaObject()->indexOfMethod(signature) >= 0;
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
    const bool playing = m_model && m_model->nowPlaying();
    const bool library = playing && m_model->tracks().contains(m_model->nowPlaying()->id);
    return {
        item(QStringLiteral("Get Song Info"), QStringLiteral("songInfo"), library && InfoViews::has(QStringLiteral("songInfo"))),
        item(QStringLiteral("Get Album Info"), QStringLiteral("albumInfo"), library && InfoViews::has(QStringLiteral("albumInfo"))),
        item(QStringLiteral("Open in Apple Music"), QStringLiteral("open"), playing),
        divider(),
        item(QStringLiteral("Play Album Next"), QStringLiteral("playAlbumNext"), library),
        divider(),
        item(QStringLiteral("Guru Discover…"), QStringLiteral("guru"), playing && Scenes::has(QStringLiteral("guruDiscover"))),
        divider(),
        item(QStringLiteral("Fetch Crowd Rating & Tags"), QStringLiteral("crowd"), library && modelHas("fetchCrowdNow(QString,bool)")),
        item(QStringLiteral("Fetch Crowd Rating & Tags for Album"), QStringLiteral("crowdAlbum"),
             library && modelHas("fetchCrowdNow(QString,bool)")),
        item(QStringLiteral("Find Original Year"), QStringLiteral("year"), library && modelHas("lookUpOriginalYearNow(QString)")),
        item(QStringLiteral("Find Original Years for Album"), QStringLiteral("yearsAlbum"),
             library && modelHas("findOriginalYearsNow(QString)")),
    };
}

QVariantList CollapsedColumnModel::coverMenu(const QString &, bool isFirst) const
{
    return {
        item(QStringLiteral("Get Song Info"), QStringLiteral("songInfo"), InfoViews::has(QStringLiteral("songInfo"))),
        item(QStringLiteral("Get Album Info"), QStringLiteral("albumInfo"), InfoViews::has(QStringLiteral("albumInfo"))),
        item(QStringLiteral("Open in Apple Music"), QStringLiteral("open"), true),
        divider(),
        item(QStringLiteral("Play Next"), QStringLiteral("playNext"), !isFirst),
        item(QStringLiteral("Play Album Next"), QStringLiteral("playAlbumNext"), true),
        item(QStringLiteral("Remove from Queue"), QStringLiteral("remove"), true),
        divider(),
        item(QStringLiteral("Guru Discover…"), QStringLiteral("guru"), Scenes::has(QStringLiteral("guruDiscover"))),
        divider(),
        item(QStringLiteral("Fetch Crowd Rating & Tags"), QStringLiteral("crowd"), modelHas("fetchCrowdNow(QString,bool)")),
        item(QStringLiteral("Fetch Crowd Rating & Tags for Album"), QStringLiteral("crowdAlbum"),
             modelHas("fetchCrowdNow(QString,bool)")),
        item(QStringLiteral("Find Original Year"), QStringLiteral("year"), modelHas("lookUpOriginalYearNow(QString)")),
        item(QStringLiteral("Find Original Years for Album"), QStringLiteral("yearsAlbum"),
             modelHas("findOriginalYearsNow(QString)")),
    };
}

void CollapsedColumnModel::perform(const QString &action, const QString &songID)
{
    if (!m_model)
        return;
    const QString id = songID.isEmpty() && m_model->nowPlaying() ? m_model->nowPlaying()->id : songID;
    if (id.isEmpty())
        return;
    if (InfoViews::has(action))
        InfoViews::shared().open(action, id);
    else if (action == QLatin1String("open"))
        m_model->showInMusicNow(id);
    else if (action == QLatin1String("playAlbumNext"))
        m_model->playAlbumOf(id);
    else if (action == QLatin1String("playNext"))
        m_model->engine()->playNext(id);
    else if (action == QLatin1String("remove"))
        m_model->engine()->remove(id);
    else if (action == QLatin1String("crowd") || action == QLatin1String("crowdAlbum"))
        QMetaObject::invokeMethod(m_model, "fetchCrowdNow", Q_ARG(QString, id),
                                  Q_ARG(bool, action == QLatin1String("crowdAlbum")));
    else if (action == QLatin1String("year"))
        QMetaObject::invokeMethod(m_model, "lookUpOriginalYearNow", Q_ARG(QString, id));
    else if (action == QLatin1String("yearsAlbum"))
        QMetaObject::invokeMethod(m_model, "findOriginalYearsNow", Q_ARG(QString, id));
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
    for (const Track &track : m_model->engine()->upcoming()) {
        if (track.id == songID) {
            m_model->artworkCache()->request(track);
            return;
        }
    }
}

void CollapsedColumnModel::attach(AppModel &model)
{
    for (auto signal : {&AppModel::nowPlayingValueChanged, &AppModel::tracksChanged, &AppModel::selectedIDChanged})
        connect(&model, signal, this, &CollapsedColumnModel::scheduleRefresh);
    connect(model.engine(), &QueueEngine::upcomingChanged, this, &CollapsedColumnModel::scheduleRefresh);
    connect(model.artworkCache(), &ArtworkCache::imagesChanged, this, &CollapsedColumnModel::scheduleRefresh);
}

void CollapsedColumnModel::rebuild()
{
    const QVariantList shown{coverTip(), coverText(), columnMenu()};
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
    if (songs != m_songs) {
        m_songs = songs;
        emit songsChanged();
    }
}
