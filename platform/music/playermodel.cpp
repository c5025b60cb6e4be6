/*
 * Simulates the player without a running clock: the position is worked out from an anchor, a
 * position in the song and the monotonic time it held at, and catchUp plays through whatever songs
 * ended since. The player's queries and commands therefore call catchUp before they look at or
 * change the state. Tracks live in slots that two indexes point into, by database ID and by
 * persistent ID, and deleted ones leave dead slots until a compaction. Changes collect as queued
 * notifications and a library flag, which the owner takes when it is ready to report them.
 */
#include "playermodel.h"

#include "clock.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {
// A song skipped within this window of its start counts as skipped.
constexpr double skipWindowStart = 2.0;
// The window is half-open: nextTrack counts a skip at 2.0 and at 19.9 seconds, but not at 1.9 or
// at 20.0.
constexpr double skipWindowEnd = 20.0;
// `previous track` restarts the song instead when it has played longer than this.
constexpr double restartThreshold = 3.0;

// A count one higher, kept at the largest the library file takes.
int addedOne(int count) { return count < std::numeric_limits<int>::max() ? count + 1 : count; }

// PlayerInfoListener::isWellFormed accepts exactly these three texts; a changed spelling here
// would get the notification dropped there.
QString stateName(PlayerState state)
{
    switch (state) {
    case PlayerState::Playing:
        return QStringLiteral("Playing");
    case PlayerState::Paused:
        return QStringLiteral("Paused");
    case PlayerState::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}
} // namespace

PlayerModel::PlayerModel(Clock *clock)
    : m_clock(clock)
{
    m_airPlayDevices.append(AirPlayDevice{1, QStringLiteral("Computer"), MusicCodes::airPlayComputer, true});
}

// ---- Tracks ----

QString PlayerModel::newPersistentID()
{
    for (;;) {
        const quint64 value = m_random.generate64();
        // Padded with zeros to 16 upper-case digits, so the value 0x2A becomes 000000000000002A.
        // Upper case is also the form of the index keys, which the check below relies on.
        const QString id = QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper();
        // Unique among tracks and playlists alike: the sequence starts again with each
        // run, and a playlist of an earlier run may hold the next number.
        if (!m_slotsByPersistentID.contains(id)
            && std::none_of(m_playlists.cbegin(), m_playlists.cend(),
                            [&id](const UserPlaylist &p) { return p.persistentID == id; }))
            return id;
    }
}

// Must run once per live slot: a second run would list the slot twice under its persistent ID and
// count it twice in m_libraryCount. Several tracks may share a persistent ID, so that index holds
// a list of slots, under an upper-case key that makes lookups ignore case.
void PlayerModel::insertIntoIndexes(int slot)
{
    const MusicTrack &t = m_slots[size_t(slot)];
    m_slotByID.insert(t.databaseID, slot);
    m_slotsByPersistentID[t.persistentID.toUpper()].append(slot);
    if (t.inLibrary)
        ++m_libraryCount;
}

void PlayerModel::reserve(qsizetype tracks)
{
    m_slots.reserve(size_t(tracks));
    m_live.reserve(size_t(tracks));
    m_slotByID.reserve(tracks);
    m_slotsByPersistentID.reserve(tracks);
}

// The reference points into m_slots and is good only until another track is added or a deletion
// compacts the slots.
MusicTrack &PlayerModel::addTrack(MusicTrack track)
{
    // The caller's ID is kept when it is positive and free; otherwise the track gets the next
    // number.
    if (track.databaseID < 1 || m_slotByID.contains(track.databaseID))
        track.databaseID = m_nextTrackID;
    // Keeps the counter above every ID handed out: after a track with ID 50 it is at least 51, so
    // a second track asking for 50 gets a number nobody has.
    m_nextTrackID = std::max(m_nextTrackID, track.databaseID + 1);
    if (track.persistentID.isEmpty())
        track.persistentID = newPersistentID();
    if (!track.dateAdded.isValid())
        track.dateAdded = m_clock->now();
    track.comment = storedComment(track.comment);
    m_slots.push_back(std::move(track));
    m_live.push_back(true);
    insertIntoIndexes(int(m_slots.size()) - 1);
    // Lets a list of tracks kept elsewhere be recognised as out of date.
    ++m_layoutRevision;
    m_libraryChanged = true;
    return m_slots.back();
}

MusicTrack *PlayerModel::track(qint64 databaseID)
{
    const int slot = slotOf(databaseID);
    return slot < 0 ? nullptr : &m_slots[size_t(slot)];
}

const MusicTrack *PlayerModel::track(qint64 databaseID) const
{
    const int slot = slotOf(databaseID);
    return slot < 0 ? nullptr : &m_slots[size_t(slot)];
}

// Counts songs outside the library too, unlike libraryTrack. Among tracks sharing the ID the
// lowest slot wins, which is the one added first. 0 means none, since addTrack replaces IDs below
// 1.
qint64 PlayerModel::trackIDWithPersistentID(const QString &persistentID) const
{
    const auto it = m_slotsByPersistentID.constFind(persistentID.toUpper());
    if (it == m_slotsByPersistentID.cend() || it->isEmpty())
        return 0;
    return m_slots[size_t(*std::min_element(it->cbegin(), it->cend()))].databaseID;
}

QList<int> PlayerModel::librarySlotsWithPersistentID(const QString &persistentID) const
{
    QList<int> result;
    const auto it = m_slotsByPersistentID.constFind(persistentID.toUpper());
    if (it == m_slotsByPersistentID.cend())
        return result;
    for (const int slot : *it) {
        if (isLibrarySlot(slot))
            result.append(slot);
    }
    // Slot order makes the first entry, which libraryTrack returns, the earliest added.
    std::sort(result.begin(), result.end());
    return result;
}

MusicTrack *PlayerModel::libraryTrack(const QString &persistentID)
{
    const QList<int> found = librarySlotsWithPersistentID(persistentID);
    return found.isEmpty() ? nullptr : &m_slots[size_t(found.first())];
}

// Slot order is the order in which tracks were added, and it is also the order the library
// playlist plays in without shuffle.
QList<qint64> PlayerModel::libraryTrackIDs() const
{
    QList<qint64> ids;
    ids.reserve(m_libraryCount);
    for (int slot = 0; slot < slotCount(); ++slot) {
        if (isLibrarySlot(slot))
            ids.append(m_slots[size_t(slot)].databaseID);
    }
    return ids;
}

bool PlayerModel::deleteTrack(qint64 databaseID)
{
    const int slot = slotOf(databaseID);
    if (slot < 0)
        return false;
    // Takes out each occurrence in each playlist, so that no entry is left naming the deleted
    // track.
    for (UserPlaylist &playlist : m_playlists)
        playlist.trackIDs.removeAll(databaseID);
    MusicTrack &t = m_slots[size_t(slot)];
    m_slotByID.remove(databaseID);
    // The index entry has to go while the track still has its persistent ID; once the slot is
    // blanked the key is lost.
    auto it = m_slotsByPersistentID.find(t.persistentID.toUpper());
    if (it != m_slotsByPersistentID.end()) {
        it->removeAll(slot);
        if (it->isEmpty())
            m_slotsByPersistentID.erase(it);
    }
    if (t.inLibrary)
        --m_libraryCount;
    // The slot stays as a dead one, because closing the gap would renumber every slot behind it.
    m_live[size_t(slot)] = false;
    t = MusicTrack{}; // release the strings and artwork now
    ++m_deadSlots;
    ++m_layoutRevision;
    m_libraryChanged = true;
    // Deleting the playing song stops the player; it does not move on to the next one.
    if (m_current == databaseID) {
        stopPlayer();
        noteChange();
    }
    // Comes last, because compaction moves the slots and leaves both t and slot meaningless.
    compactIfWorthIt();
    return true;
}

// Waits until at least 4096 slots are dead and they make up at least half: of 10000 slots, 4096
// dead are too few and 5000 are enough. Live tracks keep their relative order, so the library's
// order does not change. The caller has already raised m_layoutRevision, which covers the
// renumbering.
void PlayerModel::compactIfWorthIt()
{
    if (m_deadSlots < 4096 || m_deadSlots * 2 < qsizetype(m_slots.size()))
        return;
    std::vector<MusicTrack> kept;
    kept.reserve(m_slots.size() - size_t(m_deadSlots));
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_live[i])
            kept.push_back(std::move(m_slots[i]));
    }
    m_slots = std::move(kept);
    m_live.assign(m_slots.size(), true);
    m_deadSlots = 0;
    m_slotByID.clear();
    m_slotsByPersistentID.clear();
    m_libraryCount = 0;
    for (int slot = 0; slot < slotCount(); ++slot)
        insertIntoIndexes(slot);
}

// The ID must name an existing track. A song outside the library is copied, and the original stays
// for the playlists that hold it; a library track is returned as it is.
MusicTrack &PlayerModel::addToLibrary(qint64 databaseID)
{
    MusicTrack *source = track(databaseID);
    Q_ASSERT(source);
    if (source->inLibrary)
        return *source;
    // A copy of its own, because addTrack may grow m_slots and leave source dangling.
    MusicTrack copy = *source;
    copy.inLibrary = true;
    // The zero ID, empty persistent ID and invalid date make addTrack give the copy fresh ones.
    copy.databaseID = 0;
    copy.persistentID.clear();
    copy.dateAdded = QDateTime();
    copy.playedCount = 0;
    copy.playedDate = QDateTime();
    copy.skippedCount = 0;
    copy.skippedDate = QDateTime();
    return addTrack(std::move(copy));
}

QString PlayerModel::storedComment(const QString &text)
{
    if (text.size() <= MusicTrack::commentLimit)
        return text;
    qsizetype keep = MusicTrack::commentLimit;
    // If the 255th unit is the first half of a surrogate pair, the cut would leave half a
    // character, so only 254 are kept.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

// ---- Playlists ----

QString PlayerModel::libraryPlaylistPersistentID() { return QStringLiteral("3F2A6C1D9B0E4A75"); }

QString PlayerModel::libraryPlaylistName() { return QStringLiteral("Library"); }

UserPlaylist *PlayerModel::playlist(qint64 id)
{
    for (UserPlaylist &p : m_playlists) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

const UserPlaylist *PlayerModel::playlist(qint64 id) const
{
    return const_cast<PlayerModel *>(this)->playlist(id);
}

// Names need not be unique: the first match in list order wins, ignoring case.
UserPlaylist *PlayerModel::playlistByName(const QString &name)
{
    for (UserPlaylist &p : m_playlists) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

UserPlaylist &PlayerModel::addPlaylist(const QString &name, const QList<qint64> &trackIDs,
                                       const QString &persistentID)
{
    UserPlaylist p;
    p.id = m_nextPlaylistID++;
    p.name = name;
    p.persistentID = persistentID.isEmpty() ? newPersistentID() : persistentID.toUpper();
    p.trackIDs = trackIDs;
    m_playlists.append(p);
    m_libraryChanged = true;
    return m_playlists.last();
}

bool PlayerModel::deletePlaylist(qint64 id)
{
    for (qsizetype i = 0; i < m_playlists.size(); ++i) {
        if (m_playlists.at(i).id == id) {
            m_playlists.removeAt(i);
            if (m_context == id) {
                // The song goes on; nothing follows it.
                m_context = 0;
                m_shuffleOrder.clear();
            }
            m_libraryChanged = true;
            return true;
        }
    }
    return false;
}

bool PlayerModel::appendToPlaylist(qint64 playlistID, qint64 trackID)
{
    UserPlaylist *p = playlist(playlistID);
    if (!p || !track(trackID))
        return false;
    // No check for duplicates: a playlist may hold the same song several times.
    p->trackIDs.append(trackID);
    m_libraryChanged = true;
    return true;
}

void PlayerModel::removePlaylistEntries(qint64 playlistID, QList<int> positions)
{
    UserPlaylist *p = playlist(playlistID);
    if (!p || positions.isEmpty())
        return;
    // Highest position first, so that a removal does not shift those still to come; sorting also
    // puts duplicates side by side for std::unique. Positions count from 0: removing {1, 3, 3}
    // from a, b, c, d takes out d, then b, and leaves a, c.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (const int pos : positions) {
        if (pos >= 0 && pos < p->trackIDs.size())
            p->trackIDs.removeAt(pos);
    }
    m_libraryChanged = true;
}

// Returns a list of its own, empty for an unknown playlist. For the library it is built by a pass
// over all slots, so it is worth fetching once per operation.
QList<qint64> PlayerModel::playlistTrackIDs(qint64 playlistID) const
{
    if (playlistID == libraryPlaylist)
        return libraryTrackIDs();
    const UserPlaylist *p = playlist(playlistID);
    return p ? p->trackIDs : QList<qint64>();
}

// ---- Player ----

double PlayerModel::positionAt(qint64 monotonicMs) const
{
    if (m_state != PlayerState::Playing)
        return m_anchorPosition;
    // With an anchor of 12.5 seconds at 4000 ms, the position at 6500 ms is 15.0.
    return m_anchorPosition + double(monotonicMs - m_anchorMs) / 1000.0;
}

bool PlayerModel::isPlayableTrack(qint64 id) const
{
    const MusicTrack *t = track(id);
    return t && t->isPlayable();
}

// Where the current track stands in the playlist now: at its remembered position when
// it is still there, else at its first occurrence; -1 when it was removed.
int PlayerModel::resolvedIndex(const QList<qint64> &entries) const
{
    // The remembered position comes first because the same song may stand in the playlist twice,
    // and only the position tells which one is playing.
    if (m_index >= 0 && m_index < entries.size() && entries.at(m_index) == m_current)
        return m_index;
    return int(entries.indexOf(m_current));
}

// Finds the next playable entry in the direction of step, +1 or -1, as an index into entries;
// there is no wrapping round at either end. Under shuffle a hit also moves m_shufflePos, so a call
// is a real step and not a mere look.
std::optional<int> PlayerModel::neighbour(const QList<qint64> &entries, int step)
{
    if (m_shuffle && !m_shuffleOrder.isEmpty()) {
        // The shuffle order may be older than the playlist, so songs removed since then are passed
        // over.
        const QSet<qint64> present(entries.cbegin(), entries.cend());
        for (int pos = m_shufflePos + step; pos >= 0 && pos < m_shuffleOrder.size(); pos += step) {
            const qint64 id = m_shuffleOrder.at(pos);
            if (present.contains(id) && isPlayableTrack(id)) {
                m_shufflePos = pos;
                return int(entries.indexOf(id));
            }
        }
        return std::nullopt;
    }
    const int here = resolvedIndex(entries);
    // Example: b plays at index 1 of a, b, c and is removed, leaving a, c. Going forward starts
    // the search at 1, which is now c; going back starts at 0, which is a.
    int candidate;
    if (here >= 0)
        candidate = here + step;
    else // the current entry was removed: the one that took its place comes next
        candidate = step > 0 ? std::clamp(m_index, 0, int(entries.size())) : m_index - 1;
    for (; candidate >= 0 && candidate < entries.size(); candidate += step) {
        if (isPlayableTrack(entries.at(candidate)))
            return candidate;
    }
    return std::nullopt;
}

// Leaves the state, the context and the shuffle order to the caller. The start time is a parameter
// because catchUp starts a song at the moment the one before ended, which may be long past.
void PlayerModel::startTrack(const QList<qint64> &entries, int index, qint64 anchorMs)
{
    m_current = entries.at(index);
    m_index = index;
    m_anchorPosition = 0.0;
    m_anchorMs = anchorMs;
}

// Keeps m_context, so that play() can start the same playlist again. The caller has to call
// noteChange.
void PlayerModel::stopPlayer()
{
    m_state = PlayerState::Stopped;
    m_current = 0;
    m_index = -1;
    m_anchorPosition = 0.0;
    m_shufflePos = -1;
}

// Puts the current song first, so that all others are still to come and none lies before it. Its
// further occurrences in the playlist are dropped from the order.
void PlayerModel::rebuildShuffle(const QList<qint64> &entries)
{
    m_shuffleOrder.clear();
    m_shufflePos = -1;
    if (!m_shuffle)
        return;
    QList<qint64> rest = entries;
    if (m_current != 0) {
        rest.removeAll(m_current);
        m_shuffleOrder.append(m_current);
        m_shufflePos = 0;
    }
    // A Fisher-Yates shuffle: each place from the end swaps with a random one at or below it,
    // which makes all orders equally likely.
    for (qsizetype i = rest.size() - 1; i > 0; --i)
        rest.swapItemsAt(i, qsizetype(m_random.bounded(quint64(i + 1))));
    m_shuffleOrder.append(rest);
}

PlayerState PlayerModel::playerState()
{
    catchUp();
    return m_state;
}

const MusicTrack *PlayerModel::currentTrack()
{
    catchUp();
    return m_state == PlayerState::Stopped ? nullptr : track(m_current);
}

qint64 PlayerModel::currentPlaylistID()
{
    catchUp();
    return m_state == PlayerState::Stopped ? 0 : m_context;
}

// Counts from 1. 0 means stopped, no playlist, or a song that is no longer in its playlist.
int PlayerModel::currentIndex()
{
    catchUp();
    if (m_state == PlayerState::Stopped || m_context == 0)
        return 0;
    const int index = resolvedIndex(playlistTrackIDs(m_context));
    return index < 0 ? 0 : index + 1;
}

double PlayerModel::playerPosition()
{
    catchUp();
    return m_state == PlayerState::Stopped ? 0.0 : positionAt(m_clock->monotonicMs());
}

void PlayerModel::setSoundVolume(int volume) { m_volume = std::clamp(volume, 0, 100); }

void PlayerModel::setShuffleEnabled(bool on)
{
    catchUp();
    if (m_shuffle == on)
        return;
    m_shuffle = on;
    const QList<qint64> entries = playlistTrackIDs(m_context);
    // Switched on, this draws an order that begins with the current song; switched off, it clears
    // the order, and neighbour follows the playlist again from the index found below.
    rebuildShuffle(entries);
    if (!on && m_current != 0)
        m_index = resolvedIndex(entries);
}

bool PlayerModel::play()
{
    catchUp();
    if (m_state == PlayerState::Playing)
        return true;
    if (m_state == PlayerState::Paused) {
        m_state = PlayerState::Playing;
        // pause() stored the position, so only the time of the anchor moves; with the old time the
        // pause itself would count as played.
        m_anchorMs = m_clock->monotonicMs();
        noteChange();
        return true;
    }
    // The last playlist is tried again first. The library follows when that one is gone or has
    // nothing playable.
    if (m_context != 0 && playPlaylist(m_context))
        return true;
    return playPlaylist(libraryPlaylist);
}

bool PlayerModel::playPlaylist(qint64 playlistID, qint64 startTrackID)
{
    catchUp();
    const QList<qint64> entries = playlistTrackIDs(playlistID);
    std::optional<int> start;
    // A song asked for by ID has to be in the playlist and playable. Otherwise the call returns
    // false and leaves the player as it was, without trying another song.
    if (startTrackID != 0) {
        const int at = int(entries.indexOf(startTrackID));
        if (at >= 0 && isPlayableTrack(startTrackID))
            start = at;
    } else {
        QList<int> order(entries.size());
        std::iota(order.begin(), order.end(), 0);
        if (m_shuffle) {
            for (qsizetype i = order.size() - 1; i > 0; --i)
                order.swapItemsAt(i, qsizetype(m_random.bounded(quint64(i + 1))));
        }
        // The first playable entry wins, which under shuffle is a random one because the order was
        // mixed above.
        for (const int i : order) {
            if (isPlayableTrack(entries.at(i))) {
                start = i;
                break;
            }
        }
    }
    if (!start)
        return false;
    m_context = playlistID;
    startTrack(entries, *start, m_clock->monotonicMs());
    m_state = PlayerState::Playing;
    // Has to follow startTrack, since the new order begins with m_current.
    rebuildShuffle(entries);
    noteChange();
    return true;
}

void PlayerModel::pause()
{
    catchUp();
    if (m_state != PlayerState::Playing)
        return;
    // Taken before the state changes: once the player is not playing, positionAt returns the old
    // anchor alone.
    m_anchorPosition = positionAt(m_clock->monotonicMs());
    m_state = PlayerState::Paused;
    noteChange();
}

void PlayerModel::playPause()
{
    catchUp();
    if (m_state == PlayerState::Playing)
        pause();
    else
        play();
}

void PlayerModel::stop()
{
    catchUp();
    if (m_state == PlayerState::Stopped)
        return;
    stopPlayer();
    noteChange();
}

void PlayerModel::nextTrack()
{
    catchUp();
    if (m_state == PlayerState::Stopped)
        return;
    const double position = positionAt(m_clock->monotonicMs());
    if (position >= skipWindowStart && position < skipWindowEnd) {
        if (MusicTrack *t = track(m_current)) {
            t->skippedCount = addedOne(t->skippedCount);
            t->skippedDate = m_clock->now();
            m_libraryChanged = true;
        }
    }
    const QList<qint64> entries = playlistTrackIDs(m_context);
    const auto next = neighbour(entries, +1);
    if (!next) {
        stopPlayer();
    } else {
        // The state is left alone, so a paused player stays paused, at the start of the new song.
        startTrack(entries, *next, m_clock->monotonicMs());
    }
    noteChange();
}

void PlayerModel::previousTrack()
{
    catchUp();
    if (m_state == PlayerState::Stopped)
        return;
    const QList<qint64> entries = playlistTrackIDs(m_context);
    if (const auto previous = neighbour(entries, -1))
        startTrack(entries, *previous, m_clock->monotonicMs());
    else
        setPlayerPosition(0.0);
    // When only the position went back to 0, state and track are as last announced and this adds
    // nothing.
    noteChange();
}

void PlayerModel::backTrack()
{
    catchUp();
    if (m_state == PlayerState::Stopped)
        return;
    // At exactly 3.0 seconds it still goes to the previous song.
    if (positionAt(m_clock->monotonicMs()) > restartThreshold)
        setPlayerPosition(0.0);
    else
        previousTrack();
}

void PlayerModel::setPlayerPosition(double seconds)
{
    catchUp();
    if (m_state == PlayerState::Stopped)
        return;
    const MusicTrack *t = track(m_current);
    const double duration = t ? t->duration : 0.0;
    // NaN would pass through std::clamp, so anything not finite becomes 0 first. Seeking to 500 in
    // a song of 200 seconds lands on 200, and if the player is playing the next catchUp treats the
    // song as finished.
    m_anchorPosition = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, std::max(duration, 0.0));
    m_anchorMs = m_clock->monotonicMs();
}

// Plays through the time since the anchor, song by song. With three songs of 100 seconds started
// at 0 and a call at 250 seconds, the first ends at 100, the second at 200, and the third is left
// playing at 50. The two finished songs get a play each, dated 150 and 50 seconds before now.
void PlayerModel::catchUp()
{
    if (m_state != PlayerState::Playing)
        return;
    const qint64 now = m_clock->monotonicMs();
    QList<qint64> entries;
    bool haveEntries = false;
    while (m_state == PlayerState::Playing) {
        MusicTrack *t = track(m_current);
        if (!t) {
            stopPlayer();
            noteChange();
            break;
        }
        if (positionAt(now) < t->duration)
            break;
        // Counts from the anchor position, so after a seek to 30 in a song of 100 seconds the end
        // lies 70 seconds past the anchor. The minimum keeps rounding from putting it later than
        // now.
        const qint64 endMs
            = std::min(now, m_anchorMs + qint64(std::llround((t->duration - m_anchorPosition) * 1000.0)));
        t->playedCount = addedOne(t->playedCount);
        t->playedDate = m_clock->now().addMSecs(endMs - now);
        m_libraryChanged = true;
        // One fetch serves the whole loop, since nothing in it changes a playlist.
        if (!haveEntries) {
            entries = playlistTrackIDs(m_context);
            haveEntries = true;
        }
        const auto next = neighbour(entries, +1);
        if (!next)
            stopPlayer();
        else
            startTrack(entries, *next, endMs);
        // Inside the loop, so that songs which began and ended within one long jump are announced
        // too.
        noteChange();
    }
}

std::optional<qint64> PlayerModel::msUntilSongEnd()
{
    catchUp();
    if (m_state != PlayerState::Playing)
        return std::nullopt;
    const MusicTrack *t = track(m_current);
    if (!t)
        return std::nullopt;
    const double left = std::clamp(t->duration - positionAt(m_clock->monotonicMs()), 0.0, MusicTrack::maxDuration);
    // Rounded up, so that a timer set to it does not fire early: 1.2345 seconds left gives 1235
    // ms.
    return qint64(std::ceil(left * 1000.0));
}

void PlayerModel::restorePlayer(PlayerState state, qint64 trackID, qint64 playlistID, int index,
                                double position, int volume, bool shuffle)
{
    m_volume = std::clamp(volume, 0, 100);
    m_shuffle = shuffle;
    m_context = playlistID;
    // A track that does not exist restores a stopped player, with volume, shuffle and playlist
    // still taken over.
    if (state == PlayerState::Stopped || !track(trackID)) {
        stopPlayer();
    } else {
        m_state = state;
        m_current = trackID;
        const QList<qint64> entries = playlistTrackIDs(playlistID);
        // The index counts from 1, as currentIndex gives it. It is used only if the track really
        // stands there; otherwise the first occurrence counts, or -1 when the playlist does not
        // hold the track.
        m_index = (index >= 1 && index <= entries.size() && entries.at(index - 1) == trackID)
            ? index - 1
            : int(entries.indexOf(trackID));
        // Never past the song's end, however far the file says it was.
        m_anchorPosition = std::clamp(position, 0.0, std::max(track(trackID)->duration, 0.0));
        m_anchorMs = m_clock->monotonicMs();
        // No saved order is passed in, so shuffle draws a new one around the restored song.
        rebuildShuffle(entries);
    }
    // Marks the restored state as already announced, so that loading a library sends no
    // notification.
    m_notifiedState = m_state;
    m_notifiedTrack = m_current;
}

// ---- What happened ----

PlayerNotification PlayerModel::notificationNow() const
{
    PlayerNotification n;
    n.playerState = stateName(m_state);
    if (m_state != PlayerState::Stopped) {
        if (const MusicTrack *t = track(m_current)) {
            n.persistentID = t->persistentID;
            n.name = t->name;
            n.artist = t->artist;
            n.album = t->album;
        }
    }
    return n;
}

// Compares with what was last announced, so callers may call it after any step without causing
// repeats; a mere change of position adds nothing. The notification copies the song's texts now,
// and a later rename or deletion does not alter it.
void PlayerModel::noteChange()
{
    if (m_state == m_notifiedState && m_current == m_notifiedTrack)
        return;
    m_notifiedState = m_state;
    m_notifiedTrack = m_current;
    m_notifications.append(notificationNow());
}

// Empties the list as it hands it over, so each notification is delivered once.
QList<PlayerNotification> PlayerModel::takeNotifications() { return std::exchange(m_notifications, {}); }

bool PlayerModel::takeLibraryChanged() { return std::exchange(m_libraryChanged, false); }
