#pragma once

#include "lastfm.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The crowd data of one library song: Last.fm's numbers and tags and the Apple catalogue's
// genre, with what was tried. Stored in crowd.json under the song's persistent ID; an
// absent field is left out of the file, never written as null.
struct CrowdRecord
{
    QDateTime fetchedAt; // UTC, whole seconds
    std::optional<QString> appleGenre;
    std::optional<qint64> listeners;
    std::optional<qint64> playcount;
    std::optional<LastFm::TagMap> songTags;
    std::optional<bool> lastfmChecked;
    std::optional<int> appleTries;

    friend bool operator==(const CrowdRecord &, const CrowdRecord &) = default;

    [[nodiscard]] bool isLastfmChecked() const { return lastfmChecked.value_or(false); }
    // Whether another Apple genre try is due: none found and fewer than two tries.
    [[nodiscard]] bool wantsAppleTry() const { return !appleGenre && appleTries.value_or(0) < 2; }

    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when a required key is missing or a value has the wrong type; "fetchedAt" must
    // be written as 2025-03-01T18:04:05Z exactly.
    [[nodiscard]] static std::optional<CrowdRecord> fromJson(const QJsonObject &object);

    // A count as the file holds it: a whole JSON number, never below zero.
    [[nodiscard]] static bool isCount(const QJsonValue &value);

    // The file's date form, and its reading (nothing for any other form).
    [[nodiscard]] static QString dateText(const QDateTime &date);
    [[nodiscard]] static std::optional<QDateTime> dateFromText(const QString &text);
};
