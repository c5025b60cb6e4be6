#pragma once

#include "matchconfidence.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A library song's catalogue identity, as song-ids.json keeps it under the song's
// persistent ID.
struct SongIDRecord
{
    // Where the catalogue ID came from: the library's own catalogue link, or a search.
    enum class Source { library, search };

    std::optional<QString> catalogID;
    std::optional<QString> isrc;
    std::optional<Source> source;
    std::optional<MatchConfidence> confidence;
    bool notFound = false;
    std::optional<QString> matchedTitle;
    std::optional<QString> matchedArtist;
    std::optional<QString> matchedAlbum; // empty when the catalogue song has no album
    std::optional<QDateTime> releaseDate;
    std::optional<QStringList> genres;
    QDateTime checkedAt;

    // A catalogue ID whose catalogue details have been fetched.
    [[nodiscard]] bool hasDetails() const { return catalogID && matchedTitle; }

    // Absent fields are left out; dates are ISO 8601 in UTC with whole seconds.
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when "notFound" or "checkedAt" is missing, a member has the wrong type, a
    // source or confidence is unknown or a date cannot be read. Unknown members are ignored.
    [[nodiscard]] static std::optional<SongIDRecord> fromJson(const QJsonObject &object);

    friend bool operator==(const SongIDRecord &, const SongIDRecord &) = default;
};

[[nodiscard]] QString toRaw(SongIDRecord::Source source);
[[nodiscard]] std::optional<SongIDRecord::Source> songIDSourceFromRaw(const QString &raw);

// The whole of song-ids.json: persistent ID -> record.
namespace SongIDFile {

// Compact JSON, one member per song.
[[nodiscard]] QByteArray encode(const QHash<QString, SongIDRecord> &records);

struct Decoded
{
    QHash<QString, SongIDRecord> records;
    // Records that could not be read and were left out; with `readable` false nothing
    // of the file could be read at all.
    int skipped = 0;
    bool readable = true;
};
// Reads every record it can: one damaged record costs that record, not the file.
[[nodiscard]] Decoded decode(const QByteArray &bytes);

} // namespace SongIDFile
