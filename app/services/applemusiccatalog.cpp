/*
 * Talks to the streaming catalogue's web API: song search, songs by ID, the account's library and
 * new playlists. Reads go through getJson(), which takes the tokens from requireTokens(), sends
 * through send() and parses the body; addToLibrary() and createPlaylist() build their own headers
 * and call send() themselves. The library is paged through getPage(), whose Page names the one
 * after it. Failures travel as CatalogError, while an object destroyed during a wait gives a
 * WebError, which the handlers here let through. The tokens are kept between calls, so the secret
 * store is not read for every request.
 */
#include "applemusiccatalog.h"

#include "applemusicaccess.h"
#include "catalogerror.h"
#include "catalogmatcher.h"
#include "clock.h"
#include "persistentidformat.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "webclient.h"
#include "weberror.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <functional>

// Search, songs by ID and the library of the catalogue's web API. The walks over similar
// artists are in applemusiccatalog_walks.cpp.

namespace {

constexpr qsizetype batchSize = 100; // IDs per songs request
constexpr qint64 halvingPauseMs = 300;
constexpr int firstLibraryPage = 10000;
constexpr int requestTimeoutMs = 60'000;

// A successful status is not enough: a body that is no JSON, or JSON other than an object, ends as
// badReply, so callers can read members straight away.
QJsonObject parsedObject(const WebReply &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw CatalogError(CatalogError::Kind::badReply, reply.status);
    return document.object();
}

// A failure that every ID of a request shares alike: no smaller request would pass.
bool concernsEveryID(const CatalogError &error)
{
    return error.kind() == CatalogError::Kind::notAuthorised || error.kind() == CatalogError::Kind::noSubscription;
}

} // namespace

AppleMusicCatalog::AppleMusicCatalog(QUrl base, SecretStore *secrets, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_base(std::move(base))
    , m_secrets(secrets)
    , m_clock(clock)
    , m_web(new WebClient(this))
{
    m_web->setTimeoutMs(requestTimeoutMs);
    // Request paths are appended to this path as plain text, and getPage() cuts it off by length,
    // so it has to end in a slash.
    if (!m_base.path().endsWith(u'/'))
        m_base.setPath(m_base.path() + u'/');
}

namespace {
// A QPointer turns null when the catalogue it names is destroyed; shared() then goes back to its
// own one instead of returning a dead object.
QPointer<AppleMusicCatalog> sharedCatalog;
// The catalogue shared() made itself. It lives as long as the process: a catalogue set
// later stands in for it only while it is set, and its requests may still be under way.
AppleMusicCatalog *ownCatalog = nullptr;
}

AppleMusicCatalog &AppleMusicCatalog::shared()
{
    if (!sharedCatalog) {
        if (!ownCatalog) {
            auto *secrets = new SecretStore();
            ownCatalog = new AppleMusicCatalog(ServiceEndpoints::fromEnvironment().catalog(), secrets, new SystemClock(secrets));
        }
        sharedCatalog = ownCatalog;
    }
    return *sharedCatalog;
}

void AppleMusicCatalog::setShared(AppleMusicCatalog *catalog) { sharedCatalog = catalog; }

// ---- Requests.

QCoro::Task<AppleMusicCatalog::Tokens> AppleMusicCatalog::requireTokens()
{
    // m_tokensRead is set only once both tokens were found and neither is empty. Until then each
    // call reads the store again, so tokens saved while the program runs are picked up without a
    // restart.
    if (!m_tokensRead && m_secrets) {
        const QPointer<AppleMusicCatalog> self(this);
        const auto developer = co_await m_secrets->read(keyringService, developerTokenAccount);
        if (!self || !m_secrets)
            throw WebError::cancelled();
        const auto user = co_await m_secrets->read(keyringService, userTokenAccount);
        if (!self)
            throw WebError::cancelled();
        if (developer && user && !developer->isEmpty() && !user->isEmpty()) {
            m_tokens = Tokens{*developer, *user};
            m_tokensRead = true;
        }
    }
    if (!m_tokens)
        throw CatalogError(CatalogError::Kind::notAuthorised);
    // A copy: QCoro moves what co_return names, and the member must stay.
    Tokens tokens = *m_tokens;
    co_return tokens;
}

QUrl AppleMusicCatalog::address(const QString &pathAndQuery) const
{
    const qsizetype mark = pathAndQuery.indexOf(u'?');
    const QString path = mark < 0 ? pathAndQuery : pathAndQuery.first(mark);
    QUrl url = m_base;
    url.setPath(m_base.path() + path);
    if (mark >= 0) {
        QList<QPair<QString, QString>> items;
        for (const auto &[key, value] : QUrlQuery(pathAndQuery.sliced(mark + 1)).queryItems(QUrl::FullyDecoded))
            items.append({key, value});
        url = WebClient::withQuery(url, items);
    }
    return url;
}

// A body that is present but empty still makes a POST, as addToLibrary() relies on; only an absent
// one makes a GET.
QCoro::Task<WebReply> AppleMusicCatalog::send(QUrl url, std::optional<QByteArray> postBody, WebHeaders headers)
{
    ++m_inFlight;
    // The catalogue can go while a request waits (its client then ends the request as
    // cancelled): past the wait nothing of it is touched then.
    const QPointer<AppleMusicCatalog> self(this);
    // One co_await per statement: GCC 12 destroys the result of a conditional of two twice.
    WebReply reply;
    if (postBody)
        reply = co_await m_web->post(url, *postBody, headers);
    else
        reply = co_await m_web->get(url, headers);
    if (!self)
        throw WebError::cancelled(); // not a catalogue error: no catalogue code takes it as an answer
    --m_inFlight;
    co_return reply;
}

QString AppleMusicCatalog::catalogPath(const QString &rest) const
{
    return QStringLiteral("v1/catalog/") + QString::fromLatin1(QUrl::toPercentEncoding(m_storefront)) + u'/' + rest;
}

QCoro::Task<QJsonObject> AppleMusicCatalog::getJson(QString path, QList<QPair<QString, QString>> query, bool user)
{
    // The tokens are read as a pair, so even a request that sends just the developer token fails
    // as notAuthorised when the user's is missing.
    const Tokens tokens = co_await requireTokens();
    WebHeaders headers{{"Authorization", "Bearer " + tokens.developer.toUtf8()}};
    if (user)
        headers.append({"Music-User-Token", tokens.user.toUtf8()});
    QUrl url = m_base;
    url.setPath(m_base.path() + path);
    // Arguments of a co_await are named first: GCC 12 mishandles temporaries around it.
    const QUrl target = WebClient::withQuery(url, query);
    const WebReply reply = co_await send(target, std::nullopt, headers);
    if (!reply.isSuccess()) {
        if (reply.status == 401)
            forgetTokens(); // read them again next time: the user may have replaced them
        throw CatalogError::fromReply(reply);
    }
    co_return parsedObject(reply);
}

QCoro::Task<AppleMusicCatalog::Page> AppleMusicCatalog::getPage(QString pathAndQuery, bool user)
{
    const QUrl url = address(pathAndQuery);
    QList<QPair<QString, QString>> items;
    for (const auto &[key, value] : QUrlQuery(url.query(QUrl::FullyEncoded)).queryItems(QUrl::FullyDecoded))
        items.append({key, value});
    // getJson() puts the base path in front again, so it is cut off here: with a base path of "/",
    // "/v1/me/library/songs" goes on as "v1/me/library/songs".
    const QString path = url.path().sliced(m_base.path().size());
    const QJsonObject object = co_await getJson(path, items, user);
    co_return pageOf(object);
}

AppleMusicCatalog::Page AppleMusicCatalog::pageOf(const QJsonObject &object)
{
    Page page;
    page.data = object.value(QLatin1StringView("data")).toArray();
    // Without its leading slash the path fits behind the base path: "/v1/x?offset=100" is kept as
    // "v1/x?offset=100". With no "next", or one that is refused, page.next stays unset, which ends
    // a walk.
    const QString next = object.value(QLatin1StringView("next")).toString();
    // The service names its next page as a path from its root; anything else (another
    // host, a way out of the API) is not followed.
    if (next.startsWith(QLatin1StringView("/v1/")) && !next.contains(QLatin1StringView("..")) && !next.contains(u'\\')
        && !next.contains(QLatin1StringView("//")))
        page.next = next.sliced(1);
    return page;
}

// Treats a failed page like the end of the list, so a walk can keep what it has gathered. A
// cancelled wait is a WebError and is not caught.
QCoro::Task<std::optional<AppleMusicCatalog::Page>> AppleMusicCatalog::nextPage(const Page &page, bool user)
{
    if (!page.next)
        co_return std::nullopt;
    try {
        Page next = co_await getPage(*page.next, user);
        if (next.data.isEmpty())
            co_return std::nullopt;
        co_return next;
    } catch (const CatalogError &) {
        co_return std::nullopt;
    }
}

// ---- Access.

QCoro::Task<bool> AppleMusicCatalog::isAuthorized()
{
    // Only the presence of both tokens is tested and nothing is sent to the service; whether it
    // accepts them shows with a later request, such as the one in subscription().
    try {
        co_await requireTokens();
        co_return true;
    } catch (const CatalogError &) {
        co_return false;
    }
}

QCoro::Task<bool> AppleMusicCatalog::requestAuthorization()
{
    // Read before the wait, so the comparison is with the state at the call. The refresh queued
    // below uses isAuthorized() and not this method, so it cannot queue another.
    const bool wasAuthorised = AppleMusicAccess::shared().isAuthorized();
    const bool authorised = co_await isAuthorized();
    if (authorised && !wasAuthorised)
        AppleMusicAccess::shared().refreshLater();
    co_return authorised;
}

QCoro::Task<AppleMusicCatalog::Subscription> AppleMusicCatalog::subscription()
{
    try {
        const QList<QPair<QString, QString>> none;
        // The reply's content is not used: that the service answers a request made with the user's
        // token is the test. Only noSubscription counts as a "no"; other failures are thrown on,
        // so that they do not look like a lost subscription.
        co_await getJson(QStringLiteral("v1/me/storefront"), none, true);
        co_return Subscription{true, false};
    } catch (const CatalogError &error) {
        if (error.kind() != CatalogError::Kind::noSubscription)
            throw;
    }
    co_return Subscription{false, true};
}

// ---- Catalogue.

QCoro::Task<QList<CatalogSong>> AppleMusicCatalog::search(QString term, int limit)
{
    const QList<QPair<QString, QString>> query{{QStringLiteral("term"), term},
                                               {QStringLiteral("types"), QStringLiteral("songs")},
                                               {QStringLiteral("limit"), QString::number(limit)}};
    const QString path = catalogPath(QStringLiteral("search"));
    const QJsonObject object = co_await getJson(path, query);
    co_return CatalogSong::listFrom(object.value(QLatin1StringView("results"))
                          .toObject()
                          .value(QLatin1StringView("songs"))
                          .toObject()
                          .value(QLatin1StringView("data"))
                          .toArray());
}

// Fetches in batches, one after the other: 250 IDs go as 100, 100 and 50, since mid() stops at the
// end of the list. `failures` may be null; otherwise it has to outlive the task, which writes to
// it after waits.
QCoro::Task<QList<CatalogSong>> AppleMusicCatalog::songs(QStringList ids, QStringList *failures)
{
    QList<CatalogSong> result;
    // The batch goes straight into the call: GCC 12 at -O3 miscompiled this loop when the
    // batch was a named local held across the wait (a crash copying the list).
    for (qsizetype start = 0; start < ids.size(); start += batchSize) {
        const QList<CatalogSong> fetched = co_await fetchSongs(ids.mid(start, batchSize), failures);
        result.append(fetched);
    }
    co_return result;
}

// Asks for all IDs at once and, when that fails, for each half separately, so that one bad ID
// costs only itself. With 4 IDs of which the third is refused, the halves are 2 and 2; the first
// succeeds, the second splits again, and only the third ID lands in `failures`.
QCoro::Task<QList<CatalogSong>> AppleMusicCatalog::fetchSongs(QStringList ids, QStringList *failures)
{
    const std::function<void(const QString &, const QString &)> fail = [failures](const QString &id, const QString &why) {
        if (failures)
            failures->append(id + QStringLiteral(": ") + why);
    };
    // An ID that is not digits never goes into a request: it fails alone, at once.
    QStringList valid;
    for (const QString &id : std::as_const(ids)) {
        if (CatalogSong::isCatalogID(id))
            valid.append(id);
        else
            fail(id, CatalogError(CatalogError::Kind::badID).description());
    }
    if (valid.isEmpty())
        co_return {};
    std::optional<CatalogError> error;
    try {
        const QList<QPair<QString, QString>> query{{QStringLiteral("ids"), valid.join(u',')}};
        const QString path = catalogPath(QStringLiteral("songs"));
        const QJsonObject object = co_await getJson(path, query);
        co_return CatalogSong::listFrom(object.value(QLatin1StringView("data")).toArray());
    } catch (const CatalogError &caught) {
        // Kept for use after the block, because a handler may not contain co_await and the pause
        // below needs one.
        error = caught;
    }
    // A single ID cannot be split further, and halving a request refused for its tokens or
    // subscription would only repeat the refusal.
    if (valid.size() == 1 || concernsEveryID(*error)) {
        for (const QString &id : std::as_const(valid))
            fail(id, error->description());
        co_return {};
    }
    const QPointer<AppleMusicCatalog> self(this);
    co_await m_clock->sleep(halvingPauseMs);
    if (!self)
        throw WebError::cancelled();
    // At least two IDs are left here, so neither half is empty and the recursion ends; 5 split
    // into 2 and 3. The halves run in turn, which keeps the songs in the order of the requests.
    const qsizetype half = valid.size() / 2;
    const QStringList firstHalf = valid.first(half);
    const QStringList secondHalf = valid.sliced(half);
    QList<CatalogSong> result = co_await fetchSongs(firstHalf, failures);
    const QList<CatalogSong> rest = co_await fetchSongs(secondHalf, failures);
    result.append(rest);
    co_return result;
}

// ---- The user's library.

QCoro::Task<void> AppleMusicCatalog::addToLibrary(QString catalogID)
{
    if (!CatalogSong::isCatalogID(catalogID))
        throw CatalogError(CatalogError::Kind::badID);
    const Tokens tokens = co_await requireTokens();
    QUrl url = m_base;
    url.setPath(m_base.path() + QStringLiteral("v1/me/library"));
    const QUrl target = WebClient::withQuery(url, {{QStringLiteral("ids[songs]"), catalogID}});
    // The song goes in the query; the empty body is typed as the service's JSON all the same.
    const WebHeaders headers{{"Content-Type", "application/json"},
                             {"Authorization", "Bearer " + tokens.developer.toUtf8()},
                             {"Music-User-Token", tokens.user.toUtf8()}};
    const WebReply reply = co_await send(target, QByteArray(), headers);
    if (!reply.isSuccess())
        throw CatalogError::fromReply(reply);
}

// Walks the library page by page. `progress` is called once per page with the number of items seen
// so far, including those skipped. Unlike in nextPage(), an error on a later page is thrown, so a
// failed walk gives no partial list.
QCoro::Task<QList<AppleMusicCatalog::LibraryLink>> AppleMusicCatalog::libraryLinks(std::function<void(int)> progress)
{
    QList<LibraryLink> links;
    int examined = 0;
    const QString first = QStringLiteral("v1/me/library/songs?limit=") + QString::number(firstLibraryPage);
    Page page = co_await getPage(first, true);
    while (true) {
        for (const QJsonValue &item : std::as_const(page.data)) {
            ++examined;
            const QJsonObject a = item.toObject().value(QLatin1StringView("attributes")).toObject();
            const QJsonValue params = a.value(QLatin1StringView("playParams"));
            if (!params.isObject())
                continue;
            const QJsonValue catalogID = params.toObject().value(QLatin1StringView("catalogId"));
            const QJsonValue decimal = params.toObject().value(QLatin1StringView("musicKit_persistentID"));
            // A member that is there must be text, or the song's parameters are unreadable.
            if ((!catalogID.isUndefined() && !catalogID.isString()) || (!decimal.isUndefined() && !decimal.isString()))
                continue;
            if (!CatalogSong::isCatalogID(catalogID.toString()))
                continue;
            LibraryLink link;
            link.persistentID = PersistentIDFormat::hex(decimal.toString());
            link.catalogID = catalogID.toString();
            link.title = a.value(QLatin1StringView("name")).toString();
            link.artist = a.value(QLatin1StringView("artistName")).toString();
            link.album = a.value(QLatin1StringView("albumName")).toString();
            // Milliseconds become seconds: 215000 is 215.0. Without a number the duration stays
            // unset, and catalogIDs() then does not compare lengths.
            const QJsonValue millis = a.value(QLatin1StringView("durationInMillis"));
            if (millis.isDouble())
                link.duration = millis.toDouble() / 1000.0;
            links.append(link);
        }
        if (progress)
            progress(examined);
        if (!page.next)
            co_return links;
        const QString next = *page.next;
        page = co_await getPage(next, true);
        // An empty page ends the walk even if it names a next one, so a service that goes on
        // naming empty pages cannot hold the loop.
        if (page.data.isEmpty())
            co_return links;
    }
}

// Maps track IDs to catalogue IDs in two passes. Links whose persistent ID is a known track go
// first; the rest are matched by title, artist and album and fill only tracks still without an
// entry, so a match by name never replaces one by ID.
QHash<QString, QString> AppleMusicCatalog::catalogIDs(const QList<LibraryLink> &links, const TracksByID &tracks)
{
    QHash<QString, QList<const Track *>> byKey;
    for (const Track &track : tracks)
        byKey[CatalogMatcher::libraryKey(track.title, track.artist, track.album)].append(&track);
    QHash<QString, QString> result;
    for (const LibraryLink &link : links) {
        if (link.persistentID && tracks.contains(*link.persistentID))
            result.insert(*link.persistentID, link.catalogID);
    }
    for (const LibraryLink &link : links) {
        if (link.persistentID && tracks.contains(*link.persistentID))
            continue;
        const auto group = byKey.constFind(CatalogMatcher::libraryKey(link.title, link.artist, link.album));
        if (group == byKey.constEnd())
            continue;
        // One link can serve several tracks with the same key, and the first link to fit a track
        // keeps it.
        for (const Track *track : *group) {
            if (result.contains(track->id))
                continue;
            // Lengths up to 2 seconds apart are accepted: 215.0 against 216.5 passes, against
            // 218.0 does not. When either length is unknown the names alone decide.
            if (link.duration && track->duration > 0 && std::abs(*link.duration - track->duration) > 2.0)
                continue;
            result.insert(track->id, link.catalogID);
        }
    }
    return result;
}

// Sends the playlist and its songs in one request and gives back the new playlist's ID. An empty
// optional means the service accepted the request but named no ID, not that it failed.
QCoro::Task<std::optional<QString>> AppleMusicCatalog::createPlaylist(QString name, QString description,
                                                                      QStringList catalogIDs)
{
    QJsonArray data;
    for (const QString &id : std::as_const(catalogIDs))
        data.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("type"), QStringLiteral("songs")}});
    const QJsonObject body{
        {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("description"), description}}},
        {QStringLiteral("relationships"),
         QJsonObject{{QStringLiteral("tracks"), QJsonObject{{QStringLiteral("data"), data}}}}}};
    const Tokens tokens = co_await requireTokens();
    QUrl url = m_base;
    url.setPath(m_base.path() + QStringLiteral("v1/me/library/playlists"));
    const WebHeaders headers{{"Content-Type", "application/json"},
                             {"Authorization", "Bearer " + tokens.developer.toUtf8()},
                             {"Music-User-Token", tokens.user.toUtf8()}};
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const WebReply reply = co_await send(url, bytes, headers);
    if (!reply.isSuccess())
        throw CatalogError::fromReply(reply);
    // A body that cannot be parsed throws here although the service has already accepted the
    // request, so this error does not prove that no playlist was made.
    const QJsonObject object = parsedObject(reply);
    const QJsonArray created = object.value(QLatin1StringView("data")).toArray();
    if (created.isEmpty() || !created.first().toObject().value(QLatin1StringView("id")).isString())
        co_return std::nullopt;
    co_return created.first().toObject().value(QLatin1StringView("id")).toString();
}
