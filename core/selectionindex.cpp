#include "selectionindex.h"

#include "positionset.h"
#include "songtable.h"
#include "textnumbers.h"
#include "textrules.h"
#include "yearsets.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

namespace {

using Word = SongBits::Word;
constexpr qsizetype wordBits = SongBits::wordBits;

// Positions collected in ascending order while building, one list per set.
using Collected = std::vector<std::vector<quint32>>;

// Calls f(hash, key, mark) for each name the song has of its own (mark has) or that its
// tag block marks "is not": the tag block's names, and the genre unless the block
// mentions it.
template<typename F>
void forEachOwnName(const IndexedTrack &song, F f)
{
    const IndexedTrack::Digest &digest = song.digest();
    bool genreTagged = false;
    for (const IndexedTrack::TaggedName &tag : song.taggedNames()) {
        f(tag.hash, tag.key, tag.mark);
        genreTagged = genreTagged || (digest.hasGenre && tag.hash == digest.genreHash && tag.key == song.genreKey());
    }
    if (digest.hasGenre && !genreTagged)
        f(digest.genreHash, song.genreKey(), TagMark::has);
}

// Which of the 64 songs of a word, among those set in `among`, have a value in the range.
// A word with few songs tests them one by one; a fuller one tests all 64 in a form the
// compiler turns into vector instructions. (v - lower, taken modulo 2^32, is at most
// upper - lower exactly when v lies in the range.)
Word inRange(Word among, const qint32 *values, qsizetype count, const YearRange &range)
{
    const auto lower = quint32(range.lower);
    const auto width = quint32(range.upper) - lower;
    if (std::popcount(among) <= 8) {
        Word kept = among;
        for (Word rest = among; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            if (quint32(values[i]) - lower > width)
                kept &= ~(Word(1) << i);
        }
        return kept;
    }
    alignas(64) quint8 passes[wordBits] = {};
    for (qsizetype i = 0; i < count; ++i)
        passes[i] = quint32(values[i]) - lower <= width;
    // Eight bytes of 0 or 1 to eight bits: the multiplication gathers them in the top byte.
    Word mask = 0;
    for (int group = 0; group < 8; ++group) {
        quint64 bytes;
        std::memcpy(&bytes, passes + group * 8, sizeof bytes);
        mask |= Word((bytes * 0x0102040810204080ull) >> 56) << (group * 8);
    }
    return among & mask;
}

// The song's last-heard moment in milliseconds, when it has a valid one.
std::optional<qint64> heardAt(const IndexedTrack &song)
{
    const std::optional<QDateTime> &lastHeard = song.track().lastHeard;
    if (!lastHeard || !lastHeard->isValid())
        return std::nullopt;
    return lastHeard->toMSecsSinceEpoch();
}

// The songs of a selection while it is worked out: the playable songs, and the sets they
// must be in (a union of dense sets) or out of, put together in one pass over the words
// when the result is first needed. A selection of a few names and a range of years reads
// each of its sets once and writes the result once.
class Selected
{
public:
    explicit Selected(const SongBits &playable) : m_base(&playable) {}

    // Keeps the songs in one of the sets (none: no song); false, with nothing done, when a
    // set is sparse and is best met by the result itself.
    bool keepUnion(std::span<const PositionSet *const> sets) { return add(sets, false); }
    // Takes out the songs in any of the sets; false likewise.
    bool dropUnion(std::span<const PositionSet *const> sets) { return add(sets, true); }

    SongBits &bits()
    {
        if (!m_made)
            make();
        return m_bits;
    }

private:
    struct Clause
    {
        QVarLengthArray<const Word *, 4> lists;
        bool out;
    };

    bool add(std::span<const PositionSet *const> sets, bool out)
    {
        if (m_made)
            return false;
        Clause clause{{}, out};
        for (const PositionSet *set : sets) {
            if (set->isEmpty())
                continue;
            if (!set->isDense())
                return false;
            clause.lists.push_back(set->bits().words());
        }
        // Three sets are met as four, the last twice: the same union.
        if (clause.lists.size() == 3)
            clause.lists.push_back(clause.lists.back());
        m_clauses.push_back(std::move(clause));
        return true;
    }

    void make()
    {
        m_made = true;
        m_bits = SongBits(m_base->size());
        Word *out = m_bits.words();
        const qsizetype words = m_bits.wordCount();
        // Clauses of up to four sets are met three at a time, in the same pass as the
        // playable songs are read or the result is written: each word of the result is
        // written once per three clauses. Longer or empty unions are met on their own.
        QVarLengthArray<const Clause *, 8> grouped;
        QVarLengthArray<const Clause *, 8> alone;
        for (const Clause &clause : m_clauses)
            (clause.lists.empty() || clause.lists.size() > 4 ? alone : grouped).push_back(&clause);
        const auto at = [&grouped](qsizetype c) { return c < grouped.size() ? grouped[c] : nullptr; };
        // A block of the result stays in the nearest cache while every clause meets it.
        constexpr qsizetype block = 512;
        for (qsizetype from = 0; from < words; from += block) {
            const qsizetype to = std::min(words, from + block);
            const Word *in = m_base->words();
            for (qsizetype c = 0; c < grouped.size() || in != out; c += 3) {
                meet(out, in, {at(c), at(c + 1), at(c + 2)}, from, to);
                in = out;
            }
            for (const Clause *clause : alone) {
                const Word flip = clause->out ? ~Word(0) : 0;
                SongBits::forEachUnion(clause->lists, from, to,
                                       [out, flip](qsizetype w, Word word) { out[w] &= word ^ flip; });
            }
        }
    }

    using Clauses = std::array<const Clause *, 3>;
    using Meet = void (*)(Word *, const Word *, const Clauses &, qsizetype, qsizetype);
    // The sizes of union met, by their place in the table of meetSized().
    static constexpr std::array<int, 4> sizes{0, 1, 2, 4};

    // meetSized() for every three sizes.
    template<size_t A, size_t B, size_t... C>
    static constexpr std::array<Meet, 4> meetRow(std::index_sequence<C...>)
    {
        return {&meetSized<sizes[A], sizes[B], sizes[C]>...};
    }
    template<size_t A, size_t... B>
    static constexpr std::array<std::array<Meet, 4>, 4> meetPlane(std::index_sequence<B...>)
    {
        return {meetRow<A, B>(std::make_index_sequence<4>())...};
    }
    template<size_t... A>
    static constexpr std::array<std::array<std::array<Meet, 4>, 4>, 4> meetTable(std::index_sequence<A...>)
    {
        return {meetPlane<A>(std::make_index_sequence<4>())...};
    }

    template<int A, int B, int C>
    static void meetSized(Word *out, const Word *in, const Clauses &clauses, qsizetype from, qsizetype to)
    {
        const auto lists = [](const Clause *clause) { return clause ? clause->lists.data() : nullptr; };
        const auto flip = [](const Clause *clause) { return clause && clause->out ? ~Word(0) : 0; };
        const Word *const *la = lists(clauses[0]);
        const Word *const *lb = lists(clauses[1]);
        const Word *const *lc = lists(clauses[2]);
        const Word flipA = flip(clauses[0]);
        const Word flipB = flip(clauses[1]);
        const Word flipC = flip(clauses[2]);
        for (qsizetype w = from; w < to; ++w)
            out[w] = in[w] & (unionAt<A>(la, w) ^ flipA) & (unionAt<B>(lb, w) ^ flipB) & (unionAt<C>(lc, w) ^ flipC);
    }

    // Word w of the union of n lists; of none, every song.
    template<int N>
    static Word unionAt(const Word *const *lists, qsizetype w)
    {
        if constexpr (N == 0)
            return ~Word(0);
        else if constexpr (N == 1)
            return lists[0][w];
        else if constexpr (N == 2)
            return lists[0][w] | lists[1][w];
        else
            return lists[0][w] | lists[1][w] | lists[2][w] | lists[3][w];
    }

    // out = in, less what the clauses (null: none) keep out, over words from to `to`.
    static void meet(Word *out, const Word *in, const Clauses &clauses, qsizetype from, qsizetype to)
    {
        static constexpr auto table = meetTable(std::make_index_sequence<4>());
        const auto place = [](const Clause *clause) {
            const auto size = size_t(clause ? clause->lists.size() : 0);
            return size == 4 ? size_t(3) : size;
        };
        table[place(clauses[0])][place(clauses[1])][place(clauses[2])](out, in, clauses, from, to);
    }

    const SongBits *m_base;
    QVarLengthArray<Clause, 4> m_clauses;
    SongBits m_bits;
    bool m_made = false;
};

} // namespace

struct SelectionIndex::Data
{
    // What the index knows of one palette name.
    struct NameSets
    {
        NameKey key;
        size_t hash = 0;
        PositionSet own;   // the song has the name of its own
        PositionSet isNot; // the song's tag block marks it "is not"
        PositionSet crowd; // crowd data gives it to the song
    };

    // The names met so far, numbered, found by IndexedTrack::hashName() so that the names
    // of the index entries are found without hashing their text again.
    class NameNumbers
    {
    public:
        std::optional<quint32> find(size_t hash, const NameKey &key, const std::vector<NameSets> &names) const
        {
            if (m_slots.empty())
                return std::nullopt;
            for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
                const quint32 slot = m_slots[at];
                if (slot == 0)
                    return std::nullopt;
                const NameSets &entry = names[slot - 1];
                if (entry.hash == hash && entry.key == key)
                    return slot - 1;
            }
        }

        quint32 numberOf(size_t hash, const NameKey &key, std::vector<NameSets> &names)
        {
            if (const auto known = find(hash, key, names))
                return *known;
            if ((names.size() + 1) * 2 > m_slots.size())
                grow(names);
            const auto number = quint32(names.size());
            names.push_back({key, hash, {}, {}, {}});
            place(hash, number);
            return number;
        }

        [[nodiscard]] size_t memoryUsage() const { return m_slots.capacity() * sizeof(quint32); }

    private:
        void place(size_t hash, quint32 number)
        {
            size_t at = hash & m_mask;
            while (m_slots[at] != 0)
                at = (at + 1) & m_mask;
            m_slots[at] = number + 1;
        }

        void grow(const std::vector<NameSets> &names)
        {
            const size_t capacity = std::max<size_t>(64, m_slots.size() * 2);
            m_slots.assign(capacity, 0);
            m_mask = capacity - 1;
            for (size_t n = 0; n < names.size(); ++n)
                place(names[n].hash, quint32(n));
        }

        std::vector<quint32> m_slots; // number + 1; 0: free
        size_t m_mask = 0;
    };

    qsizetype size = 0;

    SongBits playable;
    std::array<PositionSet, 6> ownStars;
    PositionSet favorite;
    PositionSet disliked;
    std::vector<qint32> year;
    SongBits hasYear;
    std::vector<qint32> added;
    SongBits hasAdded;
    YearSets yearSets;
    YearSets addedSets;

    std::vector<NameSets> names;
    NameNumbers nameNumbers;

    // Crowd stars one to five; songs with none, or an unrated one, are in none of them.
    std::array<PositionSet, 6> crowdStars;
    std::vector<qint32> original;
    SongBits hasOriginal;
    FilterEngine::CrowdStars heldStars;
    FilterEngine::CrowdNames heldNames;
    FilterEngine::OriginalYears heldYears;

    // Positions by song ID: open addressing, a slot holding position + 1 (0: free), the
    // slot picked by the upper half of IndexedTrack::hashID() and the lower half kept by
    // position to pass over other IDs without reading their text.
    std::vector<quint32> idSlots;
    std::vector<quint32> idCheck;
    QHash<quint32, quint32> duplicateOf; // position -> first position with the same ID

    std::vector<quint32> artist;
    TextNumbers artistKeys; // artistKey() of every artist, numbered
    // The exact texts met, each with its key's number: a text met before is numbered
    // without making its key again.
    TextNumbers artistTexts;
    std::vector<quint32> artistOfText;

    // Songs with a last-heard moment, latest first.
    std::vector<qint64> heardTimes;
    std::vector<quint32> heardPositions;
    // The songs heard after the moment last asked for: the first heardKeptCount of
    // heardPositions. The next ask adds or takes out only the songs heard between the two
    // moments; a song heard anew goes in or out as it joins or leaves the first ones.
    mutable std::mutex heardLock;
    mutable SongBits heardKept;
    mutable size_t heardKeptCount = 0;
    mutable bool heardKeptValid = false;

    mutable std::mutex orderLock;
    mutable std::unique_ptr<AlbumOrder> albumOrder;

    // ---- Building.

    void build(const QList<IndexedTrack> &songs);
    void buildIDs(const QList<IndexedTrack> &songs);
    size_t idSlotOf(size_t hash) const;
    size_t nextIDSlot(size_t at) const;
    quint32 artistNumber(const QString &artist);

    // ---- Song by song.

    void addOwn(quint32 p, const IndexedTrack &song);
    void removeOwn(quint32 p, const IndexedTrack &song);
    void addHeard(quint32 p, const IndexedTrack &song);
    void removeHeard(quint32 p, const IndexedTrack &song);
    void addID(const QList<IndexedTrack> &songs, quint32 p);
    void setCrowdOf(quint32 p, const QString &id, bool on);
    void growTo(qsizetype newSize);

    template<typename F>
    void forEachPositionOf(const QList<IndexedTrack> &songs, QStringView id, F f) const;

    // ---- Outside data.

    // Applies change(position, id) to the songs of the IDs whose entry differs between the
    // maps; false, with nothing done, when the maps are to be taken afresh instead.
    template<typename Map, typename Change>
    bool changeSongBySong(const QList<IndexedTrack> &songs, const Map &held, const Map &now, Change change);
    void syncSources(const QList<IndexedTrack> &songs, const FilterEngine::CrowdStars &stars,
                     const FilterEngine::CrowdNames &crowd, const FilterEngine::OriginalYears &years);
    void takeAfresh(const QList<IndexedTrack> &songs, const FilterEngine::CrowdStars *stars,
                    const FilterEngine::CrowdNames *crowd, const FilterEngine::OriginalYears *years);
    void setCrowdStars(quint32 p, Stars stars, bool on);
    void setCrowdNames(quint32 p, const QSet<NameKey> &names, bool on);

    // ---- Selecting.

    SongBits select(const FilterState &state, const FilterEngine::Sections &sections) const;
    void keepNames(Selected &result, const FilterState &state, const FilterEngine::Sections &sections,
                   SongBits &spare) const;
    void addHas(const NameKey &key, RatingSource source, SongBits &target, SongBits &spare) const;
    static const PositionSet *ownOnly(const NameSets &name, RatingSource source);
    bool keepAnyOwn(std::span<const NameKey> keys, RatingSource source, Selected &result, SongBits &spare) const;
    bool subtractHas(const NameKey &key, RatingSource source, Selected &result) const;
    void addSection(const QString &section, const FilterEngine::Sections &sections, RatingSource source,
                    SongBits &target, SongBits &spare) const;
    void addEffectiveStars(Stars stars, RatingSource source, SongBits &target, SongBits &spare) const;
    void addCrowdStars(Stars stars, SongBits &target) const;
    void keepReleased(Selected &result, const FilterState &state, SongBits &spare) const;
};

namespace {

// The IDs whose entry differs between the maps (added, removed or changed), or nothing
// when more than `limit` do.
template<typename Map>
std::optional<QStringList> changedIDs(const Map &before, const Map &now, qsizetype limit)
{
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || *old != *it)
            changed.append(it.key());
        if (changed.size() > limit)
            return std::nullopt;
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!now.contains(it.key()))
            changed.append(it.key());
        if (changed.size() > limit)
            return std::nullopt;
    }
    return changed;
}

// More changed songs than this share of the library: building the sets afresh is cheaper
// than changing them one position at a time.
qsizetype changeLimit(qsizetype size)
{
    return std::max<qsizetype>(64, size / 16);
}

} // namespace

// ---- Building.

void SelectionIndex::Data::build(const QList<IndexedTrack> &songs)
{
    size = songs.size();
    playable = SongBits(size);
    hasYear = SongBits(size);
    hasAdded = SongBits(size);
    hasOriginal = SongBits(size);
    year.assign(size_t(size), 0);
    added.assign(size_t(size), 0);
    artist.assign(size_t(size), 0);

    std::array<std::vector<quint32>, 6> stars;
    std::vector<quint32> favorites;
    std::vector<quint32> dislikes;
    Collected own;
    Collected isNot;
    std::vector<std::pair<qint64, quint32>> heard;

    // Each entry's record and tag list lie elsewhere in memory: loading them a few songs
    // ahead hides most of the waiting.
    constexpr qsizetype ahead = 8;
    for (qsizetype i = 0; i < size; ++i) {
        if (i + 2 * ahead < size)
            prefetchLine(&songs.at(i + 2 * ahead).track());
        if (i + ahead < size) {
            prefetchLine(songs.at(i + ahead).taggedNames().constData());
            prefetchLine(songs.at(i + ahead).track().artist.constData());
        }
        const IndexedTrack &song = songs.at(i);
        const IndexedTrack::Digest &digest = song.digest();
        const auto p = quint32(i);
        if (digest.isEnabled && digest.isPlayable)
            playable.set(p);
        stars[size_t(toRaw(digest.stars))].push_back(p);
        if (digest.favorited)
            favorites.push_back(p);
        if (digest.disliked)
            dislikes.push_back(p);
        if (digest.hasYear) {
            hasYear.set(p);
            year[p] = digest.year;
        }
        if (digest.hasYearAdded) {
            hasAdded.set(p);
            added[p] = digest.yearAdded;
        }
        forEachOwnName(song, [&](size_t hash, const NameKey &key, TagMark mark) {
            const quint32 number = nameNumbers.numberOf(hash, key, names);
            Collected &lists = mark == TagMark::has ? own : isNot;
            if (lists.size() <= number) {
                own.resize(names.size());
                isNot.resize(names.size());
            }
            lists[number].push_back(p);
        });
        artist[p] = artistNumber(song.track().artist);
        if (const auto at = heardAt(song))
            heard.emplace_back(*at, p);
    }

    for (size_t v = 0; v < stars.size(); ++v)
        ownStars[v] = PositionSet::fromSorted(std::move(stars[v]), size);
    favorite = PositionSet::fromSorted(std::move(favorites), size);
    disliked = PositionSet::fromSorted(std::move(dislikes), size);
    own.resize(names.size());
    isNot.resize(names.size());
    for (size_t n = 0; n < names.size(); ++n) {
        names[n].own = PositionSet::fromSorted(std::move(own[n]), size);
        names[n].isNot = PositionSet::fromSorted(std::move(isNot[n]), size);
    }
    std::sort(heard.begin(), heard.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    heardTimes.reserve(heard.size());
    heardPositions.reserve(heard.size());
    for (const auto &[at, p] : heard) {
        heardTimes.push_back(at);
        heardPositions.push_back(p);
    }
    yearSets = YearSets(year, hasYear);
    addedSets = YearSets(added, hasAdded);
    buildIDs(songs);
}

void SelectionIndex::Data::buildIDs(const QList<IndexedTrack> &songs)
{
    idSlots.assign(size_t(std::max<qsizetype>(16, size + size / 2 + 1)), 0);
    idCheck.assign(size_t(size), 0);
    duplicateOf.clear();
    for (qsizetype p = 0; p < size; ++p)
        addID(songs, quint32(p));
}

size_t SelectionIndex::Data::idSlotOf(size_t hash) const
{
    return size_t((quint64(quint32(quint64(hash) >> 32)) * idSlots.size()) >> 32);
}

size_t SelectionIndex::Data::nextIDSlot(size_t at) const
{
    return at + 1 == idSlots.size() ? 0 : at + 1;
}

void SelectionIndex::Data::addID(const QList<IndexedTrack> &songs, quint32 p)
{
    if (idCheck.size() <= p)
        idCheck.resize(size_t(p) + 1);
    // Keep at least a third of the slots free, so that searches stay short.
    if ((size_t(p) + 1) * 3 > idSlots.size() * 2) {
        idSlots.assign(std::max<size_t>(16, idSlots.size() * 2), 0);
        for (quint32 q = 0; q < p; ++q) {
            size_t at = idSlotOf(songs.at(q).idHash());
            while (idSlots[at] != 0)
                at = nextIDSlot(at);
            idSlots[at] = q + 1;
        }
    }
    const size_t hash = songs.at(p).idHash();
    const auto check = quint32(hash);
    idCheck[p] = check;
    size_t at = idSlotOf(hash);
    bool duplicate = false;
    for (; idSlots[at] != 0; at = nextIDSlot(at)) {
        const quint32 q = idSlots[at] - 1;
        if (!duplicate && idCheck[q] == check && songs.at(q).id() == songs.at(p).id()) {
            duplicateOf.insert(p, duplicateOf.value(q, q));
            duplicate = true;
        }
    }
    idSlots[at] = p + 1;
}

template<typename F>
void SelectionIndex::Data::forEachPositionOf(const QList<IndexedTrack> &songs, QStringView id, F f) const
{
    if (size == 0)
        return;
    const size_t hash = IndexedTrack::hashID(id);
    const auto check = quint32(hash);
    for (size_t at = idSlotOf(hash); idSlots[at] != 0; at = nextIDSlot(at)) {
        const quint32 p = idSlots[at] - 1;
        if (idCheck[p] == check && songs.at(p).id() == id)
            f(p);
    }
}

quint32 SelectionIndex::Data::artistNumber(const QString &text)
{
    const quint32 number = artistTexts.numberOf(text);
    if (number == artistOfText.size())
        artistOfText.push_back(artistKeys.numberOf(artistKey(text)));
    return artistOfText[number];
}

// ---- Song by song.

void SelectionIndex::Data::addOwn(quint32 p, const IndexedTrack &song)
{
    const IndexedTrack::Digest &digest = song.digest();
    if (digest.isEnabled && digest.isPlayable)
        playable.set(p);
    else
        playable.reset(p);
    ownStars[size_t(toRaw(digest.stars))].insert(p, size);
    if (digest.favorited)
        favorite.insert(p, size);
    if (digest.disliked)
        disliked.insert(p, size);
    if (digest.hasYear) {
        hasYear.set(p);
        yearSets.insert(p, digest.year, size);
    } else {
        hasYear.reset(p);
    }
    year[p] = digest.year;
    if (digest.hasYearAdded) {
        hasAdded.set(p);
        addedSets.insert(p, digest.yearAdded, size);
    } else {
        hasAdded.reset(p);
    }
    added[p] = digest.yearAdded;
    forEachOwnName(song, [&](size_t hash, const NameKey &key, TagMark mark) {
        NameSets &name = names[nameNumbers.numberOf(hash, key, names)];
        (mark == TagMark::has ? name.own : name.isNot).insert(p, size);
    });
    artist[p] = artistNumber(song.track().artist);
}

void SelectionIndex::Data::removeOwn(quint32 p, const IndexedTrack &song)
{
    ownStars[size_t(toRaw(song.stars()))].erase(p);
    favorite.erase(p);
    disliked.erase(p);
    if (song.digest().hasYear)
        yearSets.erase(p, song.digest().year);
    if (song.digest().hasYearAdded)
        addedSets.erase(p, song.digest().yearAdded);
    forEachOwnName(song, [&](size_t hash, const NameKey &key, TagMark mark) {
        if (const auto number = nameNumbers.find(hash, key, names))
            (mark == TagMark::has ? names[*number].own : names[*number].isNot).erase(p);
    });
}

void SelectionIndex::Data::addHeard(quint32 p, const IndexedTrack &song)
{
    const auto at = heardAt(song);
    if (!at)
        return;
    // Latest first; equal moments by position.
    size_t place = size_t(std::partition_point(heardTimes.cbegin(), heardTimes.cend(),
                                               [&](qint64 t) { return t > *at; })
                          - heardTimes.cbegin());
    while (place < heardTimes.size() && heardTimes[place] == *at && heardPositions[place] < p)
        ++place;
    heardTimes.insert(heardTimes.begin() + qsizetype(place), *at);
    heardPositions.insert(heardPositions.begin() + qsizetype(place), p);
    if (heardKeptValid && place < heardKeptCount) {
        heardKept.set(p);
        ++heardKeptCount;
    }
}

void SelectionIndex::Data::removeHeard(quint32 p, const IndexedTrack &song)
{
    const auto at = heardAt(song);
    if (!at)
        return;
    const auto first = std::partition_point(heardTimes.cbegin(), heardTimes.cend(), [&](qint64 t) { return t > *at; });
    for (auto i = size_t(first - heardTimes.cbegin()); i < heardTimes.size() && heardTimes[i] == *at; ++i) {
        if (heardPositions[i] == p) {
            heardTimes.erase(heardTimes.begin() + qsizetype(i));
            heardPositions.erase(heardPositions.begin() + qsizetype(i));
            if (heardKeptValid && i < heardKeptCount) {
                heardKept.reset(p);
                --heardKeptCount;
            }
            return;
        }
    }
}

void SelectionIndex::Data::setCrowdOf(quint32 p, const QString &id, bool on)
{
    if (const auto stars = heldStars.constFind(id); stars != heldStars.cend())
        setCrowdStars(p, *stars, on);
    if (const auto crowd = heldNames.constFind(id); crowd != heldNames.cend())
        setCrowdNames(p, *crowd, on);
    if (const auto originalYear = heldYears.constFind(id); originalYear != heldYears.cend() && on) {
        hasOriginal.set(p);
        original[p] = *originalYear;
    } else {
        hasOriginal.reset(p);
    }
}

void SelectionIndex::Data::growTo(qsizetype newSize)
{
    size = newSize;
    heardKeptValid = false;
    for (SongBits *bits : {&playable, &hasYear, &hasAdded, &hasOriginal})
        bits->resize(newSize);
    for (std::vector<qint32> *column : {&year, &added})
        column->resize(size_t(newSize), 0);
    if (!original.empty())
        original.resize(size_t(newSize), 0);
    artist.resize(size_t(newSize), 0);
    for (auto *sets : {&ownStars, &crowdStars}) {
        for (PositionSet &set : *sets)
            set.resize(newSize);
    }
    favorite.resize(newSize);
    disliked.resize(newSize);
    yearSets.resize(newSize);
    addedSets.resize(newSize);
    for (NameSets &name : names) {
        name.own.resize(newSize);
        name.isNot.resize(newSize);
        name.crowd.resize(newSize);
    }
}

// ---- Outside data.

void SelectionIndex::Data::setCrowdStars(quint32 p, Stars stars, bool on)
{
    if (stars == Stars::unrated)
        return;
    PositionSet &set = crowdStars[size_t(toRaw(stars))];
    if (on)
        set.insert(p, size);
    else
        set.erase(p);
}

void SelectionIndex::Data::setCrowdNames(quint32 p, const QSet<NameKey> &crowd, bool on)
{
    for (const NameKey &key : crowd) {
        const size_t hash = IndexedTrack::hashName(key);
        if (on) {
            names[nameNumbers.numberOf(hash, key, names)].crowd.insert(p, size);
        } else if (const auto number = nameNumbers.find(hash, key, names)) {
            names[*number].crowd.erase(p);
        }
    }
}

template<typename Map, typename Change>
bool SelectionIndex::Data::changeSongBySong(const QList<IndexedTrack> &songs, const Map &held, const Map &now,
                                            Change change)
{
    if (held.isEmpty() || now.isEmpty())
        return false;
    const auto changed = changedIDs(held, now, changeLimit(size));
    if (!changed)
        return false;
    for (const QString &id : *changed)
        forEachPositionOf(songs, id, [&](quint32 p) { change(p, id); });
    return true;
}

void SelectionIndex::Data::syncSources(const QList<IndexedTrack> &songs, const FilterEngine::CrowdStars &stars,
                                       const FilterEngine::CrowdNames &crowd,
                                       const FilterEngine::OriginalYears &years)
{
    // Song by song where few entries changed; afresh, in one pass over the library, where
    // there is nothing to start from or much changed.
    const bool sameStars = stars.isSharedWith(heldStars);
    const bool starsChanged = !sameStars && changeSongBySong(songs, heldStars, stars, [&](quint32 p, const QString &id) {
        setCrowdStars(p, heldStars.value(id, Stars::unrated), false);
        setCrowdStars(p, stars.value(id, Stars::unrated), true);
    });
    const bool sameNames = crowd.isSharedWith(heldNames);
    const bool namesChanged = !sameNames && changeSongBySong(songs, heldNames, crowd, [&](quint32 p, const QString &id) {
        setCrowdNames(p, heldNames.value(id), false);
        setCrowdNames(p, crowd.value(id), true);
    });
    const bool sameYears = years.isSharedWith(heldYears);
    const bool yearsChanged = !sameYears && changeSongBySong(songs, heldYears, years, [&](quint32 p, const QString &id) {
        const auto year = years.constFind(id);
        if (year == years.cend()) {
            hasOriginal.reset(p);
        } else {
            hasOriginal.set(p);
            original[p] = *year;
        }
    });
    const auto afresh = [](bool kept, const auto &map) { return kept ? nullptr : &map; };
    const auto *starsAfresh = afresh(sameStars || starsChanged, stars);
    const auto *namesAfresh = afresh(sameNames || namesChanged, crowd);
    const auto *yearsAfresh = afresh(sameYears || yearsChanged, years);
    if (starsAfresh || namesAfresh || yearsAfresh)
        takeAfresh(songs, starsAfresh, namesAfresh, yearsAfresh);
    heldStars = stars;
    heldNames = crowd;
    heldYears = years;
}

// The maps given are laid out by song ID first (SongTable), so that the pass over the
// library finds each song's entry from the hash its index entry keeps.
void SelectionIndex::Data::takeAfresh(const QList<IndexedTrack> &songs, const FilterEngine::CrowdStars *stars,
                                      const FilterEngine::CrowdNames *crowd,
                                      const FilterEngine::OriginalYears *years)
{
    std::optional<SongTable<Stars>> starsTable;
    if (stars) {
        starsTable.emplace(stars->size());
        layOut(*starsTable, *stars, [](Stars &slot, Stars value) { slot = value; });
    }
    std::optional<SongTable<const QSet<NameKey> *>> namesTable;
    if (crowd) {
        namesTable.emplace(crowd->size());
        layOut(*namesTable, *crowd, [](const QSet<NameKey> *&slot, const QSet<NameKey> &value) { slot = &value; });
    }
    std::optional<SongTable<int>> yearsTable;
    if (years) {
        hasOriginal.clear();
        if (years->isEmpty()) {
            original = {};
        } else {
            original.assign(size_t(size), 0);
            yearsTable.emplace(years->size());
            layOut(*yearsTable, *years, [](int &slot, int value) { slot = value; });
        }
    }

    std::array<std::vector<quint32>, 6> rated;
    std::vector<std::pair<quint32, const QSet<NameKey> *>> named;
    constexpr qsizetype ahead = 8;
    for (qsizetype i = 0; i < size; ++i) {
        if (i + 2 * ahead < size)
            prefetchLine(&songs.at(i + 2 * ahead).track());
        if (i + ahead < size) {
            const IndexedTrack &next = songs.at(i + ahead);
            prefetchLine(next.id().constData());
            if (starsTable)
                starsTable->prefetch(next);
            if (namesTable)
                namesTable->prefetch(next);
            if (yearsTable)
                yearsTable->prefetch(next);
        }
        const IndexedTrack &song = songs.at(i);
        const auto p = quint32(i);
        if (starsTable) {
            if (const Stars *value = starsTable->find(song); value && *value != Stars::unrated)
                rated[size_t(toRaw(*value))].push_back(p);
        }
        if (namesTable) {
            if (const auto *value = namesTable->find(song))
                named.emplace_back(p, *value);
        }
        if (yearsTable) {
            if (const int *year = yearsTable->find(song)) {
                hasOriginal.set(p);
                original[p] = *year;
            }
        }
    }
    if (stars) {
        for (size_t v = 0; v < rated.size(); ++v)
            crowdStars[v] = PositionSet::fromSorted(std::move(rated[v]), size);
    }
    if (crowd) {
        // The sets and their names lie all over memory. A first pass that only gathers
        // the names keeps so little in flight that the processor walks several sets at
        // once; the second hashes the names with their texts loaded a few names ahead.
        std::vector<std::pair<quint32, const NameKey *>> given;
        given.reserve(named.size() * 3);
        constexpr size_t batch = 8;
        for (size_t first = 0; first < named.size(); first += batch) {
            // The walks into eight sets begin together, so that their loads overlap.
            const size_t count = std::min(batch, named.size() - first);
            std::array<QSet<NameKey>::const_iterator, batch> walks;
            for (size_t k = 0; k < count; ++k)
                walks[k] = named[first + k].second->cbegin();
            for (size_t k = 0; k < count; ++k) {
                const auto &[p, set] = named[first + k];
                for (auto it = walks[k]; it != set->cend(); ++it)
                    given.emplace_back(p, &*it);
            }
        }
        Collected lists(names.size());
        for (size_t i = 0; i < given.size(); ++i) {
            if (i + 2 * ahead < given.size())
                prefetchLine(given[i + 2 * ahead].second);
            if (i + ahead < given.size())
                prefetchLine(given[i + ahead].second->rawValue().constData());
            const auto &[p, key] = given[i];
            const quint32 number = nameNumbers.numberOf(IndexedTrack::hashName(*key), *key, names);
            if (lists.size() <= number)
                lists.resize(names.size());
            lists[number].push_back(p);
        }
        lists.resize(names.size());
        for (size_t n = 0; n < names.size(); ++n)
            names[n].crowd = PositionSet::fromSorted(std::move(lists[n]), size);
    }
}

// ---- Selecting.

SongBits SelectionIndex::Data::select(const FilterState &state, const FilterEngine::Sections &sections) const
{
    const RatingSource source = state.effectiveRatingSource();
    Selected result(playable);
    SongBits spare; // made the library's size where it is needed
    if (source == RatingSource::discover)
        ownStars[size_t(toRaw(Stars::unrated))].intersect(result.bits(), spare);
    if (state.favorite) {
        *state.favorite == TriState::include ? favorite.intersect(result.bits(), spare)
                                             : favorite.subtractFrom(result.bits());
    }
    if (state.disliked) {
        *state.disliked == TriState::include ? disliked.intersect(result.bits(), spare)
                                             : disliked.subtractFrom(result.bits());
    }

    if (!state.ratings.isEmpty() && source == RatingSource::mine) {
        // The songs' own stars: the wanted ones' union kept, the refused ones taken out.
        QVarLengthArray<const PositionSet *, 6> wanted;
        QVarLengthArray<const PositionSet *, 6> refused;
        for (auto it = state.ratings.cbegin(); it != state.ratings.cend(); ++it)
            (it.value() == TriState::include ? wanted : refused).push_back(&ownStars[size_t(toRaw(it.key()))]);
        if (!refused.isEmpty() && !result.dropUnion(refused)) {
            for (const PositionSet *set : refused)
                set->subtractFrom(result.bits());
        }
        if (!wanted.isEmpty() && !result.keepUnion(wanted))
            PositionSet::keepUnion(result.bits(), wanted, spare);
    } else if (!state.ratings.isEmpty()) {
        SongBits wanted;
        SongBits refused;
        bool anyWanted = false;
        bool anyRefused = false;
        for (auto it = state.ratings.cbegin(); it != state.ratings.cend(); ++it) {
            const bool include = it.value() == TriState::include;
            bool &any = include ? anyWanted : anyRefused;
            SongBits &target = include ? wanted : refused;
            if (!any)
                target.clearTo(size);
            any = true;
            addEffectiveStars(it.key(), source, target, spare);
        }
        if (anyWanted)
            result.bits() &= wanted;
        if (anyRefused)
            result.bits().subtract(refused);
    }
    keepNames(result, state, sections, spare);
    if (state.onlyNoYear.value_or(false) || state.released)
        keepReleased(result, state, spare);
    if (state.added)
        addedSets.keep(result.bits(), *state.added, hasAdded, false, spare);
    return std::move(result.bits());
}

// Refused names and refused empty sections take songs out; the wanted choices of one
// section are alternatives, and every section with a wanted choice must be met. "No name
// of this section" is one more alternative of its section.
void SelectionIndex::Data::keepNames(Selected &result, const FilterState &state,
                                     const FilterEngine::Sections &sections, SongBits &spare) const
{
    const RatingSource source = state.effectiveRatingSource();
    struct Group
    {
        QString section;
        QVarLengthArray<NameKey, 4> names;
        bool orEmpty = false;
    };
    // A few sections at most: found by looking through them.
    QVarLengthArray<Group, 4> groups;
    const auto groupOf = [&groups](const QString &section) -> Group & {
        for (Group &group : groups) {
            if (group.section == section)
                return group;
        }
        groups.append(Group{section, {}, false});
        return groups.back();
    };
    SongBits part;
    if (state.none) {
        for (auto it = state.none->cbegin(); it != state.none->cend(); ++it) {
            if (it.value() == TriState::include) {
                groupOf(it.key()).orEmpty = true;
                continue;
            }
            part.clearTo(size);
            addSection(it.key(), sections, source, part, spare);
            result.bits() &= part;
        }
    }
    for (auto it = state.names.cbegin(); it != state.names.cend(); ++it) {
        if (it.value() == TriState::include) {
            groupOf(sections.value(it.key())).names.append(it.key());
            continue;
        }
        if (subtractHas(it.key(), source, result))
            continue;
        part.clearTo(size);
        addHas(it.key(), source, part, spare);
        result.bits().subtract(part);
    }
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        if (!group->orEmpty && keepAnyOwn(group->names, source, result, spare))
            continue;
        part.clearTo(size);
        for (const NameKey &key : group->names)
            addHas(key, source, part, spare);
        if (group->orEmpty) {
            SongBits empty(size);
            addSection(group->section, sections, source, empty, spare);
            empty.invert();
            part |= empty;
        }
        result.bits() &= part;
    }
}

// The name's songs when only its own ones count: those of its own under my ratings, or
// with no crowd data for it.
const PositionSet *SelectionIndex::Data::ownOnly(const NameSets &name, RatingSource source)
{
    return source == RatingSource::mine || name.crowd.isEmpty() ? &name.own : nullptr;
}

// result &= the songs that have one of the names, in one pass where only their own songs
// count; false, with nothing done, when a name has crowd songs besides.
bool SelectionIndex::Data::keepAnyOwn(std::span<const NameKey> keys, RatingSource source, Selected &result,
                                      SongBits &spare) const
{
    QVarLengthArray<const PositionSet *, 8> sets;
    for (const NameKey &key : keys) {
        const auto number = nameNumbers.find(IndexedTrack::hashName(key), key, names);
        if (!number)
            continue; // no song has it
        const PositionSet *own = ownOnly(names[*number], source);
        if (!own)
            return false;
        sets.push_back(own);
    }
    if (!result.keepUnion(sets))
        PositionSet::keepUnion(result.bits(), sets, spare);
    return true;
}

// result -= the songs that have the name, in place where that needs no set of its own.
bool SelectionIndex::Data::subtractHas(const NameKey &key, RatingSource source, Selected &result) const
{
    const auto number = nameNumbers.find(IndexedTrack::hashName(key), key, names);
    if (!number)
        return true;
    const PositionSet *own = ownOnly(names[*number], source);
    if (!own)
        return false;
    const PositionSet *const one[] = {own};
    if (!result.dropUnion(one))
        own->subtractFrom(result.bits());
    return true;
}

// target |= the songs that have the name under the source: of their own, or from crowd
// data unless their tag block marks it "is not".
void SelectionIndex::Data::addHas(const NameKey &key, RatingSource source, SongBits &target, SongBits &spare) const
{
    const auto number = nameNumbers.find(IndexedTrack::hashName(key), key, names);
    if (!number)
        return;
    const NameSets &name = names[*number];
    name.own.orInto(target);
    if (source == RatingSource::mine || name.crowd.isEmpty())
        return;
    if (name.isNot.isEmpty()) {
        name.crowd.orInto(target);
    } else if (!name.crowd.isDense()) {
        name.crowd.forEach([&](quint32 p) {
            if (!name.isNot.contains(p))
                target.set(p);
        });
    } else {
        spare.clearTo(size);
        name.crowd.orInto(spare);
        name.isNot.subtractFrom(spare);
        target |= spare;
    }
}

// target |= the songs that have a name of the section.
void SelectionIndex::Data::addSection(const QString &section, const FilterEngine::Sections &sections,
                                      RatingSource source, SongBits &target, SongBits &spare) const
{
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (it.value() == section)
            addHas(it.key(), source, target, spare);
    }
}

// target |= the songs judged by these stars: their own (mine), the crowd's (discover),
// or their own where rated and the crowd's otherwise (both).
void SelectionIndex::Data::addEffectiveStars(Stars stars, RatingSource source, SongBits &target,
                                             SongBits &spare) const
{
    const auto v = size_t(toRaw(stars));
    if (source == RatingSource::mine) {
        ownStars[v].orInto(target);
        return;
    }
    if (source == RatingSource::discover) {
        addCrowdStars(stars, target);
        return;
    }
    if (stars != Stars::unrated)
        ownStars[v].orInto(target);
    SongBits fromCrowd(size);
    addCrowdStars(stars, fromCrowd);
    ownStars[size_t(toRaw(Stars::unrated))].intersect(fromCrowd, spare);
    target |= fromCrowd;
}

// target |= the songs with these crowd stars; a song without any reads as unrated.
void SelectionIndex::Data::addCrowdStars(Stars stars, SongBits &target) const
{
    if (stars != Stars::unrated) {
        crowdStars[size_t(toRaw(stars))].orInto(target);
        return;
    }
    SongBits rated(size);
    for (const PositionSet &set : crowdStars)
        set.orInto(rated);
    rated.invert();
    target |= rated;
}

// The release-year rule: without a year a song passes only songs-without-a-year
// selections, or a range that includes them. By set algebra on the songs' own years;
// where a known original year stands in for the song's own, word by word over the songs
// still in the result.
void SelectionIndex::Data::keepReleased(Selected &selected, const FilterState &state, SongBits &spare) const
{
    const bool onlyNoYear = state.onlyNoYear.value_or(false);
    const bool useOriginal = state.useOriginalYear.value_or(false) && !original.empty();
    const std::optional<YearRange> &range = state.released;
    if (!useOriginal) {
        if (onlyNoYear) {
            selected.bits().subtract(hasYear);
        } else if (!state.includeNoYear && yearSets.readsInside(*range)) {
            // A range of years: the union of its years' and decades' sets.
            const std::vector<const PositionSet *> sets = yearSets.setsInside(*range);
            if (!selected.keepUnion(sets))
                PositionSet::keepUnion(selected.bits(), sets, spare);
        } else {
            yearSets.keep(selected.bits(), *range, hasYear, state.includeNoYear, spare);
        }
        return;
    }
    SongBits &result = selected.bits();
    Word *words = result.words();
    for (qsizetype w = 0; w < result.wordCount(); ++w) {
        if (words[w] == 0)
            continue;
        const qsizetype first = w * wordBits;
        const qsizetype count = std::min(wordBits, size - first);
        const Word withYear = hasYear.words()[w];
        const Word withOriginal = hasOriginal.words()[w];
        const Word byOwnYear = words[w] & ~withOriginal;
        Word pass;
        if (onlyNoYear)
            pass = ~withYear;
        else
            pass = inRange(byOwnYear & withYear, year.data() + first, count, *range)
                | (state.includeNoYear ? ~withYear : 0);
        const Word byOriginal = words[w] & withOriginal;
        const Word originalPasses =
            onlyNoYear ? 0 : (range ? inRange(byOriginal, original.data() + first, count, *range) : byOriginal);
        pass = originalPasses | (~withOriginal & pass);
        words[w] &= pass;
    }
}

// ---- The index.

SelectionIndex::SelectionIndex() : d(std::make_unique<Data>()) {}

SelectionIndex::SelectionIndex(const QList<IndexedTrack> &songs) : SelectionIndex()
{
    d->build(songs);
}

SelectionIndex::~SelectionIndex() = default;
SelectionIndex::SelectionIndex(SelectionIndex &&other) noexcept = default;
SelectionIndex &SelectionIndex::operator=(SelectionIndex &&other) noexcept = default;

qsizetype SelectionIndex::size() const
{
    return d->size;
}

void SelectionIndex::setSources(const QList<IndexedTrack> &songs, const FilterEngine::CrowdStars &crowdStars,
                                const FilterEngine::CrowdNames &crowdNames,
                                const FilterEngine::OriginalYears &originalYears)
{
    d->syncSources(songs, crowdStars, crowdNames, originalYears);
}

void SelectionIndex::replace(const QList<IndexedTrack> &songs, qsizetype position, const IndexedTrack &previous)
{
    const auto p = quint32(position);
    const IndexedTrack &song = songs.at(position);
    d->removeOwn(p, previous);
    d->removeHeard(p, previous);
    d->addOwn(p, song);
    d->addHeard(p, song);
    if (song.id() != previous.id()) {
        d->setCrowdOf(p, previous.id(), false);
        d->buildIDs(songs);
        d->setCrowdOf(p, song.id(), true);
    }
    if (d->albumOrder && AlbumOrder::compare(song.track(), previous.track()) != 0)
        d->albumOrder->update(songs, position);
}

void SelectionIndex::append(const QList<IndexedTrack> &songs)
{
    const auto p = quint32(d->size);
    d->growTo(songs.size());
    const IndexedTrack &song = songs.at(p);
    d->addOwn(p, song);
    d->addHeard(p, song);
    d->addID(songs, p);
    d->setCrowdOf(p, song.id(), true);
    if (d->albumOrder)
        d->albumOrder->update(songs, p);
}

SongBits SelectionIndex::select(const FilterState &state, const FilterEngine::Sections &sections) const
{
    return d->select(state, sections);
}

SongBits SelectionIndex::heardAfter(const QDateTime &moment, qsizetype *heardCount) const
{
    auto end = d->heardTimes.cend();
    if (moment.isValid()) {
        const qint64 cutoff = moment.toMSecsSinceEpoch();
        end = std::partition_point(d->heardTimes.cbegin(), d->heardTimes.cend(), [cutoff](qint64 t) { return t > cutoff; });
    }
    const auto count = size_t(end - d->heardTimes.cbegin());
    const quint32 *positions = d->heardPositions.data();
    const std::lock_guard lock(d->heardLock);
    SongBits &kept = d->heardKept;
    size_t &keptCount = d->heardKeptCount;
    // Moving the kept songs along costs a step per song between the two moments; starting
    // afresh, a step per song heard since.
    if (!d->heardKeptValid || (count < keptCount ? keptCount - count : count - keptCount) > count) {
        kept.clearTo(d->size);
        keptCount = 0;
        d->heardKeptValid = true;
    }
    for (; keptCount < count; ++keptCount)
        kept.set(positions[keptCount]);
    for (; keptCount > count; --keptCount)
        kept.reset(positions[keptCount - 1]);
    if (heardCount)
        *heardCount = qsizetype(count);
    return kept;
}

PositionSet SelectionIndex::positionsOf(const QList<IndexedTrack> &songs, const QSet<QString> &ids) const
{
    std::vector<quint32> positions;
    positions.reserve(size_t(ids.size()));
    for (const QString &id : ids)
        d->forEachPositionOf(songs, id, [&positions](quint32 p) { positions.push_back(p); });
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return PositionSet::fromSorted(std::move(positions), d->size);
}

std::vector<quint32> SelectionIndex::positionsOf(const QList<IndexedTrack> &songs, const QString &id) const
{
    std::vector<quint32> result;
    d->forEachPositionOf(songs, id, [&result](quint32 p) { result.push_back(p); });
    std::sort(result.begin(), result.end());
    return result;
}

qsizetype SelectionIndex::firstWithSameID(qsizetype position) const
{
    if (d->duplicateOf.isEmpty())
        return position;
    return d->duplicateOf.value(quint32(position), quint32(position));
}

bool SelectionIndex::hasDuplicateIDs() const
{
    return !d->duplicateOf.isEmpty();
}

quint32 SelectionIndex::artistAt(qsizetype position) const
{
    return d->artist[size_t(position)];
}

void SelectionIndex::prefetchArtist(qsizetype position) const
{
    prefetchLine(d->artist.data() + position);
}

const quint32 *SelectionIndex::artistTable() const
{
    return d->artist.data();
}

QList<quint32> SelectionIndex::artistNumbers(const QStringList &artists) const
{
    QHash<QString, quint32> unknown;
    QList<quint32> numbers;
    numbers.reserve(artists.size());
    for (const QString &artist : artists) {
        if (const auto text = d->artistTexts.find(artist)) {
            numbers.append(d->artistOfText[*text]);
            continue;
        }
        const QString key = artistKey(artist);
        if (const auto known = d->artistKeys.find(key)) {
            numbers.append(*known);
            continue;
        }
        auto it = unknown.constFind(key);
        if (it == unknown.cend())
            it = unknown.insert(key, quint32(d->artistKeys.size() + unknown.size()));
        numbers.append(*it);
    }
    return numbers;
}

const AlbumOrder &SelectionIndex::albumOrder(const QList<IndexedTrack> &songs) const
{
    const std::lock_guard lock(d->orderLock);
    if (!d->albumOrder)
        d->albumOrder = std::make_unique<AlbumOrder>(songs);
    return *d->albumOrder;
}

QString SelectionIndex::artistKey(const QString &artist)
{
    return TextRules::composed(artist.toLower());
}

size_t SelectionIndex::memoryUsage() const
{
    size_t total = sizeof(Data);
    for (const SongBits *bits : {&d->playable, &d->hasYear, &d->hasAdded, &d->hasOriginal})
        total += bits->memoryUsage();
    for (const auto *sets : {&d->ownStars, &d->crowdStars}) {
        for (const PositionSet &set : *sets)
            total += set.memoryUsage();
    }
    total += d->favorite.memoryUsage() + d->disliked.memoryUsage();
    total += d->yearSets.memoryUsage() + d->addedSets.memoryUsage();
    for (const Data::NameSets &name : d->names)
        total += sizeof(Data::NameSets) + name.own.memoryUsage() + name.isNot.memoryUsage() + name.crowd.memoryUsage();
    total += d->nameNumbers.memoryUsage();
    total += (d->year.capacity() + d->added.capacity() + d->original.capacity()) * sizeof(qint32);
    total += (d->idSlots.capacity() + d->idCheck.capacity() + d->artist.capacity() + d->heardPositions.capacity())
        * sizeof(quint32);
    total += d->heardTimes.capacity() * sizeof(qint64);
    // A hash node is about a key and a value, with a share of the table.
    total += size_t(d->duplicateOf.size()) * 16 + d->artistKeys.memoryUsage() + d->artistTexts.memoryUsage()
        + d->artistOfText.capacity() * sizeof(quint32);
    const std::lock_guard lock(d->orderLock);
    if (d->albumOrder)
        total += d->albumOrder->memoryUsage();
    return total;
}
