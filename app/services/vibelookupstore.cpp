/*
 * Keeps look-up results per song together with the month's counters and the credit balance, and
 * reads and writes them as JSON. An answer enters through record, which filters it with
 * suggestedVibes, merges the outcome into the song's suggestions and charges the cost; setStatus
 * later changes those suggestions. Pending and decision counts are computed from the suggestions
 * at each call, so there is no stored total to keep in step. Both paths that add cost roll the
 * month first and then go through charge, which moves the month's cost and the spending since the
 * balance was entered together.
 */
#include "vibelookupstore.h"

#include "isodate.h"
#include "vibejson.h"
#include "vibelookupsettings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

VibeLookupStore VibeLookupStore::make(const QDateTime &now)
{
    VibeLookupStore store;
    store.month = VibeMonth::make(VibeMonth::key(now));
    return store;
}

// Any difference in the key counts, so a date in an earlier month also starts from zero. The old
// month's figures are dropped, while songs and balance stay as they are.
void VibeLookupStore::rollMonth(const QDateTime &at)
{
    const QString key = VibeMonth::key(at);
    if (key != month.month)
        month = VibeMonth::make(key);
}

void VibeLookupStore::resetMonth(const QDateTime &at) { month = VibeMonth::make(VibeMonth::key(at)); }

// Spending is tracked only while a balance is entered. The value_or covers a store read from JSON
// that has a balance but no "spentSinceBalance". The month is not rolled here; callers do that
// first.
void VibeLookupStore::charge(double cost)
{
    month.cost += cost;
    if (balance)
        spentSinceBalance = spentSinceBalance.value_or(0.0) + cost;
}

void VibeLookupStore::addUsage(const VibeUsage &usage, double cost, const QDateTime &at)
{
    // Rolling has to come before adding: otherwise the first call of a new month would be added to
    // the old total and vanish at the next roll.
    rollMonth(at);
    month.usage = month.usage + usage;
    charge(cost);
}

QList<VibeAnswer::Vibe> VibeLookupStore::suggestedVibes(const VibeAnswer &answer, VibeConfidence minimum,
                                                        qint64 limit, const QSet<NameKey> &excluding,
                                                        const QStringList &names)
{
    // The test of the limit also keeps a negative number away from the resize below.
    if (answer.knows != VibeKnows::song || limit <= 0)
        return {};
    // The first of several names with the same key supplies the spelling.
    QHash<NameKey, QString> palette;
    for (const QString &name : names) {
        const NameKey key(name);
        if (!palette.contains(key))
            palette.insert(key, name);
    }
    QList<VibeAnswer::Vibe> taken;
    QSet<NameKey> takenKeys;
    for (const VibeAnswer::Vibe &vibe : answer.vibes) {
        const NameKey key(vibe.name);
        if (vibe.confidence < minimum || !palette.contains(key) || excluding.contains(key) || takenKeys.contains(key))
            continue;
        // Only a vibe that passed the filters claims its key. If an answer names one vibe at
        // medium and then at high, a medium minimum keeps the medium one, while a high minimum
        // skips it and takes the high one.
        takenKeys.insert(key);
        taken.append({palette.value(key), vibe.confidence, vibe.reason});
    }
    // Sorting has to precede the cut: with a limit of 3, a high vibe in fourth place would
    // otherwise be lost to weaker ones before it.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const VibeAnswer::Vibe &a, const VibeAnswer::Vibe &b) { return a.confidence > b.confidence; });
    if (taken.size() > limit)
        taken.resize(qsizetype(limit));
    return taken;
}

QList<VibeSuggestion> VibeLookupStore::record(const VibeAnswer &answer, const QString &songID,
                                              const VibeLookupRecord &lookup, const VibeLookupSettings &settings,
                                              const QStringList &names, const QSet<NameKey> &excluding,
                                              const QDateTime &at)
{
    rollMonth(at);
    // This is a copy, empty for a new song, so the changes below take effect only through the
    // insert near the end.
    VibeSongRecord rec = songs.value(songID);
    rec.lookups.append(lookup);
    // Suggestions of every status go in, so a vibe that is already accepted or auto-added is not
    // suggested twice.
    QSet<NameKey> known;
    for (const VibeSuggestion &suggestion : std::as_const(rec.suggestions))
        known.insert(NameKey(suggestion.name));
    // Keys from rejectedKeys and excluding are left out before the limit and take up no place, but
    // known vibes do. With a limit of 3 and two of the three vibes already known, one new
    // suggestion is made.
    const QList<VibeAnswer::Vibe> vibes = suggestedVibes(answer, settings.minimumConfidence, settings.suggestionsPerSong,
                                                         rec.rejectedKeys() | excluding, names);
    QList<VibeSuggestion> made;
    qint64 autoAdded = 0;
    for (const VibeAnswer::Vibe &vibe : vibes) {
        if (known.contains(NameKey(vibe.name)))
            continue;
        VibeSuggestion suggestion{vibe.name, vibe.confidence, vibe.reason, SuggestionStatus::pending, std::nullopt,
                                  lookup.model};
        // The vibes arrive with the highest confidence first. With a limit of 2 and three new high
        // vibes, the first two are auto-added and dated, and the third stays pending.
        if (settings.autoAdd && vibe.confidence == VibeConfidence::high && autoAdded < settings.autoAddLimit) {
            suggestion.status = SuggestionStatus::autoAdded;
            suggestion.decidedAt = at;
            ++autoAdded;
        }
        made.append(suggestion);
    }
    // A pending suggestion named again takes the new confidence, reason and model.
    for (VibeSuggestion &existing : rec.suggestions) {
        // Decided suggestions keep the confidence and reason they were decided on.
        if (existing.status != SuggestionStatus::pending)
            continue;
        const NameKey key(existing.name);
        for (const VibeAnswer::Vibe &vibe : vibes) {
            if (NameKey(vibe.name) == key) {
                existing.confidence = vibe.confidence;
                existing.reason = vibe.reason;
                // decisionCounts books a later decision under this model, so the one that named
                // the vibe last gets the credit.
                existing.model = lookup.model;
                break;
            }
        }
    }
    rec.suggestions.append(made);
    songs.insert(songID, rec);
    // Each recorded look-up counts, also a repeated one or one that made no suggestion. Usage and
    // cost are added for either source.
    if (lookup.source == VibeSource::shared)
        ++month.songsShared;
    else
        ++month.songsOwn;
    month.usage = month.usage + lookup.usage;
    charge(lookup.cost);
    return made;
}

bool VibeLookupStore::setStatus(const QString &vibe, const QString &songID, SuggestionStatus status,
                                const QDateTime &at)
{
    const auto song = songs.find(songID);
    if (song == songs.end())
        return false;
    const NameKey key(vibe);
    for (VibeSuggestion &suggestion : song->suggestions) {
        if (NameKey(suggestion.name) == key) {
            suggestion.status = status;
            // Going back to pending erases the date of the earlier decision.
            suggestion.decidedAt = status == SuggestionStatus::pending ? std::nullopt : std::optional<QDateTime>(at);
            return true;
        }
    }
    return false;
}

qint64 VibeLookupStore::pendingCount() const
{
    qint64 count = 0;
    for (const VibeSongRecord &song : songs) {
        count += std::count_if(song.suggestions.cbegin(), song.suggestions.cend(),
                               [](const VibeSuggestion &s) { return s.status == SuggestionStatus::pending; });
    }
    return count;
}

QList<VibeSuggestion> VibeLookupStore::pendingSuggestions(const QString &songID) const
{
    const auto song = songs.constFind(songID);
    return song == songs.constEnd() ? QList<VibeSuggestion>() : song->pendingSuggestions();
}

bool VibeLookupStore::hasLookups(const QString &songID) const
{
    const auto song = songs.constFind(songID);
    return song != songs.constEnd() && !song->lookups.isEmpty();
}

void VibeLookupStore::setBalance(std::optional<double> amount, const QDateTime &at)
{
    balance = amount;
    balanceSetAt = amount ? std::optional<QDateTime>(at) : std::nullopt;
    spentSinceBalance = amount ? std::optional<double>(0.0) : std::nullopt;
}

std::optional<double> VibeLookupStore::estimatedBalance() const
{
    if (!balance)
        return std::nullopt;
    // The result goes below zero once more is spent than was entered: 5.0 with 5.5 spent gives
    // -0.5.
    return *balance - spentSinceBalance.value_or(0.0);
}

bool VibeLookupStore::fitsUnderCap(double cost, std::optional<double> cap) const
{
    // The tolerance absorbs binary rounding: 0.1 + 0.2 comes out slightly above 0.3 and would miss
    // a cap of 0.3. The month is used as stored, so call rollMonth first if the date may have
    // moved on.
    return !cap || month.cost + cost <= *cap + capTolerance;
}

QMap<QString, std::pair<qint64, qint64>> VibeLookupStore::decisionCounts() const
{
    QMap<QString, std::pair<qint64, qint64>> counts;
    for (const VibeSongRecord &song : songs) {
        for (const VibeSuggestion &suggestion : song.suggestions) {
            // The first access to a model creates a pair of zeros. Pending and auto-added
            // suggestions count on neither side, so a model with only those has no entry.
            if (suggestion.status == SuggestionStatus::accepted)
                ++counts[suggestion.model].first;
            else if (suggestion.status == SuggestionStatus::rejected)
                ++counts[suggestion.model].second;
        }
    }
    return counts;
}

QByteArray VibeLookupStore::toJson() const
{
    // QJsonObject keeps its keys sorted, so the varying order of the hash does not show in the
    // output.
    QJsonObject songObject;
    for (auto song = songs.constBegin(); song != songs.constEnd(); ++song)
        songObject.insert(song.key(), song->toJson());
    QJsonObject o{{QStringLiteral("songs"), songObject}, {QStringLiteral("month"), month.toJson()}};
    if (balance)
        o.insert(QStringLiteral("balance"), *balance);
    if (balanceSetAt)
        o.insert(QStringLiteral("balanceSetAt"), IsoDate::toText(*balanceSetAt));
    if (spentSinceBalance)
        o.insert(QStringLiteral("spentSinceBalance"), *spentSinceBalance);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<VibeLookupStore> VibeLookupStore::fromJson(const QByteArray &data)
{
    using namespace VibeJson;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // The store is filled locally and returned only when complete, so a Bad thrown halfway leaves
    // no partial result. One malformed song therefore rejects the whole data, unlike in
    // VibeLookupSettings::fromJson.
    try {
        const QJsonObject o = document.object();
        VibeLookupStore store;
        const QJsonObject songObject = object(o.value(QStringLiteral("songs")));
        for (auto song = songObject.constBegin(); song != songObject.constEnd(); ++song)
            store.songs.insert(song.key(), VibeSongRecord::fromJson(song.value()));
        store.month = VibeMonth::fromJson(o.value(QStringLiteral("month")));
        store.balance = optionalNumber(o.value(QStringLiteral("balance")));
        store.balanceSetAt = optionalDate(o.value(QStringLiteral("balanceSetAt")));
        store.spentSinceBalance = optionalNumber(o.value(QStringLiteral("spentSinceBalance")));
        return store;
    } catch (const Bad &) {
        return std::nullopt;
    }
}
