#pragma once

#include "discovercandidate.h"
#include "discovercatalog.h"
#include "discoveroptions.h"
#include "error.h"
#include "gurulibraryadds.h"
#include "similartrackssource.h"
#include "track.h"
#include "tracksbyid.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <utility>

class Clock;
class GuruHost;

Q_DECLARE_LOGGING_CATEGORY(discoverLog) // "com.velstrad.Tavorin.Discover"

// Guru Discover: from one or more seed songs it gathers candidates from the catalogue's
// similar artists, Last.fm's similar tracks and the user's own songs by the artists those
// named, ranks them into a list and a reserve under the user's options, lets the user
// steer the list, and plays or saves it through playlists it makes in the player.
//
// Lives on the GUI thread; every wait (a web request, a player script, the pause of the
// playlist wait) suspends a task there. The clock gives the playlist wait its time, so
// tests run it in virtual time. Reaches the app model through its GuruHost and the web
// services through its catalogue and similar-tracks sources; without them it finds
// nothing and says so.
class GuruDiscover : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QString status READ statusText NOTIFY statusChanged)
    Q_PROPERTY(int ring READ ring NOTIFY ringChanged)
    Q_PROPERTY(bool nothingFurther READ nothingFurther NOTIFY nothingFurtherChanged)
    Q_PROPERTY(bool foundNothing READ foundNothing NOTIFY foundNothingChanged)
    Q_PROPERTY(bool fillWindow READ fillWindow WRITE setFillWindow NOTIFY fillWindowChanged)
    Q_PROPERTY(int effectiveLength READ effectiveLength NOTIFY effectiveLengthChanged)
    Q_PROPERTY(QString seedsDescription READ seedsDescription NOTIFY seedsChanged)
    Q_PROPERTY(GuruLibraryAdds *libraryAdds READ libraryAdds CONSTANT)
    Q_PROPERTY(bool growLibraryDismissed READ growLibraryDismissed WRITE setGrowLibraryDismissed NOTIFY
                   growLibraryDismissedChanged)

public:
    // One seed song.
    struct Seed
    {
        QString title;
        QString artist;
        QString album;
        double duration = 0.0;
        std::optional<int> year;
        std::optional<QString> catalogID;
        std::optional<QString> trackID; // the library song; none for a catalogue song
        friend bool operator==(const Seed &, const Seed &) = default;
    };

    // An artist whose songs the user rates low.
    struct LowRatedArtist
    {
        QString key;
        QString name;
        int rated = 0;
        double average = 0.0; // stars
        friend bool operator==(const LowRatedArtist &, const LowRatedArtist &) = default;
    };

    // A library artist related to the seeds, with what its songs are given.
    struct LibraryArtist
    {
        double sim = 0.0;
        QString reason;
        friend bool operator==(const LibraryArtist &, const LibraryArtist &) = default;
    };

    struct ScoreRange
    {
        double lower = 0.0;
        double upper = 1.0;
        friend bool operator==(const ScoreRange &, const ScoreRange &) = default;
    };

    // A catalogue failure that concerns the service, not one song: no further request of
    // the run can do better, so the run stops there and says what happened.
    enum class Trouble { timeout, unreachable, notAllowed };
    // The trouble a failed catalogue request shows; nothing for a failure of its own.
    [[nodiscard]] static std::optional<Trouble> troubleOf(const std::exception_ptr &error);
    // What happened ("Apple Music can't be reached").
    [[nodiscard]] static QString troubleTitle(Trouble trouble);
    // What to do about it.
    [[nodiscard]] static QString troubleAdvice(Trouble trouble);

    // The failures of play, save and Play Next that the engine finds itself.
    class PlaylistError : public Error
    {
    public:
        enum class Kind { notArrived, nothingToSave, nameTaken };
        [[nodiscard]] static PlaylistError notArrived(QString name) { return {Kind::notArrived, std::move(name)}; }
        [[nodiscard]] static PlaylistError nothingToSave() { return {Kind::nothingToSave, {}}; }
        [[nodiscard]] static PlaylistError nameTaken(QString name) { return {Kind::nameTaken, std::move(name)}; }
        [[nodiscard]] Kind kind() const { return m_kind; }
        [[nodiscard]] const QString &name() const { return m_name; }
        [[nodiscard]] QString description() const override;

    private:
        PlaylistError(Kind kind, QString name) : m_kind(kind), m_name(std::move(name)) {}
        Kind m_kind;
        QString m_name;
    };

    // What playing the list did.
    struct PlayOutcome
    {
        QStringList addedToLibrary; // songs the player added to the library on its own
        QString summary;            // "Playing N songs"
        // The list plays, but the check of what the player added failed: its description.
        std::optional<QString> warning;
    };

    struct SaveOutcome
    {
        QStringList addedToLibrary;
        QString message;
    };

    // A save of the list whose playlist has not reached the player yet: what a quit would
    // leave of it.
    struct SaveUnderWay
    {
        QString name;
        int songs = 0;
        // The playlist was asked of the catalogue, so it may still come to the player.
        bool requested = false;
        friend bool operator==(const SaveUnderWay &, const SaveUnderWay &) = default;
    };

    // What a pool holds and leaves out, for the "Why these songs" view.
    struct Breakdown
    {
        int found = 0;
        QList<std::pair<DiscoverSource, int>> bySource;
        QList<std::pair<QString, int>> leftOut;
        int fit = 0;
        int shown = 0;
        int shownNew = 0;
        int shownOwned = 0;
        QList<std::pair<DiscoverSource, int>> shownBySource;
        int waiting = 0;
        QStringList dislikedArtists;
    };

    using Progress = std::function<void(const QString &)>;

    // The clock must outlive the engine. Reads the options and the fill choice from the
    // settings.
    explicit GuruDiscover(Clock *clock, QObject *parent = nullptr);
    ~GuruDiscover() override;

    // ---- Collaborators (not owned; they must outlive their use).
    void setHost(GuruHost *host) { m_host = host; }
    void setCatalog(DiscoverCatalog *catalog) { m_catalog = catalog; }
    void setSimilarTracks(SimilarTracksSource *source) { m_similar = source; }
    [[nodiscard]] GuruHost *host() const { return m_host; }
    [[nodiscard]] DiscoverCatalog *catalog() const { return m_catalog; }
    [[nodiscard]] Clock *clock() const { return m_clock; }
    // Add to Library of the picks, with the record of the songs being added.
    [[nodiscard]] GuruLibraryAdds *libraryAdds() const { return m_libraryAdds; }
    // Re-rankings draw from this generator; seeded from the system's entropy unless a
    // caller wants a repeatable run.
    void seedRandom(quint64 seed) { m_random.seed(seed); }

    // ---- State.
    [[nodiscard]] const QList<Seed> &seeds() const { return m_seeds; }
    [[nodiscard]] const DiscoverOptions &options() const { return m_options; }
    void setOptions(const DiscoverOptions &options);
    [[nodiscard]] const QList<DiscoverCandidate> &list() const { return m_list; }
    [[nodiscard]] const QList<DiscoverCandidate> &reserve() const { return m_reserve; }
    [[nodiscard]] const QSet<QString> &pinned() const { return m_pinned; }
    [[nodiscard]] bool isWorking() const { return m_isWorking; }
    [[nodiscard]] const std::optional<QString> &status() const { return m_status; }
    [[nodiscard]] QString statusText() const { return m_status.value_or(QString()); }
    [[nodiscard]] const QList<DiscoverCandidate> &pool() const { return m_pool; }
    [[nodiscard]] const QList<Seed> &poolSeeds() const { return m_poolSeeds; }
    [[nodiscard]] const DiscoverContext &context() const { return m_context; }
    [[nodiscard]] int ring() const { return m_ring; }
    [[nodiscard]] bool nothingFurther() const { return m_nothingFurther; }
    [[nodiscard]] bool foundNothing() const { return m_foundNothing; }
    // What kept the last run from the catalogue; nothing when it answered.
    [[nodiscard]] const std::optional<Trouble> &trouble() const { return m_trouble; }
    [[nodiscard]] const QMap<QString, QString> &seedCatalogIDs() const { return m_seedCatalogIDs; }
    [[nodiscard]] const QMap<QString, LibraryArtist> &libraryArtists() const { return m_libraryArtists; }
    [[nodiscard]] bool fillWindow() const { return m_fillWindow; }
    void setFillWindow(bool on);
    [[nodiscard]] const std::optional<int> &fillCount() const { return m_fillCount; }
    // Persistent ID -> catalogue ID of songs the engine put into the player's playlists.
    [[nodiscard]] const QMap<QString, QString> &catalogByPID() const { return m_catalogByPID; }
    // Songs a save or play brought into the player's library that the app's library holds
    // only once it is read anew.
    [[nodiscard]] const QSet<QString> &joinedLibrary() const { return m_joinedLibrary; }
    // Such a song as the player gave it, when it is one.
    [[nodiscard]] std::optional<Track> joinedSong(const QString &persistentID) const;
    // The library song a pick stands for, as soon as the pick shows as the user's: the
    // app's library song, or a song a save or play brought into the player's library.
    [[nodiscard]] std::optional<Track> librarySong(const DiscoverCandidate &candidate) const;
    [[nodiscard]] const std::optional<QUrl> &seedArtworkURL() const { return m_seedArtworkURL; }
    [[nodiscard]] const ScoreRange &scoreRange() const { return m_scoreRange; }

    // ---- Seeds, reset, fitting (the engine state).
    void setSeeds(const QList<Track> &songs);
    void discoverFrom(const DiscoverCandidate &candidate);
    // Keep This List: the seeds the pool was gathered for become the seeds again.
    void keepPoolSeeds();
    void reset();
    // Adds the entries whose persistent ID is not known yet; known ones stay.
    void mergeCatalogIDs(const QMap<QString, QString> &catalogIDs);
    [[nodiscard]] int effectiveLength() const;
    void fitToWindow(int count);
    void fillGap(qsizetype at);
    [[nodiscard]] QString seedsDescription() const { return describe(m_seeds); }
    [[nodiscard]] QString poolSeedsDescription() const { return describe(m_poolSeeds); }
    [[nodiscard]] QString leadSeedTitle() const;
    [[nodiscard]] bool poolIsForOtherSeeds() const;
    [[nodiscard]] QString resultsSummary() const;
    void updateScoreRange();

    // ---- The Discover run and the library context.
    QCoro::Task<> discover(bool fresh);
    [[nodiscard]] DiscoverContext buildContext() const;
    [[nodiscard]] static bool skipsLowRatedArtists();
    [[nodiscard]] static QSet<QString> allowedArtists();
    [[nodiscard]] static QList<LowRatedArtist> lowRatedArtists(const TracksByID &tracks);
    static void saveAllowedArtists(const QSet<QString> &keys);
    [[nodiscard]] QList<DiscoverCandidate> libraryCandidates() const;
    void linkToLibrary(QList<DiscoverCandidate> &candidates) const;
    // Links the list, reserve and pool to the library as it is now: songs that joined it
    // since they were found (a song added from a card, songs a save or play brought in)
    // show as owned, and songs that left it no longer do; a pick of the user's own that
    // left the library leaves the list.
    void relinkToLibrary();
    // The app's library was read anew (a rescan): it alone says what the library holds.
    void libraryReloaded();
    void rank(double jitter);

    // ---- Gathering.
    struct Gathered
    {
        QList<DiscoverCandidate> candidates;
        std::optional<QString> note;
        // The catalogue failed as a whole: the gathering stopped there.
        std::optional<Trouble> trouble;
    };
    QCoro::Task<Gathered> gather(Seed seed, std::optional<DiscoverSource> as);
    // The catalogue songs of the suggestions, in input order; at most six look-ups at once.
    // A trouble of the catalogue as a whole ends the look-ups; it is put into `trouble`.
    QCoro::Task<QList<std::pair<SimilarTracksSource::Track, CatalogCandidate>>>
    catalogMatches(QList<SimilarTracksSource::Track> tracks, std::optional<Trouble> *trouble = nullptr);
    void noteLibraryArtist(const QString &artist, const QString &reason, double similarity);

    // ---- Search Further.
    QCoro::Task<> discoverFurther();
    QCoro::Task<Gathered> furtherOut(Seed seed);

    // ---- Steering.
    void remove(const QString &id);
    void togglePin(const QString &id);
    void fewerLike(const QString &id);
    void move(const QString &id, const QString &to);
    QCoro::Task<> moreLike(QString id);
    void newPicks();

    // ---- Breakdown and pick strength.
    [[nodiscard]] Breakdown breakdown() const;
    [[nodiscard]] double strength(const DiscoverCandidate &candidate) const;
    [[nodiscard]] QString explanation(const DiscoverCandidate &candidate) const;

    // ---- The player's side: library check, playlist read and wait, catalogue IDs.
    QCoro::Task<QStringList> idsInLibrary(QStringList persistentIDs);
    QCoro::Task<QList<Track>> playlistTracks(QString name);
    // The songs of the user playlist with that persistent ID; none when it is gone.
    QCoro::Task<QList<Track>> playlistTracksByID(QString persistentID);
    // A playlist the engine had made in the cloud library, once it reached the player.
    struct ArrivedPlaylist
    {
        QString persistentID;
        QList<Track> tracks;
    };
    // Waits for the playlist the engine had made of these songs under that name to reach
    // the player. A playlist of that name is taken for it only when its songs are those
    // songs in their order (all of them, or the first to arrive); another of the same name
    // (the user's, made or renamed meanwhile, or one from another device) is left alone
    // and the wait goes on. Of several such lists the fullest is taken: a partial one only
    // once the wait accepts partial lists and no fuller one has come. Without songs to
    // compare, the first playlist of that name is taken and followed by its persistent ID.
    QCoro::Task<ArrivedPlaylist> waitForNewPlaylist(QString name, int count, Progress progress = {},
                                                    QList<CatalogCandidate> songs = {});
    QCoro::Task<QList<Track>> waitForPlaylist(QString name, int count, Progress progress = {});
    // Whether the songs read from a playlist are the songs asked for, in their order: each
    // song is the next of those asked for or a later one (a song the cloud could not
    // bring is missing), matched by title and artist.
    [[nodiscard]] static bool holdsSongsInOrder(const QList<std::pair<QString, QString>> &titlesAndArtists,
                                                const QList<CatalogCandidate> &songs);
    // A name for a new playlist of the engine that no playlist in the player holds yet:
    // the prefix and the time of day, with a number added while the name is taken.
    QCoro::Task<QString> freePlaylistName(QString prefix);
    void learnCatalogIDs(const QList<Track> &tracks, const QList<DiscoverCandidate> &candidates);
    // The names of the user playlists in the player that begin with the prefix.
    QCoro::Task<QStringList> playlistNamesStartingWith(QString prefix);

    // ---- Play, save, Play Next, removal.
    QCoro::Task<PlayOutcome> play(Progress progress);
    QCoro::Task<SaveOutcome> save(QString name, QSet<QString> libraryIDs, Progress progress);
    // The saves whose playlist is not in the player yet, oldest first.
    [[nodiscard]] QList<SaveUnderWay> savesUnderWay() const { return m_savesUnderWay.values(); }
    QCoro::Task<QString> playNext(DiscoverCandidate candidate);
    QCoro::Task<> tidyNextPlaylists();
    // Deletes the library songs; returns those that were there before and are gone after.
    QCoro::Task<QStringList> deleteLibraryTracks(QStringList persistentIDs);

    // The engine's own playlists it has not seen deleted, by persistent ID, each with its
    // name as last set (kept in the settings so that a later run tidies them too). Only
    // these are ever deleted: a playlist the user makes with the same name is not one.
    [[nodiscard]] static QMap<QString, QString> ownPlaylists();
    // Their names.
    [[nodiscard]] static QStringList madePlaylists();

    // The song Grow with Guru starts from: the selected song, else the playing one, else
    // the library song with the highest own rating (a computed one counts 0; among equal
    // ratings the title that sorts last); nothing for an empty library.
    [[nodiscard]] static std::optional<Track> growSeed(const std::optional<Track> &selected,
                                                       const std::optional<Track> &playing,
                                                       const TracksByID &tracks);
    // What the grow card offers: nothing while the library loads, after a failed load or
    // from 1000 songs on; 0 for an empty library; otherwise the number of songs.
    [[nodiscard]] static std::optional<int> smallLibraryCount(bool loading, bool loadFailed, qsizetype songs);
    // Grow with Guru: the song becomes the only seed, unless the first seed already is it.
    void growWithGuru(const Track &song);
    // The user hid the small-library card for good (kept in the settings).
    [[nodiscard]] static bool growLibraryDismissed();
    void setGrowLibraryDismissed(bool dismissed);

    // A catalogue ID is digits only; anything else is never sent or linked.
    [[nodiscard]] static bool isCatalogID(const QString &id);
    // An address the engine hands on for artwork or previews: https and not overlong, or
    // plain http of the loopback web stand-in the app runs against.
    [[nodiscard]] static std::optional<QUrl> safeRemoteURL(const std::optional<QString> &text);

signals:
    void seedsChanged();
    void optionsChanged();
    void listChanged();
    void reserveChanged();
    void pinnedChanged();
    void isWorkingChanged();
    void statusChanged();
    void poolChanged();
    void poolSeedsChanged();
    void contextChanged();
    void ringChanged();
    void nothingFurtherChanged();
    void foundNothingChanged();
    void troubleChanged();
    void seedCatalogIDsChanged();
    void libraryArtistsChanged();
    void fillWindowChanged();
    void fillCountChanged();
    void effectiveLengthChanged();
    void catalogByPIDChanged();
    void seedArtworkURLChanged();
    void scoreRangeChanged();
    void growLibraryDismissedChanged();

private:
    template<class T>
    void assign(T &member, const T &value, void (GuruDiscover::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }
    void setList(const QList<DiscoverCandidate> &list) { assign(m_list, list, &GuruDiscover::listChanged); }
    void setReserve(const QList<DiscoverCandidate> &reserve) { assign(m_reserve, reserve, &GuruDiscover::reserveChanged); }
    void setPinned(const QSet<QString> &pinned) { assign(m_pinned, pinned, &GuruDiscover::pinnedChanged); }
    void setWorking(bool on) { assign(m_isWorking, on, &GuruDiscover::isWorkingChanged); }
    void setStatus(const std::optional<QString> &status) { assign(m_status, status, &GuruDiscover::statusChanged); }
    void setPool(const QList<DiscoverCandidate> &pool) { assign(m_pool, pool, &GuruDiscover::poolChanged); }
    void setPoolSeeds(const QList<Seed> &seeds) { assign(m_poolSeeds, seeds, &GuruDiscover::poolSeedsChanged); }
    void setContext(const DiscoverContext &context) { assign(m_context, context, &GuruDiscover::contextChanged); }
    void setRing(int ring) { assign(m_ring, ring, &GuruDiscover::ringChanged); }
    void setNothingFurther(bool on) { assign(m_nothingFurther, on, &GuruDiscover::nothingFurtherChanged); }
    void setFoundNothing(bool on) { assign(m_foundNothing, on, &GuruDiscover::foundNothingChanged); }
    void setTrouble(const std::optional<Trouble> &trouble) { assign(m_trouble, trouble, &GuruDiscover::troubleChanged); }
    void setLibraryArtists(const QMap<QString, LibraryArtist> &artists)
    {
        assign(m_libraryArtists, artists, &GuruDiscover::libraryArtistsChanged);
    }
    void setSeedArtworkURL(const std::optional<QUrl> &url) { assign(m_seedArtworkURL, url, &GuruDiscover::seedArtworkURLChanged); }
    void setFillCount(const std::optional<int> &count);
    void setCatalogID(const QString &persistentID, const QString &catalogID);
    void excludeID(const QString &id);

    // After Search Further ranked anew: tops the list up to the songs it showed before.
    void keepShownSongs(const QList<DiscoverCandidate> &shown);
    [[nodiscard]] static QString describe(const QList<Seed> &seeds);
    [[nodiscard]] static QString seedKey(const Seed &seed);
    [[nodiscard]] std::optional<QString> leftOut(const DiscoverCandidate &candidate) const;
    void logToQueue(const QString &text) const;
    // The engine's clock's time of day for playlist names: hour, minute, second.
    [[nodiscard]] QString timeOfDay() const;
    // A name for a new playlist of the engine: the prefix and the time of day, with a
    // number added when the engine already made one of that name.
    [[nodiscard]] QString newPlaylistName(const QString &prefix, int from = 1) const;
    // The songs are library songs in the player now (a save or play brought them in):
    // picks of them show as the user's and play as the user's, from the songs as the
    // player's playlist gave them.
    void joinLibrary(const QStringList &persistentIDs, const QList<Track> &songs);
    static void recordOwnPlaylist(const QString &persistentID, const QString &name);
    static void forgetOwnPlaylists(const QStringList &persistentIDs);
    // The persistent ID and song count of the playlist found by its persistent ID once
    // known, else by name: the fullest of that name whose songs are the songs asked for
    // (the first, without songs to compare); an empty ID when there is none.
    QCoro::Task<std::pair<QString, int>> findPlaylist(QString name, QString persistentID, QList<CatalogCandidate> songs);
    // Gives the engine's playlist a name of its own when another playlist shares its name,
    // so that nothing reading a playlist by name takes the other for it. Returns the name
    // the playlist holds afterwards.
    QCoro::Task<QString> nameOfItsOwn(QString persistentID, QString name, QString prefix);
    QCoro::Task<QList<Track>> readPlaylist(QString reference);
    // Persistent IDs that are safe in a script (16 hexadecimal digits), in order.
    [[nodiscard]] static QStringList checkedIDs(const QStringList &ids);

    Clock *m_clock = nullptr;
    GuruLibraryAdds *m_libraryAdds = nullptr;
    GuruHost *m_host = nullptr;
    DiscoverCatalog *m_catalog = nullptr;
    SimilarTracksSource *m_similar = nullptr;

    QList<Seed> m_seeds;
    DiscoverOptions m_options;
    QList<DiscoverCandidate> m_list;
    QList<DiscoverCandidate> m_reserve;
    QSet<QString> m_pinned;
    bool m_isWorking = false;
    std::optional<QString> m_status;
    QList<DiscoverCandidate> m_pool;
    QList<Seed> m_poolSeeds;
    DiscoverContext m_context;
    int m_ring = 0;
    bool m_nothingFurther = false;
    bool m_foundNothing = false;
    std::optional<Trouble> m_trouble;
    QMap<QString, QString> m_seedCatalogIDs;
    QMap<QString, LibraryArtist> m_libraryArtists;
    bool m_fillWindow = true;
    std::optional<int> m_fillCount;
    QMap<QString, QString> m_catalogByPID;
    std::optional<QUrl> m_seedArtworkURL;
    ScoreRange m_scoreRange;
    std::mt19937_64 m_random{std::random_device{}()};
    // Songs the player now holds in its library that a save or play of the engine brought
    // in, and songs the engine deleted from it, until the app's library is read anew.
    QSet<QString> m_joinedLibrary;
    QHash<QString, Track> m_joinedSongs; // of m_joinedLibrary, as the player gave them
    QSet<QString> m_leftLibrary;
    // Names of the engine's playlists that a play or Play Next is still waiting for: a
    // tidy never deletes them.
    QSet<QString> m_inFlightPlaylists;
    // The saves under way by their run, until their playlist is in the player or they end.
    QMap<quint64, SaveUnderWay> m_savesUnderWay;
    quint64 m_saveRuns = 0;
};
