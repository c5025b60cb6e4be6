#pragma once

#include <QString>
#include <QtGlobal>

#include <expected>

// Texts typed into the info views' fields before they go to the player.
namespace FieldText {

// A field the player keeps on one line (title, artist, album, genre, numbers …): every
// line break (LF, CR, CR LF, U+2028, U+2029, U+0085) becomes one space, so a pasted
// text cannot start a second line the player's field does not have.
[[nodiscard]] QString singleLine(const QString &text);

// A number typed as a song's year is kept only when the app reads it as a year anywhere
// else: no earlier than the year filter counts a year (nothing below 1000 is one) and no
// longer than the four digits a release marker holds. 0 is no year and is not one.
inline constexpr int lastYear = 9999;
[[nodiscard]] bool isYear(qint64 number);
// The Song Info save's words for a number that is not a year.
[[nodiscard]] QString notAYear();
// The one rule both info views apply to a typed year, given the text already trimmed of
// the blanks around it: nothing is no year (0), a whole number that is a year is that
// year, and anything else is refused with the words the views show in red.
[[nodiscard]] std::expected<qint64, QString> typedYear(const QString &trimmed);

} // namespace FieldText
