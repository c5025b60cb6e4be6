/*
 * Converts the look-up settings to compact JSON and back, and their enums to and from the texts
 * stored for them. The toRaw overloads are the one place where the texts of these enums are
 * spelled: reading compares a stored text with what toRaw gives for each listed case, so the two
 * directions cannot drift apart. Reading starts from a default-constructed value and overwrites it
 * field by field, so one bad value costs only its own field. The two optional fields bypass that
 * helper and follow rules of their own.
 */
#include "vibelookupsettings.h"

#include "vibejson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace {

using S = VibeLookupSettings;

template<class Enum, std::size_t N>
std::optional<Enum> caseNamed(const std::array<Enum, N> &cases, const QString &raw)
{
    // The comparison is exact, letter case included, so "Low" is not taken for "low".
    for (const Enum item : cases) {
        if (toRaw(item) == raw)
            return item;
    }
    return std::nullopt;
}

// These arrays are what caseNamed searches. A case missing from its array would still be written
// by toJson but would read back as nothing, so a new enum case needs an entry here as well as in
// toRaw.
constexpr std::array<S::Effort, 2> efforts{S::Effort::low, S::Effort::medium};
constexpr std::array<S::WebSearch, 3> webSearches{S::WebSearch::off, S::WebSearch::onLookUpAgain,
                                                  S::WebSearch::everyUnknown};
constexpr std::array<S::WhichSongs, 3> whichSongsCases{S::WhichSongs::withoutVibe, S::WhichSongs::fourStarsWithoutVibe,
                                                       S::WhichSongs::all};
constexpr std::array<S::PlayMode, 2> playModes{S::PlayMode::ahead, S::PlayMode::collectAndBatch};

// A field read with its own fallback: whatever is wrong with the value leaves it as is.
template<class T, class Read>
void readInto(T &field, const QJsonValue &value, Read read)
{
    // The reader throws before the assignment happens, so the field keeps the value it had.
    // Exceptions other than Bad pass through.
    try {
        field = read(value);
    } catch (const VibeJson::Bad &) {
    }
}

// Wraps a text-to-enum function into the shape readInto calls, a callable that takes just the JSON
// value. Enum stands first because it cannot be deduced and callers have to name it.
template<class Enum, class FromRaw>
auto enumReader(FromRaw fromRaw)
{
    return [fromRaw](const QJsonValue &value) { return VibeJson::raw<Enum>(value, fromRaw); };
}

} // namespace

// With two cases a conditional is enough, but a third case would be written as "medium" until this
// line is changed. The PlayMode overload below works the same way.
QString toRaw(S::Effort effort) { return effort == S::Effort::low ? QStringLiteral("low") : QStringLiteral("medium"); }

QString toRaw(S::WebSearch webSearch)
{
    switch (webSearch) {
    case S::WebSearch::off: return QStringLiteral("off");
    case S::WebSearch::onLookUpAgain: return QStringLiteral("onLookUpAgain");
    case S::WebSearch::everyUnknown: return QStringLiteral("everyUnknown");
    }
    // Only a value outside the enum gets here. As the switch has no default, a compiler can point
    // out a case that was added but not handled.
    return {};
}

QString toRaw(S::WhichSongs whichSongs)
{
    switch (whichSongs) {
    case S::WhichSongs::withoutVibe: return QStringLiteral("withoutVibe");
    case S::WhichSongs::fourStarsWithoutVibe: return QStringLiteral("fourStarsWithoutVibe");
    case S::WhichSongs::all: return QStringLiteral("all");
    }
    return {};
}

QString toRaw(S::PlayMode playMode)
{
    return playMode == S::PlayMode::ahead ? QStringLiteral("ahead") : QStringLiteral("collectAndBatch");
}

std::optional<S::Effort> effortFromRaw(const QString &raw) { return caseNamed(efforts, raw); }
std::optional<S::WebSearch> webSearchFromRaw(const QString &raw) { return caseNamed(webSearches, raw); }
std::optional<S::WhichSongs> whichSongsFromRaw(const QString &raw) { return caseNamed(whichSongsCases, raw); }
std::optional<S::PlayMode> playModeFromRaw(const QString &raw) { return caseNamed(playModes, raw); }

QByteArray VibeLookupSettings::toJson() const
{
    // The keys must match those fromJson asks for: a key spelled differently in the two would read
    // back as the field's default without any error.
    QJsonObject o{{QStringLiteral("model"), ::toRaw(model)},
                  {QStringLiteral("effort"), ::toRaw(effort)},
                  {QStringLiteral("sendGenreAndYear"), sendGenreAndYear},
                  {QStringLiteral("sendSongTags"), sendSongTags},
                  {QStringLiteral("sendArtistTags"), sendArtistTags},
                  {QStringLiteral("sendPlayCounts"), sendPlayCounts},
                  {QStringLiteral("webSearch"), ::toRaw(webSearch)},
                  {QStringLiteral("maxSearches"), maxSearches},
                  {QStringLiteral("suggestionsPerSong"), suggestionsPerSong},
                  {QStringLiteral("minimumConfidence"), ::toRaw(minimumConfidence)},
                  {QStringLiteral("lookUpWhilePlaying"), lookUpWhilePlaying},
                  {QStringLiteral("whichSongs"), ::toRaw(whichSongs)},
                  {QStringLiteral("playMode"), ::toRaw(playMode)},
                  {QStringLiteral("autoAdd"), autoAdd},
                  {QStringLiteral("autoAddLimit"), autoAddLimit},
                  {QStringLiteral("monthlyCap"), monthlyCap ? QJsonValue(*monthlyCap) : QJsonValue(QJsonValue::Null)},
                  {QStringLiteral("confirmOver"), confirmOver},
                  {QStringLiteral("useShared"), useShared}};
    // Leaving the key out carries "not yet decided" through a round trip, since fromJson finds no
    // bool there and yields nothing.
    if (shareMine)
        o.insert(QStringLiteral("shareMine"), *shareMine);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<VibeLookupSettings> VibeLookupSettings::fromJson(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Empty data is a parse error too, and a top-level array fails the second test.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    const auto at = [&o](const char *key) { return o.value(QLatin1String(key)); };
    // The defaults of the struct are the fallbacks. For example {"effort":"high","maxSearches":4}
    // gives low effort and 4 searches. An object without "monthlyCap" keeps the cap of 2.0,
    // whereas a null there removes it.
    VibeLookupSettings s;
    readInto(s.model, at("model"), enumReader<VibeModel>(vibeModelFromRaw));
    readInto(s.effort, at("effort"), enumReader<Effort>(effortFromRaw));
    readInto(s.sendGenreAndYear, at("sendGenreAndYear"), VibeJson::boolean);
    readInto(s.sendSongTags, at("sendSongTags"), VibeJson::boolean);
    readInto(s.sendArtistTags, at("sendArtistTags"), VibeJson::boolean);
    readInto(s.sendPlayCounts, at("sendPlayCounts"), VibeJson::boolean);
    readInto(s.webSearch, at("webSearch"), enumReader<WebSearch>(webSearchFromRaw));
    readInto(s.maxSearches, at("maxSearches"), VibeJson::integer);
    // No range is applied to the integers. Zero or less here makes VibeLookupStore::suggestedVibes
    // return nothing.
    readInto(s.suggestionsPerSong, at("suggestionsPerSong"), VibeJson::integer);
    readInto(s.minimumConfidence, at("minimumConfidence"), enumReader<VibeConfidence>(vibeConfidenceFromRaw));
    readInto(s.lookUpWhilePlaying, at("lookUpWhilePlaying"), VibeJson::boolean);
    readInto(s.whichSongs, at("whichSongs"), enumReader<WhichSongs>(whichSongsFromRaw));
    readInto(s.playMode, at("playMode"), enumReader<PlayMode>(playModeFromRaw));
    readInto(s.autoAdd, at("autoAdd"), VibeJson::boolean);
    readInto(s.autoAddLimit, at("autoAddLimit"), VibeJson::integer);
    // A cap key that is present but not a number (null included) means no cap.
    if (o.contains(QStringLiteral("monthlyCap")))
        s.monthlyCap = at("monthlyCap").isDouble() ? std::optional<double>(at("monthlyCap").toDouble()) : std::nullopt;
    readInto(s.confirmOver, at("confirmOver"), VibeJson::number);
    readInto(s.useShared, at("useShared"), VibeJson::boolean);
    s.shareMine = at("shareMine").isBool() ? std::optional<bool>(at("shareMine").toBool()) : std::nullopt;
    return s;
}
