#include "queueselector.h"

#include "albumorder.h"
#include "positionset.h"
#include "selectionindex.h"
#include "songbits.h"
#include "songtable.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <span>
#include <vector>

namespace QueueSelector {

namespace {

// How fresh a pool song is: 0 never to be picked, 1 played this session, 2 heard
// recently, 3 fresh. The candidates of tier t are the songs of freshness t or more.
int freshness(const QString &id, const Avoiding &avoiding)
{
    if (avoiding[0].contains(id))
        return 0;
    if (avoiding[1].contains(id))
        return 1;
    if (avoiding[2].contains(id))
        return 2;
    return 3;
}

// The artists of the last `window` picks. A small window is searched in place; a large
// one keeps counts, so that one artist can leave as another comes.
template<typename Artist>
class ArtistWindow
{
public:
    ArtistWindow(const QList<Artist> &recent, qsizetype window) : m_window(std::max<qsizetype>(window, 0))
    {
        for (const Artist &artist : recent)
            push(artist);
    }

    bool contains(const Artist &artist) const
    {
        if (m_window > smallWindow)
            return m_inWindow.contains(artist);
        const qsizetype from = std::max<qsizetype>(0, m_running.size() - m_window);
        return std::find(m_running.cbegin() + from, m_running.cend(), artist) != m_running.cend();
    }

    // Room for this many more.
    void reserve(qsizetype more) { m_running.reserve(m_running.size() + more); }

    void push(const Artist &artist)
    {
        if (m_window == 0)
            return;
        m_running.append(artist);
        if (m_window <= smallWindow)
            return;
        ++m_inWindow[artist];
        if (m_running.size() > m_window) {
            const Artist &leaving = m_running.at(m_running.size() - 1 - m_window);
            const auto it = m_inWindow.find(leaving);
            if (--*it == 0)
                m_inWindow.erase(it);
        }
    }

private:
    static constexpr qsizetype smallWindow = 16;

    qsizetype m_window;
    QList<Artist> m_running;
    QHash<Artist, int> m_inWindow;
};

// Only the last `window` recent artists can be in the window.
QStringList lastArtists(const QStringList &recent, qsizetype window)
{
    return recent.mid(std::max<qsizetype>(0, recent.size() - std::max<qsizetype>(window, 0)));
}

// Positions 0 to size - 1 in a uniformly random order, drawn only as far as the pick
// needs it: a Fisher-Yates shuffle done one position at a time, which keeps only the
// positions it has moved. A pick of 100 from a large pool looks at a few hundred songs,
// not at all of them.
class LazyShuffle
{
public:
    LazyShuffle(qsizetype size, const detail::Draw &draw) : m_size(size_t(size)), m_draw(&draw) {}

    [[nodiscard]] size_t size() const { return m_size; }

    // The position at shuffled place `place`, or nothing past the end.
    std::optional<quint32> at(size_t place)
    {
        if (place >= m_size)
            return std::nullopt;
        if (m_revealed.size() <= place)
            reveal(place);
        return m_revealed[place];
    }

private:
    void reveal(size_t place)
    {
        if (m_revealed.empty()) {
            // Room for the few hundred places a pick of 100 usually reveals.
            m_revealed.reserve(std::min<size_t>(m_size, 256));
            m_slots.assign(std::min<size_t>(std::bit_ceil(m_size) * 2, 512), {0, 0});
            m_mask = m_slots.size() - 1;
        }
        while (m_revealed.size() <= place) {
            const size_t next = m_revealed.size();
            const auto pick = quint32(next + (*m_draw)(quint32(m_size - next)));
            if (pick == next) {
                m_revealed.push_back(valueAt(pick));
                continue;
            }
            // The position at `pick` moves to `next`, the one at `next` to `pick`.
            const quint32 leaving = valueAt(quint32(next));
            auto &[key, value] = slotOf(pick);
            m_revealed.push_back(key == 0 ? pick : value - 1);
            key = pick + 1;
            value = leaving + 1;
        }
    }

    // The moved positions: open addressing, a slot holding the place + 1 (0: free) and
    // the position there + 1.
    quint32 valueAt(quint32 place) const
    {
        for (size_t at = hashOf(place);; at = (at + 1) & m_mask) {
            if (m_slots[at].first == 0)
                return place;
            if (m_slots[at].first == place + 1)
                return m_slots[at].second - 1;
        }
    }

    // The slot of a place; a free one (key 0), counted as used, when the place has none.
    std::pair<quint32, quint32> &slotOf(quint32 place)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        for (size_t at = hashOf(place);; at = (at + 1) & m_mask) {
            if (m_slots[at].first == place + 1)
                return m_slots[at];
            if (m_slots[at].first == 0) {
                ++m_used;
                return m_slots[at];
            }
        }
    }

    size_t hashOf(quint32 place) const { return size_t((place * 0x9E3779B1u) >> 7) & m_mask; }

    void grow()
    {
        std::vector<std::pair<quint32, quint32>> old = std::move(m_slots);
        m_slots.assign(old.size() * 2, {0, 0});
        m_mask = m_slots.size() - 1;
        m_used = 0;
        for (const auto &slot : old) {
            if (slot.first != 0)
                slotOf(slot.first - 1) = slot;
        }
    }

    size_t m_size;
    const detail::Draw *m_draw;
    std::vector<quint32> m_revealed;
    std::vector<std::pair<quint32, quint32>> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
};

// The candidates of the chosen tier of a pool list, in shuffled order, with their
// artist keys.
class ListCandidates
{
public:
    using Artist = QString;

    ListCandidates(const QList<IndexedTrack> &pool, const Avoiding &avoiding, const detail::Draw &draw)
        : m_pool(pool), m_avoiding(avoiding), m_shuffle(pool.size(), draw)
    {
        // The freshest tier that has a song decides; revealing the order stops at the
        // first fresh song, so the common case shuffles only what it picks from.
        for (size_t position = 0;; ++position) {
            const auto index = m_shuffle.at(position);
            if (!index)
                break;
            const int level = freshness(pool.at(*index).id(), avoiding);
            m_levels.push_back(quint8(level));
            m_tier = std::max(m_tier, level);
            if (m_tier == 3)
                break;
        }
        for (size_t position = 0; position < m_levels.size(); ++position) {
            if (m_levels[position] >= m_tier && m_tier > 0)
                m_entries.push_back({*m_shuffle.at(position), {}, false});
        }
        m_next = m_levels.size();
    }

    static QList<Artist> artists(const QStringList &texts)
    {
        QList<Artist> keys;
        for (const QString &text : texts)
            keys.append(SelectionIndex::artistKey(text));
        return keys;
    }

    // The candidate at `index`, drawing more of the shuffle when needed.
    bool reach(size_t index)
    {
        while (m_entries.size() <= index && m_tier > 0) {
            const auto poolIndex = m_shuffle.at(m_next++);
            if (!poolIndex)
                return false;
            if (freshness(m_pool.at(*poolIndex).id(), m_avoiding) >= m_tier)
                m_entries.push_back({*poolIndex, {}, false});
        }
        return index < m_entries.size();
    }

    // The pool holds the candidate's song twice and the other entry was chosen.
    bool repeats(size_t index) const { return m_chosenIds.contains(song(index).id()); }

    const Artist &artist(size_t index)
    {
        Entry &entry = m_entries[index];
        if (!entry.hasArtist) {
            entry.artist = SelectionIndex::artistKey(song(index).track().artist);
            entry.hasArtist = true;
        }
        return entry.artist;
    }

    const Track &choose(size_t index)
    {
        m_chosenIds.insert(song(index).id());
        return song(index).track();
    }

private:
    struct Entry
    {
        quint32 poolIndex;
        QString artist;
        bool hasArtist;
    };

    const IndexedTrack &song(size_t index) const { return m_pool.at(m_entries[index].poolIndex); }

    const QList<IndexedTrack> &m_pool;
    const Avoiding &m_avoiding;
    LazyShuffle m_shuffle;
    std::vector<quint8> m_levels;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
    int m_tier = 0;
    QSet<QString> m_chosenIds;
};

// The candidates of the chosen tier of a ranked pool of positions, in shuffled order.
// The pool is shuffled lazily and the songs drawn that are outside the tier are passed
// over, which keeps the tier's songs in a uniformly random order; only the songs drawn
// are read. When the tier turns out to hold few of the pool's songs, its songs are
// listed by set algebra and the rest of them shuffled on their own.
class PositionCandidates
{
public:
    using Artist = quint32;

    PositionCandidates(const SelectionIndex &index, const SongBitsRank &pool, const AvoidingPositions &avoiding,
                       const detail::Draw &draw)
        : m_index(index)
        , m_pool(pool)
        , m_avoiding(avoiding)
        , m_draw(draw)
        , m_shuffle(pool.count(), draw)
        , m_artists(index.artistTable())
        , m_duplicates(index.hasDuplicateIDs())
    {
        m_positions.reserve(std::min<size_t>(size_t(pool.count()), 256));
        for (size_t set = 0; set < m_avoiding.size(); ++set) {
            if (m_avoiding[set] && !m_avoiding[set]->isDense())
                m_screens[set] = Screen(*m_avoiding[set]);
        }
        // The freshest tier that has a song decides. A fresh song among the first few
        // drawn settles it; otherwise the tiers are counted.
        constexpr size_t probe = 64;
        int best = 0;
        std::array<std::pair<quint32, int>, probe> probed;
        size_t drawnCount = 0;
        while (best < 3 && drawnCount < probe && drawnCount < m_shuffle.size()) {
            const auto position = quint32(m_pool.select(*m_shuffle.at(drawnCount)));
            probed[drawnCount] = {position, freshness(position)};
            best = std::max(best, probed[drawnCount++].second);
        }
        const std::span drawn(probed.data(), drawnCount);
        m_nextPlace = drawn.size();
        if (best == 3 || drawn.size() == m_shuffle.size()) {
            m_tier = best;
        } else {
            for (m_tier = 3; m_tier > 0 && countTier(m_tier) == 0; --m_tier) {
            }
        }
        for (const auto &[position, level] : drawn) {
            if (m_tier > 0 && level >= m_tier)
                m_positions.push_back(position);
            else
                ++m_passedOver;
        }
    }

    QList<Artist> artists(const QStringList &texts) const { return m_index.artistNumbers(texts); }

    // The songs' artists lie all over memory: the candidates are drawn a few ahead of the
    // one asked for and their artists loaded meanwhile, so that the waits overlap.
    bool reach(size_t index)
    {
        while (m_positions.size() <= index + drawnAhead && !m_exhausted) {
            if (!drawOne()) {
                m_exhausted = true;
                break;
            }
            prefetchLine(m_artists + m_positions.back());
        }
        return index < m_positions.size();
    }

    // Only a library that holds a song twice can offer an ID already chosen.
    bool repeats(size_t index) const
    {
        return m_duplicates && m_chosenFirsts.contains(m_index.firstWithSameID(m_positions[index]));
    }

    Artist artist(size_t index) const { return m_artists[m_positions[index]]; }

    qsizetype choose(size_t index)
    {
        const quint32 position = m_positions[index];
        if (m_duplicates)
            m_chosenFirsts.insert(m_index.firstWithSameID(position));
        return position;
    }

private:
    // 0 never to be picked, 1 played this session, 2 heard recently, 3 fresh.
    int freshness(quint32 position) const
    {
        for (size_t set = 0; set < 3; ++set) {
            const PositionSet *avoided = m_avoiding[set];
            if (avoided && (avoided->isDense() || m_screens[set].mayHold(position)) && avoided->contains(position))
                return int(set);
        }
        return 3;
    }

    // One bit per position modulo a power of two, set for the positions of a sparse set:
    // most positions drawn are found outside the set by one bit, without searching it.
    class Screen
    {
    public:
        Screen() = default;
        explicit Screen(const PositionSet &set)
        {
            size_t bits = 64;
            while (bits < size_t(set.count()) * 16 && bits < (size_t(1) << 20))
                bits *= 2;
            m_words.assign(bits / 64, 0);
            m_mask = quint32(bits - 1);
            for (const quint32 p : set.sorted())
                m_words[(p & m_mask) / 64] |= SongBits::Word(1) << (p % 64);
        }
        [[nodiscard]] bool mayHold(quint32 p) const
        {
            return m_words.empty() || (m_words[(p & m_mask) / 64] >> (p % 64)) & 1;
        }

    private:
        std::vector<SongBits::Word> m_words;
        quint32 m_mask = 0;
    };

    // The next candidate in shuffled order; false when there is none.
    bool drawOne()
    {
        if (m_tier == 0)
            return false;
        if (m_rest) {
            const auto place = m_restShuffle->at(m_nextRest++);
            if (!place)
                return false;
            m_positions.push_back((*m_rest)[*place]);
            return true;
        }
        for (;;) {
            const auto rank = m_shuffle.at(m_nextPlace++);
            if (!rank)
                return false;
            const auto position = quint32(m_pool.select(*rank));
            if (freshness(position) >= m_tier) {
                m_positions.push_back(position);
                return true;
            }
            // Most songs drawn are outside the tier: list the tier's songs instead.
            if (++m_passedOver > 256 + 4 * m_positions.size()) {
                listTheRest();
                return drawOne();
            }
        }
    }

    // The sets that keep songs out of tier t: the first t.
    template<typename F>
    void forEachSparseOutside(int tier, F f) const
    {
        // A position in several sparse sets, or in a dense one, is reported once.
        for (int set = 0; set < tier; ++set) {
            const PositionSet *current = m_avoiding[size_t(set)];
            if (!current || current->isDense())
                continue;
            for (const quint32 p : current->sorted()) {
                if (!m_pool.bits().test(p))
                    continue;
                bool earlier = false;
                for (int other = 0; other < tier && !earlier; ++other) {
                    const PositionSet *o = m_avoiding[size_t(other)];
                    earlier = o && (o->isDense() || other < set) && o->contains(p);
                }
                if (!earlier)
                    f(p);
            }
        }
    }

    // The words of the pool without the dense sets among the first t, through f(w, word).
    template<typename F>
    void forEachDenseWord(int tier, F f) const
    {
        std::array<const SongBits::Word *, 3> dense{};
        size_t denseCount = 0;
        for (int set = 0; set < tier; ++set) {
            const PositionSet *current = m_avoiding[size_t(set)];
            if (current && current->isDense())
                dense[denseCount++] = current->bits().words();
        }
        const SongBits &bits = m_pool.bits();
        const SongBits::Word *words = bits.words();
        for (qsizetype w = 0; w < bits.wordCount(); ++w) {
            SongBits::Word word = words[w];
            for (size_t d = 0; d < denseCount; ++d)
                word &= ~dense[d][w];
            f(w, word);
        }
    }

    bool anyDense(int tier) const
    {
        for (int set = 0; set < tier; ++set) {
            if (m_avoiding[size_t(set)] && m_avoiding[size_t(set)]->isDense())
                return true;
        }
        return false;
    }

    // How many songs tier t holds.
    qsizetype countTier(int tier) const
    {
        qsizetype total = 0;
        if (anyDense(tier))
            forEachDenseWord(tier, [&](qsizetype, SongBits::Word word) { total += std::popcount(word); });
        else
            total = m_pool.count();
        forEachSparseOutside(tier, [&](quint32) { --total; });
        return total;
    }

    // The songs of the tier not drawn yet, to be shuffled on their own: together with the
    // ones drawn they stay in a uniformly random order.
    void listTheRest()
    {
        std::vector<quint32> outside;
        forEachSparseOutside(m_tier, [&](quint32 p) { outside.push_back(p); });
        std::vector<quint32> drawn(m_positions.cbegin(), m_positions.cend());
        outside.insert(outside.end(), drawn.cbegin(), drawn.cend());
        std::sort(outside.begin(), outside.end());
        m_rest.emplace();
        forEachDenseWord(m_tier, [&](qsizetype w, SongBits::Word word) {
            for (; word; word &= word - 1) {
                const auto p = quint32(w * SongBits::wordBits + std::countr_zero(word));
                if (!std::binary_search(outside.cbegin(), outside.cend(), p))
                    m_rest->push_back(p);
            }
        });
        m_restShuffle.emplace(qsizetype(m_rest->size()), m_draw);
    }

    static constexpr size_t drawnAhead = 8;

    const SelectionIndex &m_index;
    const SongBitsRank &m_pool;
    const AvoidingPositions &m_avoiding;
    const detail::Draw &m_draw;
    LazyShuffle m_shuffle;
    int m_tier = 0;
    size_t m_nextPlace = 0;
    size_t m_passedOver = 0;
    std::vector<quint32> m_positions;
    std::optional<std::vector<quint32>> m_rest;
    std::optional<LazyShuffle> m_restShuffle;
    size_t m_nextRest = 0;
    bool m_exhausted = false;
    std::array<Screen, 3> m_screens;
    const quint32 *m_artists;
    bool m_duplicates;
    QSet<qsizetype> m_chosenFirsts;
};

// The pick itself: until count songs are chosen, the first candidate in shuffled order
// whose artist is outside the window, else the first candidate at all. Gives what the
// candidates give for a chosen song: its record, or its position.
template<typename Candidates>
auto pickFrom(qsizetype count, Candidates &candidates, const QStringList &recentArtists, qsizetype artistWindow)
{
    QList<std::remove_cvref_t<decltype(candidates.choose(0))>> result;
    result.reserve(std::min<qsizetype>(count, 1024));
    ArtistWindow<typename Candidates::Artist> window(candidates.artists(lastArtists(recentArtists, artistWindow)),
                                                     artistWindow);
    window.reserve(std::min<qsizetype>(count, 1024));
    std::vector<quint8> taken; // by candidate index: chosen, or its ID already was
    taken.reserve(size_t(std::min<qsizetype>(count, 1024)) * 2);
    size_t firstOpen = 0;    // every candidate before it is taken

    while (result.size() < count) {
        std::optional<size_t> pick;
        std::optional<size_t> fallback;
        for (size_t i = firstOpen; candidates.reach(i); ++i) {
            if (taken.size() <= i)
                taken.resize(std::max<size_t>(i + 1, 2 * taken.size()), 0);
            if (taken[i])
                continue;
            if (candidates.repeats(i)) {
                taken[i] = 1;
                continue;
            }
            if (!window.contains(candidates.artist(i))) {
                pick = i;
                break;
            }
            if (!fallback)
                fallback = i;
        }
        if (!pick)
            pick = fallback;
        if (!pick)
            break;

        taken[*pick] = 1;
        while (firstOpen < taken.size() && taken[firstOpen])
            ++firstOpen;
        window.push(candidates.artist(*pick));
        result.append(candidates.choose(*pick));
    }
    return result;
}

// Appends songs of the walk to the result, leaving out the excluded ones and the song the
// walk continues after.
class InOrderTaker
{
public:
    InOrderTaker(const QList<IndexedTrack> &songs, const QSet<QString> &excluding,
                 const std::optional<Track> &after, qsizetype count)
        : m_songs(songs), m_excluding(excluding), m_skipID(after ? after->id : QString()), m_count(count)
    {
    }

    // False once the result is full.
    bool take(qsizetype position)
    {
        const QString &id = m_songs.at(position).id();
        if (!m_excluding.contains(id) && id != m_skipID)
            m_result.append(position);
        return m_result.size() < m_count;
    }

    QList<qsizetype> result() { return std::move(m_result); }

private:
    const QList<IndexedTrack> &m_songs;
    const QSet<QString> &m_excluding;
    const QString m_skipID;
    const qsizetype m_count;
    QList<qsizetype> m_result;
};

// The rank the walk starts at: right after `after` when one of the candidate positions
// holds it (the first of them in album order), else where it would sort.
template<typename InPool>
qsizetype startRank(const AlbumOrder &order, const QList<IndexedTrack> &songs, const std::optional<Track> &after,
                    const std::vector<quint32> &positionsOfAfter, InPool inPool)
{
    if (!after)
        return 0;
    std::optional<qsizetype> self;
    for (const quint32 position : positionsOfAfter) {
        if (inPool(position) && (!self || order.rankOf(position) < *self))
            self = order.rankOf(position);
    }
    return self ? *self + 1 : order.firstAfter(songs, *after);
}

// Ranks from start to the end, then from the beginning up to start.
template<typename InPool>
QList<qsizetype> walkRanks(const AlbumOrder &order, qsizetype start, InPool inPool, InOrderTaker &taker)
{
    for (qsizetype step = 0; step < order.size(); ++step) {
        const qsizetype rank = (start + step) % order.size();
        const qsizetype position = order.at(rank);
        if (inPool(position) && !taker.take(position))
            break;
    }
    return taker.result();
}

} // namespace

namespace detail {

QList<Track> pickRandom(qsizetype count, const QList<IndexedTrack> &pool, const Avoiding &avoiding,
                        const QStringList &recentArtists, qsizetype artistWindow, const Draw &draw)
{
    if (count < 1 || pool.isEmpty())
        return {};
    ListCandidates candidates(pool, avoiding, draw);
    return pickFrom(count, candidates, recentArtists, artistWindow);
}

QList<qsizetype> pickRandomAt(qsizetype count, const SelectionIndex &index, const SongBitsRank &pool,
                             const AvoidingPositions &avoiding, const QStringList &recentArtists,
                             qsizetype artistWindow, const Draw &draw)
{
    if (count < 1 || pool.count() == 0)
        return {};
    PositionCandidates candidates(index, pool, avoiding, draw);
    return pickFrom(count, candidates, recentArtists, artistWindow);
}

} // namespace detail

QList<Track> pickInOrder(qsizetype count, const QList<IndexedTrack> &pool, const QSet<QString> &excluding,
                         const std::optional<Track> &after)
{
    if (count < 1 || pool.isEmpty())
        return {};
    const AlbumOrder order(pool);
    std::vector<quint32> positionsOfAfter;
    for (qsizetype i = 0; after && i < pool.size(); ++i) {
        if (pool.at(i).id() == after->id)
            positionsOfAfter.push_back(quint32(i));
    }
    const auto everySong = [](qsizetype) { return true; };
    InOrderTaker taker(pool, excluding, after, count);
    return tracksAt(pool, walkRanks(order, startRank(order, pool, after, positionsOfAfter, everySong), everySong, taker));
}

QList<qsizetype> pickInOrderAt(qsizetype count, const QList<IndexedTrack> &songs, const SelectionIndex &index,
                               const SongBits &pool, const QSet<QString> &excluding,
                               const std::optional<Track> &after)
{
    if (count < 1 || pool.none())
        return {};
    const AlbumOrder &order = index.albumOrder(songs);
    const auto inPool = [&pool](qsizetype position) { return pool.test(position); };
    const qsizetype start =
        startRank(order, songs, after, after ? index.positionsOf(songs, after->id) : std::vector<quint32>(), inPool);
    InOrderTaker taker(songs, excluding, after, count);

    // Walking the whole order passes over the songs outside the pool: about count times
    // the library's share of the pool. A small pool is put in order by itself instead.
    const qsizetype members = pool.count();
    const double walked = double(count + excluding.size() + 1) * double(order.size()) / double(members);
    if (walked <= 4.0 * double(members))
        return walkRanks(order, start, inPool, taker);
    std::vector<quint32> ranks;
    ranks.reserve(size_t(members));
    pool.forEach([&](qsizetype position) { ranks.push_back(quint32(order.rankOf(position))); });
    std::sort(ranks.begin(), ranks.end());
    const auto first = size_t(std::lower_bound(ranks.cbegin(), ranks.cend(), quint32(start)) - ranks.cbegin());
    for (size_t step = 0; step < ranks.size(); ++step) {
        if (!taker.take(order.at(ranks[(first + step) % ranks.size()])))
            break;
    }
    return taker.result();
}

QList<Track> tracksAt(const QList<IndexedTrack> &songs, const QList<qsizetype> &positions)
{
    // The records and their texts lie all over memory, and copying a text writes its
    // count, which waits for its line. The lines are asked for first, all at once, so
    // that the copies do not wait for them one after another.
    for (const qsizetype position : positions)
        prefetchLine(&songs.at(position).track());
    for (const qsizetype position : positions) {
        const Track &track = songs.at(position).track();
        for (const QString *text : {&track.id, &track.title, &track.artist, &track.albumArtist, &track.album,
                                    &track.genre, &track.comment})
            // The count lies just before the characters.
            prefetchLineForWriting(reinterpret_cast<const char *>(text->constData()) - sizeof(QArrayData));
    }
    QList<Track> tracks;
    tracks.reserve(positions.size());
    for (const qsizetype position : positions)
        tracks.append(songs.at(position).track());
    return tracks;
}

QList<IndexedTrack> entriesAt(const QList<IndexedTrack> &songs, const QList<qsizetype> &positions)
{
    // The entries, then the shared blocks whose counts the copies raise, are asked for
    // all at once, so that the copies do not wait for them one after another.
    for (const qsizetype position : positions)
        prefetchLine(&songs.at(position));
    for (const qsizetype position : positions)
        prefetchLineForWriting(&songs.at(position).track());
    QList<IndexedTrack> entries;
    entries.reserve(positions.size());
    for (const qsizetype position : positions)
        entries.append(songs.at(position));
    return entries;
}

bool inAlbumOrder(const Track &first, const Track &second)
{
    return AlbumOrder::compare(first, second) < 0;
}

} // namespace QueueSelector
