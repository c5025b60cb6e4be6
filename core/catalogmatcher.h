#pragma once

#include "catalogcandidate.h"
#include "matchconfidence.h"
#include "versionmarker.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Track;

// Matching songs across the library and the streaming catalogue: the matching form of a
// text, the words of an artist name, the base title of a song, keys, similarities,
// version markers, the score of a catalogue candidate and the choice among candidates.
// Pure, stateless and callable from any thread.
namespace CatalogMatcher {

// The matching form of a text: case and diacritics folded without a locale, apostrophes
// (straight and typographic) dropped, "&" read as "and", every run of characters other
// than a-z and 0-9 turned into one space, both ends trimmed. Never fails; may be empty.
[[nodiscard]] QString normalize(const QString &text);

// The distinct words of the normalised artist name without the stop words ("the",
// "and", "feat", "ft", "featuring", "with", "x", "vs"), sorted in ascending order. May
// be empty.
[[nodiscard]] QStringList artistTokens(const QString &artist);

// The base title of a song, the title its versions share: the title without its
// decorations, normalised. Every part in round or square brackets, a dash tail (white
// space, "-" or "–", white space, and all after it) and a featuring tail ("feat",
// "feat.", "ft." or "featuring" followed by white space, to the end) are removed.
[[nodiscard]] QString baseTitle(const QString &title);
// The same operation under the name the matching steps use.
[[nodiscard]] inline QString stripDecorations(const QString &title) { return baseTitle(title); }

// The comparison key of a song: the artist tokens joined by " ", "|", the base title.
[[nodiscard]] QString key(const QString &artist, const QString &title);
[[nodiscard]] inline QString makeKey(const QString &artist, const QString &title) { return key(artist, title); }

// Ties a library link of the catalogue to a library song: normalised title, artist and
// album joined by "|".
[[nodiscard]] QString libraryKey(const QString &title, const QString &artist, const QString &album);

// What the catalogue is searched with for a song: its base title, a space, its
// normalised artist (stop words kept).
[[nodiscard]] QString searchTerm(const Track &track);

// 1 for equal base titles (also once their spaces are removed), else the Jaccard
// similarity of their words.
[[nodiscard]] double titleSimilarity(const QString &a, const QString &b);
// 1 for equal token sets, 0.9 when one non-empty set holds the other, else Jaccard.
[[nodiscard]] double artistSimilarity(const QString &a, const QString &b);

// The version markers a title (its bracketed parts and dash tail) and an album (live
// only) announce.
[[nodiscard]] VersionMarkers versionMarkers(const QString &title, const QString &album);
[[nodiscard]] inline VersionMarkers detectVersionMarkers(const QString &title, const QString &album)
{
    return versionMarkers(title, album);
}

// The score of a candidate for a song, at most 1.0; nothing when the lengths differ by
// more than 30 seconds.
[[nodiscard]] std::optional<double> score(const CatalogCandidate &candidate, const Track &track);
// How sure a candidate with that score is; nothing when it is not good enough.
[[nodiscard]] std::optional<MatchConfidence> confidence(const CatalogCandidate &candidate, const Track &track,
                                                        double score);

struct Result
{
    CatalogCandidate candidate;
    double score = 0.0;
    MatchConfidence confidence = MatchConfidence::unverified;
    friend bool operator==(const Result &, const Result &) = default;
};

// The one candidate that is the song, or nothing: among those scoring within 0.03 of
// the best, originals before remasters, then the earliest release, then the higher score,
// then the earlier in the list.
[[nodiscard]] std::optional<Result> rank(const QList<CatalogCandidate> &candidates, const Track &track);

} // namespace CatalogMatcher
