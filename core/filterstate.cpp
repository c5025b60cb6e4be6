/*
 * Steps, tests and stores the choices of a play filter. The cycle methods share one three-step
 * rule, nextStep, and an item that is off is kept as a missing entry or an empty optional, not as
 * a third value. toJson writes what is stored, and fromJson builds a fresh state from it through
 * small readers that tell an absent key from a malformed one. One malformed value makes the whole
 * read give nothing, so a caller never gets a half-filled state.
 */
#include "filterstate.h"

#include "track.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

namespace Keys {
// These texts are the stored format. After a change to a required one, fromJson refuses data saved
// earlier; after a change to an optional one, the old value silently reads as absent.
constexpr auto names = u"names";
constexpr auto ratings = u"ratings";
constexpr auto released = u"released";
constexpr auto includeNoYear = u"includeNoYear";
constexpr auto added = u"added";
constexpr auto ratingSource = u"ratingSource";
constexpr auto onlyNoYear = u"onlyNoYear";
constexpr auto useOriginalYear = u"useOriginalYear";
constexpr auto favorite = u"favorite";
constexpr auto disliked = u"disliked";
constexpr auto none = u"none";
} // namespace Keys

// off -> include -> exclude -> off
std::optional<TriState> nextStep(std::optional<TriState> value)
{
    if (!value)
        return TriState::include;
    if (*value == TriState::include)
        return TriState::exclude;
    return std::nullopt;
}

// Works for both QHash and QMap. A missing key counts as off, so three calls on it insert include,
// overwrite that with exclude, then remove the entry again.
template<typename Map, typename Key>
void cycleEntry(Map &map, const Key &key)
{
    const auto it = map.find(key);
    const auto next = nextStep(it == map.end() ? std::nullopt : std::optional<TriState>(*it));
    if (next)
        map.insert(key, *next);
    else
        map.remove(key);
}

// No choice lets both flags through. With include the flag must be true; with exclude the
// comparison is false == flag, so the flag must be false.
bool passes(std::optional<TriState> choice, bool flag)
{
    return !choice || (*choice == TriState::include) == flag;
}

QJsonArray rangeToJson(const YearRange &range)
{
    return QJsonArray{range.lower, range.upper};
}

// What reading one key gave: nothing there (absent or null), a value, or a failure.
template<typename T>
struct Read
{
    // A default-made Read means absent and not failed; callers must check failed before they take
    // an empty value as "not set".
    bool failed = false;
    std::optional<T> value;

    static Read fail() { return {true, std::nullopt}; }
};

// Takes whole numbers only: 1987.0 gives 1987, 1987.5 gives nothing. The range check must come
// before the cast, because converting a double that does not fit an int is undefined behaviour.
std::optional<int> intFromJson(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::trunc(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

Read<YearRange> readRange(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    // toArray() gives an empty array for any other type, so calling it before the type check does
    // no harm.
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 2)
        return Read<YearRange>::fail();
    const auto lower = intFromJson(array.at(0));
    const auto upper = intFromJson(array.at(1));
    // Equal ends are allowed: [1990, 1990] is a range of one year.
    if (!lower || !upper || *lower > *upper)
        return Read<YearRange>::fail();
    return {false, YearRange{*lower, *upper}};
}

Read<bool> readBool(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isBool())
        return Read<bool>::fail();
    return {false, value.toBool()};
}

template<typename Enum>
Read<Enum> readRaw(const QJsonValue &value, std::optional<Enum> (*fromRaw)(QStringView))
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        return Read<Enum>::fail();
    const auto parsed = fromRaw(value.toString());
    if (!parsed)
        return Read<Enum>::fail();
    return {false, parsed};
}

// An object whose values are all "include" or "exclude", with keys made by makeKey
// (which may refuse a key). Nothing when anything does not fit.
template<typename Map, typename MakeKey>
std::optional<Map> readChoices(const QJsonValue &value, MakeKey makeKey)
{
    // A missing key arrives here as undefined and is refused too, which is what makes names and
    // ratings required. An empty object is fine and gives an empty map.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Map map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto key = makeKey(it.key());
        const auto choice = it->isString() ? triStateFromRaw(it->toString()) : std::nullopt;
        if (!key || !choice)
            return std::nullopt;
        // If makeKey turns two texts into the same key, the later one wins.
        map.insert(*key, *choice);
    }
    return map;
}

// keyText must give different keys different texts, or one entry would overwrite another in the
// object.
template<typename Map, typename KeyText>
QJsonObject choicesToJson(const Map &map, KeyText keyText)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(keyText(it.key()), toRaw(it.value()));
    return object;
}

} // namespace

// A stored onlyNoYear of false and a present but empty none both count as cleared, though neither
// equals the absent form.
bool FilterState::isCleared() const
{
    return names.isEmpty() && ratings.isEmpty() && !released && !added && !favorite && !disliked
        && !onlyNoYear.value_or(false) && (!none || none->isEmpty());
}

void FilterState::cycle(const NameKey &name)
{
    cycleEntry(names, name);
}

void FilterState::cycle(Stars stars)
{
    cycleEntry(ratings, stars);
}

void FilterState::cycleNone(const QString &section)
{
    // Steps a copy, since none may be absent and then has no map to change. Dropping an emptied
    // map lets a full round from absent end equal to where it began.
    QMap<QString, TriState> map = none.value_or(QMap<QString, TriState>());
    cycleEntry(map, section);
    if (map.isEmpty())
        none.reset();
    else
        none = std::move(map);
}

std::optional<TriState> FilterState::cycleFavorite()
{
    favorite = nextStep(favorite);
    return favorite;
}

std::optional<TriState> FilterState::cycleDisliked()
{
    disliked = nextStep(disliked);
    return disliked;
}

// Changes values in place and never inserts, so a name that is off stays off.
void FilterState::invertNames(const QList<NameKey> &keys)
{
    for (const NameKey &key : keys) {
        const auto it = names.find(key);
        if (it != names.end())
            *it = inverted(*it);
    }
}

// Both rules must hold: with favorite on include and disliked on exclude, a song flagged as both
// fails.
bool FilterState::matchesFavoriteAndDislike(const Track &track) const
{
    return passes(favorite, track.favorited) && passes(disliked, track.disliked);
}

QJsonObject FilterState::toJson() const
{
    QJsonObject object;
    object.insert(Keys::names, choicesToJson(names, [](const NameKey &key) { return key.jsonKey(); }));
    object.insert(Keys::ratings, choicesToJson(ratings, starsToKey));
    // Optional fields are tested for presence, not for their value, so a stored false is written
    // and comes back as false rather than absent.
    if (released)
        object.insert(Keys::released, rangeToJson(*released));
    object.insert(Keys::includeNoYear, includeNoYear);
    if (added)
        object.insert(Keys::added, rangeToJson(*added));
    if (ratingSource)
        object.insert(Keys::ratingSource, toRaw(*ratingSource));
    if (onlyNoYear)
        object.insert(Keys::onlyNoYear, *onlyNoYear);
    if (useOriginalYear)
        object.insert(Keys::useOriginalYear, *useOriginalYear);
    if (favorite)
        object.insert(Keys::favorite, toRaw(*favorite));
    if (disliked)
        object.insert(Keys::disliked, toRaw(*disliked));
    if (none)
        object.insert(Keys::none, choicesToJson(*none, [](const QString &section) { return section; }));
    return object;
}

std::optional<FilterState> FilterState::fromJson(const QJsonObject &object)
{
    FilterState state;

    // readChoices tests each key as an optional, hence the wrapping here; starsFromKey below can
    // refuse a key by itself.
    const auto names = readChoices<QHash<NameKey, TriState>>(
        object.value(Keys::names),
        [](const QString &key) { return std::optional<NameKey>(NameKey::fromJsonKey(key)); });
    const auto ratings = readChoices<QMap<Stars, TriState>>(object.value(Keys::ratings), starsFromKey);
    const QJsonValue includeNoYear = object.value(Keys::includeNoYear);
    if (!names || !ratings || !includeNoYear.isBool())
        return std::nullopt;
    state.names = *names;
    state.ratings = *ratings;
    state.includeNoYear = includeNoYear.toBool();

    const auto released = readRange(object.value(Keys::released));
    const auto added = readRange(object.value(Keys::added));
    const auto ratingSource = readRaw(object.value(Keys::ratingSource), ratingSourceFromRaw);
    const auto onlyNoYear = readBool(object.value(Keys::onlyNoYear));
    const auto useOriginalYear = readBool(object.value(Keys::useOriginalYear));
    const auto favorite = readRaw(object.value(Keys::favorite), triStateFromRaw);
    const auto disliked = readRaw(object.value(Keys::disliked), triStateFromRaw);
    // Has to precede the assignments below, which copy only value and would turn a failed read
    // into an absent field.
    if (released.failed || added.failed || ratingSource.failed || onlyNoYear.failed
        || useOriginalYear.failed || favorite.failed || disliked.failed)
        return std::nullopt;
    state.released = released.value;
    state.added = added.value;
    state.ratingSource = ratingSource.value;
    state.onlyNoYear = onlyNoYear.value;
    state.useOriginalYear = useOriginalYear.value;
    state.favorite = favorite.value;
    state.disliked = disliked.value;

    const QJsonValue none = object.value(Keys::none);
    // readChoices gives nothing for absent and malformed alike, so absence is ruled out first. An
    // empty object is kept as a present, empty map.
    if (!none.isUndefined() && !none.isNull()) {
        auto sections = readChoices<QMap<QString, TriState>>(
            none, [](const QString &key) { return std::optional<QString>(key); });
        if (!sections)
            return std::nullopt;
        state.none = std::move(*sections);
    }
    return state;
}
