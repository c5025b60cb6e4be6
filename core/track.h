#pragma once

#include "stars.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One song of the user's Music library. `id` (the persistent ID) is its identity;
// equality compares every field, texts by canonical equivalence.
//
// Build records from Music with Track::make(), which applies the year rule; the struct
// stays an aggregate so decoders and tests can set fields exactly as stored.
struct Track
{
    // The fields are laid out by size, the flags together at the end, so that a library
    // of records wastes no padding between them.
    QString id;
    QString title;
    QString artist;
    QString albumArtist;
    QString album;
    QString genre;
    QString comment;
    std::optional<QDateTime> dateAdded;
    std::optional<QDateTime> lastHeard;
    qint64 rating = 0;
    qint64 discNumber = 0;
    qint64 trackNumber = 0;
    qint64 databaseID = 0;
    double duration = 0.0;
    std::optional<int> year;
    bool ratingIsComputed = false;
    bool isEnabled = true;
    bool isPlayable = true;
    bool favorited = false;
    bool disliked = false;
    bool isCompilation = false;

    // Takes the 21 fields in the order below and stores them unchanged, except that a
    // year that is absent or less than 1 is stored as absent.
    [[nodiscard]] static Track make(QString id, QString title, QString artist,
                                    QString albumArtist, QString album, QString genre,
                                    std::optional<int> year, qint64 rating,
                                    bool ratingIsComputed, QString comment,
                                    std::optional<QDateTime> dateAdded, qint64 discNumber,
                                    qint64 trackNumber, double duration, bool isEnabled,
                                    bool isPlayable, qint64 databaseID, bool favorited,
                                    bool disliked, bool isCompilation,
                                    std::optional<QDateTime> lastHeard);

    // The song's stars from rating and ratingIsComputed.
    [[nodiscard]] Stars stars() const { return starsFromRating(rating, ratingIsComputed); }

    // Coded form: one key per field; year, dateAdded and lastHeard are left out when
    // absent. Dates are ISO 8601 in UTC with whole seconds ("2026-01-15T14:30:05Z").
    [[nodiscard]] QJsonObject toJson() const;
    // Fails (nothing) when a required key is missing or mistyped. Values are stored as
    // read: the year rule of make() is not applied.
    [[nodiscard]] static std::optional<Track> fromJson(const QJsonObject &object);

    [[nodiscard]] bool operator==(const Track &other) const;
};

// Consistent with operator==: texts hash by their composed form, +0.0 and -0.0 alike.
[[nodiscard]] size_t qHash(const Track &track, size_t seed = 0) noexcept;
