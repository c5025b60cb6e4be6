#pragma once

#include <QString>

// Texts typed into the info views' fields before they go to the player.
namespace FieldText {

// A field the player keeps on one line (title, artist, album, genre, numbers …): every
// line break (LF, CR, CR LF, U+2028, U+2029, U+0085) becomes one space, so a pasted
// text cannot start a second line the player's field does not have.
[[nodiscard]] QString singleLine(const QString &text);

} // namespace FieldText
