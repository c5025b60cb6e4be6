/*
 * Builds the song menus as lists of plain maps and carries out the action that a chosen item
 * names. The menu functions take items from entry(), so a shared action follows one enabling rule,
 * and add the items peculiar to a menu through item(). The action string is the link between the
 * halves: it goes out in the map and comes back to run(), which hands it to the model, the queue
 * engine or a view. No state is kept here, so an enabled flag is a snapshot from when the menu was
 * built, and run() does not test it again.
 */
#include "songactions.h"

#include "appmodel.h"
#include "discoverkeys.h"
#include "featureusage.h"
#include "gurudiscover.h"
#include "infoviews.h"
#include "nowplayingview.h"
#include "scenes.h"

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

// Has the same four keys as a real item, so a menu stays one flat list whose elements can all be
// read alike.
QVariantMap separator()
{
    return item(QStringLiteral("-"), QString(), false);
}

// An empty ID counts as not in the library, which is how menus built with nothing playing get
// their library items greyed.
bool inLibrary(const AppModel &model, const QString &songID)
{
    return !songID.isEmpty() && model.tracks().contains(songID);
}

// Looks at the head of the queue only: entry() uses it to grey Play Next for a song that is next
// already.
bool firstInUpNext(const AppModel &model, const QString &songID)
{
    const QList<Track> &upcoming = model.engine()->upcoming();
    return !upcoming.isEmpty() && upcoming.first().id == songID;
}

// Walks the queue until the ID turns up. entry() needs it for "remove" and, only while the queue
// is not running, for "playNext".
bool inUpNext(const AppModel &model, const QString &songID)
{
    return std::any_of(model.engine()->upcoming().cbegin(), model.engine()->upcoming().cend(),
                       [&songID](const Track &t) { return t.id == songID; });
}

// The look-ups of a song and its album; the model reaches the web services through
// them once a key is stored.
void appendLookUps(QVariantList &menu, const AppModel &model, const QString &songID, bool vibes)
{
    // The two vibe items come first and only on request, so a menu gets six look-ups with them and
    // four without.
    if (vibes)
        menu << entry(model, QStringLiteral("lookUpVibes"), songID) << entry(model, QStringLiteral("lookUpVibesAlbum"), songID);
    // These strings have to match the names entry() compares with: a misspelt one would not fail
    // but put an empty map into the menu.
    for (const char *action : {"fetchCrowd", "fetchCrowdAlbum", "findYear", "findYearsAlbum"})
        menu << entry(model, QLatin1String(action), songID);
}

void appendInfo(QVariantList &menu, const AppModel &model, const QString &songID)
{
    menu << entry(model, QStringLiteral("songInfo"), songID) << entry(model, QStringLiteral("albumInfo"), songID);
}

} // namespace

std::optional<Stars> crowdStars(const AppModel &model, const QString &songID)
{
    return model.crowdStars(songID);
}

// QString(count, character) repeats the star, once for each step of the raw value.
QString acceptCrowdText(Stars stars)
{
    return QStringLiteral("Accept Crowd Rating (") + QString(toRaw(stars), QChar(0x2605)) + QLatin1Char(')');
}

// One answer serves both info items, so as long as either view is missing, both stay greyed.
bool hasInfoViews()
{
    return InfoViews::has(QStringLiteral("songInfo")) && InfoViews::has(QStringLiteral("albumInfo"));
}

QVariantMap entry(const AppModel &model, const QString &action, const QString &songID)
{
    // The two conditions most rules below rest on: any song with an ID, or one that is in the
    // library. The second implies the first.
    const bool song = !songID.isEmpty();
    const bool library = inLibrary(model, songID);
    if (action == QLatin1String("songInfo"))
        return item(action, QStringLiteral("Get Song Info"), library && hasInfoViews());
    if (action == QLatin1String("albumInfo"))
        return item(action, QStringLiteral("Get Album Info"), library && hasInfoViews());
    if (action == QLatin1String("showInMusic"))
        return item(action, QStringLiteral("Open in Apple Music"), song);
    // With a running queue any song but the first in Up Next can be moved to the front. With a
    // stopped queue only a song already queued can: the third in Up Next is enabled, the first is
    // not, and one outside Up Next is not.
    if (action == QLatin1String("playNext")) {
        const bool queue = model.engine()->status().kind == QueueEngine::StatusKind::running || inUpNext(model, songID);
        return item(action, QStringLiteral("Play Next"), song && queue && !firstInUpNext(model, songID));
    }
    if (action == QLatin1String("playAlbumNext"))
        return item(action, QStringLiteral("Play Album Next"), library);
    if (action == QLatin1String("remove"))
        return item(action, QStringLiteral("Remove from Queue"), inUpNext(model, songID));
    // The song need not be in the library, as run() can also take the playing song as seed; the
    // window itself must exist, though.
    if (action == QLatin1String("guruDiscover"))
        return item(action, QStringLiteral("Guru Discover…"), song && Scenes::has(QStringLiteral("guruDiscover")));
    if (action == QLatin1String("lookUpVibes"))
        return item(action, QStringLiteral("Look Up Vibes with Claude"), library);
    if (action == QLatin1String("lookUpVibesAlbum"))
        return item(action, QStringLiteral("Look Up Vibes for Album"), library);
    if (action == QLatin1String("fetchCrowd"))
        return item(action, QStringLiteral("Fetch Crowd Rating & Tags"), library);
    if (action == QLatin1String("fetchCrowdAlbum"))
        return item(action, QStringLiteral("Fetch Crowd Rating & Tags for Album"), library);
    if (action == QLatin1String("findYear"))
        return item(action, QStringLiteral("Find Original Year"), library);
    if (action == QLatin1String("findYearsAlbum"))
        return item(action, QStringLiteral("Find Original Years for Album"), library);
    return {};
}

// The index is looked up by a key made from artist and title, and gives library IDs. An unknown
// key gives no IDs and so an empty result.
QList<Track> versions(const AppModel &model, const Track &track)
{
    QList<Track> result;
    for (const QString &id : model.versionIndex().value(Discover::songKey(track.artist, track.title))) {
        // Each ID is looked up again in the library, and one that is not found there is skipped
        // rather than listed as a blank song.
        if (const auto song = model.tracks().constFind(id); song != model.tracks().cend())
            result.append(*song);
    }
    // Stable, so versions that versionSortsBefore ranks equal keep the order the index gave them.
    std::stable_sort(result.begin(), result.end(), &AppModel::versionSortsBefore);
    return result;
}

QVariantList versionList(const AppModel &model, const Track &track)
{
    QList<Track> found = versions(model, track);
    // The fallback covers library songs only: a streamed song without versions in the library
    // gives an empty list.
    if (found.isEmpty() && !model.isStreamed(track))
        found = {track};
    QVariantList list;
    for (const Track &t : found) {
        QVariantMap version = model.trackMap(t);
        // Added on top of the model's own song map, so a version carries the same keys as other
        // song maps plus this line.
        version.insert(QStringLiteral("details"), NowPlayingView::detailsLine(t));
        list << version;
    }
    return list;
}

// A streamed song gets Add to Library where a library song has its info items, and goes without
// the rating, album, crowd and look-up items altogether instead of showing them greyed.
QVariantList playingRowMenu(const AppModel &model, const Track &track)
{
    const bool library = !model.isStreamed(track);
    QVariantList menu;
    if (library) {
        appendInfo(menu, model, track.id);
    } else {
        // Greyed while the model reports an add in progress; the test does not ask which song that
        // add is for.
        menu << item(QStringLiteral("addToLibrary"), QStringLiteral("Add to Library"),
                     model.addState().kind != AppModel::AddState::Kind::adding);
    }
    menu << entry(model, QStringLiteral("showInMusic"), track.id)
         << item(QStringLiteral("copyLink"), QStringLiteral("Copy Apple Music Link")) << separator()
         << item(QStringLiteral("skip"), QStringLiteral("Skip"));
    if (library) {
        menu << item(QStringLiteral("oneStarSkip"), QStringLiteral("1★ & Skip"), true,
                     QStringLiteral("Rates the song 1★ (X - delete?) and skips it; Library › Delete 1★ Songs… "
                                    "deletes them later"))
             << item(QStringLiteral("restOfAlbum"), QStringLiteral("Play Rest of Album Next"));
        // The item is left out, not greyed, when there are no crowd stars. The stars shown are
        // those of this moment: run() passes on only the song ID and leaves the rating to the
        // model.
        if (const auto stars = crowdStars(model, track.id))
            menu << item(QStringLiteral("acceptCrowd"), acceptCrowdText(*stars));
    }
    menu << separator() << entry(model, QStringLiteral("guruDiscover"), track.id);
    if (library) {
        menu << separator();
        appendLookUps(menu, model, track.id, false);
    }
    return menu;
}

// Makes no distinction for streamed songs: the items from entry() grey themselves when the song is
// not in the library.
QVariantList upNextRowMenu(const AppModel &model, const Track &track)
{
    QVariantList menu;
    appendInfo(menu, model, track.id);
    menu << entry(model, QStringLiteral("showInMusic"), track.id) << separator()
         << entry(model, QStringLiteral("playNext"), track.id) << entry(model, QStringLiteral("playAlbumNext"), track.id)
         << entry(model, QStringLiteral("remove"), track.id);
    if (const auto stars = crowdStars(model, track.id))
        menu << item(QStringLiteral("acceptCrowd"), acceptCrowdText(*stars));
    menu << separator() << entry(model, QStringLiteral("guruDiscover"), track.id) << separator();
    appendLookUps(menu, model, track.id, false);
    return menu;
}

// The items both cover menus open with, for the playing song (none with nothing playing).
static QVariantList coverMenuHead(const AppModel &model, const QString &id)
{
    // With an empty ID every command here comes out greyed, since each rule asks for at least a
    // song. The list ends in a separator, so the caller has to append something after it.
    QVariantList menu;
    appendInfo(menu, model, id);
    menu << entry(model, QStringLiteral("showInMusic"), id) << separator()
         << entry(model, QStringLiteral("playAlbumNext"), id) << separator()
         << entry(model, QStringLiteral("guruDiscover"), id) << separator();
    return menu;
}

QVariantList coverMenu(const AppModel &model)
{
    const QString id = model.nowPlaying() ? model.nowPlaying()->id : QString();
    QVariantList menu = coverMenuHead(model, id);
    // The look-ups stay enabled with nothing playing: the model then only counts their use.
    QVariantList lookUps;
    // Collected in a list of their own so that only the look-ups are forced on below, while the
    // items of the head keep their state. This also overrides entry() for a playing song outside
    // the library.
    appendLookUps(lookUps, model, id, true);
    for (QVariant &lookUp : lookUps) {
        // toMap() returns a copy, so the changed map has to be appended; lookUp itself stays as it
        // was.
        QVariantMap enabled = lookUp.toMap();
        enabled.insert(QStringLiteral("enabled"), true);
        menu << enabled;
    }
    return menu;
}

QVariantList stripCoverMenu(const AppModel &model)
{
    const QString id = model.nowPlaying() ? model.nowPlaying()->id : QString();
    QVariantList menu = coverMenuHead(model, id);
    appendLookUps(menu, model, id, false);
    return menu;
}

QVariantList searchRowMenu(const AppModel &model, const QString &songID)
{
    QVariantList menu;
    appendInfo(menu, model, songID);
    // Play Next takes any library song into Up Next, so only a running queue counts here.
    const bool running = model.engine()->status().kind == QueueEngine::StatusKind::running;
    // Differs from the rule in entry() at both ends: a song already first in Up Next stays enabled
    // here, and a queued song is greyed once the queue is not running.
    menu << entry(model, QStringLiteral("showInMusic"), songID) << separator()
         << item(QStringLiteral("playNext"), QStringLiteral("Play Next"), running && inLibrary(model, songID))
         << entry(model, QStringLiteral("playAlbumNext"), songID) << separator()
         << entry(model, QStringLiteral("guruDiscover"), songID) << separator();
    appendLookUps(menu, model, songID, false);
    return menu;
}

// Both flags go to the model in one call, so the two can't end up set together. A disliked song
// becomes favourite and not disliked with one click, and a second click leaves it neither.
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
    model.switchLookUpWhilePlaying(on);
}

void setCrowdAsSongsPlay(AppModel &model, bool on)
{
    model.setCrowdAsSongsPlay(on);
}

// Dispatches on the action name. An action that matches no branch does nothing and returns the
// empty string, just like the commands that open no window.
QString run(AppModel &model, const QString &action, const QString &songID)
{
    // The model calls that take an optional get "no song" as nullopt; the others receive the ID as
    // it came, possibly empty.
    const std::optional<QString> id = songID.isEmpty() ? std::nullopt : std::optional<QString>(songID);
    QueueEngine &engine = *model.engine();
    // Comes first because the info views are found by the action's own name. A view registered
    // under the name of a later action would therefore take that action over.
    if (InfoViews::has(action)) {
        InfoViews::shared().open(action, songID);
    } else if (action == QLatin1String("showInMusic")) {
        model.showInMusic(id);
    } else if (action == QLatin1String("copyLink")) {
        // The only branch that records the use of a feature itself.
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
        // The song ID is not passed on: the model gets just the flag that tells the two actions
        // apart.
        model.addToLibrary(action == QLatin1String("addToLibraryAnyway"));
    } else if (action == QLatin1String("guruDiscover")) {
        // The song becomes the only seed, unless it already leads; the window opens either way.
        std::optional<Track> song;
        // The library's copy is preferred. The playing song serves when its ID was given or none
        // was; an ID found in neither place leaves the seeds alone.
        if (id && model.tracks().contains(*id))
            song = model.tracks().value(*id);
        else if (model.nowPlaying() && (!id || model.nowPlaying()->id == *id))
            song = model.nowPlaying();
        GuruDiscover *discover = model.discover();
        // With seeds A and B, running this for A keeps both, because A already leads. Running it
        // for B or C leaves that song as the only seed.
        if (song && (discover->seeds().isEmpty() || discover->seeds().first().trackID != song->id))
            discover->setSeeds({*song});
        return QStringLiteral("guruDiscover");
    } else if (action == QLatin1String("lookUpVibes") || action == QLatin1String("lookUpVibesAlbum")) {
        // Runs at once through the look-ahead; without a stored key the model asks for one.
        model.lookUpVibesFor(songID, action == QLatin1String("lookUpVibesAlbum"));
    } else if (action == QLatin1String("fetchCrowd") || action == QLatin1String("fetchCrowdAlbum")) {
        model.fetchCrowd(id, action == QLatin1String("fetchCrowdAlbum"));
    } else if (action == QLatin1String("findYear")) {
        model.lookUpOriginalYearNow(songID);
    } else if (action == QLatin1String("findYearsAlbum")) {
        model.findOriginalYearsInAlbumNow(songID);
    }
    return {};
}

} // namespace SongActions
