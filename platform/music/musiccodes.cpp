/*
 * Turns the player's four-character codes into the words a script reads, and a small set of words
 * back into codes. Both directions rest on one table: name() looks a code up in it, and codeOf()
 * runs name() over the constants a script may write and compares the results. A separate test on
 * cloud status codes tells whether a track can be played.
 */
#include "musiccodes.h"

#include <array>
#include <utility>

namespace MusicCodes {
namespace {
struct Entry
{
    quint32 code;
    const char *name;
};

// A code in scriptConstants needs an entry here too: without one, name() gives its raw form and
// codeOf() no longer finds the word.
constexpr std::array entries{
    Entry{playing, "playing"},
    Entry{paused, "paused"},
    Entry{stopped, "stopped"},
    Entry{fastForwarding, "fast forwarding"},
    Entry{rewinding, "rewinding"},
    Entry{ratingUser, "user"},
    Entry{ratingComputed, "computed"},
    Entry{mediaSong, "song"},
    Entry{fourCharCodeOf("kVdV"), "music video"},
    Entry{fourCharCodeOf("kVdM"), "movie"},
    Entry{fourCharCodeOf("kVdT"), "TV show"},
    Entry{fourCharCodeOf("kMdA"), "audiobook"},
    Entry{fourCharCodeOf("kVdH"), "home video"},
    Entry{fourCharCodeOf("kMdO"), "voice memo"},
    Entry{fourCharCodeOf("kMdP"), "podcast"},
    Entry{fourCharCodeOf("kUnk"), "unknown"},
    Entry{fourCharCodeOf("kPur"), "purchased"},
    Entry{fourCharCodeOf("kMat"), "matched"},
    Entry{fourCharCodeOf("kUpl"), "uploaded"},
    Entry{fourCharCodeOf("kRej"), "ineligible"},
    Entry{cloudRemoved, "removed"},
    Entry{cloudError, "error"},
    Entry{fourCharCodeOf("kDup"), "duplicate"},
    Entry{fourCharCodeOf("kSub"), "subscription"},
    Entry{fourCharCodeOf("kPrR"), "prerelease"},
    Entry{cloudNoLongerAvailable, "no longer available"},
    Entry{fourCharCodeOf("kUpP"), "not uploaded"},
    Entry{airPlayComputer, "computer"},
    Entry{fourCharCodeOf("kAPX"), "AirPort Express"},
    Entry{fourCharCodeOf("kAPT"), "Apple TV"},
    Entry{fourCharCodeOf("kAPO"), "AirPlay device"},
    Entry{fourCharCodeOf("kAPB"), "Bluetooth device"},
    Entry{fourCharCodeOf("kAPH"), "HomePod"},
    Entry{sourceLibrary, "library"},
};

// Constants a script can name. Only names that cannot clash with the rest of the
// vocabulary are listed ("error" and "unknown" are kept out on purpose).
constexpr std::array scriptConstants{
    playing, paused, stopped, fastForwarding, rewinding, ratingUser, ratingComputed,
    mediaSong, airPlayComputer,
};
} // namespace

QString name(quint32 code)
{
    for (const auto &entry : entries) {
        if (entry.code == code)
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("«constant ****%1»").arg(AppleEventDescriptor::fourCharString(code));
}

std::optional<quint32> codeOf(const QString &lowerCaseName)
{
    // Case is ignored, so "Playing" gives the code of playing. "movie" gives none: its code is in
    // the table but not in scriptConstants.
    for (const quint32 code : scriptConstants) {
        if (name(code).compare(lowerCaseName, Qt::CaseInsensitive) == 0)
            return code;
    }
    return std::nullopt;
}

bool isPlayableCloudStatus(quint32 code)
{
    // Only these three statuses stop a track from playing; other codes pass, also the 0 of a track
    // without a cloud status.
    return code != cloudRemoved && code != cloudNoLongerAvailable && code != cloudError;
}

} // namespace MusicCodes
