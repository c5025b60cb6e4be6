/*
 * Suggests which of a user's genres fits an Apple genre, and turns the knowledge behind that into
 * JSON and back. The learn() functions return counts without storing them; they take effect once a
 * caller puts them into `learned`. fit() tests the song's current genre first and hands over to
 * bestFit(), which falls back on similarNameFit() when neither an override nor a learned count
 * answers. Lookups go through appleKey(), so an entry stored under a key of another form is not
 * found.
 */
#include "genremapping.h"

#include "textrules.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// Confidences for a fit found by name, falling with the strength of the likeness: the same name, a
// genre holding all the words of the Apple genre, or one sharing only some.
constexpr double sameNameConfidence = 0.6;
constexpr double allWordsConfidence = 0.45;
constexpr double someWordsConfidence = 0.3;
// A current genre needs a quarter of the learned counts to stay, while a new suggestion needs 60
// percent to win without a look at the names.
constexpr double keepCurrentShare = 0.25;
constexpr double majorityShare = 0.6;
// A total of 1 or 2 shrinks the share: 2 of 2 gives 1.0 * 0.6 = 0.6, which just reaches
// majorityShare, while 1 of 2 gives 0.3 and does not.
constexpr double fewSongsFactor = 0.6;
constexpr int fewSongsBelow = 3;

// Texts are equal when canonically equivalent, so every text that serves as a key is taken
// in its composed form.
QString canonical(const QString &text)
{
    return TextRules::composed(text);
}

bool sameText(const QString &a, const QString &b)
{
    return TextRules::canonicallyEqual(a, b);
}

qint64 total(const GenreMapping::Counts &counts)
{
    // Summed in 64 bits, since several counts near the int limit can come from JSON.
    qint64 sum = 0;
    for (const int count : counts)
        sum += count;
    return sum;
}

// A user genre whose lowercased name equals the Apple genre's key; the first in name order.
std::optional<QString> sameNamedGenre(const QString &key, const GenreMapping::Counts &userGenres)
{
    // The map is keyed by the library's own spelling, so looking up the lowercased key directly
    // would miss "Rock"; the names are converted one by one instead.
    for (auto it = userGenres.cbegin(); it != userGenres.cend(); ++it) {
        if (GenreMapping::appleKey(it.key()) == key)
            return it.key();
    }
    return std::nullopt;
}

} // namespace

QString GenreMapping::appleKey(const QString &appleGenre)
{
    return canonical(appleGenre.toLower());
}

GenreMapping::Learned GenreMapping::learn(const QList<Triple> &triples)
{
    // Keeps the parts from running together: without it "ab" + "c" and "a" + "bc" would give the
    // same combination.
    constexpr QChar separator(0x0001);
    Learned result;
    QSet<QString> seen;
    for (const Triple &triple : triples) {
        if (triple.appleGenre.isEmpty() || triple.libraryGenre.isEmpty())
            continue;
        const QString apple = appleKey(triple.appleGenre);
        // Case is kept here, unlike in the Apple key, so "Rock" and "rock" are counted as two
        // library genres.
        const QString genre = canonical(triple.libraryGenre);
        const QString combination = apple + separator + genre + separator
                                    + canonical(triple.artist.toLower());
        // Three songs of one artist with the same two genres add 1, not 3, so a single large
        // discography does not decide the result. Songs with an empty artist count together as one
        // artist.
        if (seen.contains(combination))
            continue;
        seen.insert(combination);
        ++result[apple][genre];
    }
    return result;
}

GenreMapping::Learned GenreMapping::learn(const QList<std::pair<QString, QString>> &pairs)
{
    Learned result;
    for (const auto &[appleGenre, libraryGenre] : pairs) {
        if (appleGenre.isEmpty() || libraryGenre.isEmpty())
            continue;
        // A missing entry starts at 0. There is no artist to compare, so repeated pairs add up.
        ++result[appleKey(appleGenre)][canonical(libraryGenre)];
    }
    return result;
}

std::optional<GenreMapping::Fit> GenreMapping::fit(const QString &appleGenre,
                                                   const QString &currentGenre,
                                                   const Counts &userGenres) const
{
    const QString apple = appleKey(appleGenre);
    const QString current = TextRules::trimmedSpacesAndTabs(currentGenre);
    const auto choice = overrides.constFind(apple);
    // An explicit choice of another genre rules the current one out, and bestFit() below then
    // returns that choice.
    const bool choiceAllowsCurrent = choice == overrides.cend() || sameText(*choice, current);
    if (!current.isEmpty() && !apple.isEmpty() && choiceAllowsCurrent) {
        if (appleKey(current) == apple)
            return Fit{current, 1.0, Basis::similarName};
        const auto counts = learned.constFind(apple);
        if (counts != learned.cend()) {
            const auto count = counts->constFind(canonical(current));
            const qint64 sum = total(*counts);
            // The total is checked before it divides, because counts read from JSON may be zero or
            // negative.
            if (count != counts->cend() && sum > 0) {
                const double share = double(*count) / sum;
                // With counts {Rock: 6, Pop: 2} a song in Pop stays there with confidence 2 / 8 =
                // 0.25, although Rock leads.
                if (share >= keepCurrentShare)
                    return Fit{current, share, Basis::yourLibrary};
            }
        }
    }
    return bestFit(appleGenre, userGenres);
}

std::optional<GenreMapping::Fit> GenreMapping::bestFit(const QString &appleGenre,
                                                       const Counts &userGenres) const
{
    const QString apple = appleKey(appleGenre);
    if (apple.isEmpty())
        return std::nullopt;
    if (const auto choice = overrides.constFind(apple); choice != overrides.cend())
        return Fit{*choice, 1.0, Basis::yourChoice};

    const auto counts = learned.constFind(apple);
    // Counts that add up to nothing (only from a hand-edited file) teach nothing.
    if (counts != learned.cend() && total(*counts) > 0) {
        // A total above zero means there is at least one entry, so mostCounted() has a value to
        // dereference.
        const auto [genre, count] = *mostCounted(*counts);
        const qint64 sum = total(*counts);
        double share = double(count) / sum;
        if (sum < fewSongsBelow)
            share *= fewSongsFactor;
        if (share >= majorityShare)
            return Fit{genre, share, Basis::yourLibrary};
        // Without a clear majority a user genre of the same name beats the learned leader: at 2 of
        // 4 the share is 0.5, and the name wins with 0.6. When both are the same genre, the
        // learned share is reported below.
        if (const auto sameName = sameNamedGenre(apple, userGenres);
            sameName && !sameText(*sameName, genre)) {
            return Fit{*sameName, sameNameConfidence, Basis::similarName};
        }
        return Fit{genre, share, Basis::yourLibrary};
    }
    return similarNameFit(appleGenre, userGenres);
}

std::optional<GenreMapping::Fit> GenreMapping::similarNameFit(const QString &appleGenre,
                                                              const Counts &userGenres)
{
    if (const auto sameName = sameNamedGenre(appleKey(appleGenre), userGenres))
        return Fit{*sameName, sameNameConfidence, Basis::similarName};

    const QSet<QString> appleWords = words(appleGenre);
    if (appleWords.isEmpty())
        return std::nullopt;
    // Sharing one word is enough to be a candidate, and the song count then decides, even over a
    // candidate that covers more of the words.
    Counts candidates;
    for (auto it = userGenres.cbegin(); it != userGenres.cend(); ++it) {
        if (words(it.key()).intersects(appleWords))
            candidates.insert(it.key(), it.value());
    }
    const auto best = mostCounted(candidates);
    if (!best)
        return std::nullopt;
    // For "Indie Rock", the user genre "Rock" covers only some words and gets 0.3; for "Rock", the
    // user genre "Indie Rock" covers all and gets 0.45.
    const bool coversAll = words(best->first).contains(appleWords);
    return Fit{best->first, coversAll ? allWordsConfidence : someWordsConfidence,
               Basis::similarName};
}

std::optional<std::pair<QString, int>> GenreMapping::mostCounted(const Counts &counts)
{
    std::optional<std::pair<QString, int>> best;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Equal counts are settled by plainTextLess, so the winner does not depend on the map's
        // own key order.
        if (!best || it.value() > best->second
            || (it.value() == best->second && TextRules::plainTextLess(it.key(), best->first))) {
            best = std::pair(it.key(), it.value());
        }
    }
    return best;
}

QSet<QString> GenreMapping::words(const QString &name)
{
    const QString text = name.toLower();
    QSet<QString> result;
    QString word;
    qsizetype characters = 0;
    // Closes the word read so far and resets both variables; after a separator that follows
    // another separator it has nothing to add. "R&B/Soul" leaves only "soul", as "r" and "b" are
    // too short.
    const auto endWord = [&] {
        if (characters > 2)
            result.insert(word);
        word.clear();
        characters = 0;
    };
    for (const QStringView character : TextRules::graphemes(text)) {
        // A character is judged by its base; the marks combined with it go along.
        const char32_t base = character.toUcs4().constFirst();
        if (QChar::isLetter(base) || QChar::isDigit(base)) {
            word += character;
            // Counts whole characters rather than UTF-16 units, so combining marks do not push a
            // short word over the limit.
            ++characters;
        } else {
            endWord();
        }
    }
    // The last word has no separator after it and would be lost without this call.
    endWord();
    return result;
}

QJsonObject GenreMapping::toJson() const
{
    QJsonObject learnedObject;
    for (auto it = learned.cbegin(); it != learned.cend(); ++it) {
        QJsonObject counts;
        for (auto count = it->cbegin(); count != it->cend(); ++count)
            counts.insert(count.key(), count.value());
        learnedObject.insert(it.key(), counts);
    }
    QJsonObject overridesObject;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        overridesObject.insert(it.key(), it.value());
    return QJsonObject{{u"learned"_qs, learnedObject}, {u"overrides"_qs, overridesObject}};
}

std::optional<GenreMapping> GenreMapping::fromJson(const QJsonObject &object)
{
    const QJsonValue learnedValue = object.value(u"learned");
    const QJsonValue overridesValue = object.value(u"overrides");
    if (!learnedValue.isObject() || !overridesValue.isObject())
        return std::nullopt;

    GenreMapping mapping;
    const QJsonObject learnedObject = learnedValue.toObject();
    for (auto it = learnedObject.constBegin(); it != learnedObject.constEnd(); ++it) {
        if (!it->isObject())
            return std::nullopt;
        // Makes the entry even when its object of counts is empty, so such an Apple genre survives
        // a round trip through toJson().
        Counts &counts = mapping.learned[it.key()];
        const QJsonObject countsObject = it->toObject();
        for (auto count = countsObject.constBegin(); count != countsObject.constEnd(); ++count) {
            const double number = count->toDouble(std::nan(""));
            // The range is checked before the conversion below, because converting a double that
            // does not fit into an int is undefined. A value such as 2.5 fails the comparison with
            // its truncated form, and one bad count rejects the whole mapping.
            if (!count->isDouble() || number != std::trunc(number) || std::abs(number) > std::numeric_limits<int>::max())
                return std::nullopt;
            counts.insert(count.key(), int(number));
        }
    }
    const QJsonObject overridesObject = overridesValue.toObject();
    for (auto it = overridesObject.constBegin(); it != overridesObject.constEnd(); ++it) {
        if (!it->isString())
            return std::nullopt;
        mapping.overrides.insert(it.key(), it->toString());
    }
    return mapping;
}

QString toRaw(GenreMapping::Basis basis)
{
    // A new case needs its text here and a place in the list in basisFromRaw(), or its stored text
    // will not be read back.
    switch (basis) {
    case GenreMapping::Basis::yourChoice:
        return u"yourChoice"_qs;
    case GenreMapping::Basis::yourLibrary:
        return u"yourLibrary"_qs;
    case GenreMapping::Basis::similarName:
        return u"similarName"_qs;
    }
    Q_UNREACHABLE();
}

std::optional<GenreMapping::Basis> basisFromRaw(const QString &raw)
{
    // Compares with the texts from toRaw(), so the spellings live in one place; the match is
    // exact, including case.
    for (const auto basis : {GenreMapping::Basis::yourChoice, GenreMapping::Basis::yourLibrary,
                             GenreMapping::Basis::similarName}) {
        if (toRaw(basis) == raw)
            return basis;
    }
    return std::nullopt;
}
