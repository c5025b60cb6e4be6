#pragma once

#include <QString>

// Names from outside (the catalogue, Last.fm, a song's tags) as a view draws them: on one
// line, without control characters or the marks that turn text around. Every name shown
// in a line of its own, a card, a row or a status passes through here.
namespace ShownName {

// Breaks and tabs become one space (none at the ends), other control characters and the
// embedding, override and isolate marks go, half of a surrogate pair shows as U+FFFD.
[[nodiscard]] QString oneLine(const QString &name);

} // namespace ShownName
