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
    return name.hash ^ seed;
}

} // namespace

namespace Palette {

QList<PaletteName> names(const QList<IndexedTrack> &library, const QList<TagDefinition> &definitions)
{
    QHash<HashedKey, int> counts;
    QHash<HashedKey, QString> genreForms;
    for (const IndexedTrack &song : library) {
        QVarLengthArray<HashedKey, 8> carried;
        if (song.digest().hasGenre) {
            const HashedKey genre(song.digest().genreHash, song.genreKey());
            if (!genreForms.contains(genre))
                genreForms.insert(genre, song.track().genre);
            if (song.nameState(genre.key) != SongNameState::isNot)
                carried.append(genre);
        }
        for (const IndexedTrack::TaggedName &tag : song.taggedNames()) {
            const HashedKey name(tag.hash, tag.key);
            if (tag.mark == TagMark::has && !carried.contains(name))
                carried.append(name);
        }
        for (const HashedKey &name : carried)
            ++counts[name];
    }

    QList<PaletteName> genres;
    genres.reserve(genreForms.size());
    for (auto it = genreForms.cbegin(); it != genreForms.cend(); ++it)
        genres.append({*it, PaletteName::Kind::genre, counts.value(it.key()), TagName::isValid(*it)});
    std::sort(genres.begin(), genres.end(), [](const PaletteName &a, const PaletteName &b) {
        return a.count != b.count ? a.count > b.count : byName(a, b);
    });

    QSet<HashedKey> known;
    for (auto it = genreForms.cbegin(); it != genreForms.cend(); ++it)
        known.insert(it.key());
    QList<PaletteName> defined;
    for (const TagDefinition &definition : definitions) {
        const HashedKey key(definition.id());
        if (genreForms.contains(key))
            continue;
        known.insert(key);
        defined.append({definition.name, PaletteName::Kind::tag, counts.value(key),
                        TagName::isValid(definition.name)});
    }

    QHash<HashedKey, QString> foundForms;
    for (const IndexedTrack &song : library) {
        const auto &tagged = song.taggedNames();
        const bool explained = std::all_of(tagged.cbegin(), tagged.cend(), [&](const IndexedTrack::TaggedName &tag) {
            return known.contains(HashedKey(tag.hash, tag.key));
        });
        if (explained)
            continue;
        for (const TagEntry &entry : TagBlock::parse(song.track().comment).entries) {
            const HashedKey key(entry.key());
            if (!known.contains(key) && !foundForms.contains(key))
                foundForms.insert(key, entry.name);
        }
    }
    QList<PaletteName> found;
    found.reserve(foundForms.size());
    for (auto it = foundForms.cbegin(); it != foundForms.cend(); ++it)
        found.append({*it, PaletteName::Kind::tag, counts.value(it.key()), true});
    std::sort(found.begin(), found.end(), byName);

    return genres + defined + found;
}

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
