#pragma once

#include <QString>
#include <QStringList>

// The text side of matching songs across the library and the streaming catalogue: the
// matching form of a text, the words of an artist name and the base title of a song.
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

} // namespace CatalogMatcher
