#pragma once

#include "filterengine.h"
#include "filterstate.h"
#include "guru.h"
#include "indexedtrack.h"
#include "namekey.h"
#include "playorder.h"
#include "queuesession.h"
#include "selectionindex.h"
#include "songbits.h"
#include "songpositions.h"
#include "stars.h"
#include "track.h"
#include "tracksbyid.h"
#include "twinqueue.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <type_traits>
#include <vector>

class ArtworkCache;
class Clock;
class Error;

Q_DECLARE_LOGGING_CATEGORY(queueLog) // "com.velstrad.Tavorin.Queue"

// The rolling queue. The player plays one twin playlist (the live one) while Up Next is
// kept here and, once edited, filled into the other twin; shortly before the playing
// song ends the player is switched over under a short fade, so an edit never cuts a
// song. The engine follows the player with ticks, refills Up Next, plays Guru and review
// lists, keeps the activity log and saves, restores and resumes its session.
//
// Lives on the GUI thread. Every operation that talks to the player runs as a link of
// the chain (runChained): strictly one at a time, in the order appended. The timed
// tasks (the wait for a foreign song, the one-second rebuild after edits and the switch
// before a song's end) sleep on the injected clock, hold the engine weakly, check their
// cancellation after every sleep and only append work to the chain. Failures of the
// player never reach callers: they set the status to failed and are logged.
class QueueEngine : public QObject
{
    Q_OBJECT
public:
    enum class StatusKind { failed, idle, running, standingBy };
    Q_ENUM(StatusKind)

    struct Status
    {
        StatusKind kind = StatusKind::idle;
        QString message; // failed only: the error's description
        [[nodiscard]] static Status failed(QString message) { return {StatusKind::failed, std::move(message)}; }
        [[nodiscard]] static Status idle() { return {StatusKind::idle, {}}; }
        [[nodiscard]] static Status running() { return {StatusKind::running, {}}; }
        [[nodiscard]] static Status standingBy() { return {StatusKind::standingBy, {}}; }
        friend bool operator==(const Status &, const Status &) = default;
    };

    // A start waiting for a song the player chose itself to end.
    struct PendingStart
    {
        int slot = 0;                   // the twin already filled, to be played
        QList<Track> list;              // what was filled into it
        QList<Track> lead;              // the songs the start was given to play first
        std::optional<QString> songID;  // the song being waited for
        friend bool operator==(const PendingStart &, const PendingStart &) = default;
    };

    // A start under way, from the click until its list plays, waits for the player's own
    // song to end, or fails: the list it starts with, and whether it may still wait for
    // that song. The views show it in place of the state the start leaves.
    struct Starting
    {
        QList<Track> list;
        bool afterSong = false;
        friend bool operator==(const Starting &, const Starting &) = default;
    };

    // What a Next Song press found when it was pressed: whether a start was shown waiting
    // for the player's song to end or under way, and how many lists had gone live by then.
    struct NextPress
    {
        bool startShown = false;
        quint64 wentLive = 0;
        friend bool operator==(const NextPress &, const NextPress &) = default;
    };

    // What a resume of the saved session would play.
    struct ResumeOffer
    {
        int songs = 0;
        QDateTime savedAt;
        std::optional<QString> label;
        friend bool operator==(const ResumeOffer &, const ResumeOffer &) = default;
    };

    // An operation on the player, run as one link of the chain. It must not throw.
    using Operation = std::function<QCoro::Task<>()>;
    using OptionalTrack = std::optional<Track>;
    using OptionalTracks = std::optional<QList<Track>>;
    using OptionalMatches = std::optional<QList<GuruMatch>>;
    using OptionalSlot = std::optional<int>;
    using OptionalIDs = std::optional<QStringList>;
    using OptionalText = std::optional<QString>;
    using OptionalSession = std::optional<QueueSession>;
    using OptionalPendingStart = std::optional<PendingStart>;
    using OptionalStarting = std::optional<Starting>;
    using IDSet = QSet<QString>;
    using TrackMap = QHash<QString, Track>;
    using TextMap = QHash<QString, QString>;

    // The position in library() of the first song of each persistent ID: a view of the
    // engine's own table, valid while the engine's library is unchanged.
    class LibraryIndex
    {
    public:
        [[nodiscard]] std::optional<qsizetype> find(const QString &id) const { return m_positions->find(*m_songs, id); }
        [[nodiscard]] bool contains(const QString &id) const { return find(id).has_value(); }
        [[nodiscard]] qsizetype value(const QString &id, qsizetype fallback = 0) const
        {
            return find(id).value_or(fallback);
        }
        [[nodiscard]] qsizetype size() const { return m_positions->size(); }

    private:
        friend class QueueEngine;
        LibraryIndex(const QList<IndexedTrack> &songs, const SongPositions &positions)
            : m_songs(&songs), m_positions(&positions)
        {
        }
        const QList<IndexedTrack> *m_songs;
        const SongPositions *m_positions;
    };

    // Every song the engine knows by persistent ID: the library's (the first song of each
    // ID) and those kept from outside it. A view of the engine's tables.
    class SongsByID
    {
    public:
        [[nodiscard]] const Track *find(const QString &id) const
        {
            if (const std::optional<qsizetype> position = m_positions->find(*m_library, id))
                return &m_library->at(*position).track();
            if (const auto found = m_outside->constFind(id); found != m_outside->cend())
                return &*found;
            return nullptr;
        }
        [[nodiscard]] bool contains(const QString &id) const { return find(id) != nullptr; }
        [[nodiscard]] Track value(const QString &id, const Track &fallback = Track()) const
        {
            const Track *found = find(id);
            return found ? *found : fallback;
        }

    private:
        friend class QueueEngine;
        SongsByID(const QList<IndexedTrack> &library, const SongPositions &positions, const TrackMap &outside)
            : m_library(&library), m_positions(&positions), m_outside(&outside)
        {
        }
        const QList<IndexedTrack> *m_library;
        const SongPositions *m_positions;
        const TrackMap *m_outside;
    };

    Q_PROPERTY(int listSize READ listSize CONSTANT)
    Q_PROPERTY(int refillBelow READ refillBelow CONSTANT)
    Q_PROPERTY(double musicCrossfade READ musicCrossfade CONSTANT)
    Q_PROPERTY(double switchFade READ switchFade CONSTANT)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool waitingToStart READ waitingToStart NOTIFY waitingToStartChanged)
    Q_PROPERTY(QDateTime startsAt READ startsAt NOTIFY startsAtChanged)
    Q_PROPERTY(OptionalPendingStart pendingStart READ pendingStart NOTIFY pendingStartChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY matchCountChanged)
    Q_PROPERTY(OptionalTrack current READ current NOTIFY currentChanged)
    Q_PROPERTY(QList<Track> upcoming READ upcoming NOTIFY upcomingChanged)
    Q_PROPERTY(bool isEdited READ isEdited NOTIFY isEditedChanged)
    Q_PROPERTY(bool switchPending READ switchPending NOTIFY switchPendingChanged)
    Q_PROPERTY(QStringList log READ log NOTIFY logChanged)
    Q_PROPERTY(OptionalText guruLabel READ guruLabel NOTIFY guruLabelChanged)
    Q_PROPERTY(TextMap reasons READ reasons NOTIFY reasonsChanged)
    Q_PROPERTY(OptionalMatches guruMatches READ guruMatches NOTIFY guruMatchesChanged)
    Q_PROPERTY(bool isReviewList READ isReviewList NOTIFY isReviewListChanged)
    Q_PROPERTY(OptionalTracks reviewTracks READ reviewTracks NOTIFY reviewTracksChanged)
    Q_PROPERTY(FilterState filter READ filter NOTIFY filterChanged)
    Q_PROPERTY(PlayOrder order READ order NOTIFY orderChanged)
    Q_PROPERTY(QList<IndexedTrack> library READ library NOTIFY libraryChanged)
    Q_PROPERTY(QList<IndexedTrack> matching READ matching NOTIFY matchingChanged)
    Q_PROPERTY(OptionalSlot liveSlot READ liveSlot NOTIFY liveSlotChanged)
    Q_PROPERTY(QStringList liveList READ liveList NOTIFY liveListChanged)
    Q_PROPERTY(OptionalIDs idleBuiltFor READ idleBuiltFor NOTIFY idleBuiltForChanged)
    Q_PROPERTY(bool libraryLoaded READ libraryLoaded NOTIFY libraryLoadedChanged)
    Q_PROPERTY(OptionalSession pendingRestore READ pendingRestore WRITE setPendingRestore NOTIFY pendingRestoreChanged)
    Q_PROPERTY(IDSet playedThisSession READ playedThisSession NOTIFY playedThisSessionChanged)
    Q_PROPERTY(IDSet removedThisSession READ removedThisSession NOTIFY removedThisSessionChanged)
    Q_PROPERTY(QStringList recentArtists READ recentArtists NOTIFY recentArtistsChanged)
    Q_PROPERTY(IDSet recentlyHeard READ recentlyHeard NOTIFY recentlyHeardChanged)
    Q_PROPERTY(TrackMap outsideLibrary READ outsideLibrary NOTIFY outsideLibraryChanged)
    Q_PROPERTY(FilterEngine::Sections nameSections READ nameSections WRITE setNameSections NOTIFY nameSectionsChanged)
    Q_PROPERTY(FilterEngine::CrowdStars crowdStars READ crowdStars NOTIFY crowdStarsChanged)
    Q_PROPERTY(FilterEngine::CrowdNames crowdNames READ crowdNames NOTIFY crowdNamesChanged)
    Q_PROPERTY(FilterEngine::OriginalYears originalYears READ originalYears WRITE setOriginalYears NOTIFY originalYearsChanged)

    // The clock gives the time of day of the log, "now" for the session and every sleep
    // of the timed tasks; it must outlive the engine. Reads no file and starts nothing.
    explicit QueueEngine(Clock *clock, QObject *parent = nullptr);
    ~QueueEngine() override;

    // Builds draw from this generator; seeded from the system's entropy unless a caller
    // wants a repeatable run.
    void seedRandom(quint64 seed) { m_random.seed(seed); }

    // ---- Tunables.
    [[nodiscard]] int listSize() const { return m_listSize; }
    [[nodiscard]] int refillBelow() const { return m_refillBelow; }
    [[nodiscard]] double musicCrossfade() const { return m_musicCrossfade; }
    [[nodiscard]] double switchFade() const { return m_switchFade; }

    // ---- Observable state.
    [[nodiscard]] const Status &status() const { return m_status; }
    [[nodiscard]] bool waitingToStart() const { return m_waitingToStart; }
    [[nodiscard]] QDateTime startsAt() const { return m_startsAt; } // invalid: none
    [[nodiscard]] const OptionalPendingStart &pendingStart() const { return m_pendingStart; }
    [[nodiscard]] const OptionalStarting &starting() const { return m_starting; }
    [[nodiscard]] int matchCount() const { return m_matchCount; }
    [[nodiscard]] const OptionalTrack &current() const { return m_current; }
    [[nodiscard]] const QList<Track> &upcoming() const { return m_upcoming; }
    [[nodiscard]] bool isEdited() const { return m_isEdited; }
    [[nodiscard]] bool switchPending() const { return m_switchPending; }
    [[nodiscard]] const QStringList &log() const { return m_log; }
    [[nodiscard]] const OptionalText &guruLabel() const { return m_guruLabel; }
    [[nodiscard]] const TextMap &reasons() const { return m_reasons; }
    [[nodiscard]] const OptionalMatches &guruMatches() const { return m_guruMatches; }
    [[nodiscard]] bool isReviewList() const { return m_isReviewList; }
    [[nodiscard]] const OptionalTracks &reviewTracks() const { return m_reviewTracks; }
    [[nodiscard]] const FilterState &filter() const { return m_filter; }
    [[nodiscard]] PlayOrder order() const { return m_order; }
    [[nodiscard]] const QList<IndexedTrack> &library() const { return m_library; }
    [[nodiscard]] LibraryIndex libraryIndex() const { return {m_library, m_positions}; }
    [[nodiscard]] const SongPositions &libraryPositions() const { return m_positions; }
    [[nodiscard]] SongsByID byID() const { return {m_library, m_positions, m_outsideLibrary}; }
    // The library's part of byID(): the first song of each persistent ID in library(),
    // sharing the engine's list of entries.
    [[nodiscard]] TracksByID libraryTracks() const { return TracksByID(LibraryEntries(m_library, m_positions)); }
    // The matches as index entries, made from matchingPositions() when first asked for.
    [[nodiscard]] const QList<IndexedTrack> &matching() const;
    // The matches as positions in library(), and the index they were selected from: a
    // count for another selection is selectionIndex().select(state, nameSections()).count().
    [[nodiscard]] const SongBits &matchingPositions() const { return m_matchingPositions; }
    [[nodiscard]] const SelectionIndex &selectionIndex() const { return m_index; }
    [[nodiscard]] const OptionalSlot &liveSlot() const { return m_liveSlot; }
    [[nodiscard]] const QStringList &liveList() const { return m_liveList; }
    [[nodiscard]] const OptionalIDs &idleBuiltFor() const { return m_idleBuiltFor; }
    [[nodiscard]] bool libraryLoaded() const { return m_libraryLoaded; }
    [[nodiscard]] const OptionalSession &pendingRestore() const { return m_pendingRestore; }
    [[nodiscard]] const IDSet &playedThisSession() const { return m_playedThisSession; }
    [[nodiscard]] const IDSet &removedThisSession() const { return m_removedThisSession; }
    [[nodiscard]] const QStringList &recentArtists() const { return m_recentArtists; }
    [[nodiscard]] const IDSet &recentlyHeard() const { return m_recentlyHeard; }
    [[nodiscard]] const TrackMap &outsideLibrary() const { return m_outsideLibrary; }
    [[nodiscard]] const FilterEngine::Sections &nameSections() const { return m_nameSections; }
    [[nodiscard]] const FilterEngine::CrowdStars &crowdStars() const { return m_crowdStars; }
    [[nodiscard]] const FilterEngine::CrowdNames &crowdNames() const { return m_crowdNames; }
    [[nodiscard]] const FilterEngine::OriginalYears &originalYears() const { return m_originalYears; }

    // A session waiting to be restored or resumed. Every write notifies. Entries whose
    // persistent IDs are malformed are dropped on the way in, so that none can reach a
    // fill script.
    void setPendingRestore(const OptionalSession &session);
    // Replace the value, notifying only on change; the caller recomputes the matches.
    void setNameSections(const FilterEngine::Sections &sections);
    void setOriginalYears(const FilterEngine::OriginalYears &years);

    // ---- The chain of operations on the player.

    // Appends the operation: it runs once every operation appended before it has
    // finished, whatever those did. Nothing ever cancels an appended operation.
    void runChained(Operation operation);
    // An operation of the chain runs or waits, or the wait for a foreign song is reading
    // the player's state.
    [[nodiscard]] bool isBusy() const { return m_chainRunning || m_outsideReads > 0; }
    // Completes once the engine is not busy: every operation appended so far (and any
    // they append) has run. The engine must outlive the wait.
    [[nodiscard]] QCoro::Task<> settled();

    // ---- Inputs (never talk to the player).
    void loadLibrary(const QList<Track> &tracks);
    void setFilter(const FilterState &filter);
    void setOrder(PlayOrder order);
    void setCrowd(const FilterEngine::CrowdStars &stars, const FilterEngine::CrowdNames &names);
    void replace(Track track);
    void upsert(Track track);
    [[nodiscard]] QList<Track> matchingTracks() const;

    // ---- Matches, recently heard songs, the activity log, songs outside the library.
    void recomputeMatches();
    void refreshRecentlyHeard();
    // Appends "HH:MM:SS  text" (the clock's time of day), keeping the last 300 lines.
    void log(const QString &text);
    void noteOutsideLibrary(const QList<Track> &tracks);

    // ---- Up Next.
    [[nodiscard]] QList<Track> buildList(int count, const OptionalTrack &after);
    // Tops Up Next up to listSize - 1 songs, continuing after its last song (or after the
    // current one when it is empty).
    void refill();
    void clearGuruState();
    // A review or Guru list played through: its turn is over, and the filters choose again.
    void endListPlayedThrough();
    void scheduleRebuild();

    // ---- Start and take-over (chain operations unless noted).
    QCoro::Task<> start(QList<Track> tracks, bool now);
    QCoro::Task<> startNow();
    QCoro::Task<> takeOver(QString reason, double fade);
    QCoro::Task<> takeOverAfterChange(bool stopped);
    QCoro::Task<> takeOverAtEndOfSong();
    void waitForSongEnd();
    void cancelStart();
    void becameLive(int slot, const QList<Track> &list);
    void fail(const Error &error);
    void fail(const QString &description);

    // ---- Switch, next, tick (chain operations).
    QCoro::Task<> switchNow(QString reason, double fade);
    QCoro::Task<> switchForPlayNow();
    // Next Song: while a start waits for the player's song to end, the take-over "Next"
    // (the started list from its first song); else a switch to the edited Up Next when one
    // is pending, else the player's own next track followed at once by a tick. A press the
    // player refuses is logged and announced with nextSongFailed(). `press` is what the
    // press found (nextPress()): a press made while a start waited or was under way that
    // the chain reaches once that start has played its list is answered by the start.
    QCoro::Task<> next(std::optional<NextPress> press = std::nullopt);
    // What a Next Song pressed now finds; the press hands it to next().
    [[nodiscard]] NextPress nextPress() const;
    QCoro::Task<> tick();
    // What a tick does with the state it read: follow the live twin, take played songs
    // off Up Next, refill, correct, stand by and schedule the switch.
    QCoro::Task<> tickBody(TwinQueue::State state);

    // ---- Following the player.
    void notePlayed(const OptionalTrack &track);
    [[nodiscard]] bool wentBack(const QString &fromID, const QString &toID) const;
    [[nodiscard]] QStringList liveIDs(const QString &after) const;

    // ---- Edit state, the idle rebuild and the timed switch.
    void updateEditState();
    void ensureIdleBuilt();
    QCoro::Task<> rebuildIdle();
    void scheduleSwitch(const TwinQueue::State &state);
    QCoro::Task<> rebuildAndReschedule();
    QCoro::Task<> recheckSwitch();
    QCoro::Task<> switchAtEndOfSong(OptionalText expecting);

    // ---- Up Next edits. The edits and the song inputs take their arguments by value: a
    // caller may hand in an entry of the engine's own lists, which the edit replaces.
    void playNext(Track track);
    // Returns how many of the songs Up Next took (enabled, playable ones).
    qsizetype playNext(QList<Track> tracks, QString label);
    void playNext(QString id);
    void remove(QString id);
    // Moves the entries at these positions so that they stand before the entry that was
    // at toOffset (toOffset == count: to the end), keeping their relative order.
    void move(const QSet<int> &fromOffsets, int toOffset);
    void reshuffle();
    void applyEditsNow();

    // ---- Guru and review lists.
    void startReviewList(QString label, QList<Track> tracks);
    void endGuru();

    // ---- The saved session.
    // Nothing unless a list is live (running or standing by). The artwork cache may be
    // absent: then no artwork addresses are saved.
    [[nodiscard]] OptionalSession makeSession(const QMap<QString, QString> &catalogIDs,
                                              const ArtworkCache *artworkCache) const;
    [[nodiscard]] std::optional<ResumeOffer> resumeOffer() const;
    [[nodiscard]] OptionalTracks resumableSongs(const QueueSession &session) const;
    [[nodiscard]] bool canQueue(const QString &id) const;
    void resume();
    QCoro::Task<bool> restoreSession(QueueSession session, int slot, QString playingID);
    QCoro::Task<> resumeSession(QueueSession session, QList<Track> songs);

    // ---- Actions of the views.
    void startWaitingNow();
    void startOrResume();

signals:
    void statusChanged();
    void waitingToStartChanged();
    void startsAtChanged();
    void pendingStartChanged();
    void startingChanged();
    void matchCountChanged();
    void currentChanged();
    void upcomingChanged();
    // Up Next was replaced by a new list (a start, a switch, a rebuild), not edited.
    void upNextReplaced();
    // The player refused a Next Song: it did not move on.
    void nextSongFailed(const QString &description);
    void isEditedChanged();
    void switchPendingChanged();
    void logChanged();
    void guruLabelChanged();
    void reasonsChanged();
    void guruMatchesChanged();
    void isReviewListChanged();
    void reviewTracksChanged();
    void filterChanged();
    void orderChanged();
    void libraryChanged();
    void libraryIndexChanged();
    void byIDChanged();
    void matchingChanged();
    void liveSlotChanged();
    void liveListChanged();
    void idleBuiltForChanged();
    void libraryLoadedChanged();
    void pendingRestoreChanged();
    void playedThisSessionChanged();
    void removedThisSessionChanged();
    void recentArtistsChanged();
    void recentlyHeardChanged();
    void outsideLibraryChanged();
    void nameSectionsChanged();
    void crowdStarsChanged();
    void crowdNamesChanged();
    void originalYearsChanged();

private:
    // The handle of a timed task: cancelling sets the flag that the task checks after
    // every sleep. A replaced handle is not cancelled by being replaced.
    struct TimedTask
    {
        bool cancelled = false;
    };
    using TaskHandle = std::shared_ptr<TimedTask>;

    // Thrown into an operation whose engine went while it waited for the player; the
    // chain drops it.
    struct EngineGone : std::exception
    {
        [[nodiscard]] const char *what() const noexcept override { return "the queue engine is gone"; }
    };

    // A call to the player as the engine's operations await it: the operation goes on
    // only while the engine lives. Once the engine is gone (the app torn down while a
    // script ran) it ends there with EngineGone, whatever the call gave, instead of
    // going on in a deleted engine.
    template<class T>
    QCoro::Task<T> whileAlive(QCoro::Task<T> call);

    static void cancel(TaskHandle &task);
    // The start, as start() with `endPlayedList`: a review or Guru list that has been
    // played through ends, and the list is built from the filters. The start a new review
    // list makes plays that list or nothing.
    QCoro::Task<> startList(QList<Track> tracks, bool now, bool endPlayedList);
    static QCoro::Task<> startWaitBody(QPointer<QueueEngine> engine, TaskHandle task);
    static QCoro::Task<> buildTaskBody(QPointer<QueueEngine> engine, TaskHandle task);
    static QCoro::Task<> switchTaskBody(QPointer<QueueEngine> engine, TaskHandle task,
                                        double wait, OptionalText expecting);
    QCoro::Task<> drainChain();
    void noteIfIdle();
    void wakeIdleWaiters();

    // Writes an observable property, notifying only when the value changes.
    template<class T>
    bool assign(T &member, const T &value, void (QueueEngine::*changed)())
    {
        if (member == value)
            return false;
        member = value;
        emit(this->*changed)();
        return true;
    }

    void setStatus(const Status &status);
    void setStartsAt(const QDateTime &at);
    void setStarting(const OptionalStarting &starting);

    // Ends the shown start when the operation that holds it ends, however it ends.
    class StartingShown
    {
    public:
        explicit StartingShown(QueueEngine &engine) : m_engine(&engine) {}
        ~StartingShown()
        {
            if (m_engine)
                m_engine->setStarting(std::nullopt);
        }
        StartingShown(const StartingShown &) = delete;
        StartingShown &operator=(const StartingShown &) = delete;

    private:
        QPointer<QueueEngine> m_engine;
    };
    void setCurrent(const OptionalTrack &track);
    void setUpcoming(const QList<Track> &tracks);
    void setLiveSlot(const OptionalSlot &slot);
    void setLiveList(const QStringList &ids);
    void setIdleBuiltFor(const OptionalIDs &ids);
    void setGuruLabel(const OptionalText &label);
    void setReasons(const TextMap &reasons);
    void setGuruMatches(const OptionalMatches &matches);
    void setIsReviewList(bool on);
    void setReviewTracks(const OptionalTracks &tracks);
    void setRecentArtists(const QStringList &artists);
    void addRemoved(const QStringList &ids);

    // Empties Up Next and builds it afresh after the current song (only while running).
    void rebuildUpNext(const std::function<QString()> &line);
    [[nodiscard]] QSet<QString> excludedFromBuilds() const;
    [[nodiscard]] OptionalTrack trackFor(const QString &id) const;
    [[nodiscard]] QList<Track> tracksFor(const QStringList &ids) const;
    [[nodiscard]] std::optional<qsizetype> positionOf(const QString &id) const { return m_positions.find(m_library, id); }
    [[nodiscard]] bool inLibrary(const QString &id) const { return positionOf(id).has_value(); }
    [[nodiscard]] static QStringList idsOf(const QList<Track> &tracks);
    [[nodiscard]] static bool sameIDsInOrder(const QList<IndexedTrack> &held, const QList<Track> &read);
    [[nodiscard]] static bool sameSongsByID(const SongsByID &songs, const SongsByID &other);
    [[nodiscard]] QList<GuruMatch> matchesFrom(const QueueSession &session) const;
    [[nodiscard]] qint64 ageOf(const QueueSession &session) const;
    [[nodiscard]] bool isFresh(const QueueSession &session) const;
    [[nodiscard]] QDateTime now() const;
    QCoro::Task<> putBackSourcePlaylists(const QueueSession &session);
    [[nodiscard]] static QString ageText(qint64 seconds);
    [[nodiscard]] static QString twinName(int slot);
    [[nodiscard]] double switchLead() const { return m_musicCrossfade + m_switchFade + 1.0; }

    Clock *m_clock;
    std::mt19937_64 m_random;

    const int m_listSize = 100;
    const int m_refillBelow = 10;
    const double m_musicCrossfade = 10.0;
    const double m_switchFade = 2.0;

    Status m_status;
    bool m_waitingToStart = false;
    QDateTime m_startsAt;
    OptionalPendingStart m_pendingStart;
    OptionalStarting m_starting;
    quint64 m_wentLive = 0; // lists gone live, counted by becameLive()
    quint64 m_wentLiveByNext = 0; // the m_wentLive whose start a Next press has answered
    TaskHandle m_startWaitTask;
    int m_matchCount = 0;
    OptionalTrack m_current;
    QList<Track> m_upcoming;
    bool m_isEdited = false;
    bool m_switchPending = false;
    QStringList m_log;
    OptionalText m_guruLabel;
    TextMap m_reasons;
    OptionalMatches m_guruMatches;
    bool m_isReviewList = false;
    OptionalTracks m_reviewTracks;
    FilterState m_filter;
    PlayOrder m_order = PlayOrder::random;
    QList<IndexedTrack> m_library;
    // The library laid out for selections, kept in step with m_library.
    SelectionIndex m_index;
    SongPositions m_positions; // libraryIndex(): first positions in m_library
    SongBits m_matchingPositions;
    SongBitsRank m_matchingRank; // of m_matchingPositions, for the random pick
    mutable std::optional<QList<IndexedTrack>> m_matching;
    OptionalSlot m_liveSlot;
    QStringList m_liveList;
    OptionalIDs m_idleBuiltFor;
    bool m_libraryLoaded = false;
    OptionalSession m_pendingRestore;
    IDSet m_playedThisSession;
    IDSet m_removedThisSession;
    QStringList m_recentArtists;
    std::deque<Operation> m_chain;
    bool m_chainRunning = false;
    int m_outsideReads = 0;
    std::vector<std::coroutine_handle<>> m_idleWaiters; // suspended in settled()
    TaskHandle m_buildTask;
    TaskHandle m_switchTask;
    IDSet m_recentlyHeard;
    PositionSet m_recentlyHeardPositions; // m_recentlyHeard in m_library
    TrackMap m_outsideLibrary;
    FilterEngine::Sections m_nameSections;
    FilterEngine::CrowdStars m_crowdStars;
    FilterEngine::CrowdNames m_crowdNames;
    FilterEngine::OriginalYears m_originalYears;
};

template<class T>
QCoro::Task<T> QueueEngine::whileAlive(QCoro::Task<T> call)
{
    const QPointer<QueueEngine> self(this);
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            value = true;
        } else {
            value = co_await std::move(call);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        throw EngineGone();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*value);
}
