/*
 * Asks the MusicBrainz search for recordings of a song and derives an original year from the
 * answer. lookUp cleans the title, builds the query, waits for a request slot and retries on 503,
 * then gives the parsed JSON to resultFrom. That function filters the recordings, takes the
 * earliest year left and grades it by how many exact title matches agree. Title and artist
 * comparisons both go through matchingText, so the two sides are always normalised alike.
 * Overlapping look-ups share only m_nextSlot, which keeps their requests apart.
 */
#include "musicbrainz.h"

#include "clock.h"
#include "serviceendpoints.h"
#include "webclient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace {

const QString contact = QStringLiteral("tavorin@velstrad.example");

// Removes "(…)" spans, then "[…]" spans: the first opening character with the first closing
// one after it, over and over; an opening character without a closing one stays, with
// everything after it.
QString withoutBracketSpans(QString text)
{
    // Nested brackets are not paired up: "Song (Live (Take 2)) [Mono]" first becomes "Song )
    // [Mono]", then "Song ) ". Each pass removes at least two characters, so the loop ends.
    for (const auto &[open, close] : {std::pair(u'(', u')'), std::pair(u'[', u']')}) {
        for (;;) {
            const qsizetype from = text.indexOf(QChar(open));
            if (from < 0)
                break;
            const qsizetype to = text.indexOf(QChar(close), from + 1);
            if (to < 0)
                break;
            text.remove(from, to - from + 1);
        }
    }
    return text;
}

// Narrower than QString::trimmed(), which would also strip line breaks and other white space.
bool isBlankOrTab(QChar c) { return c == u' ' || c == u'\t'; }

QString trimmedOfBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlankOrTab(text.at(from)))
        ++from;
    // For a text of blanks only, from has already reached to, so this loop does not run and the
    // result is empty.
    while (to > from && isBlankOrTab(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

QString escaped(QString text)
{
    // Backslashes must go first. In the other order the backslash put before a quote would itself
    // be doubled, and the quote would end the phrase again.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return text;
}

// The year of "first-release-date": its first four characters as a whole decimal number.
std::optional<int> yearOf(const QJsonValue &date)
{
    if (!date.isString())
        return std::nullopt;
    const QString head = date.toString().left(4);
    qsizetype digitsFrom = 0;
    // A sign counts as one of the four characters. A sign alone or an empty date has no digits and
    // is turned down below.
    if (head.startsWith(u'+') || head.startsWith(u'-'))
        digitsFrom = 1;
    if (head.size() <= digitsFrom)
        return std::nullopt;
    // "1987-05-01" and "1987" both give 1987, while "87-05" fails on the dash in its head "87-0".
    for (qsizetype i = digitsFrom; i < head.size(); ++i) {
        if (head.at(i) < u'0' || head.at(i) > u'9')
            return std::nullopt;
    }
    return head.toInt();
}

bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The cast drops any fraction, so 90.5 becomes 90 and no longer compares equal.
    return number == double(qint64(number));
}

QString creditText(const QJsonValue &credit)
{
    QStringList names;
    // A credit that is not an array gives an empty list here and so an empty text, which
    // resultFrom rejects when an artist is named.
    for (const QJsonValue part : credit.toArray()) {
        const QJsonValue name = part.toObject().value(u"name");
        if (name.isString())
            names.append(name.toString());
    }
    return names.join(u' ');
}

void throwIfCancelled(const MusicBrainz::Cancellation &cancel)
{
    if (cancel.isCancelled())
        throw MusicBrainzError(MusicBrainzError::Kind::cancelled);
}

} // namespace

MusicBrainz::MusicBrainz(QUrl base, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_base(std::move(base))
    , m_clock(clock)
    , m_web(new WebClient(this))
{
    // The own clock exists only when the caller passes none; a clock passed in stays the caller's.
    if (!clock)
        m_ownClock = std::make_unique<SystemClock>();
    m_web->setTimeoutMs(timeoutMs);
}

MusicBrainz::~MusicBrainz() = default;

MusicBrainz &MusicBrainz::shared()
{
    // Created on first use and never deleted, so it is not torn down with the other statics at
    // exit.
    static MusicBrainz *client = new MusicBrainz(ServiceEndpoints::fromEnvironment().musicbrainz());
    return *client;
}

QCoro::Task<std::optional<MusicBrainz::Result>> MusicBrainz::lookUp(QString title, QString artist,
                                                                    Cancellation cancel)
{
    // The client can be destroyed while this coroutine is suspended, so self is tested after each
    // wait. cancel is a copy in the coroutine's frame and can still be read then.
    QPointer<MusicBrainz> self(this);
    Clock *clock = m_clock ? m_clock.data() : m_ownClock.get();
    const QString cleaned = cleanTitle(title);
    const QUrl url = searchUrl(m_base, searchExpression(cleaned, artist));
    const WebHeaders headers{{"User-Agent", userAgent()}, {"Accept", "application/json"}};
    // With maxBusyWaits at 5, the 503 answers seen with busyWaits 0 to 4 are waited out and the
    // next one fails: at most six requests.
    for (int busyWaits = 0;; ++busyWaits) {
        // Each request takes the next free slot, so overlapping look-ups are spaced too.
        const qint64 now = clock->monotonicMs();
        // Three look-ups begun together at 0 ms start at 0, 1100 and 2200 ms. The slot is reserved
        // before the sleep, so the next caller sees it as taken; a look-up cancelled while waiting
        // does not give its slot back.
        const qint64 start = m_nextSlot ? std::max(now, *m_nextSlot) : now;
        m_nextSlot = start + spacingMs;
        if (start > now) {
            co_await clock->sleep(start - now);
            throwIfCancelled(cancel);
            if (!self)
                throw MusicBrainzError(MusicBrainzError::Kind::cancelled);
        }
        // Cancelling does not abort a request in flight; its reply is awaited and then dropped.
        const WebReply reply = co_await m_web->get(url, headers);
        throwIfCancelled(cancel);
        if (!self)
            throw MusicBrainzError(MusicBrainzError::Kind::cancelled);
        if (reply.error != WebReply::ErrorKind::none)
            throw MusicBrainzError(MusicBrainzError::Kind::transport, reply.errorText);
        if (reply.status == 503) {
            if (busyWaits >= maxBusyWaits)
                throw MusicBrainzError(MusicBrainzError::Kind::busy, {}, reply.status);
            co_await clock->sleep(busyWaitMs);
            throwIfCancelled(cancel);
            if (!self)
                throw MusicBrainzError(MusicBrainzError::Kind::cancelled);
            // Goes back for a new slot, so a retry also keeps its distance from the requests of
            // other look-ups.
            continue;
        }
        // An error answer is a failure (the song is tried again in a later run), never
        // "no dated match".
        if (reply.status < 200 || reply.status > 299)
            throw MusicBrainzError(MusicBrainzError::Kind::status, {}, reply.status);
        QJsonParseError parseError;
        const QJsonDocument answer = QJsonDocument::fromJson(reply.body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw MusicBrainzError(MusicBrainzError::Kind::notJSON, parseError.errorString());
        co_return resultFrom(answer, cleaned, artist);
    }
}

QString MusicBrainz::toRaw(Confidence confidence)
{
    switch (confidence) {
    case Confidence::low: return QStringLiteral("Low");
    case Confidence::medium: return QStringLiteral("Medium");
    case Confidence::high: return QStringLiteral("High");
    }
    return {};
}

std::optional<MusicBrainz::Confidence> MusicBrainz::confidenceFromRaw(QStringView raw)
{
    // Goes through toRaw, so the words are spelled in one place. The comparison is case-sensitive:
    // "high" gives nothing.
    for (const Confidence confidence : {Confidence::low, Confidence::medium, Confidence::high}) {
        if (raw == toRaw(confidence))
            return confidence;
    }
    return std::nullopt;
}

QByteArray MusicBrainz::userAgent()
{
    // Built once, on the first call; an application version set after that is not picked up.
    static const QByteArray text = [] {
        QString version = QCoreApplication::applicationVersion();
        if (version.isEmpty())
            version = QStringLiteral("1");
        return (QStringLiteral("Tavorin/") + version + QStringLiteral(" ( ") + contact + QStringLiteral(" )")).toUtf8();
    }();
    return text;
}

QString MusicBrainz::cleanTitle(const QString &title)
{
    // Brackets go before the dash is looked for. "Hello (Live - 1999) - Remastered" ends as
    // "Hello", whereas cutting first would leave "Hello (Live".
    QString text = withoutBracketSpans(title);
    if (const qsizetype dash = text.indexOf(QLatin1String(" - ")); dash >= 0)
        text.truncate(dash);
    return trimmedOfBlanks(text);
}

QString MusicBrainz::searchExpression(const QString &cleanedTitle, const QString &artist)
{
    return QStringLiteral("recording:\"") + escaped(cleanedTitle) + QStringLiteral("\" AND artist:\"") + escaped(artist)
        + QLatin1Char('"');
}

QUrl MusicBrainz::searchUrl(const QUrl &base, const QString &expression)
{
    QUrl root = base;
    // Resolving a relative address replaces what follows the last slash, so a base path "/mirror"
    // without a closing slash would lose "mirror".
    if (!root.path().endsWith(u'/'))
        root.setPath(root.path() + QLatin1Char('/'));
    return WebClient::withQuery(root.resolved(QUrl(QStringLiteral("ws/2/recording/"))),
                                {{QStringLiteral("query"), expression},
                                 {QStringLiteral("fmt"), QStringLiteral("json")},
                                 {QStringLiteral("limit"), QStringLiteral("100")}});
}

QString MusicBrainz::matchingText(const QString &text)
{
    // Lower case comes first because the suffixes below are matched in lower case. They and "&"
    // must be handled before the loop, which turns every sign into a blank: "Rock & Roll (Live) -
    // Single" becomes "rock and roll".
    QString lowered = withoutBracketSpans(text.toLower());
    lowered.remove(QLatin1String(" - single"));
    lowered.remove(QLatin1String(" - ep"));
    lowered.replace(QLatin1Char('&'), QLatin1String("and"));
    QString out;
    out.reserve(lowered.size());
    bool blank = true; // no blank at the start
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        char32_t codePoint = lowered.at(i).unicode();
        qsizetype units = 1;
        // Joins a surrogate pair into one code point, so a letter outside the basic plane is
        // recognised and copied whole.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < lowered.size() && lowered.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(lowered.at(i).unicode(), lowered.at(i + 1).unicode());
            units = 2;
        }
        // Each run of other characters becomes a single blank: "Don't Stop!" gives "don t stop".
        if (QChar::isLetterOrNumber(codePoint)) {
            out.append(lowered.mid(i, units));
            blank = false;
        } else if (!blank) {
            out.append(QLatin1Char(' '));
            blank = true;
        }
        i += units - 1;
    }
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

std::optional<MusicBrainz::Result> MusicBrainz::resultFrom(const QJsonDocument &answer, const QString &cleanedTitle,
                                                           const QString &artist)
{
    const QString titleText = matchingText(cleanedTitle);
    const QString artistText = matchingText(artist);
    QList<int> accepted;
    QList<int> exactTitle;
    // Missing or non-array recordings become an empty list, which passes the shape test and ends
    // as no result.
    const QJsonValue recordings = answer.isObject() ? answer.object().value(u"recordings") : QJsonValue();
    const QJsonArray list = recordings.toArray();
    // Only an array of objects counts; any other shape is no recordings at all.
    if (!std::all_of(list.begin(), list.end(), [](const QJsonValue &value) { return value.isObject(); }))
        return std::nullopt;
    for (const QJsonValue value : list) {
        const QJsonObject recording = value.toObject();
        const QJsonValue score = recording.value(u"score");
        if (!isWholeNumber(score) || score.toDouble() < minimumScore)
            continue;
        const std::optional<int> year = yearOf(recording.value(u"first-release-date"));
        if (!year || *year < earliestYear)
            continue;
        // A recording without a disambiguation gives an empty text here and passes.
        if (recording.value(u"disambiguation").toString().toLower().contains(QLatin1String("live")))
            continue;
        // A name made only of signs is empty after matchingText, so the artist is then not
        // checked. Containment either way lets "queen" match "queen david bowie". The test for an
        // empty credit is needed because every text contains the empty one.
        if (!artistText.isEmpty()) {
            const QString credit = matchingText(creditText(recording.value(u"artist-credit")));
            // A recording credited to nobody does not match a named artist.
            if (credit.isEmpty() || (!credit.contains(artistText) && !artistText.contains(credit)))
                continue;
        }
        // The title is not a condition for acceptance; a match only adds to the agreement that
        // sets the confidence.
        accepted.append(*year);
        if (matchingText(recording.value(u"title").toString()) == titleText)
            exactTitle.append(*year);
    }
    if (accepted.isEmpty())
        return std::nullopt;
    Result result;
    result.year = *std::min_element(accepted.cbegin(), accepted.cend());
    const auto agree = std::count(exactTitle.cbegin(), exactTitle.cend(), result.year);
    // Recordings of the same year are skipped: 1975, 1975 and 1981 give year 1975 and next 1981.
    for (const int year : std::as_const(accepted)) {
        if (year > result.year && (!result.next || year < *result.next))
            result.next = year;
    }
    // Two exact titles from the earliest year are enough for high. With one, 1975 followed by 1977
    // is medium, but followed by 1978, or by nothing, it is low.
    if (agree >= 2)
        result.confidence = Confidence::high;
    else if (agree == 1 && result.next && *result.next - result.year < 3)
        result.confidence = Confidence::medium;
    else
        result.confidence = Confidence::low;
    return result;
}
