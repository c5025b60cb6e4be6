#pragma once

#include "tagdefinition.h"
#include "vibelookupsettings.h"
#include "viberecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// The facts about one song that a look-up sends.
struct VibeSongFacts
{
    QString title;
    QString artist;
    QString album;
    std::optional<qint64> year;
    std::optional<double> duration; // seconds
    std::optional<QString> genre;
    std::optional<QString> appleGenre;
    std::optional<QStringList> songTags;
    std::optional<QStringList> artistTags;
    std::optional<qint64> listeners;
    std::optional<qint64> playcount;

    // The names of the facts present, kept in each look-up record: "genre", "year",
    // "songTags", "artistTags", "playCounts", in that order.
    [[nodiscard]] QStringList factNames() const;
    friend bool operator==(const VibeSongFacts &, const VibeSongFacts &) = default;
};

// Why a reply could not be read. The usage is carried so that a failed call is still
// charged; notJSON and unreadable carry none.
struct VibeParseError
{
    enum class Kind {
        refusal,   // "stop_reason" "refusal"
        truncated, // "stop_reason" "max_tokens"
        noAnswer,  // no answer text, or text that is not a valid answer
        notJSON,   // JSON whose top level is not an object
        unreadable // bytes the JSON reader rejects
    };
    Kind kind = Kind::noAnswer;
    VibeUsage usage;
    friend bool operator==(const VibeParseError &, const VibeParseError &) = default;
};

// What a readable reply holds.
struct VibeParsed
{
    VibeAnswer answer;
    VibeUsage usage;
    friend bool operator==(const VibeParsed &, const VibeParsed &) = default;
};

// The conversation with the language model for one song: what is sent and how the reply
// is read. Pure.
namespace VibePrompt {

// The longest text of one fact that is sent, in UTF-16 units.
inline constexpr qsizetype factTextLimit = 200;
// The longest single tag that is sent.
inline constexpr qsizetype tagTextLimit = 60;

// The Messages request for one song. maxSearches of 1 or more adds the web-search tool.
[[nodiscard]] QJsonObject requestBody(const VibeSongFacts &facts, const QList<TagDefinition> &vibes, VibeModel model,
                                      VibeLookupSettings::Effort effort, std::optional<qint64> maxSearches);
[[nodiscard]] QString systemText(const QList<TagDefinition> &vibes);
// Song facts are data: line breaks and other control characters become spaces and each
// value is cut to its limit, so no fact can add a line of its own to the prompt.
[[nodiscard]] QString userText(const VibeSongFacts &facts);
[[nodiscard]] QJsonObject answerSchema(const QStringList &vibeNames);
// One fact's text as it is sent.
[[nodiscard]] QString factText(const QString &text, qsizetype limit = factTextLimit);

[[nodiscard]] std::expected<VibeParsed, VibeParseError> parse(const QByteArray &body);

} // namespace VibePrompt
