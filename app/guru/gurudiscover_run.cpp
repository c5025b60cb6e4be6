// The Discover run with its library context, the gathering of candidates around a seed,
// and Search Further.
#include "gurudiscover.h"

#include "catalogerror.h"
#include "catalogmatcher.h"
#include "discoverkeys.h"
#include "discoverranking.h"
#include "guruhost.h"
#include "optoutsetting.h"
#include "queueengine.h"
#include "releasemarker.h"
#include "userdefaults.h"
#include "weberror.h"

#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Both keys are read from QSettings afresh on each call, so a changed setting takes effect the
// next time buildContext() runs, without any copy held here to refresh.
const QString skipLowRatedKey = u"guruSkipLowRatedArtists"_s;
const QString allowedArtistsKey = u"guruAllowedArtists"_s;

// Rethrowing is how the stored exception gets its type back. Error is caught ahead of
// std::exception, so its own description() is used rather than what(). The pointer must hold an
// exception: rethrowing an empty one is undefined.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

// Artist credit -> Discover::artistKey(): a library repeats its artists, so each
// credit's key is worked out once.
class ArtistKeys
{
public:
    // The reference points into the hash and holds only until the next call, whose insert may move
    // the entries. Callers use it at once or look up nothing else while they hold it.
    const QString &of(const QString &artist)
    {
        auto known = m_keys.constFind(artist);
        if (known == m_keys.cend())
            known = m_keys.insert(artist, Discover::artistKey(artist));
        return *known;
    }

private:
    QHash<QString, QString> m_keys;
};

// An empty result means the failure says nothing about the service as a whole, so the caller
// treats it as the failure of a single look-up and carries on.
std::optional<GuruDiscover::Trouble> troubleOfTransport(WebReply::ErrorKind kind)
{
    switch (kind) {
    case WebReply::ErrorKind::timeout:
        return GuruDiscover::Trouble::timeout;
    case WebReply::ErrorKind::connection:
    case WebReply::ErrorKind::secureConnection:
        return GuruDiscover::Trouble::unreachable;
    default:
        return std::nullopt;
    }
}

} // namespace

// ---- Service trouble.

std::optional<GuruDiscover::Trouble> GuruDiscover::troubleOf(const std::exception_ptr &error)
{
    // Sorts a failure into one that stops the run and one that doesn't. Only a refused
    // authorisation, a missing subscription, a timeout or a lost connection count as trouble. A
    // catalogue or web error of another kind, and an exception of any other type, give an empty
    // result, and the caller then goes on with what it has.
    try {
        std::rethrow_exception(error);
    } catch (const CatalogError &e) {
        switch (e.kind()) {
        case CatalogError::Kind::notAuthorised:
        case CatalogError::Kind::noSubscription:
            return Trouble::notAllowed;
        case CatalogError::Kind::transport:
            return troubleOfTransport(e.transport());
        default:
            return std::nullopt;
        }
    } catch (const WebError &e) {
        return e.kind() == WebError::Kind::transport ? troubleOfTransport(e.replyError()) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

QString GuruDiscover::troubleTitle(Trouble trouble)
{
    switch (trouble) {
    case Trouble::timeout:
        return u"Apple Music didn't answer in time"_s;
    case Trouble::unreachable:
        return u"Apple Music can't be reached"_s;
    case Trouble::notAllowed:
        return u"Tavorin isn't allowed to use Apple Music"_s;
    }
    // Reached only if the value is none of the enumerators; the switch has no default, so a
    // compiler that warns about missing cases can point out a newly added Trouble.
    return {};
}

QString GuruDiscover::troubleAdvice(Trouble trouble)
{
    switch (trouble) {
    case Trouble::timeout:
        return u"It may be busy or the connection slow: wait a moment, then try again."_s;
    case Trouble::unreachable:
        return u"Check the network connection, then try again."_s;
    case Trouble::notAllowed:
        return u"Check that its tokens are in the desktop's keyring and the keyring is unlocked, then try again."_s;
    }
    return {};
}

// ---- The run.

QCoro::Task<> GuruDiscover::discover(bool fresh)
{
    // Runs the whole chain: gather() for each seed, then the library's own candidates, merging,
    // linking and ranking. With no seeds, or while another run is under way, it returns without
    // changing anything.
    if (m_seeds.isEmpty() || m_isWorking)
        co_return;
    // The engine can go while a look-up waits: past each wait nothing of it is touched then.
    const QPointer<GuruDiscover> self(this);
    // Set before the first wait, since control goes back to the event loop there and a second
    // press would otherwise start a run over the same pool and list. It is cleared at the end, and
    // left alone only when the object itself has gone.
    setWorking(true);
    // A pool gathered for these very seeds can be ranked again under changed options without
    // asking the services. A different seed list, an empty pool or an explicit fresh run gathers
    // anew.
    const bool reuse = !fresh && !m_pool.isEmpty() && m_poolSeeds == m_seeds;
    // buildContext() carries pushed-down artists and excluded IDs over from m_context. Emptying it
    // first is what makes a new gathering forget them, while a re-ranking of the same pool keeps
    // them.
    if (!reuse)
        setContext({});
    setContext(buildContext());

    QStringList notes;
    if (!reuse) {
        setTrouble(std::nullopt);
        setRing(0);
        setNothingFurther(false);
        setPool({});
        setPinned({});
        setList({});
        setLibraryArtists({});
        // The loop walks its own copy, so that the reference to the current seed stays valid while
        // gather() waits, even if m_seeds is replaced in the meantime.
        const QList<Seed> seeds = m_seeds;
        QList<QList<DiscoverCandidate>> lists;
        for (qsizetype i = 0; i < seeds.size(); ++i) {
            const Seed &seed = seeds[i];
            const qsizetype n = m_seeds.size();
            setStatus(u"Looking around "_s + seedKey(seed)
                      + (n < 2 ? QString() : u" ("_s + QString::number(i + 1) + u" of "_s + QString::number(n) + u")"_s)
                      + u"…"_s);
            Gathered gathered = co_await gather(seed, std::nullopt);
            if (!self)
                co_return;
            // Added before the trouble is looked at, so whatever this seed and the earlier ones
            // brought in is still merged and ranked when the loop breaks off.
            lists.append(gathered.candidates);
            if (gathered.note)
                notes.append(*gathered.note);
            // The service itself failed: the next seed would wait for it all over again.
            if (gathered.trouble) {
                setTrouble(gathered.trouble);
                break;
            }
        }
        // Has to follow the loop: gather() fills m_libraryArtists through noteLibraryArtist(), and
        // libraryCandidates() returns nothing until artists are noted there.
        lists.append(libraryCandidates());
        QList<DiscoverCandidate> pool = Discover::merge(lists);
        linkToLibrary(pool);
        setPool(pool);
        setPoolSeeds(m_seeds);
        if (!notes.isEmpty())
            logToQueue(u"Guru Discover: "_s + notes.join(u"; "_s));
    }
    // No jitter here, unlike Search Further, which passes 0.15. rank() also writes a summary to
    // the status, and that text stands unless the list turned out empty.
    rank(0);
    setFoundNothing(m_list.isEmpty());
    // An empty list has three causes, told apart in this order: the service failed, nothing was
    // gathered at all, or there is a pool but the present options let none of it through. Only in
    // the last case does changing the options help, so only that message suggests it.
    if (m_list.isEmpty()) {
        if (m_trouble)
            setStatus(troubleTitle(*m_trouble) + u". "_s + troubleAdvice(*m_trouble));
        else if (m_pool.isEmpty())
            setStatus(u"Apple Music and Last.fm found nothing like "_s + seedsDescription()
                      + (notes.isEmpty() ? u"."_s : u": "_s + notes.join(u"; "_s)));
        else
            setStatus(resultsSummary() + u". Try another Familiarity, Any era or Any ★."_s);
    }
    setWorking(false);
}

// Collects what the ranking must know about the library and the seeds. Without a host the library
// parts stay empty, and the seed parts are still filled in.
DiscoverContext GuruDiscover::buildContext() const
{
    DiscoverContext context;
    if (m_host) {
        m_host->forEachSongIdentity([&context](const QString &, const GuruHost::SongIdentity &record) {
            if (record.catalogID)
                context.ownedCatalogIDs.insert(*record.catalogID);
            if (record.isrc)
                context.ownedISRCs.insert(*record.isrc);
        });
        const TracksByID &tracks = m_host->tracks();
        context.ownedSongKeys.reserve(tracks.size());
        ArtistKeys artistKeys;
        for (const Track &track : tracks) {
            context.ownedSongKeys.insert(CatalogMatcher::key(track.artist, track.title));
            context.knownArtists.insert(artistKeys.of(track.artist));
        }
        // Allowed artists are taken away after the low-rated ones are collected, so an allowance
        // outweighs a poor average. Both sets hold artist keys, which is what lets them be
        // subtracted.
        if (skipsLowRatedArtists()) {
            for (const LowRatedArtist &artist : lowRatedArtists(m_host->tracks()))
                context.dislikedArtists.insert(artist.key);
            context.dislikedArtists.subtract(allowedArtists());
        }
    }
    // With several seeds only the first one's year counts, whereas markers, artists and song keys
    // are gathered from all of them below.
    if (!m_seeds.isEmpty())
        context.seedYear = m_seeds.first().year;
    for (const Seed &seed : m_seeds) {
        const VersionMarkers markers = CatalogMatcher::versionMarkers(seed.title, seed.album);
        for (VersionMarker m : markers.toList())
            context.seedMarkers.insert(m);
        context.seedArtists.insert(Discover::artistKey(seed.artist));
        context.seedSongKeys.insert(CatalogMatcher::key(seed.artist, seed.title));
    }
    context.pushedDownArtists = m_context.pushedDownArtists;
    context.excludedIDs = m_context.excludedIDs;
    return context;
}

bool GuruDiscover::skipsLowRatedArtists()
{
    // After a restart the settings file hands the Boolean back as its text.
    return !isTurnedOff(QSettings().value(skipLowRatedKey));
}

QSet<QString> GuruDiscover::allowedArtists()
{
    const QVariant value = QSettings().value(allowedArtistsKey);
    // A list of strings may come back from the settings as either type. An unset key gives an
    // invalid QVariant, which is neither, and so means that no artist is allowed.
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
        return {};
    QSet<QString> keys;
    for (const QVariant &item : value.toList()) {
        // One entry that isn't a string discards the whole list, rather than keeping the part that
        // could be read.
        if (item.typeId() != QMetaType::QString)
            return {};
        keys.insert(item.toString());
    }
    return keys;
}

void GuruDiscover::saveAllowedArtists(const QSet<QString> &keys)
{
    // A QSet has no fixed order, so the keys are sorted to have the same set always stored as the
    // same list.
    QStringList sorted(keys.cbegin(), keys.cend());
    std::sort(sorted.begin(), sorted.end());
    UserDefaults::set(QSettings(), allowedArtistsKey, sorted);
}

// Groups the library's ratings by artist key, so that spellings sharing a key are averaged
// together. Unrated songs and computed ratings are passed over, as neither is a rating the user
// gave to that song.
QList<GuruDiscover::LowRatedArtist> GuruDiscover::lowRatedArtists(const TracksByID &tracks)
{
    struct Group
    {
        QString name;
        qint64 sum = 0;
        int count = 0;
    };
    QHash<QString, Group> groups;
    ArtistKeys artistKeys;
    for (const Track &track : tracks) {
        if (track.rating < 1 || track.ratingIsComputed)
            continue;
        Group &group = groups[artistKeys.of(track.artist)];
        // The row shows the spelling of the first rated song met for the key; later spellings only
        // add to the sum.
        if (group.count == 0)
            group.name = track.artist;
        group.sum += track.rating;
        ++group.count;
    }
    QList<LowRatedArtist> rows;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // Ratings run to 100 with 20 to a star. Songs rated 20 and 60 give 80 / 2 / 20 = 2.0
        // stars, which is just low enough; a third one at 60 makes it about 2.33 and the artist
        // drops out. A single low rating is never enough, since two are needed. The count can't be
        // zero, because a group exists only once a song was counted.
        const double average = double(it->sum) / it->count / 20.0;
        if (it->count >= 2 && average <= 2.0)
            rows.append({it.key(), it->name, it->count, average});
    }
    std::sort(rows.begin(), rows.end(), [](const LowRatedArtist &a, const LowRatedArtist &b) {
        return QString::localeAwareCompare(a.name.toLower(), b.name.toLower()) < 0;
    });
    return rows;
}

// Turns the user's own songs by related artists into candidates that compete with those from the
// services. Disabled and unplayable songs are left out, and so are the seeds themselves.
QList<DiscoverCandidate> GuruDiscover::libraryCandidates() const
{
    if (m_libraryArtists.isEmpty() || !m_host)
        return {};
    QSet<QString> seedIDs;
    for (const Seed &seed : m_seeds)
        if (seed.trackID)
            seedIDs.insert(*seed.trackID);
    // The songs of each related artist, as places in the library; only those that make
    // an artist's best 40 become candidates.
    struct Song
    {
        // A pointer spares copying every Track of a large library just to sort it. It is used only
        // within this call, which has no wait during which the library could change.
        const Track *track;
        int stars;
    };
    QHash<QString, QList<Song>> groups;
    ArtistKeys artistKeys;
    for (const Track &track : m_host->tracks()) {
        if (!track.isEnabled || !track.isPlayable || seedIDs.contains(track.id))
            continue;
        const QString &key = artistKeys.of(track.artist);
        if (m_libraryArtists.contains(key))
            groups[key].append({&track, toRaw(track.stars())});
    }
    QList<DiscoverCandidate> result;
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        QList<Song> &songs = *group;
        // Best rated first, with equal stars ordered by title in descending order, so that which
        // songs fall inside the limit of 40 doesn't hang on the order in which the library is
        // walked.
        std::sort(songs.begin(), songs.end(), [](const Song &a, const Song &b) {
            if (a.stars != b.stars)
                return a.stars > b.stars;
            return a.track->title > b.track->title;
        });
        const LibraryArtist &artist = m_libraryArtists.value(group.key());
        // first() may not be asked for more than the list holds, hence the minimum: an artist with
        // 12 songs gives 12, one with 55 gives 40.
        for (const Song &s : songs.first(std::min<qsizetype>(songs.size(), 40))) {
            const Track &track = *s.track;
            const std::optional<GuruHost::SongIdentity> record = m_host->songIdentity(track.id);
            CatalogCandidate song;
            // A song without a known catalogue ID gets the library prefix followed by its track
            // ID. relinkToLibrary() recognises such picks by that prefix, as they have nothing to
            // fall back on once the song leaves the library.
            song.id = record && record->catalogID ? *record->catalogID : Discover::libraryPrefix.toString() + track.id;
            song.title = track.title;
            song.artist = track.artist;
            song.album = track.album;
            song.duration = track.duration;
            // A year found in the track's comment goes before the track's own year, which is only
            // the fallback.
            song.releaseYear = ReleaseMarker::year(track.comment);
            if (!song.releaseYear)
                song.releaseYear = track.year;
            if (record)
                song.isrc = record->isrc;
            DiscoverCandidate candidate(song, DiscoverSource::library, artist.sim, std::nullopt, artist.reason);
            // Linked to its track from the start, so linkToLibrary() skips this candidate instead
            // of searching for a copy.
            candidate.libraryID = track.id;
            candidate.libraryStars = s.stars;
            result.append(candidate);
        }
    }
    return result;
}

// The library just read already reflects the songs that joined or left since the last reading. The
// sets are emptied before relinking because relinkToLibrary() consults them, and a stale entry
// would keep counting a song as gone or as present.
void GuruDiscover::libraryReloaded()
{
    m_joinedLibrary.clear();
    m_joinedSongs.clear();
    m_leftLibrary.clear();
    relinkToLibrary();
}

void GuruDiscover::relinkToLibrary()
{
    if (!m_host)
        return;
    const TracksByID &tracks = m_host->tracks();
    // False for a pick of the user's own whose song has left the library: it has no
    // catalogue song to stand for it and leaves. Other picks whose song left are unlinked.
    const auto unlinkGone = [&](DiscoverCandidate &c) {
        // The link holds if there is none to check, if the song joined since the library was read,
        // or if the library has it and it isn't marked as having left. Being in m_joinedLibrary is
        // enough by itself, since the host's tracks don't show such a song yet.
        if (!c.libraryID || m_joinedLibrary.contains(*c.libraryID)
            || (tracks.contains(*c.libraryID) && !m_leftLibrary.contains(*c.libraryID)))
            return true;
        if (c.id().startsWith(Discover::libraryPrefix))
            return false;
        // With its link removed, the candidate is looked up again by the linkToLibrary() call that
        // follows, so another copy in the library can take the place of the one that left.
        c.libraryID.reset();
        c.libraryStars = 0;
        return true;
    };
    const auto relinked = [&](const QList<DiscoverCandidate> &candidates) {
        QList<DiscoverCandidate> kept;
        kept.reserve(candidates.size());
        for (DiscoverCandidate c : candidates)
            if (unlinkGone(c))
                kept.append(c);
        linkToLibrary(kept);
        return kept;
    };
    setPool(relinked(m_pool));
    setReserve(relinked(m_reserve));

    // In the shown list, songs that are gone are first only collected. Each is then taken out at
    // its own position, so that fillGap() can be told where the hole is; the pool and reserve
    // simply drop them.
    QList<DiscoverCandidate> list = m_list;
    QStringList gone;
    for (DiscoverCandidate &c : list)
        if (!unlinkGone(c))
            gone.append(c.id());
    linkToLibrary(list);
    setList(list);
    if (gone.isEmpty())
        return;
    QSet<QString> pinned = m_pinned;
    for (const QString &id : gone) {
        pinned.remove(id);
        // The position is looked up anew for each ID, because every removal and fillGap() before
        // it may have changed m_list. An ID no longer in the list is passed over.
        const auto at = std::find_if(m_list.cbegin(), m_list.cend(), [&id](const DiscoverCandidate &c) { return c.id() == id; });
        if (at == m_list.cend())
            continue;
        const qsizetype position = at - m_list.cbegin();
        QList<DiscoverCandidate> shorter = m_list;
        shorter.removeAt(position);
        setList(shorter);
        fillGap(position);
    }
    setPinned(pinned);
    setStatus(resultsSummary());
}

// Finds for each unlinked candidate the copy the user owns, trying the catalogue ID first, then
// the ISRC, then artist and title. Candidates already linked are left untouched, so a link that is
// out of date must be removed before calling this.
void GuruDiscover::linkToLibrary(QList<DiscoverCandidate> &candidates) const
{
    if (!m_host)
        return;
    // What the unlinked candidates look for; the library is read once and only its
    // matches are kept, so nothing of the size of the library is built.
    QHash<QString, QString> byCatalogID, byISRC; // -> persistent ID, empty until found
    struct Keyed
    {
        QString id; // empty until a copy is found
        // Starting at the largest int lets the first copy found win against the empty slot. If
        // copies with 2, 0 and 0 markers turn up in that order, the second replaces the first and
        // the third changes nothing, since only a smaller count does.
        int markers = std::numeric_limits<int>::max();
    };
    QHash<quint64, Keyed> byKey; // the song key's hash -> the copy with fewest markers
    // One place per candidate. Places of already linked ones stay 0 and are never read, because
    // the last loop skips those candidates too.
    std::vector<quint64> keyOf(size_t(candidates.size()));
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const DiscoverCandidate &c = candidates[i];
        if (c.libraryID)
            continue;
        byCatalogID.insert(c.song.id, {});
        if (c.song.isrc)
            byISRC.insert(*c.song.isrc, {});
        keyOf[size_t(i)] = DiscoverKeySet::hashOf(CatalogMatcher::key(c.song.artist, c.song.title));
        byKey.insert(keyOf[size_t(i)], {});
    }
    // Each unlinked candidate adds a key, so an empty hash means there is nothing to link and the
    // walk over the library can be spared.
    if (byKey.isEmpty())
        return;
    // Fills a slot only if a candidate asked for that value and no song has claimed it yet. The
    // first song met keeps it, and identities nobody asked for add nothing to the hash.
    const auto claim = [](QHash<QString, QString> &wanted, const std::optional<QString> &value, const QString &id) {
        if (!value)
            return;
        const auto slot = wanted.find(*value);
        if (slot != wanted.end() && slot->isEmpty())
            *slot = id;
    };
    m_host->forEachSongIdentity([&](const QString &persistentID, const GuruHost::SongIdentity &record) {
        if (m_leftLibrary.contains(persistentID))
            return;
        claim(byCatalogID, record.catalogID, persistentID);
        claim(byISRC, record.isrc, persistentID);
    });
    // Songs a save or play brought into the player's library, which the app's library
    // holds only once it is read anew, by the catalogue ID learned for them.
    QHash<QString, QString> joined; // catalogue ID -> persistent ID
    for (const QString &persistentID : m_joinedLibrary)
        if (const auto catalogID = m_catalogByPID.constFind(persistentID); catalogID != m_catalogByPID.cend())
            joined.insert(*catalogID, persistentID);
    const TracksByID &tracks = m_host->tracks();
    for (const Track &track : tracks) {
        if (m_leftLibrary.contains(track.id))
            continue;
        const auto slot = byKey.find(DiscoverKeySet::hashOf(CatalogMatcher::key(track.artist, track.title)));
        if (slot == byKey.end())
            continue;
        const int markers = CatalogMatcher::versionMarkers(track.title, track.album).count();
        if (markers < slot->markers)
            *slot = Keyed{track.id, markers};
    }
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        DiscoverCandidate &c = candidates[i];
        if (c.libraryID)
            continue;
        // From the surest evidence to the weakest: an ID names this very song, an ISRC names the
        // recording, while artist and title may also fit another version.
        QString pid = byCatalogID.value(c.song.id);
        if (pid.isEmpty() && c.song.isrc)
            pid = byISRC.value(*c.song.isrc);
        if (pid.isEmpty())
            pid = byKey.value(keyOf[size_t(i)]).id;
        // An identity can be recorded for a song the loaded library doesn't hold, so the ID found
        // must also be among the tracks. If it isn't, the songs that joined lately are tried by
        // catalogue ID; their rating isn't at hand here, so the stars start at 0.
        const auto track = pid.isEmpty() ? tracks.cend() : tracks.constFind(pid);
        if (track != tracks.cend()) {
            c.libraryID = pid;
            c.libraryStars = toRaw(track->stars());
        } else if (const QString added = joined.value(c.song.id); !added.isEmpty()) {
            c.libraryID = added;
            c.libraryStars = 0;
        }
    }
}

// Chooses the list and the reserve from m_pool. It changes neither the pool nor the context, so
// both must be up to date before the call.
void GuruDiscover::rank(double jitter)
{
    // Pinned songs are read out of the list on show, in their present order, before setList()
    // replaces it.
    QList<DiscoverCandidate> pinned;
    for (const DiscoverCandidate &c : m_list)
        if (m_pinned.contains(c.id()))
            pinned.append(c);
    DiscoverOptions options = m_options;
    options.length = effectiveLength();
    Discover::Ranking ranking = Discover::rank(m_pool, options, m_context, pinned, jitter, m_random);
    setList(ranking.list);
    setReserve(ranking.reserve);
    updateScoreRange();
    setStatus(resultsSummary());
}

void GuruDiscover::logToQueue(const QString &text) const
{
    if (m_host && m_host->engine())
        m_host->engine()->log(text);
}

// ---- Gathering.

void GuruDiscover::noteLibraryArtist(const QString &artist, const QString &reason, double similarity)
{
    // Keeps the strongest link found for each artist. One already noted at 0.6 as a seed's artist
    // isn't lowered by a later 0.45, and on a tie the earlier reason stays. libraryCandidates()
    // later uses both the similarity and the reason.
    const QString key = Discover::artistKey(artist);
    const auto known = m_libraryArtists.constFind(key);
    if (known != m_libraryArtists.cend() && known->sim >= similarity)
        return;
    QMap<QString, LibraryArtist> artists = m_libraryArtists;
    artists.insert(key, {similarity, reason});
    setLibraryArtists(artists);
}

QCoro::Task<GuruDiscover::Gathered> GuruDiscover::gather(Seed seed, std::optional<DiscoverSource> as)
{
    // Collects candidates for one seed, from Apple's similar artists first and then from Last.fm.
    // If `as` is set, every candidate is given that source, and the seed's catalogue ID, artwork
    // and related artists aren't recorded. The seed is taken by value, as the coroutine needs it
    // after its waits.
    Gathered result;
    QStringList notes;
    const QPointer<GuruDiscover> self(this);
    // Without a catalogue nothing can be authorised, so that case ends in the same notAllowed
    // result as a refusal.
    bool authorised = false;
    if (m_catalog)
        authorised = co_await m_catalog->requestAuthorization();
    if (!self)
        co_return result;
    if (!authorised) {
        result.note = troubleTitle(Trouble::notAllowed);
        result.trouble = Trouble::notAllowed;
        co_return result;
    }

    // Held as a copy, since the library may change during the waits below. A playing song that
    // isn't in the library can still serve, provided it is the seed's own track.
    std::optional<Track> librarySong;
    if (seed.trackID && m_host) {
        if (const auto song = m_host->tracks().constFind(*seed.trackID); song != m_host->tracks().cend())
            librarySong = *song;
        else if (const auto playing = m_host->nowPlaying(); playing && playing->id == *seed.trackID)
            librarySong = playing;
    }
    std::optional<QString> catalogID = seed.catalogID;
    if (!catalogID && librarySong) {
        // The failure is kept for later so that one check of `self` covers both outcomes of the
        // wait, before any member is used again.
        std::exception_ptr failure;
        try {
            const QList<CatalogCandidate> found = co_await m_catalog->search(CatalogMatcher::searchTerm(*librarySong), 10);
            const auto best = CatalogMatcher::rank(found, *librarySong);
            // The ID decides whose neighbours are fetched, so an unverified match isn't taken: a
            // wrong song would fill the pool with artists unrelated to the seed.
            if (best && best->confidence != MatchConfidence::unverified && isCatalogID(best->candidate.id))
                catalogID = best->candidate.id;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return result;
        // A search that failed on its own is no match; a service that is down or silent
        // is not the song's absence, and everything after it would wait for it too.
        if (failure) {
            if (const auto trouble = troubleOf(failure)) {
                result.trouble = trouble;
                result.note = troubleTitle(*trouble);
                co_return result;
            }
        }
    }

    QString artistA = seed.artist;
    if (!catalogID) {
        // Not an end to the search: Last.fm is asked by artist and title and doesn't need the
        // catalogue ID.
        notes.append(seedKey(seed) + u" isn't in Apple Music, so Apple's similar artists can't be used"_s);
    } else {
        if (!as) {
            // Remembered for furtherOut(), which doesn't search for the song again and would
            // otherwise have no Apple starting point for a seed that came without an ID.
            QMap<QString, QString> ids = m_seedCatalogIDs;
            ids.insert(seedKey(seed), *catalogID);
            assign(m_seedCatalogIDs, ids, &GuruDiscover::seedCatalogIDsChanged);
        }
        setStatus(u"Asking Apple Music for artists like "_s + seed.artist + u"…"_s);
        std::optional<DiscoverCatalog::Neighbourhood> hood;
        std::exception_ptr failure;
        try {
            hood = co_await m_catalog->neighbourhood(*catalogID, 20);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return result;
        if (failure) {
            if (const auto trouble = troubleOf(failure)) {
                result.trouble = trouble;
                notes.append(troubleTitle(*trouble));
                result.note = notes.join(u"; "_s);
                co_return result;
            }
            notes.append(u"Apple similar artists failed: "_s + errorText(failure));
        } else if (hood) {
            if (!as && !m_seeds.isEmpty() && m_seeds.first() == seed && hood->seed.artworkURL)
                setSeedArtworkURL(safeRemoteURL(hood->seed.artworkURL));
            // The catalogue's spelling of the artist is used in the reasons shown; the Last.fm
            // request below still goes out with the seed's own spelling.
            if (hood->artistTop)
                artistA = hood->artistTop->artist;
            if (!as) {
                noteLibraryArtist(seed.artist, u"Your songs by "_s + seed.artist, 0.6);
                // Similarity falls with the place in the whole list of similar artists. At k = 10
                // a direct neighbour gets 0.75 - 0.15 = 0.6, while one reached through another
                // artist gets 0.5 - 0.1 = 0.4.
                for (qsizetype k = 0; k < hood->similar.size(); ++k) {
                    const DiscoverCatalog::ArtistSongs &group = hood->similar[k];
                    if (group.hop == 1)
                        noteLibraryArtist(group.artist, u"Yours: "_s + group.artist + u" is like "_s + artistA,
                                          0.75 - 0.015 * double(k));
                    else if (group.hop == 2)
                        noteLibraryArtist(group.artist, u"Yours: "_s + group.artist + u", via "_s + group.via.value_or(artistA),
                                          0.5 - 0.01 * double(k));
                }
            }
            // Popularity is taken from a song's place among its artist's songs: the first gets
            // 1.0, the fourth 0.75, the seventh 0.5. At most `take` songs are added, and fewer if
            // the artist has fewer.
            const auto add = [&](const QList<CatalogCandidate> &songs, qsizetype take, DiscoverSource source,
                                 double similarity, const QString &reason) {
                for (qsizetype j = 0; j < std::min(take, songs.size()); ++j)
                    result.candidates.append(DiscoverCandidate(songs[j], as.value_or(source), similarity,
                                                               1.0 - double(j) / 12.0, reason));
            };
            if (hood->artistTop)
                add(hood->artistTop->songs, hood->artistTop->songs.size(), DiscoverSource::seedArtist, 0.55,
                    u"Top song of "_s + artistA);
            // Each hop counts its own artists here, whereas the loop above goes by the place in
            // the whole list. The third direct neighbour therefore gets 0.75 - 0.03 = 0.72,
            // however many artists of the other hop stand before it.
            int hop1 = 0, hop2 = 0;
            for (const DiscoverCatalog::ArtistSongs &group : hood->similar)
                if (group.hop == 1)
                    add(group.songs, group.songs.size(), DiscoverSource::appleSimilar, 0.75 - 0.015 * hop1++,
                        u"Apple: "_s + group.artist + u" is like "_s + artistA);
            // Six songs per artist instead of all of them, so that artists further from the seed
            // don't crowd out the nearer ones.
            for (const DiscoverCatalog::ArtistSongs &group : hood->similar)
                if (group.hop == 2)
                    add(group.songs, 6, DiscoverSource::appleSimilar, 0.5 - 0.01 * hop2++,
                        u"Apple: "_s + group.artist + u", via "_s + group.via.value_or(artistA));
        }
    }

    setStatus(u"Asking Last.fm what fans of "_s + seed.title + u" play…"_s);
    SimilarTracksSource::Reply reply;
    // A missing Last.fm source is treated like a missing key: the run goes on with Apple's
    // suggestions and says so in the note.
    if (m_similar)
        reply = co_await m_similar->similarTracks(seed.artist, seed.title, 60);
    else
        reply.noKey = true;
    if (!self)
        co_return result;
    if (reply.noKey) {
        notes.append(u"no Last.fm key (Settings › Accounts), so only Apple's suggestions"_s);
    } else if (reply.failure) {
        notes.append(u"Last.fm failed: "_s + *reply.failure);
    } else {
        const QList<SimilarTracksSource::Track> &tracks = reply.tracks;
        const QString seedArtistKey = Discover::artistKey(seed.artist);
        // The scale for the matches comes from other artists where there are any, since the seed
        // artist's own songs may match far more strongly and would press the rest down. With 1.0
        // for an own song and 0.4 as the best of the others, `best` is 0.4. An empty reply gives
        // 1.0.
        std::optional<double> bestOther, bestAny;
        qint64 top = 0;
        for (const auto &t : tracks) {
            bestAny = std::max(bestAny.value_or(t.match), t.match);
            if (Discover::artistKey(t.artist) != seedArtistKey)
                bestOther = std::max(bestOther.value_or(t.match), t.match);
            top = std::max(top, t.playcount);
        }
        const double best = bestOther ? *bestOther : bestAny.value_or(1.0);
        setStatus(u"Looking up "_s + QString::number(tracks.size()) + u" Last.fm suggestions in Apple Music…"_s);
        std::optional<Trouble> trouble;
        const auto pairs = co_await catalogMatches(tracks, &trouble);
        if (!self)
            co_return result;
        // Trouble is reported only when there is nothing at all to show for this seed. If Apple's
        // artists or some of the look-ups gave songs, those are kept and the run goes on.
        if (trouble && result.candidates.isEmpty() && pairs.isEmpty()) {
            result.trouble = trouble;
            notes.append(troubleTitle(*trouble));
            result.note = notes.join(u"; "_s);
            co_return result;
        }
        QString note = u"Last.fm for "_s + seedKey(seed) + u": "_s + QString::number(tracks.size()) + u" similar, "_s
                       + QString::number(pairs.size()) + u" found in Apple Music"_s;
        if (!tracks.isEmpty())
            note += u" (e.g. "_s + tracks.first().artist + u" – "_s + tracks.first().title + u")"_s;
        notes.append(note);
        if (!as) {
            noteLibraryArtist(seed.artist, u"Your songs by "_s + seed.artist, 0.6);
            // Goes through all suggestions, including those not found in the catalogue, because
            // the user may own songs by the artist anyway. Halving the similarity ranks such an
            // artist below a catalogue suggestion with the same match.
            for (const auto &t : tracks)
                if (Discover::artistKey(t.artist) != seedArtistKey)
                    noteLibraryArtist(t.artist, u"Yours: Last.fm fans of "_s + seed.title + u" play "_s + t.artist,
                                      Discover::lastFMSimilarity(t.match, best) * 0.5);
        }
        for (const auto &[track, song] : pairs)
            result.candidates.append(DiscoverCandidate(song, as.value_or(DiscoverSource::lastfm),
                                                       Discover::lastFMSimilarity(track.match, best),
                                                       Discover::popularity(track.playcount, top),
                                                       u"Last.fm: listeners of "_s + seed.title + u" play this"_s));
    }
    if (!notes.isEmpty())
        result.note = notes.join(u"; "_s);
    co_return result;
}

// Looks up Last.fm suggestions in the catalogue and returns the pairs found, in the order of
// `tracks`. What `trouble` points to must live until the task is done. It may be null, and it
// isn't written when there are no tracks or no catalogue.
QCoro::Task<QList<std::pair<SimilarTracksSource::Track, CatalogCandidate>>>
GuruDiscover::catalogMatches(QList<SimilarTracksSource::Track> tracks, std::optional<Trouble> *trouble)
{
    using Track = SimilarTracksSource::Track;
    QList<std::pair<Track, CatalogCandidate>> found;
    if (tracks.isEmpty() || !m_catalog)
        co_return found;
    constexpr int inFlight = 6;
    // One slot per suggestion: the searches finish in any order, but each result lands at its
    // suggestion's index. The shared pointers keep this state alive for as long as any worker
    // still holds it.
    auto results = std::make_shared<QList<std::optional<CatalogCandidate>>>(tracks.size());
    auto next = std::make_shared<qsizetype>(0);
    DiscoverCatalog *catalog = m_catalog;
    // Each worker looks up the next suggestion not yet taken, so that no more than
    // `inFlight` searches are under way at once.
    auto failed = std::make_shared<std::optional<Trouble>>();
    // The lambda captures nothing and takes all it needs by value. Parameters are copied into the
    // coroutine's frame, while captures would live in the lambda object and could be gone when a
    // worker resumes. It doesn't touch `this` either, so a worker can finish after the engine has
    // gone.
    const auto worker = [](DiscoverCatalog *catalog, QList<Track> tracks,
                           std::shared_ptr<QList<std::optional<CatalogCandidate>>> results,
                           std::shared_ptr<qsizetype> next, std::shared_ptr<std::optional<Trouble>> failed) -> QCoro::Task<> {
        while (*next < tracks.size() && !*failed) {
            // Taken and advanced with no wait in between, so no two workers on the event loop get
            // the same suggestion.
            const qsizetype index = (*next)++;
            const Track &track = tracks[index];
            try {
                const QList<CatalogCandidate> songs = co_await catalog->search(track.title + u' ' + track.artist, 5);
                for (const CatalogCandidate &song : songs) {
                    // The first song in search order to pass both thresholds is taken, not the
                    // closest one. A title at 0.9 with an artist at 0.75 is passed over, which
                    // keeps out covers under the same title.
                    if (CatalogMatcher::titleSimilarity(song.title, track.title) >= 0.85
                        && CatalogMatcher::artistSimilarity(song.artist, track.artist) >= 0.8) {
                        (*results)[index] = song;
                        break;
                    }
                }
            } catch (...) {
                // An unmatched suggestion only lowers the found count; a catalogue that is
                // down or silent ends the look-ups, as every further one would wait for it.
                if (const auto cause = troubleOf(std::current_exception()); cause && !*failed)
                    *failed = cause;
            }
        }
    };
    // A QCoro task starts running as soon as it is called, so the searches are under way once this
    // loop ends, and the awaits below only collect the ends. Sixty suggestions get six workers,
    // four get four.
    std::vector<QCoro::Task<>> workers;
    for (int w = 0; w < std::min<qsizetype>(inFlight, tracks.size()); ++w)
        workers.push_back(worker(catalog, tracks, results, next, failed));
    for (QCoro::Task<> &w : workers)
        co_await w;
    if (trouble)
        *trouble = *failed;
    for (qsizetype i = 0; i < tracks.size(); ++i)
        if ((*results)[i])
            found.append({tracks[i], *(*results)[i]});
    co_return found;
}

// ---- Search Further.

QCoro::Task<> GuruDiscover::discoverFurther()
{
    // Going further needs a pool gathered for the present seeds. Without one, the press does an
    // ordinary run instead, and discover() makes its own checks for empty seeds and a run under
    // way.
    if (m_poolSeeds != m_seeds || m_pool.isEmpty()) {
        co_await discover(false);
        co_return;
    }
    if (m_seeds.isEmpty() || m_isWorking)
        co_return;
    const QPointer<GuruDiscover> self(this);
    setWorking(true);
    setTrouble(std::nullopt);
    // furtherOut() reads m_ring to decide how far to reach, so the ring is raised before the loop
    // and the old value kept for putting it back on failure.
    const int ringBefore = m_ring;
    setRing(m_ring + 1);
    QSet<QString> poolIDs;
    for (const DiscoverCandidate &c : m_pool)
        poolIDs.insert(c.id());
    // The present pool goes in as the first batch, so the merged result adds to what was gathered
    // before rather than replacing it.
    QList<QList<DiscoverCandidate>> batches{m_pool};
    QStringList logs;
    const QList<Seed> seeds = m_seeds;
    for (qsizetype i = 0; i < seeds.size(); ++i) {
        const qsizetype n = seeds.size();
        setStatus(u"Looking further out from "_s + seedKey(seeds[i])
                  + (n == 1 ? QString() : u" ("_s + QString::number(i + 1) + u" of "_s + QString::number(n) + u")"_s)
                  + u"…"_s);
        Gathered gathered = co_await furtherOut(seeds[i]);
        if (!self)
            co_return;
        if (gathered.trouble) {
            // Nothing was looked at: the list stays as it is, and the same ring is asked
            // for again next time.
            setTrouble(gathered.trouble);
            setRing(ringBefore);
            logToQueue(u"Guru Discover further: "_s + troubleTitle(*gathered.trouble));
            setStatus(u"Couldn't search further: "_s + troubleTitle(*gathered.trouble) + u". "_s
                      + troubleAdvice(*gathered.trouble));
            // The pool hasn't been replaced yet, as the batches are local until the loop is
            // through, so a later press starts from the same pool.
            setWorking(false);
            co_return;
        }
        batches.append(gathered.candidates);
        if (gathered.note)
            logs.append(*gathered.note);
    }
    // Built anew rather than taken from the pool, because furtherOut() may have noted further
    // artists whose songs the user owns.
    batches.append(libraryCandidates());
    QList<DiscoverCandidate> merged = Discover::merge(batches);
    linkToLibrary(merged);
    QSet<QString> listed;
    for (const DiscoverCandidate &c : m_list)
        listed.insert(c.id());
    // Counts only songs that are new to the pool, not on show and not left out. Merely having a
    // larger pool isn't enough to change the list.
    int fresh = 0;
    for (const DiscoverCandidate &c : merged)
        if (!poolIDs.contains(c.id()) && !listed.contains(c.id()) && !leftOut(c))
            ++fresh;
    setPool(merged);
    if (!logs.isEmpty())
        logToQueue(u"Guru Discover further (ring "_s + QString::number(m_ring) + u"): "_s + logs.join(u"; "_s));
    // Songs left in reserve by the last ranking are reason enough to go on, even if this ring
    // brought nothing new.
    if (fresh > 0 || !m_reserve.isEmpty()) {
        // Copied before rank() replaces m_list, as keepShownSongs() needs the old order. Unpinned
        // songs are excluded before the ranking so that it looks for others in their place; pinned
        // ones stay.
        const QList<DiscoverCandidate> shown = m_list;
        for (const DiscoverCandidate &c : shown)
            if (!m_pinned.contains(c.id()))
                excludeID(c.id());
        rank(0.15);
        keepShownSongs(shown);
    } else {
        // The ring stays raised here, unlike after trouble: it was searched and had nothing, so a
        // further press asks for the next one.
        setNothingFurther(true);
        setStatus(u"Nothing further out for these settings"_s);
    }
    setWorking(false);
}

void GuruDiscover::keepShownSongs(const QList<DiscoverCandidate> &shown)
{
    // A press brings in what it found in place of songs on show, never fewer songs than
    // were shown: where too few new ones fit, songs already shown keep their places in
    // the list, in the order they had, and may be shown again later.
    const qsizetype target = std::min<qsizetype>(shown.size(), effectiveLength());
    if (m_list.size() >= target)
        return;
    QList<DiscoverCandidate> list = m_list;
    QSet<QString> listed;
    for (const DiscoverCandidate &c : list)
        listed.insert(c.id());
    DiscoverContext context = m_context;
    for (const DiscoverCandidate &c : shown) {
        if (list.size() >= target)
            break;
        if (listed.contains(c.id()))
            continue;
        list.append(c);
        listed.insert(c.id());
        // discoverFurther() excluded this song just before ranking. Now that it is on show again
        // the exclusion is lifted; otherwise later rankings would still treat it as used up.
        context.excludedIDs.remove(c.id());
    }
    // A song put back into the list must leave the reserve, or it could be brought in a second
    // time.
    QList<DiscoverCandidate> reserve;
    for (const DiscoverCandidate &c : m_reserve)
        if (!listed.contains(c.id()))
            reserve.append(c);
    setContext(context);
    setList(list);
    setReserve(reserve);
    updateScoreRange();
    setStatus(resultsSummary());
}

// Gathers the next ring around one seed, from Apple by hop and from Last.fm by reaching deeper
// into the same list. Needs m_ring to be at least 1, which discoverFurther() sees to by raising it
// first.
QCoro::Task<GuruDiscover::Gathered> GuruDiscover::furtherOut(Seed seed)
{
    Gathered result;
    QStringList logs;
    const QPointer<GuruDiscover> self(this);
    const int r = m_ring;
    // The ID comes with the seed or from what gather() remembered. If neither has it, the Apple
    // part is skipped and only Last.fm is asked.
    std::optional<QString> catalogID = seed.catalogID;
    if (!catalogID && m_seedCatalogIDs.contains(seedKey(seed)))
        catalogID = m_seedCatalogIDs.value(seedKey(seed));
    if (catalogID && m_catalog) {
        setStatus(u"Asking Apple Music for more around "_s + seed.artist + u"…"_s);
        // Artists already in the pool are handed to the look-up as ones to leave out, so that the
        // ring is spent on new names.
        QSet<QString> excluded;
        for (const DiscoverCandidate &c : m_pool)
            excluded.insert(Discover::artistKey(c.song.artist));
        std::exception_ptr failure;
        QList<DiscoverCatalog::ArtistSongs> groups;
        try {
            groups = co_await m_catalog->similarArtistSongs(*catalogID, r, excluded, 30);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return result;
        if (failure) {
            if (const auto trouble = troubleOf(failure)) {
                result.trouble = trouble;
                co_return result;
            }
            // The failure of this one request isn't trouble for the service: `groups` stays empty,
            // the loop below does nothing and Last.fm still gets its turn.
            logs.append(u"Apple further out failed: "_s + errorText(failure));
        }
        for (qsizetype o = 0; o < groups.size(); ++o) {
            const DiscoverCatalog::ArtistSongs &group = groups[o];
            const QString via = group.via.value_or(seed.artist);
            double s;
            QString reason;
            DiscoverSource source = DiscoverSource::appleSimilar;
            // The similarity follows the distance: another song by the seed's artist gets 0.55, a
            // direct neighbour 0.7, and one further out 0.45 less 0.005 for each group before it,
            // so 0.40 for the eleventh group.
            if (group.hop == 0) {
                s = 0.55;
                reason = u"Another song by "_s + group.artist;
                source = DiscoverSource::seedArtist;
            } else if (group.hop == 1) {
                s = 0.7;
                reason = u"Apple: "_s + group.artist + u" is like "_s + seed.artist;
            } else {
                s = 0.45 - 0.005 * double(o);
                reason = u"Apple: "_s + group.artist + u", via "_s + via;
            }
            if (group.hop == 2)
                noteLibraryArtist(group.artist, u"Yours: "_s + group.artist + u", via "_s + via, s - 0.05);
            for (qsizetype j = 0; j < std::min<qsizetype>(10, group.songs.size()); ++j) {
                // Songs at hop 2 start at popularity 1.0 and lose a twelfth per place. At the
                // nearer hops they start at 0.5 and lose half as much, so the tenth song still has
                // 0.125.
                const double popularity = group.hop == 2 ? 1.0 - double(j) / 12.0 : std::max(0.5 - double(j) / 24.0, 0.05);
                // Every ring costs another 0.05, down to a floor of 0.2. A direct neighbour at 0.7
                // gets 0.65 in ring 1 and 0.55 in ring 3; one at 0.40 reaches 0.2 in ring 4 and
                // stays there.
                result.candidates.append(DiscoverCandidate(group.songs[j], source, std::max(s - 0.05 * r, 0.2),
                                                           popularity, reason));
            }
        }
    }

    setStatus(u"Asking Last.fm for more like "_s + seed.title + u"…"_s);
    // gather() asked for the first 60, and each ring takes the next 100. Ring 1 skips 60 and asks
    // for 160, ring 2 skips 160 and asks for 260. The 60 here must match the limit in gather(), or
    // songs would be missed or looked up twice.
    const int skip = (r - 1) * 100 + 60;
    SimilarTracksSource::Reply reply;
    if (m_similar)
        reply = co_await m_similar->similarTracks(seed.artist, seed.title, skip + 100);
    else
        reply.noKey = true;
    if (!self)
        co_return result;
    // A missing key adds no note here, since gather() has already reported it for the first run.
    if (reply.failure && !reply.noKey) {
        logs.append(u"Last.fm failed: "_s + *reply.failure);
    } else if (!reply.noKey) {
        // Taken over the whole reply, including the part skipped below, so that the deeper
        // suggestions are measured against the strongest match and not just against each other.
        double best = 0;
        qint64 top = 0;
        for (const auto &t : reply.tracks) {
            best = std::max(best, t.match);
            top = std::max(top, t.playcount);
        }
        if (reply.tracks.isEmpty())
            best = 1.0;
        // The reply starts from the top of the list each time, so the part seen in earlier rings
        // is cut off. A reply no longer than `skip` leaves nothing, which means Last.fm has no
        // more for this song.
        const QList<SimilarTracksSource::Track> fresh = reply.tracks.mid(std::min<qsizetype>(skip, reply.tracks.size()));
        if (fresh.isEmpty()) {
            logs.append(u"Last.fm: 0 more"_s);
        } else {
            setStatus(u"Looking up "_s + QString::number(fresh.size()) + u" more Last.fm suggestions in Apple Music…"_s);
            std::optional<Trouble> trouble;
            const auto pairs = co_await catalogMatches(fresh, &trouble);
            if (!self)
                co_return result;
            // As in gather(), trouble counts only if this seed brought nothing at all;
            // discoverFurther() gives up the whole ring over it, so songs already found here must
            // not be lost that way.
            if (trouble && result.candidates.isEmpty() && pairs.isEmpty()) {
                result.trouble = trouble;
                co_return result;
            }
            for (const auto &[track, song] : pairs)
                result.candidates.append(DiscoverCandidate(song, DiscoverSource::lastfm,
                                                           Discover::lastFMSimilarity(track.match, best),
                                                           Discover::popularity(track.playcount, top),
                                                           u"Last.fm: listeners of "_s + seed.title + u" play this"_s));
            logs.append(u"Last.fm: "_s + QString::number(fresh.size()) + u" more"_s);
        }
    }
    if (!logs.isEmpty())
        result.note = logs.join(u"; "_s);
    co_return result;
}
