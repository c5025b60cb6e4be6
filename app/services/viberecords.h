#pragma once

#include "namekey.h"
#include "vibemodel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The records of the vibe look-ups: the model's answer for one song, the suggestions kept
// per song, one look-up with its usage and cost, one song's record and one month's
// accounting. Raw values are those of vibe-suggestions.json and of the model's answers;
// a raw value is matched exactly, anything else is no value.

enum class VibeKnows { song, artistOnly, no };
enum class VibeConfidence { low, medium, high }; // ordered low < medium < high
enum class SuggestionStatus { pending, accepted, autoAdded, rejected, skipped };
// Where a look-up's result came from: a paid call, or other users' shared look-ups.
enum class VibeSource { claude, shared };

[[nodiscard]] QString toRaw(VibeKnows knows);
[[nodiscard]] QString toRaw(VibeConfidence confidence);
[[nodiscard]] QString toRaw(SuggestionStatus status);
[[nodiscard]] QString toRaw(VibeSource source);
[[nodiscard]] std::optional<VibeKnows> vibeKnowsFromRaw(const QString &raw);
[[nodiscard]] std::optional<VibeConfidence> vibeConfidenceFromRaw(const QString &raw);
[[nodiscard]] std::optional<SuggestionStatus> suggestionStatusFromRaw(const QString &raw);
[[nodiscard]] std::optional<VibeSource> vibeSourceFromRaw(const QString &raw);

[[nodiscard]] inline size_t qHash(VibeConfidence confidence, size_t seed = 0) noexcept
{
    return ::qHash(int(confidence), seed);
}

// Token and search counts of one call or of a month.
struct VibeUsage
{
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 cacheWriteTokens = 0;
    qint64 cacheReadTokens = 0;
    qint64 webSearches = 0;

    [[nodiscard]] VibeUsage operator+(const VibeUsage &other) const;
    // The dollar cost of one call: tokens at the model's prices (cache writes at 1.25 and
    // cache reads at 0.1 times the input price), halved for a batch call, plus 0.01 per
    // web search.
    [[nodiscard]] static double cost(const VibeUsage &usage, bool batch, VibeModel model);
    // From a reply's "usage" object: a missing or non-integer count is 0.
    [[nodiscard]] static VibeUsage fromApiUsage(const QJsonValue &usage);

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static VibeUsage fromJson(const QJsonValue &value); // strict: throws VibeJson::Bad
    friend bool operator==(const VibeUsage &, const VibeUsage &) = default;
};

// The model's whole answer for one song.
struct VibeAnswer
{
    struct Vibe
    {
        QString name; // as the model wrote it
        VibeConfidence confidence = VibeConfidence::low;
        QString reason;
        friend bool operator==(const Vibe &, const Vibe &) = default;
    };

    VibeKnows knows = VibeKnows::no;
    QString source; // "web" or "memory" as asked; kept as received
    QList<Vibe> vibes;

    // Strict: "knows", "source", "vibes" and each vibe's "name", "confidence", "reason"
    // are required; other keys are ignored.
    [[nodiscard]] static std::optional<VibeAnswer> fromJson(const QJsonValue &value);
    friend bool operator==(const VibeAnswer &, const VibeAnswer &) = default;
};

// One suggested vibe of a song.
struct VibeSuggestion
{
    QString name; // the palette's spelling
    VibeConfidence confidence = VibeConfidence::low;
    QString reason;
    SuggestionStatus status = SuggestionStatus::pending;
    std::optional<QDateTime> decidedAt; // absent exactly while pending
    QString model;                      // the model id of the look-up that made or last refreshed it

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static VibeSuggestion fromJson(const QJsonValue &value); // strict
    friend bool operator==(const VibeSuggestion &, const VibeSuggestion &) = default;
};

// One look-up of one song.
struct VibeLookupRecord
{
    QDateTime date;
    QString model;
    QString effort;
    bool webSearch = false;
    bool batch = false;
    QStringList facts;
    VibeKnows knows = VibeKnows::no;
    VibeSource source = VibeSource::claude;
    VibeUsage usage;
    double cost = 0.0;

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static VibeLookupRecord fromJson(const QJsonValue &value); // strict
    friend bool operator==(const VibeLookupRecord &, const VibeLookupRecord &) = default;
};

// Everything known about one song's vibe look-ups.
struct VibeSongRecord
{
    QList<VibeLookupRecord> lookups; // oldest first
    QList<VibeSuggestion> suggestions;
    std::optional<QString> catalogID;
    std::optional<QString> isrc;
    std::optional<QString> mbid;

    [[nodiscard]] std::optional<VibeLookupRecord> lastLookup() const;
    // True when the last look-up did not know the song; false without a look-up.
    [[nodiscard]] bool unknownAtLastLookup() const;
    [[nodiscard]] QList<VibeSuggestion> pendingSuggestions() const;
    [[nodiscard]] QSet<NameKey> rejectedKeys() const;

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static VibeSongRecord fromJson(const QJsonValue &value); // strict
    friend bool operator==(const VibeSongRecord &, const VibeSongRecord &) = default;
};

// The accounting of one calendar month.
struct VibeMonth
{
    QString month; // "%04d-%02d"
    qint64 songsOwn = 0;
    qint64 songsShared = 0;
    VibeUsage usage;
    double cost = 0.0;

    // That key, every counter zero.
    [[nodiscard]] static VibeMonth make(const QString &key);
    // The month key of the date in the user's calendar (local time).
    [[nodiscard]] static QString key(const QDateTime &date);

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static VibeMonth fromJson(const QJsonValue &value); // strict
    friend bool operator==(const VibeMonth &, const VibeMonth &) = default;
};
