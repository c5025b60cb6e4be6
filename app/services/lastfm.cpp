/*
 * Asks the Last.fm web service about songs and artists and turns its JSON answers into plain
 * values. The queries build their parameters and hand them to call(), which gets the key, spaces
 * the requests and sorts the answer into an object, nothing or an exception. They then read that
 * object through tagList() and the number readers, which give 0 for an unreadable number instead
 * of failing. The cached key and the time of the last request are shared by these queries, so they
 * are paced together. Song page addresses are built without a request.
 */
#include "lastfm.h"

#include "clock.h"
#include "lastfmerror.h"
#include "secretstore.h"
#include "weberror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QJsonObject tagsToJson(const LastFm::TagMap &tags)
{
    QJsonObject object;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Used on tag names, so that "Rock" and "rock" meet under one key in tagList().
QString lowered(const QString &artist) { return artist.toLower(); }

// Built outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
QList<QPair<QString, QString>> songParams(const QString &artist, const QString &title)
{
    return {{u"artist"_s, artist}, {u"track"_s, title}, {u"autocorrect"_s, u"1"_s}};
}

QList<QPair<QString, QString>> artistParams(const QString &artist)
{
    return {{u"artist"_s, artist}, {u"autocorrect"_s, u"1"_s}};
}

// Puts the items that call() adds to its requests in front of the query's own parameters.
QList<QPair<QString, QString>> requestItems(const QString &method, const QString &key, const QList<QPair<QString, QString>> &params)
{
    return QList<QPair<QString, QString>>{{u"method"_s, method}, {u"api_key"_s, key}, {u"format"_s, u"json"_s}} + params;
}

} // namespace

QJsonObject LastFm::ArtistInfo::toJson() const
{
    return {{u"topPlays"_s, topPlays}, {u"tags"_s, tagsToJson(tags)}};
}

// All or nothing: one tag whose count is not a number, or is negative, refuses the whole artist. A
// value that is not an object reads as an empty one and fails the same test.
std::optional<LastFm::ArtistInfo> LastFm::ArtistInfo::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue top = object.value(QLatin1String("topPlays"));
    const QJsonValue tags = object.value(QLatin1String("tags"));
    // Counts are never below zero.
    const auto isCount = [](const QJsonValue &count) { return count.isDouble() && count.toDouble() >= 0; };
    if (!isCount(top) || !tags.isObject())
        return std::nullopt;
    ArtistInfo info;
    info.topPlays = top.toInteger();
    const QJsonObject tagObject = tags.toObject();
    for (auto it = tagObject.constBegin(); it != tagObject.constEnd(); ++it) {
        if (!isCount(it.value()))
            return std::nullopt;
        info.tags.insert(it.key(), it.value().toInteger());
    }
    return info;
}

LastFm::LastFm(QUrl endpoint, SecretStore *secrets, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_secrets(secrets)
    , m_clock(clock)
    , m_web(new WebClient(this))
{
}

// Each pass sends one request; only a rate-limit answer leads to another pass. With six repeats
// allowed, a call sends at most seven requests and pauses six times, 60 s in all, before it
// throws.
QCoro::Task<std::optional<QJsonObject>> LastFm::call(QString method, QList<QPair<QString, QString>> params)
{
    // The client can go while a request waits (the app model torn down mid-batch); past each
    // wait nothing of it is touched then.
    const QPointer<LastFm> self(this);
    for (int repeat = 0;; ++repeat) {
        if (!m_key) {
            // Held in a local until self is checked: the client may be gone when the read returns,
            // and m_key with it.
            std::optional<QString> key = co_await storedKey();
            if (!self)
                throw WebError::cancelled();
            m_key = std::move(key);
        }
        // An empty key counts as none. Dropping it from the cache makes the next call read the
        // keyring again, so a key added later is found.
        if (!m_key || m_key->isEmpty()) {
            m_key.reset();
            throw LastFmError::noKey();
        }
        // The wait is worked out once, from the last request sent before this call began.
        if (m_lastCall) {
            // With the last request sent at 1000 ms and the clock at 1100 ms, 250 - 100 leaves 150
            // ms to wait; from 1250 ms on, nothing is left to wait for.
            const qint64 wait = spacingMs - (m_clock->monotonicMs() - *m_lastCall);
            if (wait > 0) {
                co_await m_clock->sleep(wait);
                if (!self)
                    throw WebError::cancelled();
            }
        }
        // Noted before sending, so the spacing runs from one request's start to the next and a
        // slow answer uses it up.
        m_lastCall = m_clock->monotonicMs();

        const WebReply reply = co_await m_web->get(WebClient::withQuery(m_endpoint, requestItems(method, *m_key, params)));
        if (!self)
            throw WebError::cancelled();
        if (!reply.hasAnswer())
            throw WebError(reply);
        // The status is not looked at: Last.fm words its errors in the body.
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw WebError::unreadable();
        if (!document.isObject())
            co_return std::nullopt;
        const QJsonObject answer = document.object();
        const QJsonValue error = answer.value(QLatin1String("error"));
        // Only a whole number under "error" marks a failure; an answer without one goes to the
        // caller as it is.
        if (!error.isDouble() || double(error.toInteger()) != error.toDouble())
            co_return answer;
        const int code = int(error.toInteger());
        const QString message = answer.value(QLatin1String("message")).toString();
        // Error 6 is an empty result, not a failure: the queries turn it into nothing or an empty
        // list.
        if (code == 6)
            co_return std::nullopt;
        if (code != 29 || repeat >= rateLimitRepeats)
            throw LastFmError::api(code, message);
        co_await m_clock->sleep(rateLimitPauseMs);
        if (!self)
            throw WebError::cancelled();
    }
}

QCoro::Task<std::optional<LastFm::TrackNumbers>> LastFm::trackInfo(QString artist, QString title)
{
    // Nothing here means no song was found, while a song whose numbers cannot be read still comes
    // back, with zeros.
    const auto answer = co_await call(u"track.getInfo"_s, songParams(artist, title));
    if (!answer || !answer->value(QLatin1String("track")).isObject())
        co_return std::nullopt;
    const QJsonObject track = answer->value(QLatin1String("track")).toObject();
    co_return TrackNumbers{integerFromText(track.value(QLatin1String("listeners"))),
                           integerFromText(track.value(QLatin1String("playcount")))};
}

QCoro::Task<QList<LastFm::SimilarTrack>> LastFm::similarTracks(QString artist, QString title, int limit)
{
    QList<QPair<QString, QString>> params = songParams(artist, title);
    params.append(qMakePair(u"limit"_s, QString::number(limit)));
    const auto answer = co_await call(u"track.getSimilar"_s, params);
    QList<SimilarTrack> similar;
    if (!answer)
        co_return similar;
    const QJsonValue tracks = answer->value(QLatin1String("similartracks")).toObject().value(QLatin1String("track"));
    // An entry without a title or an artist name is left out, so the list can be shorter than the
    // limit; a missing match or playcount only becomes 0.
    for (const QJsonValue &value : tracks.toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue name = entry.value(QLatin1String("name"));
        const QJsonValue artistName = entry.value(QLatin1String("artist")).toObject().value(QLatin1String("name"));
        if (!name.isString() || !artistName.isString())
            continue;
        similar.append({artistName.toString(), name.toString(), decimalOrText(entry.value(QLatin1String("match"))),
                        integerOrText(entry.value(QLatin1String("playcount")))});
    }
    co_return similar;
}

QCoro::Task<LastFm::TagMap> LastFm::trackTags(QString artist, QString title)
{
    const auto answer = co_await call(u"track.getTopTags"_s, songParams(artist, title));
    co_return answer ? tagList(*answer) : TagMap();
}

// Takes two requests, both through call() and so both spaced. Without a top track there is no info
// and the tags are not asked for; without tags the info still comes back, its tag map empty. An
// exception from the second request loses the top plays too.
QCoro::Task<std::optional<LastFm::ArtistInfo>> LastFm::artistInfo(QString artist)
{
    QList<QPair<QString, QString>> topParams = artistParams(artist);
    topParams.append(qMakePair(u"limit"_s, u"1"_s));
    const auto top = co_await call(u"artist.getTopTracks"_s, topParams);
    if (!top)
        co_return std::nullopt;
    const QJsonValue tracks = top->value(QLatin1String("toptracks")).toObject().value(QLatin1String("track"));
    const QJsonArray array = tracks.toArray();
    // The empty test has to come before first(), which must not be called on an empty array.
    if (!tracks.isArray() || array.isEmpty() || !array.first().isObject())
        co_return std::nullopt;
    ArtistInfo info;
    info.topPlays = integerFromText(array.first().toObject().value(QLatin1String("playcount")));
    const auto tags = co_await call(u"artist.getTopTags"_s, artistParams(artist));
    if (tags)
        info.tags = tagList(*tags);
    co_return info;
}

LastFm::TagMap LastFm::tagList(const QJsonObject &answer)
{
    TagMap tags;
    const QJsonArray entries = answer.value(QLatin1String("toptags")).toObject().value(QLatin1String("tag")).toArray();
    // The limit counts positions in the answer, so a skipped entry without a name still uses up
    // one of them.
    for (qsizetype i = 0; i < entries.size() && i < maxTags; ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const QJsonValue name = entry.value(QLatin1String("name"));
        if (!name.isString())
            continue;
        const QString key = lowered(name.toString());
        const qint64 count = integerOrText(entry.value(QLatin1String("count")));
        // "Rock" with 100 and "rock" with 80 end as one tag with 100, in either order. The
        // contains() test lets a tag with count 0 in, since value() also gives 0 for a missing
        // key.
        if (!tags.contains(key) || tags.value(key) < count)
            tags.insert(key, count);
    }
    return tags;
}

// Takes text only: "1234" gives 1234, but the JSON number 1234 gives 0. Digits too many for 64
// bits fail the conversion and give 0 as well.
qint64 LastFm::integerFromText(const QJsonValue &value)
{
    if (!value.isString())
        return 0;
    static const QRegularExpression pattern(u"^[+-]?[0-9]+$"_s);
    const QString text = value.toString();
    if (!pattern.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 number = (text.startsWith(u'+') ? text.mid(1) : text).toLongLong(&ok);
    // Every number read this way is a count: one below zero is as unreadable as words.
    return ok && number > 0 ? number : 0;
}

qint64 LastFm::integerOrText(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // toInteger() gives 0 for a fraction, so 12.5 fails the comparison and becomes 0, while
        // 12.0 passes as 12.
        return number == double(value.toInteger()) && number > 0 ? value.toInteger() : 0;
    }
    return integerFromText(value);
}

double LastFm::decimalOrText(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return 0.0;
    static const QRegularExpression pattern(u"^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"_s);
    const QString text = value.toString();
    if (!pattern.match(text).hasMatch())
        return 0.0;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? number : 0.0;
}

namespace {
// The site's way of writing a name in an address: letters, marks and digits of any script
// and "-._~" stay, a space becomes "+", everything else is percent-encoded (UTF-8).
// Nothing for text that is not valid Unicode.
std::optional<QByteArray> siteEncoded(const QString &text)
{
    QByteArray out;
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        char32_t code = it->unicode();
        if (it->isHighSurrogate()) {
            if (it + 1 == text.cend() || !(it + 1)->isLowSurrogate())
                return std::nullopt;
            // A character outside the basic plane takes two UTF-16 units. They are joined into one
            // code point and the second is stepped over, or the next round would meet it as a lone
            // low surrogate and refuse the name.
            code = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        } else if (it->isLowSurrogate()) {
            return std::nullopt;
        }
        const QString character = QString::fromUcs4(&code, 1);
        // The test for below 128 guards the cast to char, which drops the higher bits: U+202D
        // would be cut down to "-".
        const bool keep = QChar::isLetterOrNumber(code) || QChar::isMark(code) || (code < 128 && QByteArrayView("-._~").contains(char(code)));
        // What is written is ASCII throughout: "é" becomes %C3%A9 and "/" becomes %2F, so a name
        // cannot add a path segment. A real "+" becomes %2B and stays distinct from a space.
        if (code == U' ')
            out += '+';
        else if (keep && code < 128)
            out += char(code);
        else
            out += character.toUtf8().toPercentEncoding();
    }
    return out;
}
} // namespace

std::optional<QUrl> LastFm::songURL(const QString &artist, const QString &title)
{
    if (artist.isEmpty() || title.isEmpty())
        return std::nullopt;
    const auto encodedArtist = siteEncoded(artist);
    const auto encodedTitle = siteEncoded(title);
    if (!encodedArtist || !encodedTitle)
        return std::nullopt;
    // "Daft Punk" and "One More Time" give the path music/Daft+Punk/_/One+More+Time. The names are
    // already encoded, hence fromEncoded(); strict mode makes the address invalid instead of
    // repairing it.
    const QUrl url = QUrl::fromEncoded(homeURL().toEncoded() + "music/" + *encodedArtist + "/_/" + *encodedTitle, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QUrl LastFm::homeURL()
{
    static const QUrl home(u"https://www.last.fm/"_s);
    return home;
}
