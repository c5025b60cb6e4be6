/*
 * Builds a song catalogue in memory from the library's songs and seeded numbers, then answers ID
 * lookups and word searches over it. The constructor adds the library's twins with their other
 * takes first, then the invented artists, and last the similar-artist lists, which need the
 * complete artist list. Hashes map IDs and words to positions in the song and artist lists, so
 * those lists may only be appended to, never reordered. Once built, only the library list and the
 * media host change.
 */
#include "catalogdata.h"

#include "previewclip.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Salts of the seeded numbers: each kind of choice draws from its own sequence.
enum Salt : quint64 {
    // The values count up from 101, so a new salt belongs at the end: one put in the middle would
    // shift those after it and change the catalogue.
    songID = 101, artistID, duration, releaseYear, newYearRelease, liveTake, remaster, popularity,
    linkKind, inventedCount, inventedName, inventedSong, similarPick, isrc
};

const QStringList firstWords{u"Velvet"_s, u"Silver"_s, u"Midnight"_s, u"Paper"_s, u"Neon"_s, u"Hollow"_s,
                             u"Golden"_s, u"Northern"_s, u"Quiet"_s, u"Electric"_s, u"Wild"_s, u"Crystal"_s};
const QStringList secondWords{u"Harbours"_s, u"Lanterns"_s, u"Foxes"_s, u"Tides"_s, u"Engines"_s,
                              u"Orchards"_s, u"Signals"_s, u"Rivers"_s, u"Satellites"_s, u"Gardens"_s};
const QStringList titleWords{u"Blue"_s, u"Morning"_s, u"Falling"_s, u"Light"_s, u"Heart"_s, u"Road"_s,
                             u"Summer"_s, u"Echo"_s, u"Stone"_s, u"Fire"_s, u"Dream"_s, u"Window"_s};
const QStringList cities{u"Leeds"_s, u"Osaka"_s, u"Lyon"_s, u"Austin"_s, u"Bergen"_s};

// The remainder keeps the position in range: 27 in a list of 12 gives position 3. The list must
// not be empty, as its size is the divisor.
template<class List>
const auto &pick(const List &list, quint64 number)
{
    return list.at(qsizetype(number % quint64(list.size())));
}

} // namespace

// Decomposing splits an accented letter into its base letter and a mark, and the mark is then
// dropped, so "Café" gives "cafe". Text that leaves no a to z and no digit gives an empty list.
QStringList CatalogData::words(const QString &text)
{
    QString plain = text.normalized(QString::NormalizationForm_D).toLower();
    QString cleaned;
    cleaned.reserve(plain.size());
    for (QChar c : plain) {
        // Apostrophes and marks vanish without a gap, so "Don't" stays one word, "dont"; other
        // characters become spaces and part the words, as in "Blue-Road".
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            cleaned += c;
        else if (c == u'\'' || c == u'\u2019' || c.category() == QChar::Mark_NonSpacing)
            continue;
        else
            cleaned += u' ';
    }
    return cleaned.split(u' ', Qt::SkipEmptyParts);
}

// Numbers start in the range 1,000,000,000 to 1,899,999,999, and a taken one moves up to the next
// free. Songs and artists share the used IDs, so no ID names both. Which song gets the moved
// number depends on the order of calls.
QString CatalogData::newID(const QString &seedText, quint64 salt)
{
    quint64 number = 1'000'000'000 + WebLibrary::seeded(seedText, salt) % 900'000'000;
    while (m_usedIDs.contains(QString::number(number)))
        ++number;
    const QString id = QString::number(number);
    m_usedIDs.insert(id, true);
    return id;
}

// Gives the artist's ID and creates the artist on first sight. Names that differ only in case
// share one artist, which keeps the spelling seen first.
QString CatalogData::artistIDFor(const QString &name)
{
    const QString key = name.toLower();
    const auto known = m_artistByName.constFind(key);
    if (known != m_artistByName.constEnd())
        return *known;
    Artist artist{newID(key, artistID), name, {}, {}};
    m_artistByName.insert(key, artist.id);
    // The size before the append is the position the artist is about to take.
    m_artistIndex.insert(artist.id, m_artists.size());
    m_artists.append(artist);
    return artist.id;
}

// Expects the ID, name, artist and album to be set, and fills in the rest. The returned reference
// holds only until the next song is added, since the list may then move its contents.
CatalogData::Song &CatalogData::addSong(Song song)
{
    song.artistID = artistIDFor(song.artist);
    song.popularity = int(WebLibrary::seeded(song.id, popularity) % 1000);
    song.isrc = QStringLiteral("US") + QString::number(WebLibrary::seeded(song.id, isrc) % 10'000'000'000ull).rightJustified(10, u'0');
    const qsizetype index = m_songs.size();
    m_songIndex.insert(song.id, index);
    song.titleWords = words(song.name);
    song.words = words(song.name + u' ' + song.artist + u' ' + song.album);
    for (const QString &word : std::as_const(song.words)) {
        auto &postings = m_wordIndex[word];
        // A word can occur twice in one song, say in name and album. Positions only grow, so a
        // look at the last entry is enough to keep a song from being listed twice.
        if (postings.empty() || postings.back() != index)
            postings.push_back(index);
    }
    m_artists[m_artistIndex.value(song.artistID)].topSongs.append(song.id);
    m_songs.append(std::move(song));
    return m_songs.last();
}

CatalogData::CatalogData(const QList<WebSong> &library)
{
    for (const WebSong &w : library) {
        const quint64 n = WebLibrary::seeded(w.persistentID, releaseYear);
        // A library song without a year gets one from 1965 to 2019.
        const int year = w.year > 0 ? w.year : int(1965 + n % 55);
        // Some releases fall on the first of January: their year must not slip back a year
        // for a listener west of Greenwich.
        const bool newYear = WebLibrary::seeded(w.persistentID, newYearRelease) % 7 == 0;
        // The day stops at 28 so that the date exists in every month. With n = 100 and no library
        // year, this gives 2010-05-17.
        const QString date = newYear ? QStringLiteral("%1-01-01").arg(year)
                                     : QStringLiteral("%1-%2-%3").arg(year).arg(1 + n % 12, 2, 10, QLatin1Char('0')).arg(1 + n % 28, 2, 10, QLatin1Char('0'));
        // The twin runs 0 to 1,499 ms longer than the library song, so a comparison of the two
        // durations must allow for that.
        const qint64 ms = qint64(w.duration * 1000) + qint64(WebLibrary::seeded(w.persistentID, duration) % 1500);
        Song twin{newID(w.persistentID, songID), w.name, w.artist, {}, w.album, w.genre, date, ms, {}, 0, w.persistentID, {}, {}};
        m_twins.insert(w.persistentID, addSong(twin).id);
        const quint64 live = WebLibrary::seeded(w.persistentID, liveTake);
        // One number decides on the live take and picks its city: 8 divides by 4 and gives
        // position 3, Austin. These takes leave twinOf empty, as only the twin stands for the
        // library song.
        if (live % 4 == 0) {
            addSong({newID(w.persistentID + u"live", songID), w.name + QStringLiteral(" (Live)"), w.artist, {},
                     QStringLiteral("Live at ") + pick(cities, live), w.genre, QStringLiteral("%1-06-15").arg(year + 3),
                     ms + 25'000, {}, 0, {}, {}, {}});
        }
        if (WebLibrary::seeded(w.persistentID, remaster) % 6 == 0) {
            addSong({newID(w.persistentID + u"remaster", songID),
                     w.name + QStringLiteral(" (Remastered %1)").arg(year + 25), w.artist, {},
                     w.album + QStringLiteral(" (Remastered)"), w.genre, QStringLiteral("%1-03-10").arg(year + 25), ms,
                     {}, 0, {}, {}, {}});
        }
        // Of the values 0 to 19, those below 15 give both IDs, 15 and 16 the catalogue ID only,
        // and 17 to 19 no link.
        const quint64 kind = WebLibrary::seeded(w.persistentID, linkKind) % 20;
        m_library.append({w.persistentID, w.name, w.artist, w.album, qint64(w.duration * 1000),
                          kind < 17 ? m_twins.value(w.persistentID) : QString(), kind < 15});
    }
    // Artists the library does not hold, each with songs of its own.
    const int libraryArtists = int(m_artists.size());
    const int invented = std::max(24, libraryArtists / 2);
    for (int i = 0; i < invented; ++i) {
        const quint64 n = WebLibrary::seeded(QString::number(i), inventedName);
        // The two word lists make 120 names, so a number is added from the 121st on. Should two
        // draws give the same name before that, artistIDFor() puts their songs under one artist.
        const QString name = QStringLiteral("The ") + pick(firstWords, n) + u' ' + pick(secondWords, n / 13)
            + (i >= firstWords.size() * secondWords.size() ? QStringLiteral(" %1").arg(i) : QString());
        const int count = 6 + int(WebLibrary::seeded(name, inventedCount) % 10);
        for (int s = 0; s < count; ++s) {
            const quint64 t = WebLibrary::seeded(name + QString::number(s), inventedSong);
            addSong({newID(name + QString::number(s), songID), pick(titleWords, t) + u' ' + pick(titleWords, t / 17),
                     name, {}, name + QStringLiteral(" Sessions"), QStringLiteral("Indie"),
                     QStringLiteral("%1-09-20").arg(1990 + t % 30), qint64(150'000 + t % 120'000), {}, 0, {}, {}, {}});
        }
    }
    // Rings: every artist's similar artists, drawn from all artists, the library's own
    // among them, so a walk reaches songs the library lacks and songs it has.
    const qsizetype all = m_artists.size();
    for (Artist &artist : m_artists) {
        QStringList similar;
        // k counts on past rejected draws, so each try draws a new number. The target stops at all
        // - 1 because an artist is not its own neighbour: with 10 artists it is 9.
        for (int k = 0; similar.size() < std::min<qsizetype>(25, all - 1); ++k) {
            const Artist &other = m_artists.at(qsizetype(WebLibrary::seeded(artist.id + QString::number(k), similarPick) % quint64(all)));
            if (other.id != artist.id && !similar.contains(other.id))
                similar.append(other.id);
        }
        artist.similar = similar;
        std::ranges::stable_sort(artist.topSongs, [this](const QString &a, const QString &b) {
            return song(a)->popularity > song(b)->popularity;
        });
    }
}

// Null for an unknown ID. The pointer stays good after construction, as no song is added from then
// on.
const CatalogData::Song *CatalogData::song(const QString &id) const
{
    const auto found = m_songIndex.constFind(id);
    return found == m_songIndex.constEnd() ? nullptr : &m_songs.at(*found);
}

const CatalogData::Artist *CatalogData::artist(const QString &id) const
{
    const auto found = m_artistIndex.constFind(id);
    return found == m_artistIndex.constEnd() ? nullptr : &m_artists.at(*found);
}

// Whole words must match: "lant" does not find "Lanterns". Only the songs of the term's rarest
// word are checked, so if "blue" has 40 songs and "road" 12, it looks at 12. One unknown word ends
// the search with nothing.
QList<const CatalogData::Song *> CatalogData::search(const QString &term) const
{
    const QStringList wanted = words(term);
    if (wanted.isEmpty())
        return {};
    const std::vector<qsizetype> *rarest = nullptr;
    for (const QString &word : wanted) {
        const auto found = m_wordIndex.constFind(word);
        if (found == m_wordIndex.constEnd())
            return {};
        if (!rarest || found->size() < rarest->size())
            rarest = &*found;
    }
    QList<const Song *> result;
    for (qsizetype index : *rarest) {
        const Song &s = m_songs.at(index);
        if (std::ranges::all_of(wanted, [&s](const QString &w) { return s.words.contains(w); }))
            result.append(&s);
    }
    // Songs whose title holds more of the term first, then the most played.
    const auto titleHits = [&wanted](const Song *s) {
        return std::ranges::count_if(wanted, [s](const QString &w) { return s->titleWords.contains(w); });
    };
    // Equal songs keep their catalogue order, so the same term gives the same order each time and
    // pages cut from it by offset fit together.
    std::ranges::stable_sort(result, [&](const Song *a, const Song *b) {
        const auto ha = titleHits(a), hb = titleHits(b);
        return ha != hb ? ha > hb : a->popularity > b->popularity;
    });
    return result;
}

// The new entry is linked by catalogue ID only. It goes at the end, which leaves the positions of
// earlier entries unchanged, and adding a song twice gives two entries.
void CatalogData::addToLibrary(const Song &song)
{
    m_library.append({{}, song.name, song.artist, song.album, song.durationMs, song.id, false});
}

QJsonObject CatalogData::resource(const Song &song, const QString &storefront) const
{
    // {w} and {h} stay in the address for the client to fill in, as arg() replaces only the
    // numbered markers.
    const QString artwork = m_mediaHost.isEmpty()
                                ? QStringLiteral("https://is1-ssl.mzstatic.com/image/thumb/%1/{w}x{h}bb.jpg").arg(song.id)
                                : QStringLiteral("http://%1/artwork/%2/{w}x{h}bb.jpg").arg(m_mediaHost, song.id);
    const QString preview = m_mediaHost.isEmpty()
                                ? QStringLiteral("https://audio-ssl.itunes.apple.com/preview/%1.m4a").arg(song.id)
                                : QStringLiteral("http://%1/catalog/preview/%2.%3")
                                      .arg(m_mediaHost, song.id, PreviewClip::clip().extension);
    const QJsonObject attributes{
        {QStringLiteral("name"), song.name},
        {QStringLiteral("artistName"), song.artist},
        {QStringLiteral("albumName"), song.album},
        {QStringLiteral("durationInMillis"), double(song.durationMs)},
        {QStringLiteral("releaseDate"), song.releaseDate},
        {QStringLiteral("isrc"), song.isrc},
        {QStringLiteral("genreNames"), QJsonArray{song.genre.isEmpty() ? QStringLiteral("Pop") : song.genre, QStringLiteral("Music")}},
        {QStringLiteral("url"), QStringLiteral("https://music.apple.com/%1/song/%2").arg(storefront, song.id)},
        {QStringLiteral("artwork"), QJsonObject{{QStringLiteral("width"), 1400}, {QStringLiteral("height"), 1400},
                                               {QStringLiteral("url"), artwork}}},
        {QStringLiteral("previews"), QJsonArray{QJsonObject{{QStringLiteral("url"), preview}}}},
    };
    return {{QStringLiteral("id"), song.id},
            {QStringLiteral("type"), QStringLiteral("songs")},
            {QStringLiteral("href"), QStringLiteral("/v1/catalog/%1/songs/%2").arg(storefront, song.id)},
            {QStringLiteral("attributes"), attributes}};
}
