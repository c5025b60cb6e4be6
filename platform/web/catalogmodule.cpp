/*
 * Answers a music catalogue's web API from the data that CatalogData builds. answer() serves
 * preview clips without a token, then checks the developer token and passes the request on by its
 * path, to the catalogue or to the user's own library, which also needs a user token and a
 * subscription. Additions to the library are answered at once and handed to the delivery function
 * later, the way a cloud sync would bring them. Counters and sets held here can force errors for a
 * kind of request, a song ID or one view of an artist.
 */
#include "catalogmodule.h"

#include "clock.h"
#include "previewclip.h"
#include "standinbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>

namespace {

// The status goes out twice, as text inside the JSON body and as the number of the answer itself.
WebAnswer error(int status, const QString &title)
{
    const QJsonObject e{{QStringLiteral("status"), QString::number(status)}, {QStringLiteral("title"), title}};
    return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("errors"), QJsonArray{e}}}), status);
}

// Empty text fails, and so do digits of other scripts, which QChar::isDigit() would let through.
bool isDigits(const QString &text)
{
    return !text.isEmpty() && std::ranges::all_of(text, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A missing header, another scheme and a blank token all give an empty string, which answer()
// turns into one 401.
QString bearer(const WebRequest &request)
{
    const QByteArray value = request.header("Authorization");
    return value.startsWith("Bearer ") ? QString::fromUtf8(value.mid(7)).trimmed() : QString();
}

// A missing or unreadable offset reads as 0 and a negative one is raised to 0, so the page loops
// never start before the first entry.
int offsetOf(const WebRequest &request) { return std::max(0, request.queryValue(QStringLiteral("offset")).toInt()); }

} // namespace

// The catalogue is built once from the songs as they are now; later changes to the library do not
// reach it. The clock may be null, and deliverLater() then does not wait.
CatalogModule::CatalogModule(const WebLibrary &library, Clock *clock, QObject *parent)
    : WebModule(QStringLiteral("catalog"), parent)
    , m_data(std::make_unique<CatalogData>(library.songs))
    , m_clock(clock)
{
}

// While a token here is empty, any token that is not empty passes in its place; a request without
// one is still refused.
void CatalogModule::setAcceptedTokens(const QString &developer, const QString &user)
{
    m_developerToken = developer;
    m_userToken = user;
}

// The kind must match the text given to failing() exactly, such as "search", "add" or "top-songs".
// A positive count fails that many requests, a negative one fails them until clearFailures(), and
// a new call replaces the old count.
void CatalogModule::failNext(const QString &kind, int times) { m_failNext.insert(kind, times); }

void CatalogModule::failAll(int status, int times) { failWith(error(status, QStringLiteral("Failure")), times); }

// Clears the base class's failure as well as the three kinds kept here. Tokens and the
// subscription stay as they are.
void CatalogModule::clearFailures()
{
    clearFailure();
    m_refusedIDs.clear();
    m_failingViews.clear();
    m_failNext.clear();
}

// Asking uses up one failure, so a request should ask once for each kind it serves. A count of 2
// gives true, true, then false; a negative count is never lowered.
bool CatalogModule::failing(const QString &kind)
{
    const auto found = m_failNext.find(kind);
    if (found == m_failNext.end() || *found == 0)
        return false;
    if (*found > 0)
        --*found;
    return true;
}

WebAnswer CatalogModule::answer(const WebRequest &request)
{
    const QStringList path = request.path.split(u'/', Qt::SkipEmptyParts);
    // The preview clips are public files, as the catalogue's are: no token.
    if (path.size() == 2 && path.at(0) == u"preview")
        return answerPreview(path.at(1));
    // Covers and clips are named at the address the request came to.
    m_data->setMediaHost(QString::fromLatin1(request.header("Host")));
    const QString developer = bearer(request);
    // This check comes before the path is looked at, so without a valid developer token even an
    // unknown path gives 401 and not 404.
    if (developer.isEmpty() || (!m_developerToken.isEmpty() && developer != m_developerToken))
        return error(401, QStringLiteral("Unauthorized"));
    const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
    // The storefront is not checked against a list; it is only repeated in the addresses of the
    // answer.
    if (parts.size() >= 3 && parts.at(0) == u"v1" && parts.at(1) == u"catalog")
        return answerCatalog(parts.at(2), parts.mid(3), request);
    if (parts.size() >= 2 && parts.at(0) == u"v1" && parts.at(1) == u"me") {
        const QString user = QString::fromUtf8(request.header("Music-User-Token"));
        // A wrong user token and a missing subscription give the same 403, so a client cannot tell
        // them apart by the answer.
        if (user.isEmpty() || (!m_userToken.isEmpty() && user != m_userToken))
            return error(403, QStringLiteral("Forbidden"));
        if (!m_subscribed)
            return error(403, QStringLiteral("Forbidden"));
        return answerLibrary(parts.mid(2), request);
    }
    return error(404, QStringLiteral("Resource Not Found"));
}

// The song must exist, but every song gets the same clip, and the ending in the path does not
// choose the format: the content type comes from the clip.
WebAnswer CatalogModule::answerPreview(const QString &file)
{
    static const QRegularExpression name(QStringLiteral("^(\\d+)\\.(m4a|wav)$"));
    const QRegularExpressionMatch match = name.match(file);
    if (!match.hasMatch() || !m_data->song(match.captured(1)))
        return WebAnswer::notJson(404);
    const PreviewClip::Clip clip = PreviewClip::clip();
    return WebAnswer::bytes(clip.data, clip.contentType);
}

QJsonObject CatalogModule::artistResource(const CatalogData::Artist &artist, const QString &storefront) const
{
    return {{QStringLiteral("id"), artist.id},
            {QStringLiteral("type"), QStringLiteral("artists")},
            {QStringLiteral("href"), QStringLiteral("/v1/catalog/%1/artists/%2").arg(storefront, artist.id)},
            {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("name"), artist.name}}}};
}

// Any view other than "top-songs" is taken as the similar artists, so callers check the name
// first. An offset past the end gives an empty page without "next".
QJsonObject CatalogModule::viewPage(const CatalogData::Artist &artist, const QString &view, int offset,
                                    const QString &storefront) const
{
    const QStringList &all = view == u"top-songs" ? artist.topSongs : artist.similar;
    QJsonArray data;
    for (qsizetype i = offset; i < std::min<qsizetype>(offset + pageSize, all.size()); ++i) {
        // The lookups need no null check: both lists hold only IDs that the catalogue itself gave
        // out.
        if (view == u"top-songs")
            data.append(m_data->resource(*m_data->song(all.at(i)), storefront));
        else
            data.append(artistResource(*m_data->artist(all.at(i)), storefront));
    }
    const QString href = QStringLiteral("/v1/catalog/%1/artists/%2/view/%3").arg(storefront, artist.id, view);
    QJsonObject page{{QStringLiteral("href"), href}, {QStringLiteral("data"), data}};
    // Set only while entries remain: were pageSize 10, a list of 20 would have "next" at offset 0
    // but not at offset 10.
    if (offset + pageSize < all.size())
        page.insert(QStringLiteral("next"), QString(href + QStringLiteral("?offset=%1").arg(offset + pageSize)));
    return page;
}

// Search and song requests ask failing() before they check their parameters, so a forced error
// shows on a bad request too and is used up by it. Artist requests look up the artist first, so an
// unknown one gives 404 and uses up nothing.
WebAnswer CatalogModule::answerCatalog(const QString &storefront, const QStringList &parts, const WebRequest &request)
{
    if (parts == QStringList{QStringLiteral("search")}) {
        if (failing(QStringLiteral("search")))
            return error(500, QStringLiteral("Internal Server Error"));
        // A missing or unreadable limit reads as 0 and becomes 1, so a client that wants more than
        // one song must send it.
        const int limit = std::clamp(request.queryValue(QStringLiteral("limit")).toInt(), 1, 25);
        const int offset = offsetOf(request);
        const auto found = m_data->search(request.queryValue(QStringLiteral("term")));
        QJsonArray data;
        for (qsizetype i = offset; i < std::min<qsizetype>(offset + limit, found.size()); ++i)
            data.append(m_data->resource(*found.at(i), storefront));
        // With no match, or an offset past the last one, "results" has no "songs" key at all, so a
        // client must not count on finding an empty list.
        if (data.isEmpty())
            return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("results"), QJsonObject()}}));
        QJsonObject songs{{QStringLiteral("data"), data}};
        if (offset + limit < found.size())
            songs.insert(QStringLiteral("next"), QStringLiteral("/v1/catalog/%1/search?offset=%2").arg(storefront).arg(offset + limit));
        return WebAnswer::json(QJsonDocument(QJsonObject{
            {QStringLiteral("results"), QJsonObject{{QStringLiteral("songs"), songs}}}}));
    }
    if (parts == QStringList{QStringLiteral("songs")}) {
        if (failing(QStringLiteral("songs")))
            return error(500, QStringLiteral("Internal Server Error"));
        const QStringList ids = request.queryValue(QStringLiteral("ids")).split(u',', Qt::SkipEmptyParts);
        if (ids.isEmpty() || ids.size() > 300)
            return error(400, QStringLiteral("Invalid Parameter Value"));
        QJsonArray data;
        for (const QString &id : ids) {
            // One malformed or refused ID fails the whole batch, while a well-formed unknown one
            // is just left out. The answer can thus be shorter than the request and must be
            // matched by ID, not by position.
            if (!isDigits(id) || m_refusedIDs.contains(id))
                return error(400, QStringLiteral("Invalid Parameter Value"));
            if (const auto *song = m_data->song(id))
                data.append(m_data->resource(*song, storefront));
        }
        return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}));
    }
    if (parts.size() == 2 && parts.at(0) == u"songs") {
        if (failing(QStringLiteral("song")))
            return error(500, QStringLiteral("Internal Server Error"));
        const auto *song = m_data->song(parts.at(1));
        if (!song)
            return error(404, QStringLiteral("Resource Not Found"));
        QJsonObject resource = m_data->resource(*song, storefront);
        // The artist is certain to exist, because addSong() creates it along with the song.
        if (request.queryValue(QStringLiteral("include")).split(u',').contains(u"artists")) {
            const QJsonArray artists{artistResource(*m_data->artist(song->artistID), storefront)};
            resource.insert(QStringLiteral("relationships"),
                            QJsonObject{{QStringLiteral("artists"), QJsonObject{{QStringLiteral("data"), artists}}}});
        }
        return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonArray{resource}}}));
    }
    if (parts.size() >= 2 && parts.at(0) == u"artists") {
        const auto *artist = m_data->artist(parts.at(1));
        if (!artist)
            return error(404, QStringLiteral("Resource Not Found"));
        if (parts.size() == 4 && parts.at(2) == u"view" && (parts.at(3) == u"top-songs" || parts.at(3) == u"similar-artists")) {
            // The key joins artist ID and view, as in "1000001234/top-songs", so one artist's view
            // can fail while the same view of others works.
            if (failing(parts.at(3)) || m_failingViews.contains(artist->id + u'/' + parts.at(3)))
                return error(500, QStringLiteral("Internal Server Error"));
            return WebAnswer::json(QJsonDocument(viewPage(*artist, parts.at(3), offsetOf(request), storefront)));
        }
        if (parts.size() == 2) {
            QJsonObject resource = artistResource(*artist, storefront);
            QJsonObject views;
            // Unknown view names are passed over, but one failing view fails the whole answer.
            // Each view starts at its first page; the rest is fetched from the view's own address.
            for (const QString &view : request.queryValue(QStringLiteral("views")).split(u',', Qt::SkipEmptyParts)) {
                if (view != u"top-songs" && view != u"similar-artists")
                    continue;
                if (failing(view) || m_failingViews.contains(artist->id + u'/' + view))
                    return error(500, QStringLiteral("Internal Server Error"));
                views.insert(view, viewPage(*artist, view, 0, storefront));
            }
            if (!views.isEmpty())
                resource.insert(QStringLiteral("views"), views);
            return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonArray{resource}}}));
        }
    }
    return error(404, QStringLiteral("Resource Not Found"));
}

// The form in which a song is delivered, with other keys and units than the web API's resource: a
// date of 2010-05-17 gives the year 2010, and 201,500 ms gives 201.5 seconds.
QJsonObject CatalogModule::arrivalSong(const CatalogData::Song &song) const
{
    return {{QStringLiteral("name"), song.name},
            {QStringLiteral("artist"), song.artist},
            {QStringLiteral("album"), song.album},
            {QStringLiteral("genre"), song.genre},
            {QStringLiteral("year"), song.releaseDate.left(4).toInt()},
            {QStringLiteral("duration"), double(song.durationMs) / 1000.0},
            {QStringLiteral("catalogID"), song.id}};
}

WebAnswer CatalogModule::answerLibrary(const QStringList &parts, const WebRequest &request)
{
    if (parts == QStringList{QStringLiteral("storefront")})
        return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonArray{QJsonObject{
            {QStringLiteral("id"), QStringLiteral("us")}, {QStringLiteral("type"), QStringLiteral("storefronts")}}}}}));
    if (request.method == "GET" && parts == QStringList({QStringLiteral("library"), QStringLiteral("songs")})) {
        if (failing(QStringLiteral("library")))
            return error(500, QStringLiteral("Internal Server Error"));
        // The first page takes the asked size up to 10,000; the service's own size is 100.
        const int limit = request.hasQueryItem(QStringLiteral("limit"))
            ? std::clamp(request.queryValue(QStringLiteral("limit")).toInt(), 1, 10000) : 100;
        const int offset = offsetOf(request);
        const auto &library = m_data->library();
        QJsonArray data;
        for (qsizetype i = offset; i < std::min<qsizetype>(offset + limit, library.size()); ++i) {
            const CatalogData::LibraryEntry &e = library.at(i);
            // The ID is the entry's position in the library, the first being "i.0". It stays the
            // same between requests because entries are only added at the end.
            QJsonObject params{{QStringLiteral("id"), QString(QStringLiteral("i.") + QString::number(i))},
                               {QStringLiteral("kind"), QStringLiteral("song")},
                               {QStringLiteral("isLibrary"), true}};
            if (!e.catalogID.isEmpty())
                params.insert(QStringLiteral("catalogId"), e.catalogID);
            // The library's hexadecimal ID is sent in decimal, so "FF" becomes "255". It goes as
            // text because a 64-bit number can lose digits when a JSON reader holds it as a
            // double.
            if (e.withPersistentID && !e.persistentID.isEmpty())
                params.insert(QStringLiteral("musicKit_persistentID"), QString::number(e.persistentID.toULongLong(nullptr, 16)));
            data.append(QJsonObject{
                {QStringLiteral("id"), QString(QStringLiteral("i.") + QString::number(i))},
                {QStringLiteral("type"), QStringLiteral("library-songs")},
                {QStringLiteral("attributes"),
                 QJsonObject{{QStringLiteral("name"), e.name}, {QStringLiteral("artistName"), e.artist},
                             {QStringLiteral("albumName"), e.album}, {QStringLiteral("durationInMillis"), double(e.durationMs)},
                             {QStringLiteral("playParams"), params}}}});
        }
        QJsonObject page{{QStringLiteral("data"), data}};
        // The address carries no limit, so later pages have 100 entries: after a first page of
        // 250, "next" covers positions 250 to 349.
        if (offset + limit < library.size())
            page.insert(QStringLiteral("next"), QStringLiteral("/v1/me/library/songs?offset=%1").arg(offset + limit));
        return WebAnswer::json(QJsonDocument(page));
    }
    if (request.method == "POST" && parts == QStringList{QStringLiteral("library")}) {
        if (failing(QStringLiteral("add")))
            return error(500, QStringLiteral("Internal Server Error"));
        const QString id = request.queryValue(QStringLiteral("ids[songs]"));
        const auto *song = isDigits(id) ? m_data->song(id) : nullptr;
        if (!song)
            return error(400, QStringLiteral("Invalid Parameter Value"));
        // The entry joins the list before the delivery, so a library read through the web API can
        // show the song while the delivery is still waiting.
        m_data->addToLibrary(*song);
        QJsonObject arrival;
        arrival.insert(QStringLiteral("kind"), QStringLiteral("song"));
        arrival.insert(QStringLiteral("songs"), QJsonArray{arrivalSong(*song)});
        deliverLater(arrival);
        return WebAnswer::empty(202);
    }
    if (request.method == "POST" && parts == QStringList({QStringLiteral("library"), QStringLiteral("playlists")})) {
        if (failing(QStringLiteral("playlist")))
            return error(500, QStringLiteral("Internal Server Error"));
        const QJsonDocument body = QJsonDocument::fromJson(request.body);
        const QJsonObject attributes = body.object().value(QStringLiteral("attributes")).toObject();
        // A body that is not valid JSON, or is not an object, reads as an empty object above and
        // is refused here, together with a missing name.
        if (!body.isObject() || !attributes.value(QStringLiteral("name")).isString())
            return error(400, QStringLiteral("Invalid Request Body"));
        QJsonArray songs;
        const QJsonArray tracks = body.object()
                                      .value(QStringLiteral("relationships")).toObject()
                                      .value(QStringLiteral("tracks")).toObject()
                                      .value(QStringLiteral("data")).toArray();
        // One unknown track refuses the whole playlist before anything is delivered. A request
        // without tracks passes and gives an empty playlist.
        for (const QJsonValue &track : tracks) {
            const auto *song = m_data->song(track.toObject().value(QStringLiteral("id")).toString());
            if (!song)
                return error(400, QStringLiteral("Invalid Parameter Value"));
            songs.append(arrivalSong(*song));
        }
        QJsonObject arrival;
        arrival.insert(QStringLiteral("kind"), QStringLiteral("playlist"));
        arrival.insert(QStringLiteral("name"), attributes.value(QStringLiteral("name")).toString());
        arrival.insert(QStringLiteral("songs"), songs);
        deliverLater(arrival);
        // The number is raised only after all checks, so a refused request uses none up. The
        // playlist itself is not kept here: its name and songs go out only with the delivery.
        const QString id = QStringLiteral("p.stand%1").arg(++m_playlists);
        return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonArray{QJsonObject{
            {QStringLiteral("id"), id}, {QStringLiteral("type"), QStringLiteral("library-playlists")}}}}}), 201);
    }
    return error(404, QStringLiteral("Resource Not Found"));
}

// Callers do not await this, so their answer goes out without waiting for the delay. The arrival
// is taken by value because the caller's object is gone by the time the sleep ends.
QCoro::Task<> CatalogModule::deliverLater(QJsonObject arrival)
{
    QPointer<CatalogModule> self(this);
    if (m_clock)
        co_await m_clock->sleep(m_cloudDelayMs);
    // The module may have been deleted during the sleep, so members are reached only through the
    // guarded pointer, and only after it is tested. With no delivery function set, the arrival is
    // dropped.
    if (self && self->m_deliver)
        self->m_deliver(arrival);
}

// The function captures nothing, so it does not depend on any module's lifetime. It sends the
// arrival as one string of compact JSON without blocking, and the reply is not read, so a receiver
// that is not running goes unnoticed here.
std::function<void(const QJsonObject &)> CatalogModule::sessionBusDelivery()
{
    return [](const QJsonObject &arrival) {
        QDBusMessage call = QDBusMessage::createMethodCall(StandInBus::serviceName, StandInBus::objectPath,
                                                           StandInBus::interfaceName, StandInBus::arrivedFromCloudMethod);
        call << QString::fromUtf8(QJsonDocument(arrival).toJson(QJsonDocument::Compact));
        QDBusConnection::sessionBus().asyncCall(call);
    };
}
