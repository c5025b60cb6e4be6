#pragma once

#include "tagwriteerror.h"

#include <QString>

#include <expected>
#include <optional>

// The original release year kept in Comments as "[rel: 1983]".
namespace ReleaseMarker {

// The year of the first marker, or nothing.
[[nodiscard]] std::optional<int> year(const QString &in);

// Removes every marker and appends one for the given year at the very end (nothing:
// remove only). Runs of spaces collapse and the ends are trimmed as a side effect.
// Fails only with TagWriteError::Kind::tooLong.
[[nodiscard]] std::expected<QString, TagWriteError> write(std::optional<int> year,
                                                          const QString &into);

} // namespace ReleaseMarker
