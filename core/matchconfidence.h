#pragma once

#include <QString>

#include <optional>

// How sure a catalogue match is, ordered: unverified < likely < sure. The raw values are
// the texts song-ids.json stores.
enum class MatchConfidence { unverified, likely, sure };

[[nodiscard]] QString toRaw(MatchConfidence confidence);
[[nodiscard]] std::optional<MatchConfidence> matchConfidenceFromRaw(const QString &raw);
