/*
 * Builds a list of genre and tag names with the number of songs that carry each, in three runs:
 * genres by count, defined tags in the order of their definitions, then names found only in tag
 * blocks, by name. names() makes it in two passes over the library. afterSongChange() patches such
 * a list for one changed song and returns nothing where the two entries alone cannot settle the
 * result. Both take counts from carried() and spellings from foundIn(), so these two must keep
 * serving both.
 */
#include "palette.h"

#include "tagblock.h"
#include "tagname.h"
#include "textrules.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace {

bool byName(const PaletteName &a, const PaletteName &b)
{
    return TextRules::plainTextLess(a.name, b.name);
}

// A name key with IndexedTrack::hashName() of it: the index entries keep that hash for
// their genre and tag names, so the tables below find a song's names without hashing text.
struct HashedKey
{
    size_t hash = 0;
    NameKey key;

    HashedKey() = default;
    explicit HashedKey(const NameKey &name) : hash(IndexedTrack::hashName(name)), key(name) {}
    HashedKey(size_t nameHash, const NameKey &name) : hash(nameHash), key(name) {}
    bool operator==(const HashedKey &other) const { return hash == other.hash && key == other.key; }
};

size_t qHash(const HashedKey &name, size_t seed) noexcept
{
    // The hash was worked out from the key beforehand, so only the seed is mixed in.
    return name.hash ^ seed;
}

// The names a song counts for: its genre unless it denies it, and every name it has.
QVarLengthArray<HashedKey, 8> carried(const IndexedTrack &song)
{
    QVarLengthArray<HashedKey, 8> names;
    if (song.digest().hasGenre) {
        const HashedKey genre(song.digest().genreHash, song.genreKey());
        if (song.nameState(genre.key) != SongNameState::isNot)
            names.append(genre);
    }
    for (const IndexedTrack::TaggedName &tag : song.taggedNames()) {
        const HashedKey name(tag.hash, tag.key);
        // A genre that the song also marks with has counts once: genre rock and a has mark for
        // rock give one name, not two.
        if (tag.mark == TagMark::has && !names.contains(name))
            names.append(name);
    }
    return names;
}

// The names the song's tag block spells that no genre or definition explains, each
// key once as first spelled. Only a song carrying such a name has its Comments parsed.
QVarLengthArray<std::pair<HashedKey, QString>, 4> foundIn(const IndexedTrack &song, const QSet<HashedKey> &known)
{
    QVarLengthArray<std::pair<HashedKey, QString>, 4> found;
    const auto &tagged = song.taggedNames();
    // Also true for a song without tags, which then costs no parsing. Parsing is needed for the
    // rest because taggedNames() holds keys but not spellings.
    const bool explained = std::all_of(tagged.cbegin(), tagged.cend(), [&](const IndexedTrack::TaggedName &tag) {
        return known.contains(HashedKey(tag.hash, tag.key));
    });
    if (explained)
        return found;
    for (const TagEntry &entry : TagBlock::parse(song.track().comment).entries) {
        const HashedKey key(entry.key());
        const bool seen = std::any_of(found.cbegin(), found.cend(), [&](const auto &each) { return each.first == key; });
        if (!known.contains(key) && !seen)
            found.append({key, entry.name});
    }
    return found;
}

bool byCount(const PaletteName &a, const PaletteName &b)
{
    return a.count != b.count ? a.count > b.count : byName(a, b);
}

// Whether neither of two neighbours sorts before the other.
bool sortAsEquals(const PaletteName &a, const PaletteName &b, bool (*less)(const PaletteName &, const PaletteName &))
{
    return !less(a, b) && !less(b, a);
}

} // namespace

namespace Palette {

QList<PaletteName> names(const QList<IndexedTrack> &library, const QList<TagDefinition> &definitions)
{
    QHash<HashedKey, int> counts;
    QHash<HashedKey, QString> genreForms;
    for (const IndexedTrack &song : library) {
        if (song.digest().hasGenre) {
            const HashedKey genre(song.digest().genreHash, song.genreKey());
            // The first song in library order decides the spelling. The genre is recorded even if
            // the song denies it, so a genre that every song denies is still listed, with count 0.
            if (!genreForms.contains(genre))
                genreForms.insert(genre, song.track().genre);
        }
        for (const HashedKey &name : carried(song))
            ++counts[name];
    }

    QList<PaletteName> genres;
    genres.reserve(genreForms.size());
    for (auto it = genreForms.cbegin(); it != genreForms.cend(); ++it)
        genres.append({*it, PaletteName::Kind::genre, counts.value(it.key()), TagName::isValid(*it)});
    std::sort(genres.begin(), genres.end(), byCount);

    QSet<HashedKey> known;
    for (auto it = genreForms.cbegin(); it != genreForms.cend(); ++it)
        known.insert(it.key());
    QList<PaletteName> defined;
    for (const TagDefinition &definition : definitions) {
        const HashedKey key(definition.id());
        // The key already has a genre row, so the definition gets none of its own.
        if (genreForms.contains(key))
            continue;
        known.insert(key);
        defined.append({definition.name, PaletteName::Kind::tag, counts.value(key),
                        TagName::isValid(definition.name)});
    }

    // This pass needs the finished set of known names, or foundIn() would report genres and
    // defined names too. Again the first spelling wins, and a name that no song marks with has is
    // listed with count 0.
    QHash<HashedKey, QString> foundForms;
    for (const IndexedTrack &song : library) {
        for (const auto &[key, form] : foundIn(song, known)) {
            if (!foundForms.contains(key))
                foundForms.insert(key, form);
        }
    }
    QList<PaletteName> found;
    found.reserve(foundForms.size());
    for (auto it = foundForms.cbegin(); it != foundForms.cend(); ++it)
        found.append({*it, PaletteName::Kind::tag, counts.value(it.key()), true});
    std::sort(found.begin(), found.end(), byName);

    return genres + defined + found;
}

// Works from the difference between the two entries, without the library. A changed genre text
// ends it at once, because whether a genre row appears, vanishes or is respelled depends on the
// other songs.
std::optional<QList<PaletteName>> afterSongChange(const QList<PaletteName> &names,
                                                  const QList<TagDefinition> &definitions,
                                                  const IndexedTrack &before, const IndexedTrack &after)
{
    if (before.id() != after.id() || before.track().genre != after.track().genre)
        return std::nullopt;

    // The three parts of the list: genres, defined names, found names.
    qsizetype genreEnd = 0;
    QSet<HashedKey> known;
    while (genreEnd < names.size() && names.at(genreEnd).kind == PaletteName::Kind::genre)
        known.insert(HashedKey(names.at(genreEnd++).id()));
    // Definitions are tested against the genres alone, as in names(). Testing against known would
    // skip a second definition with the same key, which has a row of its own, and definedEnd would
    // fall one short.
    const QSet<HashedKey> genres = known;
    qsizetype definedEnd = genreEnd;
    for (const TagDefinition &definition : definitions) {
        const HashedKey key(definition.id());
        if (genres.contains(key))
            continue;
        known.insert(key);
        ++definedEnd;
    }
    if (definedEnd > names.size())
        return std::nullopt;

    // A name carried before and after comes to -1 + 1 = 0 and is dropped; one gained stays at 1,
    // one lost at -1. The zeros must go because the size of this map is compared with placed
    // further down.
    QHash<HashedKey, int> moved;
    for (const HashedKey &name : carried(before))
        --moved[name];
    for (const HashedKey &name : carried(after))
        ++moved[name];
    moved.removeIf([](const auto &each) { return each.value() == 0; });

    QList<PaletteName> result = names;
    QHash<HashedKey, qsizetype> foundAt;
    bool genresMoved = false;
    QSet<HashedKey> placed; // the keys whose counts moved that are listed or added
    for (qsizetype i = 0; i < result.size(); ++i) {
        const HashedKey key(result.at(i).id());
        // These indexes hold until names are added at the end: sorting the genres moves no row
        // past genreEnd.
        if (i >= definedEnd)
            foundAt.insert(key, i);
        const auto by = moved.constFind(key);
        if (by == moved.constEnd())
            continue;
        result[i].count += *by;
        genresMoved = genresMoved || i < genreEnd;
        placed.insert(key);
    }

    // A found name keeps its spelling unless the song may have been, or may become, the
    // first to spell it: it spelled it that way before and now not, or spells it
    // another way now without having spelled it before.
    const auto formsBefore = foundIn(before, known);
    const auto formsAfter = foundIn(after, known);
    const auto formIn = [](const auto &forms, const HashedKey &key) -> std::optional<QString> {
        for (const auto &[each, form] : forms) {
            if (each == key)
                return form;
        }
        return std::nullopt;
    };
    QList<PaletteName> added;
    for (const auto &[key, form] : formsBefore) {
        const auto at = foundAt.constFind(key);
        // The list should hold every name the old entry spelled; if one is absent, the list does
        // not match that entry.
        if (at == foundAt.constEnd())
            return std::nullopt;
        // If the list shows "Lo-Fi" and the song changes from "Lo-Fi" to "LoFi", only the other
        // songs can tell which spelling now comes first.
        if (form == result.at(*at).name && formIn(formsAfter, key) != form)
            return std::nullopt;
    }
    for (const auto &[key, form] : formsAfter) {
        if (formIn(formsBefore, key))
            continue;
        const auto at = foundAt.constFind(key);
        if (at != foundAt.constEnd()) {
            // The same spelling is right whichever song comes first; another one would win if this
            // song stands before the others that carry the name.
            if (form != result.at(*at).name)
                return std::nullopt;
            continue;
        }
        const int count = moved.value(key);
        if (count < 0)
            return std::nullopt;
        // A name the song spells but does not have moves no count and is not in moved, so placing
        // it would upset the comparison of sizes.
        if (count != 0)
            placed.insert(key);
        added.append({form, PaletteName::Kind::tag, count, true});
    }
    // Every count that moved belongs to a name listed or added.
    if (placed.size() != moved.size())
        return std::nullopt;

    if (genresMoved) {
        std::sort(result.begin(), result.begin() + genreEnd, byCount);
        // Genres that tie in both count and name have no fixed order after std::sort, so the order
        // a full pass would give cannot be known.
        for (qsizetype i = 1; i < genreEnd; ++i) {
            if (sortAsEquals(result.at(i - 1), result.at(i), byCount))
                return std::nullopt;
        }
    }
    for (const PaletteName &name : std::as_const(added)) {
        // The search starts after the defined names, which are not sorted by name. A tie with
        // either neighbour is given up for the same reason as among the genres.
        const auto at = std::lower_bound(result.begin() + definedEnd, result.end(), name, byName);
        if ((at != result.end() && sortAsEquals(*at, name, byName))
            || (at != result.begin() + definedEnd && sortAsEquals(*(at - 1), name, byName)))
            return std::nullopt;
        result.insert(at, name);
    }
    return result;
}

// The limit holds for genres only and takes them in list order: with limit 2 and genre counts 9,
// 5, 3, the first two are shown, followed by every tag, even one with count 0.
QList<NameKey> defaultShown(const QList<PaletteName> &names, qsizetype genreLimit)
{
    QList<NameKey> genres;
    QList<NameKey> tags;
    for (const PaletteName &name : names) {
        if (name.kind == PaletteName::Kind::tag)
            tags.append(name.id());
        else if (genres.size() < genreLimit)
            genres.append(name.id());
    }
    return genres + tags;
}

} // namespace Palette
