/*
 * Turns the vibe records into JSON and back, and works out what usage costs. Each enumeration has
 * one table, which rawOf reads in one direction and caseOf in the other. The records nest: a song
 * record holds look-ups and suggestions, a look-up holds its usage, and toJson and fromJson go
 * down the same path. The VibeJson helpers throw Bad for a value they refuse; the readers of
 * stored records let it pass to their caller, while apiCount and VibeAnswer::fromJson, which read
 * replies of the API, catch it.
 */
#include "viberecords.h"

#include "isodate.h"
#include "vibejson.h"

#include <QJsonArray>

#include <array>
#include <utility>

namespace {

// One table per enumeration: case and raw value, in case order.
template<class Enum, std::size_t N>
QString rawOf(const std::array<std::pair<Enum, const char *>, N> &table, Enum value)
{
    // A value without a row gives a null string, which caseOf can't turn back into a case. A new
    // case therefore needs its row before it is first written.
    for (const auto &[item, raw] : table) {
        if (item == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

// The match is exact, capitals included: "low" is found, "Low" gives nothing.
template<class Enum, std::size_t N>
std::optional<Enum> caseOf(const std::array<std::pair<Enum, const char *>, N> &table, const QString &raw)
{
    for (const auto &[item, text] : table) {
        if (raw == QLatin1String(text))
            return item;
    }
    return std::nullopt;
}

// These words are written into stored records and are also what the prompt asks the model to say.
// Renaming one makes older records unreadable.
constexpr std::array<std::pair<VibeKnows, const char *>, 3> knowsTable{{
    {VibeKnows::song, "song"}, {VibeKnows::artistOnly, "artist_only"}, {VibeKnows::no, "no"}}};
constexpr std::array<std::pair<VibeConfidence, const char *>, 3> confidenceTable{{
    {VibeConfidence::low, "low"}, {VibeConfidence::medium, "medium"}, {VibeConfidence::high, "high"}}};
// The row count is part of the type. A row too many doesn't compile, but a count set too high
// leaves rows with a null text, so change the two together.
constexpr std::array<std::pair<SuggestionStatus, const char *>, 5> statusTable{{
    {SuggestionStatus::pending, "pending"},
    {SuggestionStatus::accepted, "accepted"},
    {SuggestionStatus::autoAdded, "auto-added"},
    {SuggestionStatus::rejected, "rejected"},
    {SuggestionStatus::skipped, "skipped"}}};
constexpr std::array<std::pair<VibeSource, const char *>, 2> sourceTable{{
    {VibeSource::claude, "claude"}, {VibeSource::shared, "shared"}}};

// A count that is missing or not an integer becomes 0, so one odd field doesn't lose the rest of
// the usage.
qint64 apiCount(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    try {
        return VibeJson::integer(value);
    } catch (const VibeJson::Bad &) {
        return 0;
    }
}

// An absent value writes no key at all, rather than a null.
void putOptional(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

} // namespace

QString toRaw(VibeKnows knows) { return rawOf(knowsTable, knows); }
QString toRaw(VibeConfidence confidence) { return rawOf(confidenceTable, confidence); }
QString toRaw(SuggestionStatus status) { return rawOf(statusTable, status); }
QString toRaw(VibeSource source) { return rawOf(sourceTable, source); }
std::optional<VibeKnows> vibeKnowsFromRaw(const QString &raw) { return caseOf(knowsTable, raw); }
std::optional<VibeConfidence> vibeConfidenceFromRaw(const QString &raw) { return caseOf(confidenceTable, raw); }
std::optional<SuggestionStatus> suggestionStatusFromRaw(const QString &raw) { return caseOf(statusTable, raw); }
std::optional<VibeSource> vibeSourceFromRaw(const QString &raw) { return caseOf(sourceTable, raw); }

// ---- Usage.

VibeUsage VibeUsage::operator+(const VibeUsage &other) const
{
    // Filled by position, and the fields are all counts, so two swapped lines would still compile.
    // Keep the order of the struct.
    return {inputTokens + other.inputTokens, outputTokens + other.outputTokens,
            cacheWriteTokens + other.cacheWriteTokens, cacheReadTokens + other.cacheReadTokens,
            webSearches + other.webSearches};
}

// An example with prices of 3 in and 15 out per million: 1000 input, 2000 cache write, 10000 cache
// read and 500 output tokens give 3000 + 7500 + 3000 + 7500 = 21000, so 0.021, or 0.0105 in a
// batch.
double VibeUsage::cost(const VibeUsage &usage, bool batch, VibeModel model)
{
    // The order of the sums is fixed so that every caller gets the same last digit.
    const double in = inputPricePerMillion(model);
    const double out = outputPricePerMillion(model);
    const double a = double(usage.inputTokens) * in;
    // Writing to the cache costs a quarter more than plain input, and reading from it a tenth. The
    // API counts cached tokens apart from input_tokens, so none is charged twice.
    const double b = double(usage.cacheWriteTokens) * in * 1.25 + a;
    const double c = double(usage.cacheReadTokens) * in * 0.1 + b;
    const double d = double(usage.outputTokens) * out + c;
    const double e = d / 1000000.0 * (batch ? 0.5 : 1.0);
    // Added after the batch factor: searches cost the same in a batch.
    return double(usage.webSearches) * webSearchCost + e;
}

VibeUsage VibeUsage::fromApiUsage(const QJsonValue &usage)
{
    // No usage object means all counts are zero, and so a cost of zero.
    if (!usage.isObject())
        return {};
    const QJsonObject object = usage.toObject();
    const QJsonValue tools = object.value(QStringLiteral("server_tool_use"));
    // The search count sits one level deeper than the token counts, in an object that may be
    // absent when no tool ran.
    return {apiCount(object, QStringLiteral("input_tokens")), apiCount(object, QStringLiteral("output_tokens")),
            apiCount(object, QStringLiteral("cache_creation_input_tokens")),
            apiCount(object, QStringLiteral("cache_read_input_tokens")),
            tools.isObject() ? apiCount(tools.toObject(), QStringLiteral("web_search_requests")) : 0};
}

QJsonObject VibeUsage::toJson() const
{
    return {{QStringLiteral("inputTokens"), inputTokens},
            {QStringLiteral("outputTokens"), outputTokens},
            {QStringLiteral("cacheWriteTokens"), cacheWriteTokens},
            {QStringLiteral("cacheReadTokens"), cacheReadTokens},
            {QStringLiteral("webSearches"), webSearches}};
}

// Reads the names written by toJson, not those of the API. Unlike fromApiUsage it doesn't replace
// a bad count with 0: the exception goes to the caller, so a damaged record isn't taken for a free
// one.
VibeUsage VibeUsage::fromJson(const QJsonValue &value)
{
    using namespace VibeJson;
    const QJsonObject o = object(value);
    return {integer(o.value(QStringLiteral("inputTokens"))), integer(o.value(QStringLiteral("outputTokens"))),
            integer(o.value(QStringLiteral("cacheWriteTokens"))), integer(o.value(QStringLiteral("cacheReadTokens"))),
            integer(o.value(QStringLiteral("webSearches")))};
}

// ---- Answer.

std::optional<VibeAnswer> VibeAnswer::fromJson(const QJsonValue &value)
{
    using namespace VibeJson;
    // All or nothing: one vibe with an unknown confidence discards the whole answer, and
    // VibePrompt::parse then reports noAnswer.
    try {
        const QJsonObject o = object(value);
        VibeAnswer answer;
        answer.knows = raw<VibeKnows>(o.value(QStringLiteral("knows")), vibeKnowsFromRaw);
        // Kept as plain text and not checked against "memory" and "web", unlike knows and
        // confidence.
        answer.source = string(o.value(QStringLiteral("source")));
        for (const QJsonValue &item : array(o.value(QStringLiteral("vibes")))) {
            const QJsonObject v = object(item);
            answer.vibes.append({string(v.value(QStringLiteral("name"))),
                                 raw<VibeConfidence>(v.value(QStringLiteral("confidence")), vibeConfidenceFromRaw),
                                 string(v.value(QStringLiteral("reason")))});
        }
        return answer;
    } catch (const Bad &) {
        return std::nullopt;
    }
}

// ---- Suggestion.

QJsonObject VibeSuggestion::toJson() const
{
    QJsonObject o{{QStringLiteral("name"), name},
                  {QStringLiteral("confidence"), toRaw(confidence)},
                  {QStringLiteral("reason"), reason},
                  {QStringLiteral("status"), toRaw(status)},
                  {QStringLiteral("model"), model}};
    // The key is there only once a decision has a date; fromJson reads it as optional to match.
    if (decidedAt)
        o.insert(QStringLiteral("decidedAt"), IsoDate::toText(*decidedAt));
    return o;
}

VibeSuggestion VibeSuggestion::fromJson(const QJsonValue &value)
{
    using namespace VibeJson;
    const QJsonObject o = object(value);
    // Filled by position in the order of the struct, where decidedAt comes before model, although
    // toJson lists model earlier.
    return {string(o.value(QStringLiteral("name"))),
            raw<VibeConfidence>(o.value(QStringLiteral("confidence")), vibeConfidenceFromRaw),
            string(o.value(QStringLiteral("reason"))),
            raw<SuggestionStatus>(o.value(QStringLiteral("status")), suggestionStatusFromRaw),
            optionalDate(o.value(QStringLiteral("decidedAt"))), string(o.value(QStringLiteral("model")))};
}

// ---- Look-up record.

QJsonObject VibeLookupRecord::toJson() const
{
    // model and effort are plain text here, so a record still reads back when its model or effort
    // is no longer one the program offers.
    return {{QStringLiteral("date"), IsoDate::toText(date)},
            {QStringLiteral("model"), model},
            {QStringLiteral("effort"), effort},
            {QStringLiteral("webSearch"), webSearch},
            {QStringLiteral("batch"), batch},
            {QStringLiteral("facts"), QJsonArray::fromStringList(facts)},
            {QStringLiteral("knows"), toRaw(knows)},
            {QStringLiteral("source"), toRaw(source)},
            {QStringLiteral("usage"), usage.toJson()},
            {QStringLiteral("cost"), cost}};
}

VibeLookupRecord VibeLookupRecord::fromJson(const QJsonValue &value)
{
    using namespace VibeJson;
    const QJsonObject o = object(value);
    VibeLookupRecord record;
    // The namespace must be spelled out: inside this member function, plain date would find the
    // record's own field, which hides the helper.
    record.date = VibeJson::date(o.value(QStringLiteral("date")));
    record.model = string(o.value(QStringLiteral("model")));
    record.effort = string(o.value(QStringLiteral("effort")));
    record.webSearch = boolean(o.value(QStringLiteral("webSearch")));
    record.batch = boolean(o.value(QStringLiteral("batch")));
    for (const QJsonValue &fact : array(o.value(QStringLiteral("facts"))))
        record.facts.append(string(fact));
    record.knows = raw<VibeKnows>(o.value(QStringLiteral("knows")), vibeKnowsFromRaw);
    record.source = raw<VibeSource>(o.value(QStringLiteral("source")), vibeSourceFromRaw);
    record.usage = VibeUsage::fromJson(o.value(QStringLiteral("usage")));
    record.cost = number(o.value(QStringLiteral("cost")));
    return record;
}

// ---- Song record.

std::optional<VibeLookupRecord> VibeSongRecord::lastLookup() const
{
    // last() must not be called on an empty list. Last means last in the list; the dates are not
    // compared.
    if (lookups.isEmpty())
        return std::nullopt;
    return lookups.last();
}

bool VibeSongRecord::unknownAtLastLookup() const
{
    // A song never looked up is not unknown, so it gives false. Knowing only the artist counts as
    // unknown.
    return !lookups.isEmpty() && lookups.last().knows != VibeKnows::song;
}

QList<VibeSuggestion> VibeSongRecord::pendingSuggestions() const
{
    // These are copies in list order; changing one doesn't change the record.
    QList<VibeSuggestion> pending;
    for (const VibeSuggestion &suggestion : suggestions) {
        if (suggestion.status == SuggestionStatus::pending)
            pending.append(suggestion);
    }
    return pending;
}

QSet<NameKey> VibeSongRecord::rejectedKeys() const
{
    // Only rejected suggestions count, not skipped ones. Names with equal keys fall together into
    // one entry.
    QSet<NameKey> keys;
    for (const VibeSuggestion &suggestion : suggestions) {
        if (suggestion.status == SuggestionStatus::rejected)
            keys.insert(NameKey(suggestion.name));
    }
    return keys;
}

QJsonObject VibeSongRecord::toJson() const
{
    QJsonArray lookupArray;
    for (const VibeLookupRecord &lookup : lookups)
        lookupArray.append(lookup.toJson());
    QJsonArray suggestionArray;
    for (const VibeSuggestion &suggestion : suggestions)
        suggestionArray.append(suggestion.toJson());
    // Both lists are written even when empty, because fromJson reads each as an array. Only the
    // three identifiers may be missing.
    QJsonObject o{{QStringLiteral("lookups"), lookupArray}, {QStringLiteral("suggestions"), suggestionArray}};
    putOptional(o, QStringLiteral("catalogID"), catalogID);
    putOptional(o, QStringLiteral("isrc"), isrc);
    putOptional(o, QStringLiteral("mbid"), mbid);
    return o;
}

VibeSongRecord VibeSongRecord::fromJson(const QJsonValue &value)
{
    using namespace VibeJson;
    const QJsonObject o = object(value);
    VibeSongRecord record;
    // An exception from one look-up or suggestion ends the whole read, so a record is never
    // returned with some entries dropped.
    for (const QJsonValue &lookup : array(o.value(QStringLiteral("lookups"))))
        record.lookups.append(VibeLookupRecord::fromJson(lookup));
    for (const QJsonValue &suggestion : array(o.value(QStringLiteral("suggestions"))))
        record.suggestions.append(VibeSuggestion::fromJson(suggestion));
    record.catalogID = optionalString(o.value(QStringLiteral("catalogID")));
    record.isrc = optionalString(o.value(QStringLiteral("isrc")));
    record.mbid = optionalString(o.value(QStringLiteral("mbid")));
    return record;
}

// ---- Month.

VibeMonth VibeMonth::make(const QString &key)
{
    // The other fields keep their defaults, so a new month starts with only its key set.
    VibeMonth month;
    month.month = key;
    return month;
}

QString VibeMonth::key(const QDateTime &date)
{
    // The month is that of the user's clock: 23:30 UTC on 31 January is already February one hour
    // to the east. The result depends on the time zone at the moment of the call.
    const QDate day = date.toLocalTime().date();
    // The padding gives keys such as 2024-03, which sort as text in the order of time.
    return QString::asprintf("%04d-%02d", day.year(), day.month());
}

QJsonObject VibeMonth::toJson() const
{
    return {{QStringLiteral("month"), month},
            {QStringLiteral("songsOwn"), songsOwn},
            {QStringLiteral("songsShared"), songsShared},
            {QStringLiteral("usage"), usage.toJson()},
            {QStringLiteral("cost"), cost}};
}

VibeMonth VibeMonth::fromJson(const QJsonValue &value)
{
    using namespace VibeJson;
    const QJsonObject o = object(value);
    // The cost is read as stored. It can't be worked out again from the summed usage, which tells
    // neither the model nor whether a call was part of a batch.
    return {string(o.value(QStringLiteral("month"))), integer(o.value(QStringLiteral("songsOwn"))),
            integer(o.value(QStringLiteral("songsShared"))), VibeUsage::fromJson(o.value(QStringLiteral("usage"))),
            number(o.value(QStringLiteral("cost")))};
}
