#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// The two language models a vibe look-up can use. The raw value is the model id sent in
// a request's "model" key and kept in look-up records and suggestions.
enum class VibeModel { haiku, sonnet };

inline constexpr std::array<VibeModel, 2> allVibeModels{VibeModel::haiku, VibeModel::sonnet};

[[nodiscard]] QString toRaw(VibeModel model);
// Either of the two ids; any other text is nothing.
[[nodiscard]] std::optional<VibeModel> vibeModelFromRaw(const QString &raw);
// "Haiku 5.5", "Sonnet 5.5": the name shown wherever a model is named.
[[nodiscard]] QString label(VibeModel model);
// Dollars per million tokens.
[[nodiscard]] double inputPricePerMillion(VibeModel model);
[[nodiscard]] double outputPricePerMillion(VibeModel model);
// The planning estimate of one song's look-up without web searches, in dollars.
[[nodiscard]] double estimatedCostPerSong(VibeModel model);

// What one web search allowed in a call adds to the estimate, and what one made costs.
inline constexpr double webSearchCost = 0.01;
// The allowance of the cap comparison, in dollars.
inline constexpr double capTolerance = 0.000000001;

[[nodiscard]] inline size_t qHash(VibeModel model, size_t seed = 0) noexcept
{
    return ::qHash(int(model), seed);
}
