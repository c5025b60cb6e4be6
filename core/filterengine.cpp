#include "filterengine.h"

#include "songtable.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace FilterEngine {

namespace {

using StarMask = unsigned;

constexpr StarMask bit(Stars stars)
{
    return 1u << unsigned(toRaw(stars));
}

// Whether the song has the name, given its crowd names (null when they do not count).
bool hasNameGiven(const NameKey &name, const IndexedTrack &song, const QSet<NameKey> *crowd)
{
    const SongNameState state = song.nameState(name);
    if (isOn(state))
        return true;
    return crowd && state != SongNameState::isNot && crowd->contains(name);
}

// Crowd stars laid out by ID hash. Holds a copy of the map: while a caller's map shares
// its data with the copy it is unchanged (any change detaches it), which is what lets one
// layout serve many passes.
class StarsLayout
{
public:
    explicit StarsLayout(const CrowdStars &stars) : m_stars(stars), m_table(stars.size())
    {
        layOut(m_table, m_stars, [](Stars &slot, Stars stars) { slot = stars; });
    }

    bool isFor(const CrowdStars &stars) const { return stars.isSharedWith(m_stars); }
    const Stars *find(const IndexedTrack &song) const { return m_table.find(song); }
    void prefetch(const IndexedTrack &song) const { m_table.prefetch(song); }

private:
    const CrowdStars m_stars;
    SongTable<Stars> m_table;
};

// A song's crowd names as numbers in the layout's dictionary, kept in the slot when few.
struct CrowdNumbers
{
    static constexpr quint32 inlineCapacity = 4;

    quint32 count = 0;
    // Where the numbers start in the layout's list when they are not kept here.
    quint32 at = 0;
    std::array<quint16, inlineCapacity> inlineNumbers{};
    bool isInline = false;
};

// Crowd names laid out by ID hash, a song's names replaced by small numbers the first
// time a pass reads them, so that a selection is resolved once per distinct name rather
// than once per song, and later passes read no set of names again. Holds a copy of the
// map, as StarsLayout does. The numbers are worked out under the layout's lock, which a
// pass holds for its whole length (see Matcher).
class NamesLayout
{
public:
    struct Slot
    {
        const QSet<NameKey> *names = nullptr;
        mutable CrowdNumbers numbers;
        mutable bool isNumbered = false;
    };

    explicit NamesLayout(const CrowdNames &names) : m_names(names), m_table(names.size())
    {
        layOut(m_table, m_names, [](Slot &slot, const QSet<NameKey> &set) { slot.names = &set; });
    }

    bool isFor(const CrowdNames &names) const { return names.isSharedWith(m_names); }
    const Slot *find(const IndexedTrack &song) const { return m_table.find(song); }
    void prefetch(const IndexedTrack &song) const { m_table.prefetch(song); }
    std::mutex &lock() const { return m_lock; }

    // Calls f with the number of each of the song's names. Only with lock() held.
    template<typename F>
    void forEachName(const Slot &slot, F f) const
    {
        if (!slot.isNumbered)
            number(slot);
        const CrowdNumbers &entry = slot.numbers;
        for (quint32 i = 0; i < entry.count; ++i)
            f(entry.isInline ? quint32(entry.inlineNumbers[i]) : m_numbers[entry.at + i]);
    }

    // Every distinct crowd name numbered so far, with its hashName(). Only with lock() held.
    const QList<NameKey> &dictionary() const { return m_dictionary; }
    size_t dictionaryHash(quint32 number) const { return m_dictionaryHashes[number]; }

private:
    void number(const Slot &slot) const
    {
        std::vector<quint32> numbers;
        numbers.reserve(size_t(slot.names->size()));
        for (const NameKey &name : *slot.names) {
            auto number = m_numberOf.constFind(name);
            if (number == m_numberOf.cend()) {
                number = m_numberOf.insert(name, quint32(m_dictionary.size()));
                m_dictionary.append(name);
                m_dictionaryHashes.push_back(IndexedTrack::hashName(name));
            }
            numbers.push_back(*number);
        }
        CrowdNumbers &entry = slot.numbers;
        entry.count = quint32(numbers.size());
        entry.isInline = numbers.size() <= CrowdNumbers::inlineCapacity
            && std::all_of(numbers.cbegin(), numbers.cend(), [](quint32 n) { return n <= 0xffff; });
        if (entry.isInline) {
            std::copy(numbers.cbegin(), numbers.cend(), entry.inlineNumbers.begin());
        } else {
            entry.at = quint32(m_numbers.size());
            m_numbers.insert(m_numbers.end(), numbers.cbegin(), numbers.cend());
        }
        slot.isNumbered = true;
    }

    const CrowdNames m_names;
    SongTable<Slot> m_table;
    mutable std::mutex m_lock;
    mutable QHash<NameKey, quint32> m_numberOf;
    mutable std::vector<quint32> m_numbers;
    mutable QList<NameKey> m_dictionary;
    mutable std::vector<size_t> m_dictionaryHashes;
};

// Original years laid out the same way.
class YearsLayout
{
public:
    explicit YearsLayout(const OriginalYears &years) : m_years(years), m_table(years.size())
    {
        layOut(m_table, m_years, [](int &slot, int year) { slot = year; });
    }

    bool isFor(const OriginalYears &years) const { return years.isSharedWith(m_years); }
    const int *find(const IndexedTrack &song) const { return m_table.find(song); }
    void prefetch(const IndexedTrack &song) const { m_table.prefetch(song); }

private:
    const OriginalYears m_years;
    SongTable<int> m_table;
};

// The last layout made, for the next pass over the same maps; safe to share between
// threads.
template<typename Layout>
class LayoutCache
{
public:
    template<typename Map>
    std::shared_ptr<const Layout> layoutFor(const Map &map)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_last && m_last->isFor(map))
                return m_last;
        }
        auto layout = std::make_shared<const Layout>(map);
        const std::lock_guard lock(m_mutex);
        m_last = layout;
        return layout;
    }

    template<typename Map>
    std::shared_ptr<const Layout> cached(const Map &map)
    {
        const std::lock_guard lock(m_mutex);
        return m_last && m_last->isFor(map) ? m_last : nullptr;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<const Layout> m_last;
};

LayoutCache<StarsLayout> &starsLayouts()
{
    static LayoutCache<StarsLayout> cache;
    return cache;
}

LayoutCache<NamesLayout> &namesLayouts()
{
    static LayoutCache<NamesLayout> cache;
    return cache;
}

LayoutCache<YearsLayout> &yearsLayouts()
{
    static LayoutCache<YearsLayout> cache;
    return cache;
}

// A layout for a pass over the given number of songs: the one kept from an earlier pass
// over the same map, or a new one when the pass looks up about as many songs as the map
// holds; none (plain look-ups) for a few songs.
template<typename Layout, typename Map>
std::shared_ptr<const Layout> layoutFor(LayoutCache<Layout> &cache, qsizetype songs, const Map &map)
{
    if (songs >= map.size() / 2)
        return cache.layoutFor(map);
    return cache.cached(map);
}

// One section's wanted choices: any one of them suffices.
struct WantedGroup
{
    QList<NameKey> names;
    // Index into the none sections when "no name of this section" is one of the choices.
    qsizetype noneIndex = -1;
    // The same choices as bits (see NameBits).
    quint64 nameBits = 0;
    quint32 noneBit = 0;
};

// What one name means to the selection: its bit among the names asked about (zero when
// not asked about), and the bit of the empty-section choice whose section it belongs to
// (zero when that section is not asked about).
struct NameBits
{
    quint64 asked = 0;
    quint32 noneSection = 0;
};

// The names a selection asks about, directly or through their section, found by the
// hashes the index entries keep (IndexedTrack::hashName).
class SelectionNames
{
public:
    SelectionNames() = default;
    explicit SelectionNames(const QHash<NameKey, NameBits> &bitsOfName)
    {
        size_t capacity = 16;
        while (capacity < size_t(bitsOfName.size()) * 2)
            capacity *= 2;
        m_slots.resize(capacity);
        m_mask = capacity - 1;
        for (auto it = bitsOfName.cbegin(); it != bitsOfName.cend(); ++it) {
            const size_t hash = IndexedTrack::hashName(it.key());
            size_t at = hash & m_mask;
            while (m_slots[at].used)
                at = (at + 1) & m_mask;
            m_slots[at] = {it.key(), hash, it.value(), true};
            m_nameBits |= IndexedTrack::nameBit(hash);
        }
    }

    const NameBits *find(size_t hash, const NameKey &name) const
    {
        if (!(m_nameBits & IndexedTrack::nameBit(hash)))
            return nullptr;
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Slot &slot = m_slots[at];
            if (!slot.used)
                return nullptr;
            if (slot.hash == hash && slot.key == name)
                return &slot.bits;
        }
    }

    // IndexedTrack::nameBit() of every name: a song whose tag block has none of these
    // bits mentions none of the names.
    quint64 nameBits() const { return m_nameBits; }

private:
    struct Slot
    {
        NameKey key;
        size_t hash = 0;
        NameBits bits;
        bool used = false;
    };
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    quint64 m_nameBits = 0;
};

// A selection worked out once for a whole pass over the library: the star choices as bit
// masks, the names asked about and the sections of "no name of a section" as bits, the
// crowd data and original years laid out by ID hash (see SongTable), kept from earlier
// passes over the same maps. Matching a song then reads its packed digest, looks at its
// own names only when its tag block or genre may hold one asked about, finds its crowd
// data without hashing text, and decides with bit operations. Selections too large for
// the bits take the name-by-name path.
class Matcher
{
public:
    Matcher(const FilterState &state, const Sections &sections, const CrowdStars &crowdStars,
            const CrowdNames &crowdNames, const OriginalYears &originalYears, qsizetype songs)
        : m_state(state)
        , m_source(state.effectiveRatingSource())
        , m_onlyNoYear(state.onlyNoYear.value_or(false))
        , m_useOriginalYear(state.useOriginalYear.value_or(false))
        , m_favorite(state.favorite)
        , m_disliked(state.disliked)
        , m_crowdStars(crowdStars)
        , m_crowdNames(crowdNames)
        , m_originalYears(originalYears)
    {
        for (auto it = state.ratings.begin(); it != state.ratings.end(); ++it)
            (it.value() == TriState::include ? m_wantedStars : m_refusedStars) |= bit(it.key());

        QHash<QString, qsizetype> groupOfSection;
        const auto groupFor = [&](const QString &section) -> WantedGroup & {
            auto it = groupOfSection.constFind(section);
            if (it == groupOfSection.cend()) {
                it = groupOfSection.insert(section, m_wanted.size());
                m_wanted.push_back({});
            }
            return m_wanted[*it];
        };

        m_usesBits = state.names.size() <= 64 && (!state.none || state.none->size() <= 32);
        QHash<NameKey, NameBits> bitsOfName;
        if (state.none && !state.none->isEmpty()) {
            QHash<QString, qsizetype> noneIndexOf;
            for (auto it = state.none->begin(); it != state.none->end(); ++it) {
                const qsizetype index = m_noneSections.size();
                noneIndexOf.insert(it.key(), index);
                m_noneSections.append(it.value());
                const quint32 noneBit = m_usesBits ? 1u << index : 0;
                if (it.value() == TriState::include) {
                    WantedGroup &group = groupFor(it.key());
                    group.noneIndex = index;
                    group.noneBit = noneBit;
                } else {
                    m_refusedEmptySections |= noneBit;
                }
            }
            // Only names whose section is asked about matter for the song's sections.
            for (auto it = sections.begin(); it != sections.end(); ++it) {
                const auto index = noneIndexOf.constFind(it.value());
                if (index != noneIndexOf.cend()) {
                    m_noneIndexOfName.insert(it.key(), *index);
                    if (m_usesBits)
                        bitsOfName[it.key()].noneSection = 1u << *index;
                }
            }
        }

        int askedIndex = 0;
        for (auto it = state.names.begin(); it != state.names.end(); ++it) {
            const quint64 asked = m_usesBits ? quint64(1) << askedIndex++ : 0;
            if (m_usesBits)
                bitsOfName[it.key()].asked = asked;
            if (it.value() == TriState::exclude) {
                m_refused.append(it.key());
                m_refusedBits |= asked;
            } else {
                WantedGroup &group = groupFor(sections.value(it.key()));
                group.names.append(it.key());
                group.nameBits |= asked;
            }
        }
        m_asksNames = !m_refused.isEmpty() || !m_wanted.empty() || !m_noneSections.isEmpty();
        m_usesCrowdNames = m_source != RatingSource::mine && m_asksNames;
        if (m_usesBits)
            m_names = SelectionNames(bitsOfName);

        const bool usesCrowdStars = m_source != RatingSource::mine && (m_wantedStars || m_refusedStars);
        if (usesCrowdStars)
            m_starsLayout = layoutFor(starsLayouts(), songs, crowdStars);
        if (m_usesCrowdNames && m_usesBits)
            m_namesLayout = layoutFor(namesLayouts(), songs, crowdNames);
        if (m_namesLayout)
            m_namesLock = std::unique_lock(m_namesLayout->lock());
        const bool usesOriginalYears = m_useOriginalYear && (m_onlyNoYear || state.released);
        if (usesOriginalYears)
            m_years = layoutFor(yearsLayouts(), songs, originalYears);
        m_readsRecord = m_asksNames || usesCrowdStars || usesOriginalYears;
    }

    // Whether matching a song may read more of its entry than the digest: its names, or
    // its ID to confirm a hit in a table.
    bool readsRecord() const { return m_readsRecord; }

    bool operator()(const IndexedTrack &song) const
    {
        const IndexedTrack::Digest &digest = song.digest();
        if (!(digest.isEnabled && digest.isPlayable
              && (m_source != RatingSource::discover || digest.stars == Stars::unrated)
              && passes(m_favorite, digest.favorited) && passes(m_disliked, digest.disliked)
              && passesAdded(digest) && passesReleased(song))) {
            return false;
        }
        return passesStars(song) && passesNames(song);
    }

    // Starts loading what matching the song is likely to read beyond its digest (its tag
    // names, its genre key, its slots in the laid-out tables), a few songs ahead.
    void prefetch(const IndexedTrack &song) const
    {
        const IndexedTrack::Digest &digest = song.digest();
        if (digest.tagBits & m_names.nameBits())
            prefetchLine(song.taggedNames().constData());
        if (digest.hasGenre && (m_names.nameBits() & IndexedTrack::nameBit(digest.genreHash)))
            prefetchLine(song.genreKey().rawValue().constData());
        if (m_starsLayout)
            m_starsLayout->prefetch(song);
        if (m_namesLayout)
            m_namesLayout->prefetch(song);
        if (m_years)
            m_years->prefetch(song);
    }

    bool passesNames(const IndexedTrack &song) const
    {
        if (!m_asksNames)
            return true;
        return m_usesBits ? passesNamesByBits(song) : passesNamesByName(song);
    }

private:
    static bool passes(std::optional<TriState> choice, bool flag)
    {
        return !choice || (*choice == TriState::include) == flag;
    }

    // Whether the song's tag block marks the name "~".
    static bool markedIsNot(const IndexedTrack &song, const NameKey &name, size_t hash)
    {
        return (song.digest().tagBits & IndexedTrack::nameBit(hash))
            && song.nameState(name) == SongNameState::isNot;
    }

    bool passesNamesByBits(const IndexedTrack &song) const
    {
        // Of the names asked about: those the song has of its own, those its tag block
        // marks "is not", those crowd data gives it. And the asked-about sections in which
        // the song has a name.
        const IndexedTrack::Digest &digest = song.digest();
        quint64 own = 0;
        quint64 isNot = 0;
        quint64 crowdGiven = 0;
        quint32 filled = 0;
        if (digest.tagBits & m_names.nameBits()) {
            for (const IndexedTrack::TaggedName &tag : song.taggedNames()) {
                const NameBits *bits = m_names.find(tag.hash, tag.key);
                if (!bits)
                    continue;
                if (tag.mark == TagMark::has) {
                    own |= bits->asked;
                    filled |= bits->noneSection;
                } else {
                    isNot |= bits->asked;
                }
            }
        }
        if (digest.hasGenre) {
            const NameKey &genre = song.genreKey();
            const NameBits *bits = m_names.find(digest.genreHash, genre);
            const bool maybeTagged = digest.tagBits & IndexedTrack::nameBit(digest.genreHash);
            if (bits && !(maybeTagged && song.nameState(genre) != SongNameState::library)) {
                own |= bits->asked;
                filled |= bits->noneSection;
            }
        }
        const auto noteCrowd = [&](const NameBits &bits, const NameKey &name, size_t hash) {
            crowdGiven |= bits.asked;
            if ((bits.noneSection & ~filled) && !markedIsNot(song, name, hash))
                filled |= bits.noneSection;
        };
        if (m_namesLayout) {
            if (const NamesLayout::Slot *slot = m_namesLayout->find(song)) {
                m_namesLayout->forEachName(*slot, [&](quint32 number) {
                    const NameBits &bits = crowdNameBits(number);
                    if (bits.asked || bits.noneSection) {
                        noteCrowd(bits, m_namesLayout->dictionary().at(number),
                                  m_namesLayout->dictionaryHash(number));
                    }
                });
            }
        } else if (const QSet<NameKey> *names = crowdNamesOf(song)) {
            for (const NameKey &name : *names) {
                const size_t hash = IndexedTrack::hashName(name);
                if (const NameBits *bits = m_names.find(hash, name))
                    noteCrowd(*bits, name, hash);
            }
        }
        const quint64 has = own | (crowdGiven & ~isNot);

        if ((has & m_refusedBits) || (m_refusedEmptySections & ~filled))
            return false;
        for (const WantedGroup &group : m_wanted) {
            const bool noneChosenAndEmpty = group.noneBit && !(filled & group.noneBit);
            if (!noneChosenAndEmpty && !(has & group.nameBits))
                return false;
        }
        return true;
    }

    // The bits of a crowd name by its number in the names layout, worked out once per pass.
    const NameBits &crowdNameBits(quint32 number) const
    {
        if (number >= m_crowdNameBits.size()) {
            const QList<NameKey> &dictionary = m_namesLayout->dictionary();
            for (auto i = quint32(m_crowdNameBits.size()); i < quint32(dictionary.size()); ++i) {
                const NameBits *bits = m_names.find(m_namesLayout->dictionaryHash(i), dictionary.at(i));
                m_crowdNameBits.push_back(bits ? *bits : NameBits());
            }
        }
        return m_crowdNameBits[number];
    }

    const QSet<NameKey> *crowdNamesOf(const IndexedTrack &song) const
    {
        if (!m_usesCrowdNames)
            return nullptr;
        const auto it = m_crowdNames.constFind(song.id());
        return it == m_crowdNames.cend() ? nullptr : &*it;
    }

    bool passesNamesByName(const IndexedTrack &song) const
    {
        const QSet<NameKey> *crowd = crowdNamesOf(song);
        for (const NameKey &name : m_refused) {
            if (hasNameGiven(name, song, crowd))
                return false;
        }

        QVarLengthArray<bool, 8> sectionFilled(m_noneSections.size(), false);
        if (!m_noneSections.isEmpty()) {
            fillSections(song, crowd, sectionFilled);
            for (qsizetype i = 0; i < m_noneSections.size(); ++i) {
                if (m_noneSections.at(i) == TriState::exclude && !sectionFilled[i])
                    return false;
            }
        }

        for (const WantedGroup &group : m_wanted) {
            if (!satisfies(group, song, crowd, sectionFilled))
                return false;
        }
        return true;
    }

    // Marks the asked-about sections in which the song has at least one name.
    void fillSections(const IndexedTrack &song, const QSet<NameKey> *crowd,
                      QVarLengthArray<bool, 8> &filled) const
    {
        const auto note = [&](const NameKey &name) {
            const auto index = m_noneIndexOfName.constFind(name);
            if (index != m_noneIndexOfName.cend())
                filled[*index] = true;
        };
        for (const IndexedTrack::TaggedName &tag : song.taggedNames()) {
            if (tag.mark == TagMark::has)
                note(tag.key);
        }
        if (song.nameState(song.genreKey()) == SongNameState::library)
            note(song.genreKey());
        if (crowd) {
            for (const NameKey &name : *crowd) {
                if (song.nameState(name) != SongNameState::isNot)
                    note(name);
            }
        }
    }

    static bool satisfies(const WantedGroup &group, const IndexedTrack &song,
                          const QSet<NameKey> *crowd, const QVarLengthArray<bool, 8> &sectionFilled)
    {
        if (group.noneIndex >= 0 && !sectionFilled[group.noneIndex])
            return true;
        for (const NameKey &name : group.names) {
            if (hasNameGiven(name, song, crowd))
                return true;
        }
        return false;
    }

    bool passesStars(const IndexedTrack &song) const
    {
        if (!m_wantedStars && !m_refusedStars)
            return true;
        const StarMask stars = bit(effectiveStars(song));
        return (!m_wantedStars || (m_wantedStars & stars)) && !(m_refusedStars & stars);
    }

    Stars effectiveStars(const IndexedTrack &song) const
    {
        const Stars own = song.digest().stars;
        if (m_source == RatingSource::mine || (m_source == RatingSource::both && own != Stars::unrated))
            return own;
        if (m_starsLayout) {
            const Stars *stars = m_starsLayout->find(song);
            return stars ? *stars : Stars::unrated;
        }
        return m_crowdStars.value(song.id(), Stars::unrated);
    }

    bool passesReleased(const IndexedTrack &song) const
    {
        if (!m_onlyNoYear && !m_state.released)
            return true;
        if (m_useOriginalYear) {
            if (const std::optional<int> original = originalYearOf(song))
                return !m_onlyNoYear && (!m_state.released || m_state.released->contains(*original));
        }
        const IndexedTrack::Digest &digest = song.digest();
        if (m_onlyNoYear)
            return !digest.hasYear;
        return digest.hasYear ? m_state.released->contains(digest.year) : m_state.includeNoYear;
    }

    std::optional<int> originalYearOf(const IndexedTrack &song) const
    {
        if (m_years) {
            const int *year = m_years->find(song);
            return year ? std::optional<int>(*year) : std::nullopt;
        }
        const auto it = m_originalYears.constFind(song.id());
        return it == m_originalYears.cend() ? std::nullopt : std::optional<int>(*it);
    }

    bool passesAdded(const IndexedTrack::Digest &digest) const
    {
        return !m_state.added || (digest.hasYearAdded && m_state.added->contains(digest.yearAdded));
    }

    const FilterState &m_state;
    const RatingSource m_source;
    const bool m_onlyNoYear;
    const bool m_useOriginalYear;
    const std::optional<TriState> m_favorite;
    const std::optional<TriState> m_disliked;
    const CrowdStars &m_crowdStars;
    const CrowdNames &m_crowdNames;
    const OriginalYears &m_originalYears;
    // Laid out for passes over many songs; null: plain look-ups in the maps above.
    std::shared_ptr<const StarsLayout> m_starsLayout;
    std::shared_ptr<const NamesLayout> m_namesLayout;
    // Held for the whole pass: the names layout numbers the names it is asked for.
    std::unique_lock<std::mutex> m_namesLock;
    std::shared_ptr<const YearsLayout> m_years;
    StarMask m_wantedStars = 0;
    StarMask m_refusedStars = 0;
    QList<NameKey> m_refused;
    std::vector<WantedGroup> m_wanted;
    QList<TriState> m_noneSections;
    QHash<NameKey, qsizetype> m_noneIndexOfName;
    bool m_asksNames = false;
    bool m_usesCrowdNames = false;
    // The same selection as bits, when it fits them.
    bool m_usesBits = false;
    SelectionNames m_names;
    // NameBits of the names of m_namesLayout's dictionary, as far as this pass has read.
    mutable std::vector<NameBits> m_crowdNameBits;
    quint64 m_refusedBits = 0;
    quint32 m_refusedEmptySections = 0;
    bool m_readsRecord = false;
};

} // namespace

QList<IndexedTrack> filter(const QList<IndexedTrack> &songs, const FilterState &state,
                           const Sections &sections, const CrowdStars &crowdStars,
                           const CrowdNames &crowdNames, const OriginalYears &originalYears)
{
    const Matcher matcher(state, sections, crowdStars, crowdNames, originalYears, songs.size());
    // Positions first, so that the result is allocated once at its final size: a growing
    // list of whole entries would be moved again and again.
    std::vector<qsizetype> passed;
    // The entries' records and the tables are far larger than the caches and read in no
    // order the processor can guess: loading them a few songs ahead hides most of the
    // waiting. The records first, as reading a song's names or confirming a table hit
    // needs them; the slots and names a little later, as finding them reads the record.
    constexpr qsizetype recordsAhead = 16;
    constexpr qsizetype tablesAhead = 8;
    const qsizetype count = songs.size();
    const bool readsRecords = matcher.readsRecord();
    for (qsizetype i = 0; i < count; ++i) {
        if (readsRecords && i + recordsAhead < count)
            prefetchLine(&songs.at(i + recordsAhead).track());
        if (i + tablesAhead < count)
            matcher.prefetch(songs.at(i + tablesAhead));
        if (matcher(songs.at(i)))
            passed.push_back(i);
    }
    QList<IndexedTrack> result;
    result.reserve(qsizetype(passed.size()));
    for (size_t k = 0; k < passed.size(); ++k) {
        // Copying an entry counts one more user of its record.
        if (k + recordsAhead < passed.size())
            prefetchLineForWriting(&songs.at(passed[k + recordsAhead]).track());
        result.append(songs.at(passed[k]));
    }
    return result;
}

bool matches(const IndexedTrack &song, const FilterState &state, const Sections &sections,
             const CrowdStars &crowdStars, const CrowdNames &crowdNames,
             const OriginalYears &originalYears)
{
    return Matcher(state, sections, crowdStars, crowdNames, originalYears, 1)(song);
}

bool hasName(const NameKey &name, const IndexedTrack &song, RatingSource source,
             const CrowdNames &crowdNames)
{
    const QSet<NameKey> *crowd = nullptr;
    if (source != RatingSource::mine) {
        const auto it = crowdNames.constFind(song.id());
        if (it != crowdNames.cend())
            crowd = &*it;
    }
    return hasNameGiven(name, song, crowd);
}

Stars effectiveStars(const IndexedTrack &song, const CrowdStars &crowdStars, RatingSource source)
{
    if (source == RatingSource::mine)
        return song.stars();
    if (source == RatingSource::both && song.stars() != Stars::unrated)
        return song.stars();
    return crowdStars.value(song.id(), Stars::unrated);
}

bool countsUnderSource(const IndexedTrack &song, RatingSource source)
{
    return source != RatingSource::discover || song.stars() == Stars::unrated;
}

bool passesNames(const IndexedTrack &song, const FilterState &state, const Sections &sections,
                 const CrowdNames &crowdNames)
{
    static const CrowdStars noStars;
    static const OriginalYears noYears;
    return Matcher(state, sections, noStars, crowdNames, noYears, 1).passesNames(song);
}

} // namespace FilterEngine
