#include "songactions.h"

#include "appmodel.h"
#include "discoverkeys.h"
#include "featureusage.h"
#include "gurudiscover.h"
#include "infoviews.h"
#include "nowplayingview.h"

#include <QSettings>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace SongActions {

namespace {

QVariantMap item(const QString &action, const QString &text, bool enabled = true, const QString &help = {})
{
    return {{QStringLiteral("action"), action},
            {QStringLiteral("text"), text},
            {QStringLiteral("enabled"), enabled},
            {QStringLiteral("help"), help}};
}

QVariantMap separator()
{
    return item(QStringLiteral("-"), QString(), false);
}

// The look-ups of a song and its album; the model reaches the web services through
// them once a key is stored.
void appendLookUps(QVariantList &menu, bool vibes)
{
    if (vibes) {
        menu << item(QStringLiteral("lookUpVibes"), QStringLiteral("Look Up Vibes with Claude"))
             << item(QStringLiteral("lookUpVibesAlbum"), QStringLiteral("Look Up Vibes for Album"));
    }
    menu << item(QStringLiteral("fetchCrowd"), QStringLiteral("Fetch Crowd Rating & Tags"))
         << item(QStringLiteral("fetchCrowdAlbum"), QStringLiteral("Fetch Crowd Rating & Tags for Album"))
         << item(QStringLiteral("findYear"), QStringLiteral("Find Original Year"), false,
                 QStringLiteral("Comes with the original-years look-up"))
         << item(QStringLiteral("findYearsAlbum"), QStringLiteral("Find Original Years for Album"), false,
                 QStringLiteral("Comes with the original-years look-up"));
}

QVariantMap guruItem(bool hasSong)
{
    return item(QStringLiteral("guruDiscover"), QStringLiteral("Guru Discover…"), hasSong);
}

} // namespace

std::optional<Stars> crowdStars(const AppModel &model, const QString &songID)
{
    return model.crowdStars(songID);
}

QString acceptCrowdText(Stars stars)
{
    return QStringLiteral("Accept Crowd Rating (") + QString(toRaw(stars), QChar(0x2605)) + QLatin1Char(')');
}

QList<Track> versions(const AppModel &model, const Track &track)
{
    QList<Track> result;
    for (const QString &id : model.versionIndex().value(Discover::songKey(track.artist, track.title))) {
        if (const auto song = model.tracks().constFind(id); song != model.tracks().cend())
            result.append(*song);
    }
    std::stable_sort(result.begin(), result.end(), &AppModel::versionSortsBefore);
    return result;
}

QVariantList versionList(const AppModel &model, const Track &track)
{
    QList<Track> found = versions(model, track);
    if (found.isEmpty() && !model.isStreamed(track))
        found = {track};
    QVariantList list;
    for (const Track &t : found) {
        QVariantMap version = model.trackMap(t);
        version.insert(QStringLiteral("details"), NowPlayingView::detailsLine(t));
        list << version;
    }
    return list;
}

QVariantList playingRowMenu(const AppModel &model, const Track &track)
{
    const bool inLibrary = !model.isStreamed(track);
    QVariantList menu;
    if (!inLibrary) {
        menu << item(QStringLiteral("addToLibrary"), QStringLiteral("Add to Library"),
                     model.addState().kind != AppModel::AddState::Kind::adding);
    }
    menu << item(QStringLiteral("showInMusic"), QStringLiteral("Open in Apple Music"))
         << item(QStringLiteral("copyLink"), QStringLiteral("Copy Apple Music Link")) << separator()
         << item(QStringLiteral("skip"), QStringLiteral("Skip"));
    if (inLibrary) {
        menu << item(QStringLiteral("oneStarSkip"), QStringLiteral("1★ & Skip"), true,
                     QStringLiteral("Rates the song 1★ (X - delete?) and skips it; Library › Delete 1★ Songs… "
                                    "deletes them later"))
             << item(QStringLiteral("restOfAlbum"), QStringLiteral("Play Rest of Album Next"));
        if (const auto stars = crowdStars(model, track.id))
            menu << item(QStringLiteral("acceptCrowd"), acceptCrowdText(*stars));
    }
    menu << separator() << guruItem(true);
    if (inLibrary) {
        menu << separator();
        appendLookUps(menu, false);
    }
    return menu;
}

QVariantList upNextRowMenu(const AppModel &model, const Track &track, bool isFirst)
{
    QVariantList menu;
    menu << item(QStringLiteral("showInMusic"), QStringLiteral("Open in Apple Music")) << separator()
         << item(QStringLiteral("playNext"), QStringLiteral("Play Next"), !isFirst)
         << item(QStringLiteral("playAlbumNext"), QStringLiteral("Play Album Next"))
         << item(QStringLiteral("remove"), QStringLiteral("Remove from Queue"));
    if (const auto stars = crowdStars(model, track.id))
        menu << item(QStringLiteral("acceptCrowd"), acceptCrowdText(*stars));
    menu << separator() << guruItem(true) << separator();
    appendLookUps(menu, false);
    return menu;
}

QVariantList coverMenu(const AppModel &model)
{
    const bool playing = model.nowPlaying().has_value();
    QVariantList menu;
    menu << item(QStringLiteral("showInMusic"), QStringLiteral("Open in Apple Music"), playing) << separator()
         << item(QStringLiteral("playAlbumNext"), QStringLiteral("Play Album Next"), playing) << separator()
         << guruItem(playing) << separator();
    appendLookUps(menu, true);
    return menu;
}

void toggleFavourite(AppModel &model, const QString &songID)
{
    const auto copy = model.tracks().constFind(songID);
    if (copy != model.tracks().cend())
        model.setFavourite(!copy->favorited, false, copy->id);
}

void toggleDislike(AppModel &model, const QString &songID)
{
    const auto copy = model.tracks().constFind(songID);
    if (copy != model.tracks().cend())
        model.setFavourite(false, !copy->disliked, copy->id);
}

void setLookUpWhilePlaying(AppModel &model, bool on)
{
    if (on) {
        model.setShowingClaudeKey(true);
        return;
    }
    VibeLookupSettings settings = VibeSettingsStore::shared().value();
    settings.lookUpWhilePlaying = false;
    VibeSettingsStore::shared().setValue(settings);
    model.setVibesOfferFor(std::nullopt);
}

void setCrowdAsSongsPlay(AppModel &model, bool on)
{
    model.setCrowdAsSongsPlay(on);
}

bool crowdAsSongsPlay()
{
    return QSettings().value(QStringLiteral("crowdAsSongsPlay"), false).toBool();
}

QString run(AppModel &model, const QString &action, const QString &songID)
{
    const std::optional<QString> id = songID.isEmpty() ? std::nullopt : std::optional<QString>(songID);
    QueueEngine &engine = *model.engine();
    if (InfoViews::has(action)) {
        InfoViews::shared().open(action, songID);
    } else if (action == QLatin1String("showInMusic")) {
        model.showInMusic(id);
    } else if (action == QLatin1String("copyLink")) {
        FeatureUsage::shared().record(FeatureID::share);
        model.copyShareLinkOf(songID);
    } else if (action == QLatin1String("skip")) {
        model.skip();
    } else if (action == QLatin1String("oneStarSkip")) {
        model.rateOneStarAndSkip(songID);
    } else if (action == QLatin1String("restOfAlbum")) {
        model.playRestOfAlbumNext(songID);
    } else if (action == QLatin1String("acceptCrowd")) {
        model.applyCrowdStars(songID);
    } else if (action == QLatin1String("playNext")) {
        engine.playNext(songID);
    } else if (action == QLatin1String("playAlbumNext")) {
        model.playAlbum(id);
    } else if (action == QLatin1String("remove")) {
        engine.remove(songID);
    } else if (action == QLatin1String("addToLibrary") || action == QLatin1String("addToLibraryAnyway")) {
        model.addToLibrary(action == QLatin1String("addToLibraryAnyway"));
    } else if (action == QLatin1String("guruDiscover")) {
        // The song becomes the only seed, unless it already leads; the window opens either way.
        std::optional<Track> song;
        if (id && model.tracks().contains(*id))
            song = model.tracks().value(*id);
        else if (model.nowPlaying() && (!id || model.nowPlaying()->id == *id))
            song = model.nowPlaying();
        GuruDiscover *discover = model.discover();
        if (song && (discover->seeds().isEmpty() || discover->seeds().first().trackID != song->id))
            discover->setSeeds({*song});
        return QStringLiteral("guruDiscover");
    } else if (action == QLatin1String("lookUpVibes") || action == QLatin1String("lookUpVibesAlbum")) {
        // No Claude key can be stored yet: the look-up asks for one, as it does without a key.
        if (id && model.tracks().contains(*id))
            model.setShowingClaudeKey(true);
    } else if (action == QLatin1String("fetchCrowd") || action == QLatin1String("fetchCrowdAlbum")) {
        model.fetchCrowd(id, action == QLatin1String("fetchCrowdAlbum"));
    }
    return {};
}

} // namespace SongActions
