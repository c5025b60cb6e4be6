#include "queueselector.h"

#include "albumorder.h"
#include "selectionindex.h"
#include "songbits.h"

#include <QHash>

#include <algorithm>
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

// The artists of the last `window` picks, counted so that one can leave as another comes.
template<typename Artist>
class ArtistWindow
{
public:
    ArtistWindow(const QList<Artist> &recent, qsizetype window) : m_window(std::max<qsizetype>(window, 0))
    {
        for (const Artist &artist : recent)
            push(artist);
    }

    bool contains(const Artist &artist) const { return m_inWindow.contains(artist); }

    void push(const Artist &artist)
    {
        if (m_window == 0)
            return;
        m_running.append(artist);
        ++m_inWindow[artist];
        if (m_running.size() > m_window) {
            const Artist &leaving = m_running.at(m_running.size() - 1 - m_window);
            const auto it = m_inWindow.find(leaving);
            if (--*it == 0)
                m_inWindow.erase(it);
        }
    }

private:
    qsizetype m_window;
    QList<Artist> m_running;
    QHash<Artist, int> m_inWindow;
};

// Positions 0 to size - 1 in a uniformly random order, drawn only as far as the pick
// needs it: a Fisher-Yates shuffle done one position at a time, which keeps only the
// positions it has moved. A pick of 100 from a large pool looks at a few hundred songs,
// not at all of them.
class LazyShuffle
{
public:
    LazyShuffle(qsizetype size, const detail::Draw &draw) : m_size(size_t(size)), m_draw(draw) {}

    // The position at shuffled place `place`, or nothing past the end.
    std::optional<quint32> at(size_t place)
    {
        if (place >= m_size)
            return std::nullopt;
        while (m_revealed.size() <= place) {
            const size_t next = m_revealed.size();
            const auto pick = quint32(next + m_draw(quint32(m_size - next)));
            // The position at `pick` moves to `next`, the one at `next` to `pick`.
            const quint32 drawn = m_moved.value(pick, pick);
            m_moved.insert(pick, m_moved.value(quint32(next), quint32(next)));
            m_revealed.push_back(drawn);
        }
        return m_revealed[place];
    }

private:
    size_t m_size;
    const detail::Draw &m_draw;
    std::vector<quint32> m_revealed;
    QHash<quint32, quint32> m_moved;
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

// The candidates of the chosen tier of a pool of positions, in shuffled order: the tiers
// are worked out by set algebra, and the shuffle draws ranks within the tier.
class PositionCandidates
{
public:
    using Artist = quint32;

    PositionCandidates(const SelectionIndex &index, const SongBits &pool, const AvoidingPositions &avoiding,
                       const detail::Draw &draw)
        : m_index(index), m_tier(freshestTier(pool, avoiding)), m_rank(m_tier)
        , m_shuffle(m_rank.count(), draw)
    {
    }

    QList<Artist> artists(const QStringList &texts) const { return m_index.artistNumbers(texts); }

    bool reach(size_t index)
    {
        while (m_positions.size() <= index) {
            const auto place = m_shuffle.at(m_positions.size());
            if (!place)
                return false;
            m_positions.push_back(quint32(m_rank.select(*place)));
        }
        return true;
    }

    // Only a library that holds a song twice can offer an ID already chosen.
    bool repeats(size_t index) const
    {
        return m_index.hasDuplicateIDs() && m_chosenFirsts.contains(m_index.firstWithSameID(m_positions[index]));
    }

    Artist artist(size_t index) const { return m_index.artistAt(m_positions[index]); }

    qsizetype choose(size_t index)
    {
        const quint32 position = m_positions[index];
        if (m_index.hasDuplicateIDs())
            m_chosenFirsts.insert(m_index.firstWithSameID(position));
        return position;
    }

private:
    // The pool without A; without B as well when any song is left; and without C too,
    // again when any song is left.
    static SongBits freshestTier(const SongBits &pool, const AvoidingPositions &avoiding)
    {
        SongBits tier = pool;
        if (avoiding[0])
            tier.subtract(*avoiding[0]);
        for (size_t set = 1; set < avoiding.size(); ++set) {
            if (!avoiding[set])
                continue;
            SongBits fresher = tier;
            fresher.subtract(*avoiding[set]);
            if (fresher.none())
                break;
            tier = std::move(fresher);
        }
        return tier;
    }

    const SelectionIndex &m_index;
    const SongBits m_tier;
    const SongBitsRank m_rank;
    LazyShuffle m_shuffle;
    std::vector<quint32> m_positions;
    QSet<qsizetype> m_chosenFirsts;
};

// The pick itself: until count songs are chosen, the first candidate in shuffled order
// whose artist is outside the window, else the first candidate at all. Gives what the
// candidates give for a chosen song: its record, or its position.
template<typename Candidates>
auto pickFrom(qsizetype count, Candidates &candidates, const QStringList &recentArtists, qsizetype artistWindow)
{
    QList<std::remove_cvref_t<decltype(candidates.choose(0))>> result;
    ArtistWindow<typename Candidates::Artist> window(candidates.artists(recentArtists), artistWindow);
    std::vector<bool> taken; // by candidate index: chosen, or its ID already was
    size_t firstOpen = 0;    // every candidate before it is taken

    while (result.size() < count) {
        std::optional<size_t> pick;
        std::optional<size_t> fallback;
        for (size_t i = firstOpen; candidates.reach(i); ++i) {
            if (taken.size() <= i)
                taken.resize(i + 1, false);
            if (taken[i])
                continue;
            if (candidates.repeats(i)) {
                taken[i] = true;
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

        taken[*pick] = true;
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

QList<qsizetype> pickRandomAt(qsizetype count, const SelectionIndex &index, const SongBits &pool,
                             const AvoidingPositions &avoiding, const QStringList &recentArtists,
                             qsizetype artistWindow, const Draw &draw)
{
    if (count < 1 || pool.none())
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
    QList<Track> tracks;
    tracks.reserve(positions.size());
    for (const qsizetype position : positions)
        tracks.append(songs.at(position).track());
    return tracks;
}

bool inAlbumOrder(const Track &first, const Track &second)
{
    return AlbumOrder::compare(first, second) < 0;
}

} // namespace QueueSelector
