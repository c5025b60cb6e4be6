/*
 * Turns the crowd tags of a song and its artist into vibes of the user's palette, with a fixed
 * alias table for mood words that are not palette names themselves. suggest indexes the palette
 * names once, then has vibeName resolve each tag against that index and keeps the best score per
 * vibe. Names and tags are matched through the same compact key, so both sides must go on using
 * it. The alias table is the only state kept between calls, and it does not change once built.
 */
#include "vibesuggestions.h"

#include "tagname.h"

#include <QMap>

#include <algorithm>

namespace VibeSuggestions {

namespace {

QString compactKey(const QString &text) { return TagName::compact(text).toLower(); }

} // namespace

// The table is built on the first call by the lambda and kept for the life of the program, so the
// returned reference stays valid. C++ runs the initialisation of a local static once, even when
// threads race for it.
const QHash<QString, QString> &aliases()
{
    static const QHash<QString, QString> table = [] {
        // Tags here must be lower case without blanks at the ends: vibeName looks them up by exact
        // text, not by compact key. That is why "chill out" and "chillout" each have an entry.
        const QList<QPair<QString, QStringList>> groups{
            {QStringLiteral("Chill"),
             {QStringLiteral("chill"), QStringLiteral("chillout"), QStringLiteral("chill out"), QStringLiteral("mellow"),
              QStringLiteral("relaxing"), QStringLiteral("relax"), QStringLiteral("calm"), QStringLiteral("laid back"),
              QStringLiteral("downtempo"), QStringLiteral("lounge"), QStringLiteral("easy listening")}},
            {QStringLiteral("Energetic"),
             {QStringLiteral("energetic"), QStringLiteral("upbeat"), QStringLiteral("driving"), QStringLiteral("powerful"),
              QStringLiteral("fast")}},
            {QStringLiteral("Euphoric"),
             {QStringLiteral("euphoric"), QStringLiteral("uplifting"), QStringLiteral("epic"), QStringLiteral("joyful")}},
            {QStringLiteral("Aggressive"),
             {QStringLiteral("aggressive"), QStringLiteral("angry"), QStringLiteral("heavy"), QStringLiteral("intense")}},
            {QStringLiteral("Feel-good"),
             {QStringLiteral("feel good"), QStringLiteral("feelgood"), QStringLiteral("happy"), QStringLiteral("fun"),
              QStringLiteral("summer"), QStringLiteral("cheerful"), QStringLiteral("sunny"), QStringLiteral("positive")}},
            {QStringLiteral("Warm"),
             {QStringLiteral("warm"), QStringLiteral("beautiful"), QStringLiteral("tender"), QStringLiteral("dreamy"),
              QStringLiteral("soft"), QStringLiteral("gentle")}},
            {QStringLiteral("Steady"), {QStringLiteral("groovy"), QStringLiteral("groove"), QStringLiteral("smooth")}},
            {QStringLiteral("Brooding"),
             {QStringLiteral("dark"), QStringLiteral("brooding"), QStringLiteral("moody"), QStringLiteral("atmospheric"),
              QStringLiteral("haunting")}},
            {QStringLiteral("Melancholic"),
             {QStringLiteral("melancholic"), QStringLiteral("melancholy"), QStringLiteral("sad"),
              QStringLiteral("depressing"), QStringLiteral("bittersweet"), QStringLiteral("heartbreak"),
              QStringLiteral("emotional")}},
            {QStringLiteral("Romantic"),
             {QStringLiteral("romantic"), QStringLiteral("love"), QStringLiteral("love songs"), QStringLiteral("sexy"),
              QStringLiteral("sensual")}},
            {QStringLiteral("Nostalgic"),
             {QStringLiteral("nostalgic"), QStringLiteral("nostalgia"), QStringLiteral("memories"),
              QStringLiteral("classic")}},
            {QStringLiteral("Anthemic"),
             {QStringLiteral("anthem"), QStringLiteral("anthemic"), QStringLiteral("singalong"),
              QStringLiteral("sing along"), QStringLiteral("stadium")}},
            {QStringLiteral("Danceable"),
             {QStringLiteral("dance"), QStringLiteral("danceable"), QStringLiteral("party"), QStringLiteral("dancefloor"),
              QStringLiteral("club")}},
        };
        QHash<QString, QString> built;
        for (const auto &[vibe, tags] : groups) {
            // insert replaces an existing key, so a tag listed in two groups would belong to the
            // later one.
            for (const QString &tag : tags)
                built.insert(tag, vibe);
        }
        return built;
    }();
    return table;
}

QHash<QString, QString> namesIndex(const QStringList &names)
{
    QHash<QString, QString> index;
    for (const QString &name : names) {
        const QString key = compactKey(name);
        if (!index.contains(key))
            index.insert(key, name);
    }
    return index;
}

std::optional<QString> vibeName(const QString &tag, const QHash<QString, QString> &index)
{
    // Only spaces and tabs are trimmed; a line break stays part of the tag.
    QString text = tag.toLower();
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\t'; };
    while (start < end && blank(start))
        ++start;
    // Stopping at start leaves a tag of blanks only as an empty text.
    while (end > start && blank(end - 1))
        --end;
    text = text.mid(start, end - start);
    // The palette's own names go first: in a palette with a vibe "Dark", the tag "dark" means that
    // vibe and not its alias Brooding.
    if (const auto direct = index.constFind(compactKey(text)); direct != index.constEnd())
        return *direct;
    // An alias counts only when the palette has its vibe: "mellow" gives Chill in the palette's
    // spelling, or nothing in a palette without Chill.
    if (const auto alias = aliases().constFind(text); alias != aliases().constEnd()) {
        if (const auto named = index.constFind(compactKey(*alias)); named != index.constEnd())
            return *named;
    }
    return std::nullopt;
}

QList<SourcedVibe> suggest(const Tags &songTags, const Tags &artistTags, const QStringList &names, qsizetype limit,
                           double minimumScore)
{
    const QHash<QString, QString> index = namesIndex(names);
    QMap<QString, SourcedVibe> best;
    const auto take = [&](const Tags &tags, double factor, bool fromArtist) {
        for (const auto &[tag, count] : tags) {
            const std::optional<QString> vibe = vibeName(tag, index);
            // The minimum is held against the weighted score: with a minimum of 30, an artist tag
            // needs a count of 60.
            const double score = double(count) * factor;
            if (!vibe || score < minimumScore)
                continue;
            const auto entry = best.find(*vibe);
            if (entry != best.end()) {
                // Scores are not added up, the highest one stands. On a tie the earlier entry
                // stays.
                if (score > entry->score)
                    *entry = {*vibe, score, fromArtist};
            } else if (score > 0) {
                // Keeps out a score of zero or less even when the minimum would let it through.
                best.insert(*vibe, {*vibe, score, fromArtist});
            }
        }
    };
    // Song tags must go first: a song count of 40 and an artist count of 80 both score 40, and the
    // vibe then stays marked as the song's.
    take(songTags, 1.0, false);
    take(artistTags, 0.5, true);
    QList<SourcedVibe> result = best.values();
    // Names are unique here, being the map's keys, so the order is fully determined although
    // std::sort is not stable.
    std::sort(result.begin(), result.end(), [](const SourcedVibe &a, const SourcedVibe &b) {
        return a.score != b.score ? a.score > b.score : a.name < b.name;
    });
    // A negative limit is raised to 0 and gives an empty list.
    if (result.size() > limit)
        result.resize(std::max<qsizetype>(limit, 0));
    return result;
}

} // namespace VibeSuggestions
