#include "albumorder.h"

#include "songtable.h"
#include "textnumbers.h"
#include "textrules.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>

namespace {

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

const QString &artistOf(const Track &song)
{
    return song.albumArtist.isEmpty() ? song.artist : song.albumArtist;
}

// A song's place in album order, its texts prepared once.
struct AlbumKey
{
    SortText artist;
    SortText album;
    qint64 disc = 0;
    qint64 track = 0;
    SortText title;

    explicit AlbumKey(const Track &song)
        : artist(artistOf(song))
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

// Album order's comparisons by name, for AlbumOrder's members (whose own compare() hides
// the ones found by argument).
std::strong_ordering keyOrder(const AlbumKey &a, const AlbumKey &b)
{
    return compare(a, b);
}

std::strong_ordering textOrder(const SortText &a, const SortText &b)
{
    return compare(a, b);
}

// The texts are ranked by byte keys laid out in one buffer: each code unit of the
// lowercased, composed text as its rank (TextRules::codePointRank) in UTF-8's layout, whose
// byte order is the order of the numbers it holds, so plain ASCII stays one byte a letter.
// The first eight bytes, kept with each text, decide most comparisons without the buffer.
void appendSortBytes(std::string &bytes, QStringView text)
{
    const bool ascii = QtPrivate::isAscii(text);
    const QString composed = ascii ? QString() : TextRules::composed(text.toString().toLower());
    const QStringView prepared = ascii ? text : QStringView(composed);
    for (const QChar c : prepared) {
        const char16_t unit = c.unicode();
        const auto rank = unsigned(ascii ? (unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit)
                                         : TextRules::codePointRank(unit));
        if (rank < 0x80) {
            bytes.push_back(char(rank));
        } else if (rank < 0x800) {
            bytes.push_back(char(0xC0 | (rank >> 6)));
            bytes.push_back(char(0x80 | (rank & 0x3F)));
        } else {
            bytes.push_back(char(0xE0 | (rank >> 12)));
            bytes.push_back(char(0x80 | ((rank >> 6) & 0x3F)));
            bytes.push_back(char(0x80 | (rank & 0x3F)));
        }
    }
}

// The rank of each distinct text of one field, so that songs compare by number: a
// library repeats its artists and albums many times, and sorting the texts once is far
// cheaper than comparing them at every step of sorting the songs. Equal texts share a rank.
std::vector<quint32> ranksOf(const TextNumbers &texts)
{
    struct Key
    {
        quint64 prefix;
        quint32 at;
        quint32 size;
        quint32 number;
    };
    std::string bytes;
    std::vector<Key> keys;
    keys.reserve(size_t(texts.size()));
    for (quint32 n = 0; n < quint32(texts.size()); ++n) {
        const auto at = quint32(bytes.size());
        appendSortBytes(bytes, texts.text(n));
        const auto size = quint32(bytes.size() - at);
        quint64 prefix = 0;
        for (quint32 i = 0; i < 8; ++i)
            prefix = (prefix << 8) | (i < size ? quint8(bytes[at + i]) : 0);
        keys.push_back({prefix, at, size, n});
    }
    const auto order = [&bytes](const Key &a, const Key &b) {
        if (a.prefix != b.prefix)
            return a.prefix <=> b.prefix;
        return std::string_view(bytes).substr(a.at, a.size) <=> std::string_view(bytes).substr(b.at, b.size);
    };
    std::sort(keys.begin(), keys.end(), [&order](const Key &a, const Key &b) { return order(a, b) < 0; });
    std::vector<quint32> rank(keys.size());
    quint32 current = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && order(keys[i - 1], keys[i]) != 0)
            ++current;
        rank[keys[i].number] = current;
    }
    return rank;
}

} // namespace

AlbumOrder::AlbumOrder(const QList<IndexedTrack> &songs)
{
    struct Entry
    {
        quint32 artist;
        quint32 album;
        qint64 disc;
        qint64 track;
        quint32 position;
    };
    TextNumbers artists;
    TextNumbers albums;
    std::vector<Entry> entries;
    entries.reserve(size_t(songs.size()));
    // Each song's record and texts lie elsewhere in memory: loading them a few songs ahead
    // hides most of the waiting.
    constexpr qsizetype ahead = 8;
    for (qsizetype p = 0; p < songs.size(); ++p) {
        if (p + 2 * ahead < songs.size())
            prefetchLine(&songs.at(p + 2 * ahead).track());
        if (p + ahead < songs.size()) {
            const Track &next = songs.at(p + ahead).track();
            prefetchLine(artistOf(next).constData());
            prefetchLine(next.album.constData());
        }
        const Track &song = songs.at(p).track();
        entries.push_back({artists.numberOf(artistOf(song)), albums.numberOf(song.album), song.discNumber,
                           song.trackNumber, quint32(p)});
    }
    const std::vector<quint32> artistRank = ranksOf(artists);
    const std::vector<quint32> albumRank = ranksOf(albums);
    for (Entry &entry : entries) {
        entry.artist = artistRank[entry.artist];
        entry.album = albumRank[entry.album];
    }
    const auto sameUpToTitle = [](const Entry &a, const Entry &b) {
        return a.artist == b.artist && a.album == b.album && a.disc == b.disc && a.track == b.track;
    };
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return std::tie(a.artist, a.album, a.disc, a.track, a.position)
            < std::tie(b.artist, b.album, b.disc, b.track, b.position);
    });
    // Titles decide only between songs equal in the other keys; the sort keeps them in
    // list order, and the stable sort by title keeps that order among equal titles.
    for (auto run = entries.begin(); run != entries.end();) {
        const auto end = std::find_if_not(run, entries.end(), [&](const Entry &e) { return sameUpToTitle(*run, e); });
        if (end - run > 1) {
            std::vector<std::pair<SortText, Entry>> titled;
            titled.reserve(size_t(end - run));
            for (auto it = run; it != end; ++it)
                titled.emplace_back(SortText(songs.at(it->position).track().title), *it);
            std::stable_sort(titled.begin(), titled.end(),
                             [](const auto &a, const auto &b) { return textOrder(a.first, b.first) < 0; });
            std::transform(titled.cbegin(), titled.cend(), run, [](const auto &t) { return t.second; });
        }
        run = end;
    }
    m_order.reserve(entries.size());
    for (const Entry &entry : entries)
        m_order.push_back(entry.position);
    m_rank.resize(m_order.size());
    renumberFrom(0);
}

qsizetype AlbumOrder::firstAfter(const QList<IndexedTrack> &songs, const Track &track) const
{
    const AlbumKey key(track);
    const auto after = std::partition_point(m_order.cbegin(), m_order.cend(), [&](quint32 position) {
        return keyOrder(AlbumKey(songs.at(position).track()), key) <= 0;
    });
    return after - m_order.cbegin();
}

void AlbumOrder::update(const QList<IndexedTrack> &songs, qsizetype position)
{
    const auto p = quint32(position);
    size_t firstMoved = m_order.size();
    if (size_t(position) < m_rank.size()) {
        firstMoved = m_rank[p];
        m_order.erase(m_order.begin() + qsizetype(firstMoved));
    } else {
        m_rank.push_back(0);
    }
    // Equal songs keep list order: the song goes after the equal ones before it in the
    // list and before those after it.
    const AlbumKey key(songs.at(position).track());
    const auto place = std::partition_point(m_order.cbegin(), m_order.cend(), [&](quint32 other) {
        const auto order = keyOrder(AlbumKey(songs.at(other).track()), key);
        return order != 0 ? order < 0 : other < p;
    });
    const auto rank = size_t(place - m_order.cbegin());
    m_order.insert(m_order.begin() + qsizetype(rank), p);
    renumberFrom(std::min(firstMoved, rank));
}

void AlbumOrder::renumberFrom(size_t rank)
{
    for (size_t r = rank; r < m_order.size(); ++r)
        m_rank[m_order[r]] = quint32(r);
}

std::strong_ordering AlbumOrder::compare(const Track &first, const Track &second)
{
    return keyOrder(AlbumKey(first), AlbumKey(second));
}
