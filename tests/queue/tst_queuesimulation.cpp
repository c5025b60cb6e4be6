// A long day of the queue: more than 24 hours of virtual time on a library of a few
// thousand songs, with the user's edits (play next, move, remove, reshuffle, Play now),
// filter changes, skips, pauses and library re-reads at random moments from a fixed seed.
// The engine drives the real bridge on the in-process player; every step checks what the
// queue promises:
//
// - the switch to a rebuilt twin happens shortly before the playing song ends, never in
//   the middle of it, unless the user asked for it (Next, Play now); a song from the old
//   list is corrected at once only when the edit came too late for the switch point;
// - the live twin is never touched under the player and holds what the engine thinks;
// - a song removed from Up Next never returns;
// - played songs leave Up Next, and songs played in this run, then songs heard in the
//   last 12 hours, are drawn only when nothing fresher matches;
// - the player's volume always comes back to the user's level and the player plays;
// - the saved session always reads back as written, and restores in a fresh engine.
#include "queueharness.h"

#include "demolibrary.h"
#include "filterengine.h"
#include "indexedtrack.h"
#include "libraryreader.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimeZone>

#include <random>

namespace {

constexpr quint64 simulationSeed = 20260601;
constexpr int librarySongs = 3000;
constexpr qint64 simulatedMs = 25LL * 3600 * 1000; // a day and an hour
constexpr qint64 sessionSaveMs = 10 * 1000;          // the app's save loop
constexpr qint64 libraryReadMs = 3LL * 3600 * 1000;  // a re-read of the library now and then
constexpr int userVolume = 70;
// With the defaults the timed switch starts when the song has crossfade 10 s + fade 2 s
// + 1 s left.
constexpr double switchPoint = 13.0;
constexpr double switchTolerance = 0.5;
// An edit reaches the idle twin one second after it, and the switch needs 13 s: an edit
// with less than this left may miss the switch point, and the next song is corrected.
constexpr double lateEdit = 14.5;
// A correction switches as soon as the old list's song starts.
constexpr double correctionWithin = 2.0;
// The user stops removing songs of a selection that has fewer than this left.
constexpr qsizetype minimumLeft = 150;

const QString twinPrefix = QStringLiteral("Tavorin ");

// What the player was doing when a switch script began, and its volume when it ended.
struct SwitchSeen
{
    QString songID;
    QString playlist;
    double position = 0;
    double remaining = 0;
    bool playing = false;
    int volumeAfter = -1;
};

// Forwards every script to the player and notes the player around every switch. Can let
// the user edit Up Next while a switch is under way: the edit runs on the engine's thread
// while the switch waits for its script, at the same point of every run.
class WatchingHost : public ScriptHost
{
public:
    WatchingHost(std::shared_ptr<MusicStandIn> standIn, QObject *userThread)
        : m_standIn(std::move(standIn))
        , m_userThread(userThread)
    {
    }

    void editAtTheNextSwitch(std::function<void()> edit)
    {
        QMutexLocker lock(&m_mutex);
        m_edit = std::move(edit);
    }

    ScriptResult runScript(const QString &source) override
    {
        const bool isSwitch = source.contains(QueueHarness::switchScript);
        SwitchSeen seen;
        if (isSwitch) {
            std::function<void()> edit;
            {
                QMutexLocker lock(&m_mutex);
                edit = std::exchange(m_edit, {});
            }
            if (edit)
                QMetaObject::invokeMethod(m_userThread, edit, Qt::BlockingQueuedConnection);
            seen = m_standIn->withModel([](PlayerModel &model) {
                SwitchSeen now;
                now.playing = model.playerState() == PlayerState::Playing;
                if (const MusicTrack *track = model.currentTrack()) {
                    now.songID = track->persistentID;
                    now.position = model.playerPosition();
                    now.remaining = track->duration - now.position;
                }
                if (const UserPlaylist *list = model.playlist(model.currentPlaylistID()))
                    now.playlist = list->name;
                return now;
            });
        }
        ScriptResult result = m_standIn->runScript(source);
        QMutexLocker lock(&m_mutex);
        if (source.contains(QueueHarness::fillScript))
            ++m_fills;
        if (isSwitch) {
            seen.volumeAfter = m_standIn->withModel([](PlayerModel &model) { return model.soundVolume(); });
            m_switches.append(seen);
        }
        return result;
    }

    QList<SwitchSeen> takeSwitches()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_switches, {});
    }

    int fills()
    {
        QMutexLocker lock(&m_mutex);
        return m_fills;
    }

private:
    std::shared_ptr<MusicStandIn> m_standIn;
    QObject *m_userThread;
    QMutex m_mutex;
    std::function<void()> m_edit;
    QList<SwitchSeen> m_switches;
    int m_fills = 0;
};

// Selections the user moves between: broad ones and a few small enough to run dry of
// fresh songs within hours.
QList<std::pair<QString, FilterState>> selections()
{
    const auto names = [](std::initializer_list<std::pair<const char *, TriState>> entries) {
        FilterState state;
        for (const auto &[name, mark] : entries)
            state.names.insert(NameKey(QString::fromUtf8(name)), mark);
        return state;
    };
    FilterState stars;
    stars.ratings = {{Stars::four, TriState::include}, {Stars::five, TriState::include}};
    FilterState favourites;
    favourites.favorite = TriState::include;
    FilterState eighties = names({{"Metal", TriState::exclude}});
    eighties.released = YearRange{1980, 1999};
    eighties.disliked = TriState::exclude;
    return {
        {QStringLiteral("everything"), FilterState()},
        {QStringLiteral("Rock"), names({{"Rock", TriState::include}})},
        {QStringLiteral("Pop or Soul"), names({{"Pop", TriState::include}, {"Soul", TriState::include}})},
        {QStringLiteral("Jazz"), names({{"Jazz", TriState::include}})},
        {QStringLiteral("Blues"), names({{"Blues", TriState::include}})},
        {QStringLiteral("four stars and up"), stars},
        {QStringLiteral("favourites"), favourites},
        {QStringLiteral("1980-1999, no Metal, no dislikes"), eighties},
    };
}

class Simulation
{
public:
    explicit Simulation(QueueHarness &harness, quint64 seed)
        : h(harness)
        , m_random(seed)
        , m_seed(seed)
        , m_selections(selections())
        , m_host(std::make_shared<WatchingHost>(h.standIn, &h.engine))
    {
    }

    // The harness outlives the simulation: nothing may call back into it afterwards.
    ~Simulation()
    {
        m_host->editAtTheNextSwitch({});
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        // A switch under way may be handing the user's edit to this thread while the
        // runner holds it: the engine settles before the host is given back, which
        // waits for the script running on this one.
        h.settle();
        AppleScriptRunner::shared().setHost(h.host);
    }
    Simulation(const Simulation &) = delete;
    Simulation &operator=(const Simulation &) = delete;

    // Sets up the library and the player, starts the queue after a song the player chose
    // itself and lets the day run. Returns the first broken promise, or nothing.
    QString run()
    {
        setUp();
        if (!m_failure.isEmpty())
            return m_failure;
        startAfterForeignSong();
        qint64 nextEvent = h.clock.monotonicMs() + gapMs();
        qint64 nextSave = h.clock.monotonicMs() + sessionSaveMs;
        qint64 nextRead = h.clock.monotonicMs() + libraryReadMs;
        while (m_failure.isEmpty() && h.clock.monotonicMs() < m_end) {
            const qint64 next = std::min({nextEvent, nextSave, nextRead, m_resumeAt.value_or(m_end)});
            h.advance(next - h.clock.monotonicMs());
            check();
            if (m_resumeAt && h.clock.monotonicMs() >= *m_resumeAt) {
                m_resumeAt.reset();
                m_lastAction = QStringLiteral("resume");
                m_actedSinceCheck = true;
                h.inPlayer([](PlayerModel &model) { model.play(); });
                check();
            }
            if (h.clock.monotonicMs() >= nextRead) {
                readLibrary();
                nextRead += libraryReadMs;
                check();
            }
            if (h.clock.monotonicMs() >= nextSave) {
                saveSession();
                nextSave += sessionSaveMs;
            }
            if (h.clock.monotonicMs() >= nextEvent) {
                act();
                h.settle();
                check();
                nextEvent = h.clock.monotonicMs() + gapMs();
            }
        }
        if (m_failure.isEmpty())
            relaunch();
        return m_failure;
    }

    void report(qint64 wallMs) const
    {
        qInfo().noquote() << QStringLiteral(
                                 "Simulated %1 h in %2 s: %3 songs played, %4 switches (%5), %6 edits "
                                 "(%7 play next, %8 moved to front, %9 moves, %10 removals, %11 reshuffles, "
                                 "%12 Play now), %13 filter changes, %14 skips (%15 Next, %16 in the player), "
                                 "%17 pauses, %18 library reads, %19 idle fills, %20 session writes.")
                                 .arg(double(h.clock.monotonicMs()) / 3600000.0, 0, 'f', 1)
                                 .arg(double(wallMs) / 1000.0, 0, 'f', 1)
                                 .arg(m_songsPlayed)
                                 .arg(m_switchCount)
                                 .arg(switchFigures())
                                 .arg(m_count.value(QStringLiteral("edit")))
                                 .arg(m_count.value(QStringLiteral("playNext")))
                                 .arg(m_count.value(QStringLiteral("toFront")))
                                 .arg(m_count.value(QStringLiteral("move")))
                                 .arg(m_count.value(QStringLiteral("remove")))
                                 .arg(m_count.value(QStringLiteral("reshuffle")))
                                 .arg(m_count.value(QStringLiteral("playNow")))
                                 .arg(m_count.value(QStringLiteral("filter")))
                                 .arg(m_count.value(QStringLiteral("next")) + m_count.value(QStringLiteral("playerNext")))
                                 .arg(m_count.value(QStringLiteral("next")))
                                 .arg(m_count.value(QStringLiteral("playerNext")))
                                 .arg(m_count.value(QStringLiteral("pause")))
                                 .arg(m_count.value(QStringLiteral("libraryRead")))
                                 .arg(m_host->fills())
                                 .arg(m_count.value(QStringLiteral("sessionWrite")));
        qInfo().noquote() << QStringLiteral("%1 edits landed while a switch was under way.")
                                 .arg(m_count.value(QStringLiteral("editWhileBusy")));
        qInfo().noquote() << QStringLiteral("Fallbacks: %1 builds drew songs heard in the last 12 h, %2 drew "
                                            "songs played in this run, after the fresh ones ran out.")
                                 .arg(m_count.value(QStringLiteral("recentDrawn")))
                                 .arg(m_count.value(QStringLiteral("playedDrawn")));
    }

private:
    // ---- Setting up.

    void setUp()
    {
        QString error;
        if (!h.standIn->loadJson(DemoLibrary::generate(librarySongs, m_seed), &error)) {
            fail(QStringLiteral("demo library: ") + error);
            return;
        }
        PlayerModel &model = h.standIn->model();
        model.setSoundVolume(userVolume);
        // A listening history: some songs heard within the last 12 hours, some just
        // before that window, and a morning of Jazz: that selection starts with nothing
        // fresh at all, until the morning is 12 hours past.
        const QDateTime now = h.clock.now();
        for (const qint64 id : model.libraryTrackIDs()) {
            MusicTrack *track = model.track(id);
            const int roll = below(100);
            if (track->genre == u"Jazz")
                track->playedDate = now.addSecs(-3600 - qint64(below(5 * 3600)));
            else if (roll < 30)
                track->playedDate = now.addSecs(-qint64(below(11 * 3600)) - 60);
            else if (roll < 35)
                track->playedDate = now.addSecs(-13 * 3600 - qint64(below(3600)));
        }
        AppleScriptRunner::shared().setHost(m_host);
        m_connections.append(QObject::connect(h.standIn.get(), &MusicStandIn::playerInfo, &h.engine,
                                              [this](const PlayerNotification &info) { notePlayer(info); }));
        m_connections.append(QObject::connect(&h.engine, &QueueEngine::logChanged, &h.engine, [this] {
            const QString line = h.engine.log().constLast().mid(10);
            if (line.contains(QStringLiteral(": now playing your list from "))
                || line.contains(QStringLiteral(": started Tavorin ")))
                m_switchLines.append(line);
        }));
        h.engine.seedRandom(m_seed);
        readLibrary();
        m_selection = 0;
        h.engine.setFilter(m_selections.at(m_selection).second);
        recomputeMatches();
        m_end = h.clock.monotonicMs() + simulatedMs;
    }

    // The player is in the middle of a song of its own choosing: the start waits and
    // takes over at the fade point.
    void startAfterForeignSong()
    {
        const Track &foreign = m_matches.at(below(int(m_matches.size()))).track();
        m_foreignID = foreign.id;
        h.inPlayer([&foreign](PlayerModel &model) {
            model.playPlaylist(model.libraryPlaylistID(), model.libraryTrack(foreign.id)->databaseID);
            model.setPlayerPosition(std::max(0.0, foreign.duration - 60.0));
        });
        h.start();
        if (!h.engine.waitingToStart()) {
            fail(QStringLiteral("the start did not wait for the player's own song with 60 s left"));
            return;
        }
        h.advanceSeconds(70);
        if (h.logLines(QStringLiteral("End of song: started Tavorin 1")).size() != 1)
            fail(QStringLiteral("the waiting start did not take over at the end of the player's song"));
        check();
    }

    void readLibrary()
    {
        h.library = awaitTask(LibraryReader::tracks());
        h.engine.loadLibrary(h.library);
        const QDateTime cutoff = h.clock.now().addSecs(-12 * 3600);
        m_recent.clear();
        m_index.clear();
        for (const Track &track : std::as_const(h.library)) {
            m_index.append(IndexedTrack(track, QTimeZone::systemTimeZone()));
            if (track.lastHeard && *track.lastHeard > cutoff)
                m_recent.insert(track.id);
        }
        recomputeMatches();
        if (h.engine.recentlyHeard() != m_recent)
            fail(QStringLiteral("the engine holds %1 songs as heard in the last 12 h; the library says %2")
                     .arg(h.engine.recentlyHeard().size())
                     .arg(m_recent.size()));
        ++m_count[QStringLiteral("libraryRead")];
        m_lastAction = QStringLiteral("libraryRead");
    }

    void recomputeMatches()
    {
        m_matches = FilterEngine::filter(m_index, m_selections.at(m_selection).second, {}, {}, {}, {});
    }

    // ---- The user's actions.

    void act()
    {
        if (h.engine.status().kind != QueueEngine::StatusKind::running)
            return;
        m_lastAction = QStringLiteral("listen");
        m_actedSinceCheck = true;
        const int roll = below(100);
        if (roll < 12)
            playNextSong();
        else if (roll < 20)
            moveToFront();
        else if (roll < 30)
            moveSome();
        else if (roll < 45)
            removeOne();
        else if (roll < 50)
            reshuffle();
        else if (roll < 58)
            playNow();
        else if (roll < 66)
            changeFilter();
        else if (roll < 78)
            skip();
        else if (roll < 82)
            skipInPlayer();
        else if (roll < 92)
            pause();
        else if (roll < 97)
            editDuringTheSwitch();
        // else: the user only listens.
    }

    void noteEdit(const char *kind)
    {
        ++m_count[QStringLiteral("edit")];
        noteUpNextChange(kind);
    }

    // Up Next changed: an edit, or a new list after a filter change.
    void noteUpNextChange(const char *kind)
    {
        m_lastAction = QString::fromLatin1(kind);
        ++m_count[m_lastAction];
        const QueueHarness::Player now = h.player();
        if (now.state == PlayerState::Playing || now.state == PlayerState::Paused) {
            if (now.duration - now.position < lateEdit)
                m_lateEditSongs.insert(now.currentID);
        }
    }

    // The user edits again just as the player is being switched (at the end of this song,
    // or by a skip or Play now): the edit lands while the switch runs.
    void editDuringTheSwitch()
    {
        if (m_editArmed)
            return;
        m_editArmed = true;
        m_host->editAtTheNextSwitch([this] { editNow(); });
    }

    void editNow()
    {
        m_editArmed = false;
        if (!m_failure.isEmpty())
            return;
        if (h.engine.isBusy())
            ++m_count[QStringLiteral("editWhileBusy")];
        m_actedSinceCheck = true;
        switch (below(4)) {
        case 0:
            playNextSong();
            break;
        case 1:
            moveToFront();
            break;
        case 2:
            moveSome();
            break;
        default:
            m_removingDuringSwitch = true;
            removeOne();
            m_removingDuringSwitch = false;
            break;
        }
    }

    void playNextSong()
    {
        // Any matching song that does not play now: also one played earlier in this run,
        // which only an explicit play next brings back.
        const QString playing = h.player().currentID;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const Track &track = m_matches.at(below(int(m_matches.size()))).track();
            if (track.id == playing || m_removed.contains(track.id))
                continue;
            m_explicit.insert(track.id);
            h.engine.playNext(track);
            noteEdit("playNext");
            return;
        }
    }

    void moveToFront()
    {
        const QList<Track> &upNext = h.engine.upcoming();
        if (upNext.size() < 2)
            return;
        h.engine.playNext(upNext.at(1 + below(int(std::min<qsizetype>(upNext.size() - 1, 20)))).id);
        noteEdit("toFront");
    }

    void moveSome()
    {
        const int count = int(h.engine.upcoming().size());
        if (count < 3)
            return;
        QSet<int> from;
        const int moved = 1 + below(3);
        for (int i = 0; i < moved; ++i)
            from.insert(below(std::min(count, 30)));
        h.engine.move(from, below(std::min(count, 30) + 1));
        noteEdit("move");
    }

    void removeOne()
    {
        const QList<Track> &upNext = h.engine.upcoming();
        if (upNext.isEmpty())
            return;
        // Removed songs never come back: on a small selection the user would soon have
        // nothing left to hear, and the queue would rightly run dry and stand by.
        const auto left = std::count_if(m_matches.cbegin(), m_matches.cend(),
                                        [this](const IndexedTrack &song) { return !m_removed.contains(song.id()); });
        if (left < minimumLeft)
            return;
        // Mostly near the front, where the user looks.
        const int span = below(2) ? std::min<int>(3, int(upNext.size())) : int(upNext.size());
        const QString id = upNext.at(below(span)).id;
        m_removed.insert(id);
        if (m_removingDuringSwitch)
            m_removedDuringSwitch.insert(id);
        m_explicit.remove(id);
        h.engine.remove(id);
        noteEdit("remove");
    }

    void reshuffle()
    {
        h.engine.reshuffle();
        noteEdit("reshuffle");
        m_rebuilt = true;
    }

    void playNow()
    {
        if (!h.engine.isEdited())
            return;
        ++m_count[QStringLiteral("edit")];
        ++m_count[QStringLiteral("playNow")];
        m_lastAction = QStringLiteral("playNow");
        h.engine.applyEditsNow();
    }

    void changeFilter()
    {
        // Through every selection in turn, so that each is heard several times a day.
        m_selection = (m_selection + 1) % int(m_selections.size());
        recomputeMatches();
        h.engine.setFilter(m_selections.at(m_selection).second);
        noteUpNextChange("filter");
        m_rebuilt = true;
    }

    void skip()
    {
        ++m_count[QStringLiteral("next")];
        m_lastAction = QStringLiteral("next");
        h.chain([this] { return h.engine.next(); });
    }

    void skipInPlayer()
    {
        // Past the live twin's last song the player would stop, and the queue stand by.
        const QString playing = h.player().currentID;
        if (h.engine.liveIDs(playing).isEmpty())
            return;
        ++m_count[QStringLiteral("playerNext")];
        m_lastAction = QStringLiteral("playerNext");
        m_skippedInPlayer.insert(playing);
        h.inPlayer([](PlayerModel &model) { model.nextTrack(); });
    }

    void pause()
    {
        if (m_resumeAt || h.player().state != PlayerState::Playing)
            return;
        ++m_count[QStringLiteral("pause")];
        m_lastAction = QStringLiteral("pause");
        h.inPlayer([](PlayerModel &model) { model.pause(); });
        m_resumeAt = h.clock.monotonicMs() + 3000 + below(180) * 1000;
    }

    // ---- What the player did.

    void notePlayer(const PlayerNotification &info)
    {
        // A song counts as played once it is the player's current song, also when the
        // user skipped to it while paused.
        if (info.persistentID.isEmpty() || info.persistentID == m_lastPlaying)
            return;
        m_previousPlaying = m_lastPlaying;
        m_lastPlaying = info.persistentID;
        if (info.persistentID == m_foreignID && m_songsPlayed == 0)
            return;
        m_startsSinceCheck.append({info.persistentID, m_previousPlaying});
        ++m_songsPlayed;
        m_played.insert(info.persistentID);
        m_playedSinceCheck.insert(info.persistentID);
        m_explicit.remove(info.persistentID);
    }

    // ---- The promises.

    void check()
    {
        if (!m_failure.isEmpty())
            return;
        h.settle();
        checkSwitches();
        if (!m_failure.isEmpty())
            return;
        const QueueEngine &engine = h.engine;
        if (engine.status().kind != QueueEngine::StatusKind::running)
            return fail(QStringLiteral("the queue is not running: status %1 %2")
                            .arg(int(engine.status().kind))
                            .arg(engine.status().message));
        const QueueHarness::Player player = h.player();
        if (player.volume != userVolume)
            return fail(QStringLiteral("the player's volume is %1, not the user's %2").arg(player.volume).arg(userVolume));
        if (!player.playlist.startsWith(twinPrefix))
            return fail(QStringLiteral("the player left the twins: it plays \"%1\"").arg(player.playlist));
        if (!engine.current() || engine.current()->id != player.currentID)
            return fail(QStringLiteral("the engine's current song %1 is not the player's %2")
                            .arg(engine.current() ? engine.current()->id : QStringLiteral("(none)"), player.currentID));
        if (player.playlist != TwinQueue::names().value(engine.liveSlot().value_or(-1)))
            return fail(QStringLiteral("the engine's live twin is not the one the player plays (%1)").arg(player.playlist));
        if (h.twin(*engine.liveSlot()) != engine.liveList())
            return fail(QStringLiteral("the live twin no longer holds the list the engine made live"));

        const QStringList upNext = idsOf(engine.upcoming());
        const QSet<QString> upNextSet(upNext.cbegin(), upNext.cend());
        if (upNextSet.size() != upNext.size())
            return fail(QStringLiteral("Up Next holds a song twice"));
        if (upNextSet.contains(player.currentID))
            return fail(QStringLiteral("the playing song %1 is still in Up Next").arg(player.currentID));
        for (const QString &id : upNext) {
            if (m_removed.contains(id))
                return fail(QStringLiteral("the removed song %1 came back into Up Next").arg(id));
        }
        // Nor does the player play it. A song removed while the switch that brings it is
        // already under way starts for a moment, but the player does not stay on it.
        for (const QString &id : std::as_const(m_playedSinceCheck)) {
            if (m_removed.contains(id) && !m_removedDuringSwitch.contains(id))
                return fail(QStringLiteral("the player played %1, which the user had removed").arg(id));
        }
        if (m_removed.contains(player.currentID))
            return fail(QStringLiteral("the player stays on %1, which the user had removed").arg(player.currentID));
        if (engine.playedThisSession() != m_played) {
            const QSet<QString> missed = m_played - engine.playedThisSession();
            const QSet<QString> extra = engine.playedThisSession() - m_played;
            return fail(QStringLiteral("the engine's songs played in this run differ from what the player played: "
                                       "%1 missing (%2), %3 never played (%4)")
                            .arg(missed.size())
                            .arg(QStringList(missed.cbegin(), missed.cend()).join(u','))
                            .arg(extra.size())
                            .arg(QStringList(extra.cbegin(), extra.cend()).join(u',')));
        }
        // Without the user doing anything, the song that follows is the one Up Next
        // promised: edits reach the player.
        if (!m_actedSinceCheck && !m_previousCurrent.isEmpty() && player.currentID != m_previousCurrent
            && player.currentID != m_previousFirst)
            return fail(QStringLiteral("the player went on from %1 to %2, not to Up Next's first song %3")
                            .arg(m_previousCurrent, player.currentID, m_previousFirst));
        checkFreshness(upNext, upNextSet, player.currentID);
        m_previousCurrent = player.currentID;
        m_previousFirst = upNext.value(0);
        m_actedSinceCheck = false;
        m_previousUpNext = upNextSet;
        m_playedSinceCheck.clear();
        m_startsSinceCheck.clear();
        m_explicit.intersect(upNextSet);
        m_rebuilt = false;
    }

    // Songs that came into Up Next since the last check (or that were played meanwhile
    // and stayed) were drawn from the freshest group that still had songs.
    void checkFreshness(const QStringList &upNext, const QSet<QString> &upNextSet, const QString &playing)
    {
        QStringList played;
        QStringList recent;
        for (const QString &id : upNext) {
            if (m_explicit.contains(id))
                continue;
            const bool arrived = m_rebuilt || !m_previousUpNext.contains(id);
            if (m_playedSinceCheck.contains(id) && !arrived)
                return fail(QStringLiteral("%1 was played but stayed in Up Next").arg(id));
            if (!arrived && !m_playedSinceCheck.contains(id))
                continue;
            if (m_played.contains(id))
                played.append(id);
            else if (m_recent.contains(id))
                recent.append(id);
        }
        if (played.isEmpty() && recent.isEmpty())
            return;
        // The groups as the last build saw them: not removed, not queued, not playing.
        qsizetype fresh = 0;
        qsizetype notPlayed = 0;
        QString freshExample;
        QString notPlayedExample;
        for (const IndexedTrack &song : std::as_const(m_matches)) {
            const QString &id = song.id();
            if (m_removed.contains(id) || upNextSet.contains(id) || id == playing || m_played.contains(id))
                continue;
            ++notPlayed;
            notPlayedExample = id;
            if (!m_recent.contains(id)) {
                ++fresh;
                freshExample = id;
            }
        }
        if (!played.isEmpty()) {
            ++m_count[QStringLiteral("playedDrawn")];
            if (notPlayed > 0)
                return fail(QStringLiteral("%1 songs played in this run came back into Up Next (%2 …) although "
                                           "%3 matching songs were not played yet (%4 …)")
                                .arg(played.size())
                                .arg(describe(played.first(), upNext))
                                .arg(notPlayed)
                                .arg(notPlayedExample));
        }
        if (!recent.isEmpty()) {
            ++m_count[QStringLiteral("recentDrawn")];
            if (fresh > 0)
                return fail(QStringLiteral("%1 songs heard in the last 12 h came into Up Next (%2 …) although %3 "
                                           "fresher matching songs were left (%4 …)")
                                .arg(recent.size())
                                .arg(describe(recent.first(), upNext))
                                .arg(fresh)
                                .arg(freshExample));
        }
    }

    // Every switch since the last check: when it began, and whether the user asked for it.
    void checkSwitches()
    {
        const QList<SwitchSeen> seen = m_host->takeSwitches();
        if (seen.size() != m_switchLines.size()) {
            return fail(QStringLiteral("%1 switch scripts ran but the log reports %2 switches: %3")
                            .arg(seen.size())
                            .arg(m_switchLines.size())
                            .arg(m_switchLines.join(QStringLiteral(" | "))));
        }
        for (qsizetype i = 0; i < seen.size(); ++i) {
            const SwitchSeen &at = seen.at(i);
            const QString &line = m_switchLines.at(i);
            const QString reason = line.section(u':', 0, 0);
            ++m_switchCount;
            ++m_reasons[reason];
            if (at.volumeAfter != userVolume)
                return fail(QStringLiteral("after the switch \"%1\" the volume is %2, not %3")
                                .arg(line)
                                .arg(at.volumeAfter)
                                .arg(userVolume));
            const int remembered = QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin"))
                                       .value(QStringLiteral("musicVolumeBeforeFade"))
                                       .toInt();
            if (remembered != userVolume)
                return fail(QStringLiteral("after the switch \"%1\" the volume to come back to is %2, not %3")
                                .arg(line)
                                .arg(remembered)
                                .arg(userVolume));
            if (line.contains(QStringLiteral("now playing")) && !line.contains(QStringLiteral(", playing")))
                return fail(QStringLiteral("the player does not play after the switch: \"%1\"").arg(line));
            if (reason == u"End of song") {
                if (!at.playing || at.remaining <= 0 || std::abs(at.remaining - switchPoint) > switchTolerance)
                    return fail(QStringLiteral("an end-of-song switch began with %1 s of %2 left in \"%3\" "
                                               "(playing: %4); it belongs %5 s before the end")
                                    .arg(at.remaining, 0, 'f', 2)
                                    .arg(at.songID, at.playlist)
                                    .arg(at.playing)
                                    .arg(switchPoint));
            } else if (reason == u"Correction") {
                // The old list's song was heard for a moment only; where the user put it
                // in Up Next, it stays.
                m_playedSinceCheck.remove(at.songID);
                if (at.position > correctionWithin)
                    return fail(QStringLiteral("a correction began %1 s into %2, not as the song started")
                                    .arg(at.position, 0, 'f', 2)
                                    .arg(at.songID));
                // Only an edit too close to the end of the song before, or a skip in the
                // player itself, can make the switch point pass.
                const auto start = std::find_if(m_startsSinceCheck.cbegin(), m_startsSinceCheck.cend(),
                                                [&at](const auto &song) { return song.first == at.songID; });
                const QString before = start == m_startsSinceCheck.cend() ? QString() : start->second;
                if (!m_lateEditSongs.contains(before) && !m_skippedInPlayer.contains(before))
                    return fail(QStringLiteral("the switch point of %1 was missed although no edit came within "
                                               "its last %2 s: the player went on to %3 of the old list")
                                    .arg(before)
                                    .arg(lateEdit)
                                    .arg(at.songID));
            } else if (reason != u"Next" && reason != u"Play now") {
                return fail(QStringLiteral("an unexpected switch: \"%1\"").arg(line));
            }
        }
        m_switchLines.clear();
    }

    // The app's save loop: a changed snapshot is written, and the file reads back as it.
    void saveSession()
    {
        const std::optional<QueueSession> snapshot = h.engine.makeSession({}, nullptr);
        if (!snapshot)
            return fail(QStringLiteral("no session snapshot while the queue runs"));
        const SessionSaver::Outcome outcome = m_saver.saveIfChanged(snapshot, &h.clock);
        if (outcome == SessionSaver::Outcome::unchanged)
            return;
        if (outcome != SessionSaver::Outcome::saved)
            return fail(QStringLiteral("the session was not saved (outcome %1)").arg(int(outcome)));
        ++m_count[QStringLiteral("sessionWrite")];
        const std::optional<QueueSession> loaded = QueueSession::load(&h.clock);
        if (!loaded)
            return fail(QStringLiteral("the session file just written does not read back"));
        if (loaded->fingerprint() != snapshot->fingerprint())
            return fail(QStringLiteral("the session file reads back different from the snapshot written"));
    }

    // The app quits and starts again while the player plays on: a fresh engine restores
    // the saved session from the file at its first tick.
    void relaunch()
    {
        saveSession();
        if (!m_failure.isEmpty())
            return;
        QueueEngine fresh(&h.clock);
        fresh.loadLibrary(h.library);
        fresh.setFilter(h.engine.filter());
        fresh.setPendingRestore(QueueSession::load(&h.clock));
        if (!fresh.pendingRestore())
            return fail(QStringLiteral("the saved session does not load at the next start"));
        awaitTask(fresh.tick());
        // What the tick appended (a fill of the idle twin) runs before the engine goes.
        awaitTask(fresh.settled());
        if (fresh.log().filter(QStringLiteral("Restored your session from")).size() != 1)
            return fail(QStringLiteral("the next start did not restore the session: %1")
                            .arg(fresh.log().join(QStringLiteral(" | "))));
        if (fresh.current() != h.engine.current() || idsOf(fresh.upcoming()) != idsOf(h.engine.upcoming()))
            return fail(QStringLiteral("the restored session differs from the queue that was saved"));
        if (fresh.removedThisSession() != h.engine.removedThisSession())
            return fail(QStringLiteral("the restored session forgot songs removed in this run"));
    }

    // ---- Helpers.

    void fail(const QString &what)
    {
        if (!m_failure.isEmpty())
            return;
        const qint64 ms = h.clock.monotonicMs();
        m_failure = QStringLiteral("seed %1, virtual time %2:%3:%4 after the start (%5): %6\nThe engine's last "
                                   "log lines:\n  %7")
                        .arg(m_seed)
                        .arg(ms / 3600000)
                        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
                        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
                        .arg(h.clock.now().toString(Qt::ISODate), what,
                             h.engine.log().mid(std::max<qsizetype>(0, h.engine.log().size() - 15))
                                 .join(QStringLiteral("\n  ")));
    }

    QString describe(const QString &id, const QStringList &upNext) const
    {
        const Track track = h.engine.byID().value(id);
        return QStringLiteral("%1 \"%2\" by %3, at %4 in Up Next of %5, last action %6")
            .arg(id, track.title, track.artist)
            .arg(upNext.indexOf(id))
            .arg(upNext.size())
            .arg(m_lastAction);
    }

    int below(int n)
    {
        return n <= 1 ? 0 : int(m_random() % quint64(n));
    }

    // The user acts every 5 s to 5 min.
    qint64 gapMs() { return 5000 + qint64(below(295)) * 1000 + below(1000); }

    QString switchFigures() const
    {
        QStringList parts;
        for (auto it = m_reasons.cbegin(); it != m_reasons.cend(); ++it)
            parts.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
        return parts.join(QStringLiteral(", "));
    }

    static QStringList idsOf(const QList<Track> &tracks)
    {
        QStringList ids;
        for (const Track &track : tracks)
            ids.append(track.id);
        return ids;
    }

    QueueHarness &h;
    std::mt19937_64 m_random;
    quint64 m_seed;
    QList<std::pair<QString, FilterState>> m_selections;
    std::shared_ptr<WatchingHost> m_host;
    QList<QMetaObject::Connection> m_connections;
    SessionSaver m_saver;
    QString m_failure;
    qint64 m_end = 0;
    int m_selection = 0;
    QList<IndexedTrack> m_index;
    QList<IndexedTrack> m_matches;
    QSet<QString> m_recent;          // heard within 12 h of the last library read
    QSet<QString> m_removed;         // taken off Up Next by the user
    QSet<QString> m_removedDuringSwitch;
    QSet<QString> m_explicit;        // put into Up Next by play next, until played or removed
    QSet<QString> m_played;          // played from the twins in this run
    QSet<QString> m_playedSinceCheck;
    QSet<QString> m_previousUpNext;
    QSet<QString> m_lateEditSongs;   // songs edited in their last seconds
    QSet<QString> m_skippedInPlayer; // songs the user skipped in the player itself
    QList<std::pair<QString, QString>> m_startsSinceCheck; // a song, and the one before it
    QString m_lastPlaying;
    QString m_previousPlaying;
    QString m_foreignID;
    bool m_rebuilt = false;
    bool m_editArmed = false;
    bool m_removingDuringSwitch = false;
    bool m_actedSinceCheck = true;
    QString m_previousCurrent;
    QString m_previousFirst;
    QString m_lastAction;
    std::optional<qint64> m_resumeAt;
    QStringList m_switchLines;
    int m_songsPlayed = 0;
    int m_switchCount = 0;
    QMap<QString, int> m_reasons;
    QHash<QString, int> m_count;
};

} // namespace

class TestQueueSimulation : public QObject
{
    Q_OBJECT

private slots:
    void aDayOfListening();
};

void TestQueueSimulation::aDayOfListening()
{
    QElapsedTimer wall;
    wall.start();
    QueueHarness h(0);
    Simulation simulation(h, simulationSeed);
    const QString failure = simulation.run();
    simulation.report(wall.elapsed());
    if (!failure.isEmpty())
        qWarning().noquote() << failure;
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestQueueSimulation)
#include "tst_queuesimulation.moc"
