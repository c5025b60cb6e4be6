#pragma once

#include <QString>

#include <optional>

namespace PersistentIDFormat {

// The decimal persistent ID the catalogue's library reports, in the 16-digit upper-case
// hexadecimal form the player uses: an optional "+" or "-" (minus only for zero), then
// ASCII digits, at most 2^64 - 1. Nothing for empty text or anything else.
[[nodiscard]] std::optional<QString> hex(const QString &decimal);

} // namespace PersistentIDFormat
