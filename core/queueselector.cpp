#include "queueselector.h"

#include "textrules.h"

#include <QHash>

#include <algorithm>
#include <compare>
#include <numeric>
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

QString artistKey(const QString &artist)
{
    return TextRules::composed(artist.toLower());
}

// The artists of the last `window` picks, counted so that one can leave as another comes.
class ArtistWindow
{
public:
    ArtistWindow(const QStringList &recent, qsizetype window) : m_window(std::max<qsizetype>(window, 0))
    {
        for (const QString &artist : recent)
            push(artistKey(artist));
    }

    bool contains(const QString &key) const { return m_inWindow.contains(key); }

    void push(const QString &key)
    {
        if (m_window == 0)
            return;
        m_running.append(key);
        ++m_inWindow[key];
        if (m_running.size() > m_window) {
            const QString &leaving = m_running.at(m_running.size() - 1 - m_window);
            const auto it = m_inWindow.find(leaving);
            if (--*it == 0)
                m_inWindow.erase(it);
        }
    }

private:
    qsizetype m_window;
    QStringList m_running;
    QHash<QString, int> m_inWindow;
};

// The pool in a uniformly random order, drawn only as far as the pick needs it: a
// Fisher-Yates shuffle done one position at a time. A pick of 100 from a large pool
// looks at a few hundred songs, not at all of them.
class LazyShuffle
{
public:
    LazyShuffle(qsizetype size, const detail::Draw &draw) : m_order(size_t(size)), m_draw(draw)
    {
        std::iota(m_order.begin(), m_order.end(), quint32(0));
    }

    // The pool index at shuffled position `position`, or nothing past the end.
    std::optional<quint32> at(size_t position)
    {
        if (position >= m_order.size())
            return std::nullopt;
        while (m_drawn <= position) {
            const size_t pick = m_drawn + m_draw(quint32(m_order.size() - m_drawn));
            std::swap(m_order[m_drawn], m_order[pick]);
            ++m_drawn;
        }
        return m_order[position];
    }

private:
    std::vector<quint32> m_order;
    size_t m_drawn = 0;
    const detail::Draw &m_draw;
};

// The candidates of the chosen tier in shuffled order, with their artist keys.
class Candidates
{
public:
    Candidates(const QList<IndexedTrack> &pool, const Avoiding &avoiding, const detail::Draw &draw)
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

    const IndexedTrack &song(size_t index) const { return m_pool.at(m_entries[index].poolIndex); }

    const QString &artist(size_t index)
    {
        Entry &entry = m_entries[index];
        if (!entry.hasArtist) {
            entry.artist = artistKey(song(index).track().artist);
            entry.hasArtist = true;
        }
        return entry.artist;
    }

private:
    struct Entry
    {
        quint32 poolIndex;
        QString artist;
        bool hasArtist;
    };

    const QList<IndexedTrack> &m_pool;
    const Avoiding &m_avoiding;
    LazyShuffle m_shuffle;
    std::vector<quint8> m_levels;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
    int m_tier = 0;
};

// A text as album order compares it: lowercased, canonically composed, by code point.
// Plain ASCII (most titles) is kept as it is and lowered letter by letter while comparing;
// anything else is prepared once.
class SortText
{
public:
    explicit SortText(const QString &text)
        : m_ascii(QtPrivate::isAscii(QStringView(text)))
        , m_text(m_ascii ? text : TextRules::composed(text.toLower()))
    {
    }

    friend std::strong_ordering compare(const SortText &a, const SortText &b)
    {
        const qsizetype n = std::min(a.m_text.size(), b.m_text.size());
        for (qsizetype i = 0; i < n; ++i) {
            const int x = a.rank(i);
            const int y = b.rank(i);
            if (x != y)
                return x <=> y;
        }
        return a.m_text.size() <=> b.m_text.size();
    }

private:
    // The code unit at i, lowered when ASCII, ranked so that code-unit order becomes
    // code-point order.
    int rank(qsizetype i) const
    {
        const char16_t unit = m_text.at(i).unicode();
        if (m_ascii)
            return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
        return TextRules::codePointRank(unit);
    }

    bool m_ascii;
    QString m_text;
};

// A song's place in album order, its texts prepared once.
struct AlbumKey
{
    SortText artist;
    SortText album;
    qint64 disc = 0;
    qint64 track = 0;
    SortText title;

    explicit AlbumKey(const Track &song)
        : artist(song.albumArtist.isEmpty() ? song.artist : song.albumArtist)
        , album(song.album)
        , disc(song.discNumber)
        , track(song.trackNumber)
        , title(song.title)
    {
    }

    friend std::strong_ordering compare(const AlbumKey &a, const AlbumKey &b)
    {
        if (const auto order = compare(a.artist, b.artist); order != 0)
            return order;
        if (const auto order = compare(a.album, b.album); order != 0)
            return order;
        if (a.disc != b.disc)
            return a.disc <=> b.disc;
        if (a.track != b.track)
            return a.track <=> b.track;
        return compare(a.title, b.title);
    }
};

// Appends to result, in album order, the songs at `positions` that are neither excluded
// nor `skipID`, until it holds count songs. A heap gives the songs in order one at a time,
// so only as many are ordered as are taken.
void takeInOrder(std::vector<qsizetype> &positions, const std::vector<AlbumKey> &keys,
                 const QList<IndexedTrack> &pool, const QSet<QString> &excluding,
                 const QString &skipID, qsizetype count, QList<Track> &result)
{
    // Songs equal in album order keep their pool order.
    const auto later = [&keys](qsizetype a, qsizetype b) {
        const auto order = compare(keys[size_t(a)], keys[size_t(b)]);
        return order != 0 ? order > 0 : a > b;
    };
    std::make_heap(positions.begin(), positions.end(), later);
    auto end = positions.end();
    while (end != positions.begin() && result.size() < count) {
        std::pop_heap(positions.begin(), end, later);
        --end;
        const Track &track = pool.at(*end).track();
        if (!excluding.contains(track.id) && track.id != skipID)
            result.append(track);
    }
}

} // namespace

namespace detail {

QList<Track> pickRandom(qsizetype count, const QList<IndexedTrack> &pool, const Avoiding &avoiding,
                        const QStringList &recentArtists, qsizetype artistWindow, const Draw &draw)
{
    QList<Track> result;
    if (count < 1 || pool.isEmpty())
        return result;

    Candidates candidates(pool, avoiding, draw);
    ArtistWindow window(recentArtists, artistWindow);
    QSet<QString> chosenIds;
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
            if (chosenIds.contains(candidates.song(i).id())) {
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
        const IndexedTrack &song = candidates.song(*pick);
        chosenIds.insert(song.id());
        window.push(candidates.artist(*pick));
        result.append(song.track());
    }
    return result;
}

} // namespace detail

QList<Track> pickInOrder(qsizetype count, const QList<IndexedTrack> &pool,
                         const QSet<QString> &excluding, const std::optional<Track> &after)
{
    QList<Track> result;
    if (count < 1 || pool.isEmpty())
        return result;

    std::vector<AlbumKey> keys;
    keys.reserve(size_t(pool.size()));
    for (const IndexedTrack &song : pool)
        keys.emplace_back(song.track());

    // The walk starts right after `after`: at the song itself when it is in the pool (the
    // first of them in album order, should it be there twice), else where it would sort.
    // Everything from there to the end comes first, then the walk wraps round.
    const auto startsAfter = [&]() -> std::function<bool(qsizetype)> {
        if (!after)
            return [](qsizetype) { return true; };
        std::optional<qsizetype> self;
        for (qsizetype i = 0; i < pool.size(); ++i) {
            if (pool.at(i).id() == after->id
                && (!self || std::is_lt(compare(keys[size_t(i)], keys[size_t(*self)]))))
                self = i;
        }
        if (self) {
            return [&keys, self = *self](qsizetype i) {
                const auto order = compare(keys[size_t(i)], keys[size_t(self)]);
                return order != 0 ? order > 0 : i > self;
            };
        }
        return [&keys, afterKey = AlbumKey(*after)](qsizetype i) {
            return compare(keys[size_t(i)], afterKey) > 0;
        };
    }();

    std::vector<qsizetype> upcoming;
    std::vector<qsizetype> wrapped;
    for (qsizetype i = 0; i < pool.size(); ++i)
        (startsAfter(i) ? upcoming : wrapped).push_back(i);

    const QString skipID = after ? after->id : QString();
    takeInOrder(upcoming, keys, pool, excluding, skipID, count, result);
    takeInOrder(wrapped, keys, pool, excluding, skipID, count, result);
    return result;
}

bool inAlbumOrder(const Track &first, const Track &second)
{
    return compare(AlbumKey(first), AlbumKey(second)) < 0;
}

} // namespace QueueSelector
