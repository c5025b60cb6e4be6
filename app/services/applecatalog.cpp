/*
 * Asks the public song catalogue about albums and songs and picks the one result that fits a name
 * and an artist. A lookup joins artist and name into a term, awaits search(), and hands the list
 * to choose(), which compares normalised names; it then reads the genre, link or details from the
 * chosen object. No match is an empty optional, while a failed request reaches the caller as a
 * WebError. Lookups on one object share m_lastCall, which spaces their requests.
 */
#include "applecatalog.h"

#include "clock.h"
#include "weberror.h"

#include <QPointer>

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// A result's text field, or empty when it is missing or not text.
QString text(const QJsonObject &result, QLatin1String key)
{
    const QJsonValue value = result.value(key);
    return value.isString() ? value.toString() : QString();
}

bool hasText(const QJsonObject &result, QLatin1String key) { return result.value(key).isString(); }

enum class NameTest { begins, contains, equals };

bool passes(NameTest test, const QString &name, const QString &wanted)
{
    switch (test) {
    case NameTest::begins:
        return name.startsWith(wanted);
    case NameTest::contains:
        return !wanted.isEmpty() && name.contains(wanted);
    case NameTest::equals:
        return name == wanted;
    }
    return false;
}

// The first result whose normalised name passes the first test with an agreeing artist;
// only when none does, the same with the second test.
std::optional<QJsonObject> choose(const QList<QJsonObject> &results, QLatin1String field, const QString &name,
                                  const QString &artist, NameTest first, std::optional<NameTest> second)
{
    const QString wanted = AppleCatalog::normalize(name);
    const QString wantedArtist = AppleCatalog::normalize(artist);
    // The second test gets its own pass over the whole list, so a weaker match listed early cannot
    // win over a stronger one further down.
    for (const std::optional<NameTest> test : {std::optional<NameTest>(first), second}) {
        if (!test)
            continue;
        for (const QJsonObject &result : results) {
            if (passes(*test, AppleCatalog::normalize(text(result, field)), wanted)
                && AppleCatalog::artistAgrees(result, wantedArtist))
                return result;
        }
    }
    return std::nullopt;
}

// A chosen result without a genre counts as no answer, but one that lacks only the name in `field`
// still gives its genre, paired with the name that was asked.
std::optional<AppleCatalog::Genre> genreOf(const std::optional<QJsonObject> &chosen, QLatin1String field, const QString &asked)
{
    if (!chosen || !hasText(*chosen, "primaryGenreName"_L1))
        return std::nullopt;
    return AppleCatalog::Genre{text(*chosen, "primaryGenreName"_L1), hasText(*chosen, field) ? text(*chosen, field) : asked};
}

QList<QPair<QString, QString>> searchItems(const QString &term, const QString &entity)
{
    return {{u"term"_s, term}, {u"entity"_s, entity}, {u"country"_s, QString::fromLatin1(AppleCatalog::country)}, {u"limit"_s, u"10"_s}};
}

} // namespace

AppleCatalog::AppleCatalog(QUrl endpoint, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_clock(clock)
    , m_web(new WebClient(this))
{
}

QCoro::Task<QList<QJsonObject>> AppleCatalog::search(QString term, QString entity)
{
    // Resolving replaces what follows the endpoint's last slash: "/api/" gives "/api/search", but
    // "/api" gives "/search", so the endpoint has to end in a slash.
    const QUrl url = WebClient::withQuery(m_endpoint.resolved(QUrl(u"search"_s)), searchItems(term, entity));
    // The catalogue can go while a request waits; past each wait nothing of it is touched then.
    const QPointer<AppleCatalog> self(this);
    for (int repeat = 0;; ++repeat) {
        if (m_lastCall) {
            // With the last request started at 10000 ms and the clock now at 11200, 3200 - 1200
            // leaves 2000 ms to wait.
            const qint64 wait = spacingMs - (m_clock->monotonicMs() - *m_lastCall);
            if (wait > 0) {
                co_await m_clock->sleep(wait);
                if (!self)
                    throw WebError::cancelled();
            }
        }
        // Noted before the request goes out, so the spacing runs from start to start and the time
        // a reply takes counts towards it.
        m_lastCall = m_clock->monotonicMs();
        const WebReply reply = co_await m_web->get(url);
        if (!self)
            throw WebError::cancelled();
        if (!reply.hasAnswer())
            throw WebError(reply);
        if (reply.status == 403 || reply.status == 429) {
            // `repeat` counts from 0, so with throttleRepeats at 4 up to five requests go out with
            // four pauses between them, and the fifth refusal throws.
            if (repeat >= throttleRepeats)
                throw WebError::throttled();
            co_await m_clock->sleep(throttlePauseMs);
            if (!self)
                throw WebError::cancelled();
            continue;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw WebError::unreadable();
        QList<QJsonObject> results;
        // A document that is no object, or has no "results" array, gives an empty list rather than
        // an error; a body that does not parse has already thrown.
        const QJsonValue array = document.object().value("results"_L1);
        for (const QJsonValue &value : array.toArray()) {
            if (!value.isObject())
                co_return QList<QJsonObject>();
            results.append(value.toObject());
        }
        co_return results;
    }
}

// A name that begins with the album wins over one that merely contains it: for "Abbey Road",
// "Abbey Road Live" is taken before "The Best of Abbey Road", whatever their order.
QCoro::Task<std::optional<AppleCatalog::Genre>> AppleCatalog::albumGenre(QString album, QString artist)
{
    const QString term = artist + u' ' + album;
    const QString entity = u"album"_s;
    const QList<QJsonObject> results = co_await search(term, entity);
    co_return genreOf(choose(results, "collectionName"_L1, album, artist, NameTest::begins, NameTest::contains), "collectionName"_L1, album);
}

QCoro::Task<std::optional<AppleCatalog::Genre>> AppleCatalog::songGenre(QString title, QString artist)
{
    const QString term = artist + u' ' + title;
    const QString entity = u"song"_s;
    const QList<QJsonObject> results = co_await search(term, entity);
    co_return genreOf(choose(results, "trackName"_L1, title, artist, NameTest::begins, std::nullopt), "trackName"_L1, title);
}

QCoro::Task<std::optional<AppleCatalog::SongDetails>> AppleCatalog::songDetails(QString title, QString artist)
{
    const QString term = artist + u' ' + title;
    const QString entity = u"song"_s;
    const QList<QJsonObject> results = co_await search(term, entity);
    // An exact title goes first so that "Hello" is not answered with "Hello Again" when both are
    // listed; the longer name serves only when no exact one has an agreeing artist.
    const auto chosen = choose(results, "trackName"_L1, title, artist, NameTest::equals, NameTest::begins);
    if (!chosen)
        co_return std::nullopt;
    co_return details(*chosen);
}

QCoro::Task<std::optional<QUrl>> AppleCatalog::songLink(QString title, QString artist)
{
    const QString term = artist + u' ' + title;
    const QString entity = u"song"_s;
    const QList<QJsonObject> results = co_await search(term, entity);
    const auto chosen = choose(results, "trackName"_L1, title, artist, NameTest::equals, NameTest::begins);
    if (!chosen || !hasText(*chosen, "trackViewUrl"_L1))
        co_return std::nullopt;
    co_return cleanLink(text(*chosen, "trackViewUrl"_L1));
}

AppleCatalog::SongDetails AppleCatalog::details(const QJsonObject &result)
{
    SongDetails details;
    if (hasText(result, "trackViewUrl"_L1))
        details.link = cleanLink(text(result, "trackViewUrl"_L1));
    if (hasText(result, "artworkUrl100"_L1)) {
        const QUrl artwork(text(result, "artworkUrl100"_L1).replace(u"100x100"_s, u"600x600"_s), QUrl::StrictMode);
        if (artwork.isValid() && !artwork.isRelative())
            details.artwork = artwork;
    }
    const QString date = text(result, "releaseDate"_L1);
    bool ok = false;
    // Only the leading year is read: "1969-09-26" gives 1969.
    const int year = date.left(4).toInt(&ok);
    if (!date.isEmpty() && ok)
        details.year = year;
    if (hasText(result, "primaryGenreName"_L1))
        details.genre = text(result, "primaryGenreName"_L1);
    return details;
}

std::optional<QUrl> AppleCatalog::cleanLink(const QString &link)
{
    QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    if (!url.hasQuery())
        return url;
    QUrlQuery query(url);
    query.removeAllQueryItems(u"uo"_s);
    url.setQuery(query);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool AppleCatalog::artistAgrees(const QJsonObject &result, const QString &normalizedArtist)
{
    if (normalizedArtist.isEmpty())
        return true;
    const QString artist = normalize(text(result, "artistName"_L1));
    // Containment counts in both directions, so "beatles" and "the beatles" agree whichever side
    // is longer. A result without an artist agrees only when none was asked for.
    return !artist.isEmpty() && (artist.contains(normalizedArtist) || normalizedArtist.contains(artist));
}

QString AppleCatalog::normalize(const QString &input)
{
    QString text = input.toLower();
    // Each round removes from the first opening bracket to the next closing one; an opening
    // bracket without a partner ends the loop and later becomes a space.
    for (const auto &[open, close] : {std::pair{u'(', u')'}, std::pair{u'[', u']'}}) {
        for (;;) {
            const qsizetype from = text.indexOf(open);
            const qsizetype to = from < 0 ? -1 : text.indexOf(close, from + 1);
            if (from < 0 || to < 0)
                break;
            text.remove(from, to - from + 1);
        }
    }
    // These must go before the loop below, which turns the hyphen they are recognised by into a
    // space.
    text.remove(u" - single"_s);
    text.remove(u" - ep"_s);
    text.replace(u'&', u"and"_s);
    QString spaced;
    spaced.reserve(text.size());
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        // Characters beyond 16 bits come as two halves, neither a letter by itself, so the pair is
        // judged as one code and the extra step skips its second half.
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(*it, *(it + 1));
            const bool keep = QChar::isLetterOrNumber(code);
            spaced += keep ? QString(*it) + *(it + 1) : QStringLiteral(" ");
            ++it;
            continue;
        }
        spaced += it->isLetterOrNumber() ? *it : u' ';
    }
    return spaced.split(u' ', Qt::SkipEmptyParts).join(u' ');
}
