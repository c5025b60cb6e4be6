// The player's side of Guru Discover: the library check, the playlist read, count and
// wait, the catalogue IDs of playlist songs, and playing, saving and Play Next through
// playlists the engine makes.
#include "gurudiscover.h"

#include "applescriptrunner.h"
#include "artworkcache.h"
#include "catalogmatcher.h"
#include "clock.h"
#include "featureusage.h"
#include "guruhost.h"
#include "musicwriter.h"
#include "plural.h"
#include "queueengine.h"
#include "scripttext.h"
#include "twinqueue.h"
#include "userdefaults.h"

#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The engine's own playlists: persistent ID -> name. An older list of bare names is no
// proof that a playlist of that name is still the engine's, and is let go.
const QString ownPlaylistsKey = u"guruOwnPlaylists"_s;
const QString oldNamesKey = u"guruMadePlaylists"_s;
const QString discoverPrefix = u"Tavorin Discover"_s;
const QString nextPrefix = u"Tavorin Next"_s;

QString quoted(const QString &text)
{
    return AppleScriptRunner::quoted(text);
}

// The quoted texts joined by ", ", for a script's list literal.
QString quotedList(const QStringList &texts)
{
    QStringList parts;
    for (const QString &text : texts)
        parts.append(quoted(text));
    return parts.join(u", "_s);
}

std::function<void(const AppleEventDescriptor &)> ignoreReply()
{
    return {};
}

// Keeps the name out of the tidies while a play or Play Next waits for its playlist.
class InFlight
{
public:
    InFlight(GuruDiscover *engine, QSet<QString> &names, QString name)
        : m_engine(engine), m_names(names), m_name(std::move(name))
    {
        m_names.insert(m_name);
    }
    // The set is the engine's: it is left alone once the engine is gone.
    ~InFlight()
    {
        if (m_engine)
            m_names.remove(m_name);
    }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    QPointer<GuruDiscover> m_engine;
    QSet<QString> &m_names;
    QString m_name;
};

// Thrown past a wait that the engine did not outlive (the model torn down meanwhile):
// nothing of it may run on. Not an Error, so no handler that reports failures takes it.
struct EngineGone
{
};

void throwIfGone(const QPointer<GuruDiscover> &self)
{
    if (!self)
        throw EngineGone();
}

// Told from a plain function: a message's category holder is a type of Qt's anonymous
// namespace, which the frame of a coroutine of the engine must not keep.
void tellFailed(QtMsgType type, const char *what, const QString &description)
{
    if (type == QtCriticalMsg)
        qCCritical(discoverLog, "Discover: %s failed: %s", what, qUtf8Printable(description));
    else
        qCWarning(discoverLog, "Discover: %s failed: %s", what, qUtf8Printable(description));
}

} // namespace

// ---- The engine's own playlists.

QMap<QString, QString> GuruDiscover::ownPlaylists()
{
    QSettings settings;
    if (settings.contains(oldNamesKey))
        UserDefaults::remove(settings, oldNamesKey);
    QMap<QString, QString> own;
    const QVariantMap stored = settings.value(ownPlaylistsKey).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (MusicWriter::isPersistentID(it.key()))
            own.insert(it.key(), it.value().toString());
    }
    return own;
}

QStringList GuruDiscover::madePlaylists() { return ownPlaylists().values(); }

void GuruDiscover::recordOwnPlaylist(const QString &persistentID, const QString &name)
{
    if (!MusicWriter::isPersistentID(persistentID))
        return;
    QVariantMap stored = QSettings().value(ownPlaylistsKey).toMap();
    stored.insert(persistentID, name);
    UserDefaults::set(QSettings(), ownPlaylistsKey, stored);
}

void GuruDiscover::forgetOwnPlaylists(const QStringList &persistentIDs)
{
    QVariantMap stored = QSettings().value(ownPlaylistsKey).toMap();
    for (const QString &id : persistentIDs)
        stored.remove(id);
    UserDefaults::set(QSettings(), ownPlaylistsKey, stored);
}

QString GuruDiscover::timeOfDay() const
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(u't').replace(u"()"_s, QString());
    const QDateTime now = (m_clock ? m_clock->now() : QDateTime::currentDateTime()).toLocalTime();
    return locale.toString(now.time(), format.trimmed());
}

QString GuruDiscover::newPlaylistName(const QString &prefix, int from) const
{
    // Two playlists made within one second would share a name, and a later tidy or read
    // could take one for the other.
    const QString base = prefix + timeOfDay();
    const QStringList made = madePlaylists();
    const auto numbered = [&base](int n) { return n <= 1 ? base : base + u" ("_s + QString::number(n) + u')'; };
    int n = std::max(from, 1);
    while (made.contains(numbered(n)) || m_inFlightPlaylists.contains(numbered(n)))
        ++n;
    return numbered(n);
}

QCoro::Task<QString> GuruDiscover::freePlaylistName(QString prefix)
{
    // A playlist of the user's that happens to hold the name would otherwise be taken for
    // the new one by everything that reads a playlist by name.
    const QPointer<GuruDiscover> self(this);
    QString name = newPlaylistName(prefix);
    for (int n = 2;; ++n) {
        const QString exists = ScriptText::tellMusic({u"return exists user playlist "_s + quoted(name) + u" of source 1"_s});
        const bool taken = co_await AppleScriptRunner::shared().run<bool>(exists, [](const AppleEventDescriptor &r) {
            return booleanOrFalse(r);
        });
        throwIfGone(self);
        if (!taken)
            co_return name;
        name = newPlaylistName(prefix, n);
    }
}

QStringList GuruDiscover::checkedIDs(const QStringList &ids)
{
    QStringList checked;
    for (const QString &id : ids)
        if (MusicWriter::isPersistentID(id))
            checked.append(id);
    return checked;
}

// ---- The three questions to the player.

QCoro::Task<QStringList> GuruDiscover::idsInLibrary(QStringList persistentIDs)
{
    const QStringList ids = checkedIDs(persistentIDs);
    if (ids.isEmpty())
        co_return QStringList();
    const QString script = ScriptText::tellMusic({
        u"set found to {}"_s,
        u"repeat with pid in {"_s + quotedList(ids) + u'}',
        u"    if (count of (tracks of library playlist 1 of source 1 whose persistent ID is (pid as text))) > 0 then set end of found to (pid as text)"_s,
        u"end repeat"_s,
        u"return found"_s,
    });
    co_return co_await AppleScriptRunner::shared().run<QStringList>(script, [](const AppleEventDescriptor &reply) {
        QStringList found;
        for (const AppleEventDescriptor &item : listItems(reply))
            found.append(stringOrEmpty(item));
        return found;
    });
}

QCoro::Task<QList<Track>> GuruDiscover::playlistTracks(QString name)
{
    co_return co_await readPlaylist(u"user playlist "_s + quoted(name) + u" of source 1"_s);
}

QCoro::Task<QList<Track>> GuruDiscover::playlistTracksByID(QString persistentID)
{
    if (!MusicWriter::isPersistentID(persistentID))
        co_return QList<Track>();
    co_return co_await readPlaylist(u"(first user playlist of source 1 whose persistent ID is "_s + quoted(persistentID)
                                    + u')');
}

QCoro::Task<QList<Track>> GuruDiscover::readPlaylist(QString reference)
{
    const QString script = ScriptText::tellMusic({
        u"if not (exists "_s + reference + u") then return {}"_s,
        u"tell "_s + reference
            + u" to return {persistent ID of every track, name of every track, artist of every track, album of every track, duration of every track}"_s,
    });
    co_return co_await AppleScriptRunner::shared().run<QList<Track>>(script, [](const AppleEventDescriptor &reply) {
        const QList<AppleEventDescriptor> columns = listItems(reply);
        QList<Track> tracks;
        if (columns.size() != 5)
            return tracks;
        QList<QList<AppleEventDescriptor>> cells;
        for (const AppleEventDescriptor &column : columns)
            cells.append(listItems(column));
        const qsizetype rows = cells[0].size();
        for (const auto &column : cells)
            if (column.size() != rows)
                return tracks;
        for (qsizetype i = 0; i < rows; ++i) {
            Track t;
            t.id = stringOrEmpty(cells[0][i]);
            t.title = stringOrEmpty(cells[1][i]);
            t.artist = stringOrEmpty(cells[2][i]);
            t.album = stringOrEmpty(cells[3][i]);
            t.duration = realOrZero(cells[4][i]);
            tracks.append(t);
        }
        return tracks;
    });
}

bool GuruDiscover::holdsSongsInOrder(const QList<std::pair<QString, QString>> &titlesAndArtists,
                                     const QList<CatalogCandidate> &songs)
{
    if (titlesAndArtists.isEmpty())
        return false;
    qsizetype next = 0;
    for (const auto &[title, artist] : titlesAndArtists) {
        while (next < songs.size()
               && !(CatalogMatcher::titleSimilarity(songs[next].title, title) >= 0.9
                    && CatalogMatcher::artistSimilarity(songs[next].artist, artist) >= 0.8))
            ++next;
        if (next == songs.size())
            return false;
        ++next;
    }
    return true;
}

QCoro::Task<std::pair<QString, int>> GuruDiscover::findPlaylist(QString name, QString persistentID,
                                                                QList<CatalogCandidate> songs)
{
    if (!persistentID.isEmpty() || songs.isEmpty()) {
        const QString found = persistentID.isEmpty()
            ? u"every user playlist of source 1 whose name is "_s + quoted(name)
            : u"every user playlist of source 1 whose persistent ID is "_s + quoted(persistentID);
        const QString script = ScriptText::tellMusic({
            u"set found to ("_s + found + u')',
            u"if (count of found) is 0 then return {\"\", 0}"_s,
            u"set p to item 1 of found"_s,
            u"return {persistent ID of p, count of tracks of p}"_s,
        });
        co_return co_await AppleScriptRunner::shared().run<std::pair<QString, int>>(script, [](const AppleEventDescriptor &reply) {
            const QList<AppleEventDescriptor> items = listItems(reply);
            if (items.size() != 2)
                return std::pair<QString, int>();
            return std::pair<QString, int>(stringOrEmpty(items[0]), integerOrZero(items[1]));
        });
    }
    // Every playlist of that name with its songs' titles and artists: the one holding the
    // songs asked for is the engine's.
    using Named = std::pair<QString, QList<std::pair<QString, QString>>>; // persistent ID, songs
    const QString script = ScriptText::tellMusic({
        u"set found to (every user playlist of source 1 whose name is "_s + quoted(name) + u')',
        u"set out to {}"_s,
        u"repeat with p in found"_s,
        u"    set end of out to {persistent ID of p, name of every track of p, artist of every track of p}"_s,
        u"end repeat"_s,
        u"return out"_s,
    });
    const QList<Named> named = co_await AppleScriptRunner::shared().run<QList<Named>>(script, [](const AppleEventDescriptor &reply) {
        QList<Named> playlists;
        for (const AppleEventDescriptor &entry : listItems(reply)) {
            const QList<AppleEventDescriptor> parts = listItems(entry);
            if (parts.size() != 3)
                continue;
            const QList<AppleEventDescriptor> titles = listItems(parts[1]);
            const QList<AppleEventDescriptor> artists = listItems(parts[2]);
            if (titles.size() != artists.size())
                continue;
            Named playlist{stringOrEmpty(parts[0]), {}};
            for (qsizetype i = 0; i < titles.size(); ++i)
                playlist.second.append({stringOrEmpty(titles[i]), stringOrEmpty(artists[i])});
            playlists.append(playlist);
        }
        return playlists;
    });
    // The fullest wins: another list may hold the first of those songs in their order
    // (the user's, made meanwhile) while the engine's own brings them all. Of lists as
    // full as each other the first stays chosen.
    std::pair<QString, int> fullest;
    for (const auto &[persistentID, songsHeld] : named)
        if (MusicWriter::isPersistentID(persistentID) && int(songsHeld.size()) > fullest.second
            && holdsSongsInOrder(songsHeld, songs))
            fullest = {persistentID, int(songsHeld.size())};
    co_return fullest;
}

QCoro::Task<QString> GuruDiscover::nameOfItsOwn(QString persistentID, QString name, QString prefix)
{
    const QPointer<GuruDiscover> self(this);
    const QString count = ScriptText::tellMusic(
        {u"return count of (every user playlist of source 1 whose name is "_s + quoted(name) + u')'});
    const int sharing = co_await AppleScriptRunner::shared().run<int>(count, [](const AppleEventDescriptor &reply) {
        return integerOrZero(reply);
    });
    throwIfGone(self);
    if (sharing <= 1 || !MusicWriter::isPersistentID(persistentID))
        co_return name;
    const QString fresh = co_await freePlaylistName(prefix);
    throwIfGone(self);
    const QString rename = ScriptText::tellMusic({u"set name of (first user playlist of source 1 whose persistent ID is "_s
                                                  + quoted(persistentID) + u") to "_s + quoted(fresh)});
    co_await AppleScriptRunner::shared().run<void>(rename, ignoreReply());
    throwIfGone(self);
    recordOwnPlaylist(persistentID, fresh);
    co_return fresh;
}

QCoro::Task<GuruDiscover::ArrivedPlaylist> GuruDiscover::waitForNewPlaylist(QString name, int count, Progress progress,
                                                                            QList<CatalogCandidate> songs)
{
    constexpr qint64 limitMs = 180'000;
    constexpr qint64 partialAfterMs = 30'000;
    const QDateTime start = m_clock->now();
    const std::function<qint64()> passed = [this, &start] { return start.msecsTo(m_clock->now()); };
    int last = 0;
    bool arrived = false;
    QString id;
    const QPointer<GuruDiscover> self(this);
    // With songs to compare, every check looks at every playlist of that name again: the
    // list chosen is the fullest at the moment the wait ends, never merely the first seen.
    const bool byName = !songs.isEmpty();
    while (passed() < limitMs) {
        const QString followed = byName ? QString() : id;
        const std::pair<QString, int> found = co_await findPlaylist(name, followed, songs);
        throwIfGone(self);
        const QString &foundID = found.first;
        const int n = found.second;
        if ((byName || id.isEmpty()) && MusicWriter::isPersistentID(foundID))
            id = foundID;
        last = foundID.isEmpty() ? 0 : n;
        if (last >= count) {
            if (last < 1)
                throw PlaylistError::notArrived(name);
            arrived = true;
            break;
        }
        if (last > 0 && passed() > partialAfterMs) {
            arrived = true;
            break;
        }
        const qint64 seconds = passed() / 1000;
        if (seconds >= 10 && progress)
            progress(u"Waiting for iCloud to bring the playlist to Music… "_s + QString::number(seconds) + u" s"_s);
        co_await m_clock->sleep(2000);
        throwIfGone(self);
    }
    if (!arrived || id.isEmpty())
        throw PlaylistError::notArrived(name);
    ArrivedPlaylist playlist;
    playlist.persistentID = id;
    playlist.tracks = co_await playlistTracksByID(id);
    throwIfGone(self);
    if (playlist.tracks.isEmpty())
        throw PlaylistError::notArrived(name);
    co_return playlist;
}

QCoro::Task<QList<Track>> GuruDiscover::waitForPlaylist(QString name, int count, Progress progress)
{
    const ArrivedPlaylist arrived = co_await waitForNewPlaylist(std::move(name), count, std::move(progress));
    co_return arrived.tracks;
}

void GuruDiscover::learnCatalogIDs(const QList<Track> &tracks, const QList<DiscoverCandidate> &candidates)
{
    if (tracks.size() == candidates.size()) {
        for (qsizetype i = 0; i < tracks.size(); ++i)
            setCatalogID(tracks[i].id, candidates[i].song.id);
        return;
    }
    for (const Track &track : tracks) {
        for (const DiscoverCandidate &c : candidates) {
            if (CatalogMatcher::titleSimilarity(c.song.title, track.title) >= 0.9
                && CatalogMatcher::artistSimilarity(c.song.artist, track.artist) >= 0.8) {
                setCatalogID(track.id, c.song.id);
                break;
            }
        }
    }
}

QCoro::Task<QStringList> GuruDiscover::playlistNamesStartingWith(QString prefix)
{
    const QString script = ScriptText::tellMusic(
        {u"return name of (every user playlist of source 1 whose name starts with "_s + quoted(prefix) + u')'});
    co_return co_await AppleScriptRunner::shared().run<QStringList>(script, [](const AppleEventDescriptor &reply) {
        QStringList names;
        for (const AppleEventDescriptor &item : listItems(reply))
            names.append(stringOrEmpty(item));
        return names;
    });
}

void GuruDiscover::joinLibrary(const QStringList &persistentIDs, const QList<Track> &songs)
{
    for (const QString &id : persistentIDs) {
        m_leftLibrary.remove(id);
        if (m_host && m_host->tracks().contains(id))
            continue;
        m_joinedLibrary.insert(id);
        const auto song = std::find_if(songs.cbegin(), songs.cend(), [&id](const Track &t) { return t.id == id; });
        if (song != songs.cend())
            m_joinedSongs.insert(id, *song);
    }
    relinkToLibrary();
}

std::optional<Track> GuruDiscover::joinedSong(const QString &persistentID) const
{
    if (!m_joinedLibrary.contains(persistentID))
        return std::nullopt;
    const auto song = m_joinedSongs.constFind(persistentID);
    return song == m_joinedSongs.cend() ? std::nullopt : std::optional(*song);
}

std::optional<Track> GuruDiscover::librarySong(const DiscoverCandidate &candidate) const
{
    if (!candidate.libraryID || !m_host || m_leftLibrary.contains(*candidate.libraryID))
        return std::nullopt;
    const QString &id = *candidate.libraryID;
    if (const auto song = m_host->tracks().constFind(id); song != m_host->tracks().cend())
        return *song;
    if (m_joinedLibrary.contains(id))
        if (const auto song = m_joinedSongs.constFind(id); song != m_joinedSongs.cend())
            return *song;
    return std::nullopt;
}

// ---- Play.

QCoro::Task<GuruDiscover::PlayOutcome> GuruDiscover::play(Progress progress)
{
    GuruHost *host = m_host;
    // The catalogue picks: those not (or no longer) in the library. A library-only pick
    // has no catalogue ID to send and is left out.
    QList<DiscoverCandidate> picks;
    for (const DiscoverCandidate &c : m_list)
        if (!librarySong(c) && isCatalogID(c.song.id))
            picks.append(c);

    QList<Track> songs;
    if (!picks.isEmpty()) {
        const QPointer<GuruDiscover> self(this);
        const QString name = co_await freePlaylistName(discoverPrefix + u' ');
        throwIfGone(self);
        const QString description = u"Tavorin Guru Discover: "_s + poolSeedsDescription() + u". Replaced at each Play."_s;
        QStringList ids;
        for (const DiscoverCandidate &c : picks)
            ids.append(c.song.id);
        InFlight inFlight(this, m_inFlightPlaylists, name);
        co_await m_catalog->createPlaylist(name, description, ids);
        throwIfGone(self);
        QList<CatalogCandidate> asked;
        for (const DiscoverCandidate &c : picks)
            asked.append(c.song);
        const ArrivedPlaylist arrived = co_await waitForNewPlaylist(name, int(ids.size()), progress, asked);
        throwIfGone(self);
        songs = arrived.tracks;
        recordOwnPlaylist(arrived.persistentID, name);

        // Only the playlists the engine made and recorded by persistent ID go, whatever
        // they are called now, never one of a play still waiting for its own (it has no
        // ID recorded yet) nor the one just made. The new list takes the plain name only
        // when no playlist keeps it after the tidy: one the engine never recorded (the
        // user's own, made with that very name, or one left by an earlier install) stays,
        // and the new list keeps its own name so that nothing reading by name can take
        // the one for the other. The new list is found by its persistent ID throughout.
        QStringList old;
        const QMap<QString, QString> own = ownPlaylists();
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            if (it.key() != arrived.persistentID && it.value().startsWith(discoverPrefix)
                && !m_inFlightPlaylists.contains(it.value()))
                old.append(it.key());
        const QString made = u"(first user playlist of source 1 whose persistent ID is "_s + quoted(arrived.persistentID) + u')';
        const QString tidy = ScriptText::tellMusic({
            u"repeat with p in {"_s + quotedList(old) + u'}',
            u"    try"_s,
            u"        delete (every user playlist of source 1 whose persistent ID is (p as text))"_s,
            u"    end try"_s,
            u"end repeat"_s,
            u"if (count of (every user playlist of source 1 whose name is "_s + quoted(discoverPrefix) + u")) > 0 then return false"_s,
            u"set name of "_s + made + u" to "_s + quoted(discoverPrefix),
            u"return true"_s,
        });
        QString holding = name;
        try {
            const bool renamed = co_await AppleScriptRunner::shared().run<bool>(
                tidy, [](const AppleEventDescriptor &reply) { return booleanOrFalse(reply); });
            forgetOwnPlaylists(old);
            if (renamed)
                holding = discoverPrefix;
            else
                holding = co_await nameOfItsOwn(arrived.persistentID, name, discoverPrefix + u' ');
            recordOwnPlaylist(arrived.persistentID, holding);
        } catch (const Error &error) {
            if (!isCalledOffByQuit(error))
                tellFailed(QtCriticalMsg, "tidy/rename", error.description());
        }
        throwIfGone(self);
        for (const Track &song : songs)
            TwinQueue::setSourcePlaylist(song.id, holding);
        learnCatalogIDs(songs, picks);
        QHash<QString, const DiscoverCandidate *> pickByID;
        for (const DiscoverCandidate &c : picks)
            if (!pickByID.contains(c.song.id))
                pickByID.insert(c.song.id, &c);
        for (const Track &song : songs) {
            const auto catalogID = m_catalogByPID.constFind(song.id);
            if (catalogID == m_catalogByPID.cend() || !pickByID.contains(*catalogID))
                continue;
            if (const auto url = safeRemoteURL(pickByID.value(*catalogID)->song.artworkURL); url && host->artworkCache())
                host->artworkCache()->setRemoteURL(*url, song.id);
        }
    }

    QHash<QString, Track> byCatalogID;
    for (const Track &song : songs)
        if (const auto catalogID = m_catalogByPID.constFind(song.id); catalogID != m_catalogByPID.cend())
            byCatalogID.insert(*catalogID, song);
    QList<Track> order;
    QSet<QString> ordered;
    for (const DiscoverCandidate &c : m_list) {
        std::optional<Track> track = librarySong(c);
        if (!track && byCatalogID.contains(c.song.id))
            track = byCatalogID.value(c.song.id);
        if (track) {
            order.append(*track);
            ordered.insert(track->id);
        }
    }
    for (const Track &song : songs)
        if (!ordered.contains(song.id))
            order.append(song);
    if (host->engine())
        host->engine()->startReviewList(u"Guru Discover: "_s + leadSeedTitle(), order);

    PlayOutcome outcome;
    outcome.summary = u"Playing "_s + Plural::count(order.size(), u"song"_s);
    QStringList songIDs;
    for (const Track &song : songs)
        songIDs.append(song.id);
    const QPointer<GuruDiscover> self(this);
    try {
        const QStringList inLibrary = co_await idsInLibrary(songIDs);
        throwIfGone(self);
        // While the library loads the model does not know the user's own songs, and
        // offering "added" songs for removal could remove them.
        // Songs an earlier save or play brought into the library came back as they were:
        // this play added them no more.
        if (host->libraryIsLoaded()) {
            for (const QString &id : inLibrary)
                if (!host->tracks().contains(id) && !m_joinedLibrary.contains(id))
                    outcome.addedToLibrary.append(id);
            joinLibrary(inLibrary, songs);
        }
    } catch (const Error &error) {
        // The list already plays: what failed is only the check of what the player added.
        outcome.warning = error.description();
    }
    co_return outcome;
}

// ---- Save.

QCoro::Task<GuruDiscover::SaveOutcome> GuruDiscover::save(QString name, QSet<QString> libraryIDs, Progress progress)
{
    FeatureUsage::shared().record(FeatureID::guruPlaylist);
    QStringList ids;
    for (const DiscoverCandidate &c : m_list)
        if (isCatalogID(c.song.id))
            ids.append(c.song.id);
    const qsizetype total = m_list.size();
    if (ids.isEmpty())
        throw PlaylistError::nothingToSave();
    // Known as under way until the playlist is in the player, however the save ends.
    const quint64 run = ++m_saveRuns;
    m_savesUnderWay.insert(run, SaveUnderWay{name, int(ids.size()), false});
    const auto ended = qScopeGuard([engine = QPointer<GuruDiscover>(this), run] {
        if (engine)
            engine->m_savesUnderWay.remove(run);
    });
    // An older playlist of that name would be taken for the new one by the wait and the
    // pairing of songs.
    const QString exists = ScriptText::tellMusic({u"return exists user playlist "_s + quoted(name) + u" of source 1"_s});
    const QPointer<GuruDiscover> self(this);
    const bool taken = co_await AppleScriptRunner::shared().run<bool>(exists, [](const AppleEventDescriptor &r) { return booleanOrFalse(r); });
    throwIfGone(self);
    if (taken)
        throw PlaylistError::nameTaken(name);
    // Songs an earlier play or save already brought into the library come back under the
    // persistent IDs the engine learned then; the app's library may not hold them yet, and
    // this save adds them no more.
    QStringList known;
    for (auto it = m_catalogByPID.cbegin(); it != m_catalogByPID.cend(); ++it)
        if (ids.contains(it.value()))
            known.append(it.key());
    const QStringList inLibraryBefore = co_await idsInLibrary(known);
    throwIfGone(self);
    // From here on the catalogue may have the playlist, whatever this run comes to.
    m_savesUnderWay[run].requested = true;
    co_await m_catalog->createPlaylist(name, u"Made by Tavorin Guru Discover from "_s + poolSeedsDescription(), ids);
    throwIfGone(self);
    QList<CatalogCandidate> asked;
    for (const DiscoverCandidate &c : m_list)
        if (isCatalogID(c.song.id))
            asked.append(c.song);
    const ArrivedPlaylist arrived = co_await waitForNewPlaylist(name, int(ids.size()), progress, asked);
    const QList<Track> &songs = arrived.tracks;
    throwIfGone(self);
    // The playlist is in the player: what follows only reads what the save brought in.
    m_savesUnderWay.remove(run);
    QList<DiscoverCandidate> picks;
    for (const DiscoverCandidate &c : m_list)
        if (isCatalogID(c.song.id))
            picks.append(c);
    learnCatalogIDs(songs, picks);
    QStringList songIDs;
    for (const Track &song : songs)
        songIDs.append(song.id);
    SaveOutcome outcome;
    const QStringList inLibrary = co_await idsInLibrary(songIDs);
    throwIfGone(self);
    for (const QString &id : inLibrary)
        if (!libraryIDs.contains(id) && !inLibraryBefore.contains(id))
            outcome.addedToLibrary.append(id);
    joinLibrary(inLibrary, songs);
    outcome.message = u"Saved \""_s + name + u"\" with "_s + Plural::count(ids.size(), u"song"_s);
    if (ids.size() < total)
        outcome.message += u" ("_s + QString::number(total - ids.size()) + u" of your songs aren't in Apple Music, so left out)"_s;
    co_return outcome;
}

// ---- Play Next.

QCoro::Task<QString> GuruDiscover::playNext(DiscoverCandidate candidate)
{
    GuruHost *host = m_host;
    QueueEngine *engine = host->engine();
    if (const std::optional<Track> song = librarySong(candidate)) {
        engine->playNext(*song);
        co_return u"Plays next: "_s + song->title;
    }
    if (!isCatalogID(candidate.song.id))
        throw PlaylistError::nothingToSave();

    const QMap<QString, QString> sources = TwinQueue::sourcePlaylists();
    for (auto it = m_catalogByPID.cbegin(); it != m_catalogByPID.cend(); ++it) {
        if (it.value() != candidate.song.id || !sources.contains(it.key()))
            continue;
        const QString pid = it.key();
        QList<Track> queued = engine->upcoming();
        if (engine->current())
            queued.append(*engine->current());
        for (const Track &song : queued) {
            if (song.id == pid) {
                engine->playNext(song);
                co_return u"Plays next: "_s + song.title;
            }
        }
        QList<Track> held;
        const QPointer<GuruDiscover> self(this);
        try {
            // The engine's own playlist is read by its persistent ID: another of the same
            // name may be the user's.
            const QString holderID = ownPlaylists().key(sources.value(pid));
            if (holderID.isEmpty())
                held = co_await playlistTracks(sources.value(pid));
            else
                held = co_await playlistTracksByID(holderID);
        } catch (const Error &) {
            // The playlist is gone or unreadable: a new one is made below.
        }
        throwIfGone(self);
        {
            for (const Track &song : held) {
                if (song.id == pid) {
                    engine->playNext(song);
                    co_return u"Plays next: "_s + song.title;
                }
            }
        }
        break;
    }

    const QPointer<GuruDiscover> self(this);
    const QString name = co_await freePlaylistName(nextPrefix + u' ');
    throwIfGone(self);
    Track song;
    {
        InFlight inFlight(this, m_inFlightPlaylists, name);
        const QStringList ids{candidate.song.id};
        co_await m_catalog->createPlaylist(name, u"Tavorin Guru Discover: Play Next. Removed when played."_s, ids);
        throwIfGone(self);
        const QList<CatalogCandidate> asked{candidate.song};
        const ArrivedPlaylist arrived = co_await waitForNewPlaylist(name, 1, Progress(), asked);
        throwIfGone(self);
        const QList<Track> &songs = arrived.tracks;
        if (songs.isEmpty())
            throw PlaylistError::notArrived(name);
        recordOwnPlaylist(arrived.persistentID, name);
        QString holding = name;
        try {
            holding = co_await nameOfItsOwn(arrived.persistentID, name, nextPrefix + u' ');
        } catch (const Error &error) {
            if (!isCalledOffByQuit(error))
                tellFailed(QtWarningMsg, "Play Next rename", error.description());
        }
        throwIfGone(self);
        song = songs.first();
        TwinQueue::setSourcePlaylist(song.id, holding);
        setCatalogID(song.id, candidate.song.id);
        if (const auto url = safeRemoteURL(candidate.song.artworkURL); url && host->artworkCache())
            host->artworkCache()->setRemoteURL(*url, song.id);
        engine->playNext(song);
    }
    co_await tidyNextPlaylists();
    co_return u"Plays next: "_s + song.title;
}

QCoro::Task<> GuruDiscover::tidyNextPlaylists()
{
    QueueEngine *engine = m_host ? m_host->engine() : nullptr;
    QList<Track> queued = engine ? engine->upcoming() : QList<Track>();
    if (engine && engine->current())
        queued.append(*engine->current());
    const QMap<QString, QString> sources = TwinQueue::sourcePlaylists();
    QStringList keep;
    for (const Track &song : queued) {
        const QString name = sources.value(song.id);
        if (name.startsWith(nextPrefix) && !keep.contains(name))
            keep.append(name);
    }
    // Only the engine's own playlists, by persistent ID: one of the user's with the same
    // name is never deleted.
    QStringList gone;
    const QMap<QString, QString> own = ownPlaylists();
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        if (it.value().startsWith(nextPrefix) && !keep.contains(it.value()) && !m_inFlightPlaylists.contains(it.value()))
            gone.append(it.key());
    if (gone.isEmpty())
        co_return;
    const QString script = ScriptText::tellMusic({
        u"repeat with p in {"_s + quotedList(gone) + u'}',
        u"    try"_s,
        u"        delete (every user playlist of source 1 whose persistent ID is (p as text))"_s,
        u"    end try"_s,
        u"end repeat"_s,
    });
    try {
        co_await AppleScriptRunner::shared().run<void>(script, ignoreReply());
        forgetOwnPlaylists(gone);
    } catch (const Error &error) {
        if (!isCalledOffByQuit(error))
            tellFailed(QtCriticalMsg, "Play Next tidy", error.description());
    }
}

// ---- Removal.

QCoro::Task<QStringList> GuruDiscover::deleteLibraryTracks(QStringList persistentIDs)
{
    // Only well-formed persistent IDs reach the script that deletes songs.
    const QStringList ids = checkedIDs(persistentIDs);
    const QStringList before = co_await idsInLibrary(ids);
    const QString script = ScriptText::tellMusic({
        u"repeat with pid in {"_s + quotedList(ids) + u'}',
        u"    try"_s,
        u"        delete (every track of library playlist 1 of source 1 whose persistent ID is (pid as text))"_s,
        u"    end try"_s,
        u"end repeat"_s,
    });
    const QPointer<GuruDiscover> self(this);
    co_await AppleScriptRunner::shared().run<void>(script, ignoreReply());
    const QStringList after = co_await idsInLibrary(before);
    QStringList removed;
    for (const QString &id : before)
        if (!after.contains(id))
            removed.append(id);
    // The picks of those songs no longer show as the user's, though the app's library
    // still holds them until it is read anew.
    if (self && !removed.isEmpty()) {
        for (const QString &id : removed) {
            m_joinedLibrary.remove(id);
            m_joinedSongs.remove(id);
            m_leftLibrary.insert(id);
        }
        relinkToLibrary();
    }
    co_return removed;
}
