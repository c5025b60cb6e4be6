/*
 * Collects the music around one seed song in two ways: neighbourhood gives the starting picture,
 * similarArtistSongs the rings after it. Both read the seed with songWithArtists, take its first
 * listed artist as the main one and let directSimilar page out the similar artists. More distant
 * artists come from the similar lists of those direct ones, and top songs are then fetched for
 * many artists at once. One failed top-songs look-up fails neighbourhood, while similarArtistSongs
 * just leaves that artist out. No position is remembered between calls, so the caller passes the
 * ring number and the artists to skip.
 */
#include "applemusiccatalog.h"

#include "catalogerror.h"
#include "discoverkeys.h"

#include <algorithm>
#include <memory>
#include <vector>

// The walks around a seed song: its artist, the artists the catalogue lists as similar,
// and the rings beyond them.

namespace {

constexpr int secondRingCap = 15;
constexpr int secondRingFrom = 3; // the closest direct similar artists asked for theirs
constexpr int innerArtists = 10;
constexpr int windowSize = 5;
constexpr int takenPerWindowArtist = 6;
// The inner look-ups hold positions 0 to 10, so counting from 100 sorts the outer artists behind
// them.
constexpr int outerPositions = 100;

QString idOf(const QJsonValue &resource) { return resource.toObject().value(QLatin1StringView("id")).toString(); }

QString nameOf(const QJsonValue &resource)
{
    return resource.toObject().value(QLatin1StringView("attributes")).toObject().value(QLatin1StringView("name")).toString();
}

// One artist to fetch songs for, with its place in the answer.
struct WorkItem
{
    int position = 0;
    QJsonValue artist;
    int hop = 1;
    std::optional<QString> via;
};

// What the concurrent look-ups of one call share: the first error to arrive.
struct Gathering
{
    std::optional<CatalogError> firstError;
};

} // namespace

// A malformed ID throws the same error type as a failed request, so the callers that skip an
// unreachable artist skip this one too.
QCoro::Task<AppleMusicCatalog::Page> AppleMusicCatalog::artistView(QString artistID, QString view)
{
    // IDs from replies go into a path only when they are digits.
    if (!CatalogSong::isCatalogID(artistID))
        throw CatalogError(CatalogError::Kind::badID);
    const QList<QPair<QString, QString>> none;
    const QString path = catalogPath(QStringLiteral("artists/%1/view/%2").arg(artistID, view));
    const QJsonObject object = co_await getJson(path, none);
    co_return pageOf(object);
}

QCoro::Task<std::pair<AppleMusicCatalog::Page, AppleMusicCatalog::Page>> AppleMusicCatalog::artistWithViews(QString artistID)
{
    if (!CatalogSong::isCatalogID(artistID))
        throw CatalogError(CatalogError::Kind::badID);
    const QList<QPair<QString, QString>> query{{QStringLiteral("views"), QStringLiteral("similar-artists,top-songs")}};
    const QString path = catalogPath(QStringLiteral("artists/") + artistID);
    const QJsonObject object = co_await getJson(path, query);
    // A reply without data is no error here: first() of an empty array is an undefined value,
    // every step after it gives an empty object, and both pages are read from that.
    const QJsonObject views = object.value(QLatin1StringView("data"))
                                  .toArray()
                                  .first()
                                  .toObject()
                                  .value(QLatin1StringView("views"))
                                  .toObject();
    co_return std::pair{pageOf(views.value(QLatin1StringView("similar-artists")).toObject()),
                        pageOf(views.value(QLatin1StringView("top-songs")).toObject())};
}

// Pages are reached only by following the next links, so page 2 takes three requests in turn,
// while page 0 takes one. A failure on the way gives nothing, not the last page reached, which the
// caller would take for the page it asked for.
QCoro::Task<std::optional<QList<CatalogSong>>> AppleMusicCatalog::topSongsPage(QString artistID, int page)
{
    Page current;
    try {
        const QString view = QStringLiteral("top-songs");
        current = co_await artistView(artistID, view);
    } catch (const CatalogError &) {
        co_return std::nullopt;
    }
    for (int number = 0; number < page; ++number) {
        auto next = co_await nextPage(current);
        if (!next)
            co_return std::nullopt;
        current = std::move(*next);
    }
    co_return CatalogSong::listFrom(current.data);
}

QCoro::Task<std::optional<QJsonObject>> AppleMusicCatalog::songWithArtists(QString seedID)
{
    if (!CatalogSong::isCatalogID(seedID))
        co_return std::nullopt;
    try {
        const QList<QPair<QString, QString>> query{{QStringLiteral("include"), QStringLiteral("artists")}};
        const QString path = catalogPath(QStringLiteral("songs/") + seedID);
        const QJsonObject object = co_await getJson(path, query);
        const QJsonArray data = object.value(QLatin1StringView("data")).toArray();
        if (data.isEmpty())
            co_return std::nullopt;
        co_return data.first().toObject();
    } catch (const CatalogError &error) {
        // Only a 404 means that there is no such song. Other failures, such as missing tokens or a
        // lost connection, go on to the caller, who would otherwise take them for an unknown seed.
        if (error.kind() != CatalogError::Kind::refused || error.status() != 404)
            throw;
    }
    co_return std::nullopt;
}

// Takes whole pages until there are enough, then cuts the surplus: with pages of 20 and a limit of
// 25 it reads two and drops the last 15. When paging stops early, the shorter list is the answer.
// The limit must not be negative, or the trimming loop would never end.
QCoro::Task<QJsonArray> AppleMusicCatalog::directSimilar(Page first, int limit)
{
    QJsonArray artists = first.data;
    Page last = std::move(first);
    while (artists.size() < limit) {
        auto next = co_await nextPage(last);
        if (!next)
            break;
        for (const QJsonValue &artist : std::as_const(next->data))
            artists.append(artist);
        last = std::move(*next);
    }
    while (artists.size() > limit)
        artists.removeLast();
    co_return artists;
}

namespace {

QJsonArray artistsOf(const QJsonObject &song)
{
    return song.value(QLatin1StringView("relationships"))
        .toObject()
        .value(QLatin1StringView("artists"))
        .toObject()
        .value(QLatin1StringView("data"))
        .toArray();
}

} // namespace

QCoro::Task<std::optional<AppleMusicCatalog::SeedNeighbourhood>> AppleMusicCatalog::neighbourhood(QString seedID, int limit)
{
    const auto song = co_await songWithArtists(seedID);
    if (!song)
        co_return std::nullopt;
    SeedNeighbourhood result{CatalogSong::fromResource(*song), std::nullopt, {}};
    const QJsonArray artists = artistsOf(*song);
    if (artists.isEmpty())
        co_return result;
    const QJsonValue main = artists.first();
    const QString mainID = idOf(main);
    const std::pair<Page, Page> views = co_await artistWithViews(mainID);
    result.artistTop = ArtistSongs{nameOf(main), CatalogSong::listFrom(views.second.data), 1, std::nullopt};
    const int wanted = std::max(limit, 0);
    const QJsonArray direct = co_await directSimilar(views.first, wanted);

    // Holds the IDs of the seed's artist and the direct ones, so that nobody enters the second
    // ring who already has a place; artists taken into the ring join it below.
    QSet<QString> seen{idOf(main)};
    for (const QJsonValue &artist : direct)
        seen.insert(idOf(artist));
    QList<std::pair<QJsonValue, QString>> ring;
    for (qsizetype i = 0; i < std::min<qsizetype>(secondRingFrom, direct.size()); ++i) {
        Page page;
        try {
            const QString id = idOf(direct.at(i));
            const QString view = QStringLiteral("similar-artists");
            page = co_await artistView(id, view);
        } catch (const CatalogError &) {
            // A missing similar list only makes the second ring smaller, so the walk goes on with
            // the next artist.
            continue;
        }
        for (const QJsonValue &artist : std::as_const(page.data)) {
            // An artist listed by several direct ones is kept once, with the closest of them as
            // `via`, because the lists are read in order of closeness.
            if (seen.contains(idOf(artist)) || ring.size() >= secondRingCap)
                continue;
            seen.insert(idOf(artist));
            ring.append({artist, nameOf(direct.at(i))});
        }
    }

    QList<WorkItem> work;
    for (const QJsonValue &artist : direct)
        work.append({int(work.size()), artist, 1, std::nullopt});
    for (const auto &[artist, via] : ring)
        work.append({int(work.size()), artist, 2, via});

    // Every artist's top songs at once; the first failure to arrive fails the call.
    auto gathering = std::make_shared<Gathering>();
    // The error is recorded instead of thrown, so that the loop below can await every look-up
    // before the call fails. The captures stay in the lambda object, which therefore has to
    // outlive the tasks it starts.
    const auto fetch = [this](WorkItem item, std::shared_ptr<Gathering> shared) -> QCoro::Task<std::optional<ArtistSongs>> {
        try {
            const QString id = idOf(item.artist);
            const QString view = QStringLiteral("top-songs");
            const Page page = co_await artistView(id, view);
            co_return ArtistSongs{nameOf(item.artist), CatalogSong::listFrom(page.data), item.hop, item.via};
        } catch (const CatalogError &error) {
            if (!shared->firstError)
                shared->firstError = error;
        }
        co_return std::nullopt;
    };
    std::vector<QCoro::Task<std::optional<ArtistSongs>>> running;
    // A task starts running when it is created, so this loop sends the requests without waiting
    // for earlier ones.
    for (const WorkItem &item : std::as_const(work))
        running.push_back(fetch(item, gathering));
    // Awaiting in the order of `work` puts the direct artists before the second ring, whichever
    // reply arrives first.
    for (auto &task : running) {
        auto songs = co_await task;
        if (songs)
            result.similar.append(std::move(*songs));
    }
    if (gathering->firstError)
        throw *gathering->firstError;
    co_return result;
}

QCoro::Task<QList<AppleMusicCatalog::ArtistSongs>> AppleMusicCatalog::similarArtistSongs(QString seedID, int ring,
                                                                                         QSet<QString> excluding, int limit)
{
    // The first pages belong to neighbourhood, so ring 0 has nothing to add and sends no request.
    if (ring <= 0)
        co_return {};
    const auto song = co_await songWithArtists(seedID);
    if (!song)
        co_return {};
    const QJsonArray artists = artistsOf(*song);
    if (artists.isEmpty())
        co_return {};
    const QJsonValue main = artists.first();
    const QString mainID = idOf(main);
    const QString similarView = QStringLiteral("similar-artists");
    const Page firstPage = co_await artistView(mainID, similarView);
    const int wanted = std::max(limit, 0);
    const QJsonArray direct = co_await directSimilar(firstPage, wanted);

    // Unlike the look-up in neighbourhood, this one drops an artist whose page cannot be reached.
    // The position travels with the songs so that the answer can be sorted at the end.
    const auto fetch = [this](WorkItem item, int page) -> QCoro::Task<std::optional<std::pair<int, ArtistSongs>>> {
        const QString id = idOf(item.artist);
        const auto songs = co_await topSongsPage(id, page);
        if (!songs)
            co_return std::nullopt;
        co_return std::pair{item.position, ArtistSongs{nameOf(item.artist), *songs, item.hop, item.via}};
    };
    QList<std::pair<int, ArtistSongs>> found;
    const auto collect = [&found](std::vector<QCoro::Task<std::optional<std::pair<int, ArtistSongs>>>> &tasks)
        -> QCoro::Task<void> {
        for (auto &task : tasks) {
            if (auto result = co_await task)
                found.append(std::move(*result));
        }
    };

    std::vector<QCoro::Task<std::optional<std::pair<int, ArtistSongs>>>> inner;
    // Pages count from 0, so ring 1 asks for the second page of top songs, the first one after
    // those neighbourhood returned.
    inner.push_back(fetch({0, main, 0, std::nullopt}, ring));
    for (qsizetype i = 0; i < std::min<qsizetype>(innerArtists, direct.size()); ++i)
        inner.push_back(fetch({int(i + 1), direct.at(i), 1, std::nullopt}, ring));
    co_await collect(inner);

    // Artists are compared by a key made from the name, not by ID as in neighbourhood. Only those
    // in `excluding` and those taken in this call are skipped.
    QSet<QString> keys = excluding;
    QList<std::pair<QJsonValue, QString>> outer;
    // The window starts behind the three artists whose similar lists neighbourhood reads. Ring 1
    // covers indexes 3 to 7 and ring 2 covers 8 to 12; with a limit of 10, ring 2 has just 8 and 9
    // left, and ring 3 has none.
    const qsizetype start = qsizetype(windowSize) * (ring - 1) + secondRingFrom;
    for (qsizetype i = start; i < std::min<qsizetype>(start + windowSize, direct.size()); ++i) {
        Page page;
        try {
            const QString id = idOf(direct.at(i));
            page = co_await artistView(id, similarView);
        } catch (const CatalogError &) {
            continue;
        }
        int taken = 0;
        for (const QJsonValue &artist : std::as_const(page.data)) {
            // Only newly taken artists count towards the six, so known names at the top of a list
            // don't use up its share. Five lists give at most 30 artists.
            if (taken >= takenPerWindowArtist)
                break;
            const QString key = Discover::artistKey(nameOf(artist));
            if (keys.contains(key))
                continue;
            keys.insert(key);
            outer.append({artist, nameOf(direct.at(i))});
            ++taken;
        }
    }
    std::vector<QCoro::Task<std::optional<std::pair<int, ArtistSongs>>>> further;
    // These artists are new to the caller, so their top songs start at page 0 whatever the ring.
    for (qsizetype k = 0; k < outer.size(); ++k)
        further.push_back(fetch({int(outerPositions + k), outer.at(k).first, 2, outer.at(k).second}, 0));
    co_await collect(further);

    std::ranges::stable_sort(found, {}, &std::pair<int, ArtistSongs>::first);
    QList<ArtistSongs> answer;
    for (auto &[position, songs] : found)
        answer.append(std::move(songs));
    co_return answer;
}
