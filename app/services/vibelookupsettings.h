#pragma once

#include "viberecords.h"
#include "vibemodel.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The user's vibe look-up settings, kept as JSON in the user default "vibeLookupSettings".
struct VibeLookupSettings
{
    enum class Effort { low, medium };
    // When the model may search the web: never; only when the user asks for a song again;
    // for every song it does not know.
    enum class WebSearch { off, onLookUpAgain, everyUnknown };
    enum class WhichSongs { withoutVibe, fourStarsWithoutVibe, all };
    enum class PlayMode { ahead, collectAndBatch };

    VibeModel model = VibeModel::haiku;
    Effort effort = Effort::low;
    bool sendGenreAndYear = true;
    bool sendSongTags = true;
    bool sendArtistTags = true;
    bool sendPlayCounts = true;
    WebSearch webSearch = WebSearch::off;
    qint64 maxSearches = 1;
    qint64 suggestionsPerSong = 3;
    VibeConfidence minimumConfidence = VibeConfidence::medium;
    bool lookUpWhilePlaying = false;
    WhichSongs whichSongs = WhichSongs::withoutVibe;
    PlayMode playMode = PlayMode::ahead;
    bool autoAdd = false;
    qint64 autoAddLimit = 2;
    std::optional<double> monthlyCap = 2.0; // dollars; absent: no cap
    double confirmOver = 0.25;
    bool useShared = true;
    std::optional<bool> shareMine; // absent: not yet decided

    // Compact JSON; "monthlyCap" is always written (null without a cap), "shareMine"
    // only once decided.
    [[nodiscard]] QByteArray toJson() const;
    // Each key on its own: a missing, mistyped or unknown value takes that field's
    // fallback. Nothing only when the data is not JSON or not an object.
    [[nodiscard]] static std::optional<VibeLookupSettings> fromJson(const QByteArray &data);

    friend bool operator==(const VibeLookupSettings &, const VibeLookupSettings &) = default;
};

[[nodiscard]] QString toRaw(VibeLookupSettings::Effort effort);
[[nodiscard]] QString toRaw(VibeLookupSettings::WebSearch webSearch);
[[nodiscard]] QString toRaw(VibeLookupSettings::WhichSongs whichSongs);
[[nodiscard]] QString toRaw(VibeLookupSettings::PlayMode playMode);
[[nodiscard]] std::optional<VibeLookupSettings::Effort> effortFromRaw(const QString &raw);
[[nodiscard]] std::optional<VibeLookupSettings::WebSearch> webSearchFromRaw(const QString &raw);
[[nodiscard]] std::optional<VibeLookupSettings::WhichSongs> whichSongsFromRaw(const QString &raw);
[[nodiscard]] std::optional<VibeLookupSettings::PlayMode> playModeFromRaw(const QString &raw);
