#pragma once

#include "airplaydevice.h"
#include "musictrack.h"
#include "scripthost.h"
#include "userplaylist.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <optional>
#include <vector>

class Clock;

enum class PlayerState { Stopped, Playing, Paused };

// The simulated player: its library (source 1, library playlist 1), the user playlists,
// the AirPlay devices and the player itself. Plain data with no locking: the host
// serialises access. The player position follows the clock: every player read and
// command first catches up, moving through the songs that ended meanwhile.
class PlayerModel
{
public:
    explicit PlayerModel(Clock *clock);

    Clock *clock() const { return m_clock; }

    // ---- Tracks. Every track lives in one slot, in the order it was added; the library
    // is the live slots whose track is in the library, in slot order.

    // Adds a track. An empty persistent ID, a database ID below 1 and an invalid date
    // added are filled in; a database ID already in use is replaced by a new one.
    MusicTrack &addTrack(MusicTrack track);
    // Room for this many tracks in all, so that adding them moves none.
    void reserve(qsizetype tracks);
    MusicTrack *track(qint64 databaseID);
    const MusicTrack *track(qint64 databaseID) const;
    // The first library track with this persistent ID (compared without case).
    MusicTrack *libraryTrack(const QString &persistentID);
    QList<qint64> libraryTrackIDs() const;
    qsizetype libraryTrackCount() const { return m_libraryCount; }
    // Removes a track from the library, from every user playlist and from the model.
    bool deleteTrack(qint64 databaseID);
    // The library copy of a track: the track itself when it is in the library, otherwise
    // a new library track with the same details, a new persistent ID and today's date.
    MusicTrack &addToLibrary(qint64 databaseID);

    // Changes whenever a track is added or deleted (so whenever slots move): a reader may
    // keep what it found in the slots while this stays the same.
    quint64 layoutRevision() const { return m_layoutRevision; }

    // Slot access for column reads.
    int slotCount() const { return int(m_slots.size()); }
    const MusicTrack &trackAtSlot(int slot) const { return m_slots[size_t(slot)]; }
    MusicTrack &trackAtSlot(int slot) { return m_slots[size_t(slot)]; }
    bool isLibrarySlot(int slot) const { return m_live[size_t(slot)] && m_slots[size_t(slot)].inLibrary; }
    bool isLiveSlot(int slot) const { return m_live[size_t(slot)]; }
    int slotOf(qint64 databaseID) const { return m_slotByID.value(databaseID, -1); }
    // The database ID of the first track added, in the library or not, that holds this
    // persistent ID (compared without case); 0 when none does.
    qint64 trackIDWithPersistentID(const QString &persistentID) const;
    // Library slots holding this persistent ID (compared without case), in library order.
    QList<int> librarySlotsWithPersistentID(const QString &persistentID) const;

    // The comment the player keeps of a text: at most 255 UTF-16 code units, never
    // ending in half of a surrogate pair.
    static QString storedComment(const QString &text);

    // ---- Playlists.
    qint64 libraryPlaylistID() const { return libraryPlaylist; }
    static QString libraryPlaylistPersistentID();
    static QString libraryPlaylistName();
    const QList<UserPlaylist> &playlists() const { return m_playlists; }
    UserPlaylist *playlist(qint64 id);
    const UserPlaylist *playlist(qint64 id) const;
    UserPlaylist *playlistByName(const QString &name); // first match, without case
    UserPlaylist &addPlaylist(const QString &name, const QList<qint64> &trackIDs = {},
                              const QString &persistentID = {});
    bool deletePlaylist(qint64 id);
    bool appendToPlaylist(qint64 playlistID, qint64 trackID);
    // Removes the entries at these positions (from 0) of a user playlist.
    void removePlaylistEntries(qint64 playlistID, QList<int> positions);
    // The tracks of the library playlist or of a user playlist, in order.
    QList<qint64> playlistTrackIDs(qint64 playlistID) const;

    // ---- AirPlay devices (the computer, selected, by default).
    QList<AirPlayDevice> &airPlayDevices() { return m_airPlayDevices; }
    const QList<AirPlayDevice> &airPlayDevices() const { return m_airPlayDevices; }

    // ---- The player.
    PlayerState playerState();
    const MusicTrack *currentTrack(); // none while stopped
    qint64 currentPlaylistID(); // 0 when none
    int currentIndex(); // position of the current track in its playlist, from 1; 0 when none
    double playerPosition(); // seconds into the current track; 0 while stopped
    int soundVolume() const { return m_volume; }
    void setSoundVolume(int volume); // clamped to 0…100
    bool shuffleEnabled() const { return m_shuffle; }
    void setShuffleEnabled(bool on);
    bool mute() const { return m_mute; }
    void setMute(bool on) { m_mute = on; }
    // The player's "Add & Delete Playlist Songs" setting: songs of a playlist that
    // arrives from the cloud library join the library too.
    bool addsPlaylistSongs() const { return m_addsPlaylistSongs; }
    void setAddsPlaylistSongs(bool on) { m_addsPlaylistSongs = on; }

    // Resumes when paused; when stopped, plays the last playlist (or the library) from
    // its start. False when there is nothing to play.
    bool play();
    // Plays a playlist (the library playlist or a user playlist) from its first playable
    // track, or from the given track. False (and nothing changes) when it holds nothing playable.
    bool playPlaylist(qint64 playlistID, qint64 startTrackID = 0);
    void pause();
    void playPause();
    void stop();
    void nextTrack();
    void previousTrack();
    void backTrack(); // to the start of the song, or to the previous one when already there
    void setPlayerPosition(double seconds);

    // Brings the player to the clock's now: a song that ended is counted as played and
    // the next track of the current playlist starts; after the last one the player stops.
    void catchUp();
    // Milliseconds until the playing song ends; none unless playing.
    std::optional<qint64> msUntilSongEnd();

    // Restores the player as a library file describes it (no catch-up, no notification).
    void restorePlayer(PlayerState state, qint64 trackID, qint64 playlistID, int index,
                       double position, int volume, bool shuffle);

    // ---- What happened, for the host.
    QList<PlayerNotification> takeNotifications();
    bool takeLibraryChanged();
    void markLibraryChanged() { m_libraryChanged = true; }
    qint64 revealedTrackID() const { return m_revealed; }
    void noteRevealed(qint64 trackID) { m_revealed = trackID; }
    int activations() const { return m_activations; }
    void noteActivated() { ++m_activations; }

private:
    static constexpr qint64 libraryPlaylist = 1;

    QString newPersistentID();
    void insertIntoIndexes(int slot);
    void compactIfWorthIt();
    void noteChange();
    PlayerNotification notificationNow() const;
    bool isPlayableTrack(qint64 id) const;
    int resolvedIndex(const QList<qint64> &entries) const;
    std::optional<int> neighbour(const QList<qint64> &entries, int step);
    void startTrack(const QList<qint64> &entries, int index, qint64 anchorMs);
    void stopPlayer();
    void rebuildShuffle(const QList<qint64> &entries);
    double positionAt(qint64 monotonicMs) const;

    Clock *m_clock;
    std::vector<MusicTrack> m_slots;
    std::vector<bool> m_live;
    QHash<qint64, int> m_slotByID;
    QHash<QString, QList<int>> m_slotsByPersistentID; // key upper-case
    qsizetype m_libraryCount = 0;
    qsizetype m_deadSlots = 0;
    quint64 m_layoutRevision = 0;
    qint64 m_nextTrackID = 1;
    QList<UserPlaylist> m_playlists;
    qint64 m_nextPlaylistID = libraryPlaylist + 1;
    QList<AirPlayDevice> m_airPlayDevices;
    QRandomGenerator m_random{0x7a5u};

    PlayerState m_state = PlayerState::Stopped;
    qint64 m_current = 0; // database ID of the current track
    qint64 m_context = 0; // playlist played (kept after a stop for the next play)
    int m_index = -1; // position of the current track in the playlist's entries
    double m_anchorPosition = 0.0;
    qint64 m_anchorMs = 0;
    int m_volume = 100;
    bool m_shuffle = false;
    bool m_mute = false;
    bool m_addsPlaylistSongs = false;
    QList<qint64> m_shuffleOrder;
    int m_shufflePos = -1;

    QList<PlayerNotification> m_notifications;
    PlayerState m_notifiedState = PlayerState::Stopped;
    qint64 m_notifiedTrack = 0;
    bool m_libraryChanged = false;
    qint64 m_revealed = 0;
    int m_activations = 0;
};
