#include "musicbrainzmodule.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A title without its bracketed parts and " - " tail.
QString baseTitle(QString text)
{
    static const QRegularExpression brackets(QStringLiteral("\\([^)]*\\)|\\[[^\\]]*\\]"));
    text.remove(brackets);
    if (const qsizetype dash = text.indexOf(QLatin1String(" - ")); dash >= 0)
        text.truncate(dash);
    return text.simplified();
}

// The title as the search compares it: the base title, case folded.
QString searchForm(const QString &text) { return baseTitle(text).toCaseFolded(); }

QString unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size())
            ++i;
        out.append(text.at(i));
    }
    return out;
}

QString uuidFor(const QString &text, int index)
{
    const quint64 a = WebLibrary::seeded(text, quint64(index) * 2 + 1);
    const quint64 b = WebLibrary::seeded(text, quint64(index) * 2 + 2);
    const QString hex = QStringLiteral("%1%2").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0'));
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20, 12);
}

QJsonObject recordingJson(const MusicBrainzModule::Recording &recording, const QString &seed, int index)
{
    QJsonObject object{{QStringLiteral("id"), uuidFor(seed, index)},
                       {QStringLiteral("score"), recording.score},
                       {QStringLiteral("title"), recording.title},
                       {QStringLiteral("video"), QJsonValue::Null}};
    if (!recording.firstReleaseDate.isEmpty())
        object.insert(QStringLiteral("first-release-date"), recording.firstReleaseDate);
    if (!recording.disambiguation.isEmpty())
        object.insert(QStringLiteral("disambiguation"), recording.disambiguation);
    QJsonArray credits;
    for (qsizetype i = 0; i < recording.credits.size(); ++i) {
        const QString &name = recording.credits.at(i);
        QJsonObject credit{{QStringLiteral("name"), name},
                           {QStringLiteral("artist"),
                            QJsonObject{{QStringLiteral("id"), uuidFor(name, 0)},
                                        {QStringLiteral("name"), name},
                                        {QStringLiteral("sort-name"), name}}}};
        if (i + 1 < recording.credits.size())
            credit.insert(QStringLiteral("joinphrase"), QStringLiteral(" & "));
        credits.append(credit);
    }
    object.insert(QStringLiteral("artist-credit"), credits);
    return object;
}

} // namespace

MusicBrainzModule::MusicBrainzModule(WebLibrary library, QObject *parent)
    : WebModule(QStringLiteral("musicbrainz"), parent)
    , m_library(std::move(library))
{
}

QString MusicBrainzModule::key(const QString &title, const QString &artist)
{
    return searchForm(title) + u'\n' + artist.simplified().toCaseFolded();
}

void MusicBrainzModule::setRecordings(const QString &title, const QString &artist, QList<Recording> recordings)
{
    m_recordings.insert(key(title, artist), std::move(recordings));
}

void MusicBrainzModule::setFailure(Failure failure, int times)
{
    switch (failure) {
    case Failure::busy:
        failWith(WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                                           QStringLiteral("Your requests are exceeding the allowable rate limit.")}}),
                                 503),
                 times);
        return;
    case Failure::serverError:
        failWith(WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("Internal server error")}}), 500),
                 times);
        return;
    case Failure::notJSON:
        failWith(WebAnswer::notJson(200), times);
        return;
    case Failure::errorJSON:
        failWith(WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("Invalid query")}}), 400),
                 times);
        return;
    }
}

QList<MusicBrainzModule::Recording> MusicBrainzModule::derivedRecordings(const WebSong &song)
{
    const quint64 seed = WebLibrary::seeded(song.persistentID, 15);
    const int back = int(seed % 20);
    const int original = song.year > 0 ? song.year - back : 1960 + int((seed >> 8) % 50);
    const QString title = baseTitle(song.name);
    const QStringList credit{song.artist};
    const QString date = QStringLiteral("%1-%2-%3")
                             .arg(original, 4, 10, QLatin1Char('0'))
                             .arg(int((seed >> 16) % 12) + 1, 2, 10, QLatin1Char('0'))
                             .arg(int((seed >> 24) % 28) + 1, 2, 10, QLatin1Char('0'));
    const QString later = QString::number(original + 1 + int((seed >> 32) % 4));
    switch ((seed >> 40) % 4) {
    case 0: // two recordings agree: sure
        return {{title, 100, date, {}, credit}, {title, 98, date.left(4), {}, credit}, {title, 95, later, {}, credit}};
    case 1: // one recording and a later one
        return {{title, 100, date, {}, credit}, {title, 96, later, {}, credit}};
    case 2: // a live recording earlier than the studio one, which the client passes over
        return {{title, 100, QString::number(original - 1), QStringLiteral("live, 1999-07-01: Arena"), credit},
                {title, 100, date, {}, credit},
                {title + QStringLiteral(" (remix)"), 91, later, {}, credit}};
    default: // nothing sure enough
        return {{title, 80, date, {}, credit}, {title, 100, {}, {}, credit}};
    }
}

std::optional<std::pair<QString, QString>> MusicBrainzModule::parseQuery(const QString &query)
{
    static const QRegularExpression form(
        QStringLiteral("^recording:\"((?:[^\"\\\\]|\\\\.)*)\" AND artist:\"((?:[^\"\\\\]|\\\\.)*)\"$"));
    const QRegularExpressionMatch match = form.match(query);
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair(unescaped(match.captured(1)), unescaped(match.captured(2)));
}

WebAnswer MusicBrainzModule::answer(const WebRequest &request)
{
    const bool tooSoon = m_lastAtMs && request.atMs - *m_lastAtMs < minimumGapMs;
    m_lastAtMs = request.atMs;
    if (m_rateLimited && tooSoon)
        return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                                          QStringLiteral("Your requests are exceeding the allowable rate limit.")}}),
                               503);
    if (request.method != "GET" || (request.path != u"ws/2/recording/" && request.path != u"ws/2/recording"))
        return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not Found")}}), 404);
    if (request.queryValue(QStringLiteral("fmt")) != u"json")
        return WebAnswer::bytes("<?xml version=\"1.0\"?><metadata/>", "application/xml");
    const auto parsed = parseQuery(request.queryValue(QStringLiteral("query")));
    if (!parsed)
        return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("Invalid query")}}), 400);
    const auto &[title, artist] = *parsed;

    QList<Recording> recordings = m_recordings.value(key(title, artist));
    if (!m_recordings.contains(key(title, artist))) {
        const QString wanted = key(title, artist);
        for (const WebSong &song : std::as_const(m_library.songs)) {
            if (key(song.name, song.artist) == wanted)
                recordings += derivedRecordings(song);
        }
    }
    const int limit = request.queryValue(QStringLiteral("limit")).toInt();
    if (limit > 0 && recordings.size() > limit)
        recordings.resize(limit);
    QJsonArray list;
    for (qsizetype i = 0; i < recordings.size(); ++i)
        list.append(recordingJson(recordings.at(i), title + u'\n' + artist, int(i)));
    return WebAnswer::json(QJsonDocument(QJsonObject{
        {QStringLiteral("created"), QStringLiteral("2026-01-01T00:00:00.000Z")},
        {QStringLiteral("count"), list.size()},
        {QStringLiteral("offset"), 0},
        {QStringLiteral("recordings"), list},
    }));
}
