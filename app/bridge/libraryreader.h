#pragma once

#include "appleeventdescriptor.h"
#include "track.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Reads the player's library into Track records, and the live state of songs (rating,
// favourite, dislike, Comments) to pick up changes made in the player itself. The
// library comes by columns: one script, one list per property, all in the same song
// order, so any library size costs one exchange with the player.
namespace LibraryReader {

// A song's rating, rating kind, favourite, dislike and Comments as the player has them.
struct LiveState
{
    qint64 rating = 0;
    bool ratingIsComputed = false;
    bool favorited = false;
    bool disliked = false;
    QString comment;

    friend bool operator==(const LiveState &, const LiveState &) = default;
};

// Every song of the library (media kind "kMdS"), in the player's order.
[[nodiscard]] QCoro::Task<QList<Track>> tracks();

// The song with this persistent ID, or nothing. Only the hexadecimal digits of the
// argument count; anything but 16 of them matches no song and sends no script.
[[nodiscard]] QCoro::Task<std::optional<Track>> track(QString persistentID);

// Live states of every library item, songs or not, by persistent ID.
[[nodiscard]] QCoro::Task<QHash<QString, LiveState>> liveStates();

// The playing song's persistent ID and live state, or nothing while the player is stopped.
[[nodiscard]] QCoro::Task<std::optional<std::pair<QString, LiveState>>> currentLiveState();

// Reply conversions (they run on the script runner's worker; public for tests and the
// benchmark). They throw AppleScriptError::unexpectedResult for a reply of the wrong shape.
[[nodiscard]] QList<Track> tracksFromReply(const AppleEventDescriptor &reply);
[[nodiscard]] QHash<QString, LiveState> liveStatesFromReply(const AppleEventDescriptor &reply);
[[nodiscard]] std::optional<std::pair<QString, LiveState>>
currentLiveStateFromReply(const AppleEventDescriptor &reply);

// The one-line script of a full library read.
[[nodiscard]] QString librarySource();

} // namespace LibraryReader
