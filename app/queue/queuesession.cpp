/*
 * Turns a queue snapshot into JSON and back and keeps it in a single file. On the way out,
 * SessionSaver::saveIfChanged takes a fingerprint, compares it with that of its last write and
 * calls save only on a difference; fingerprint and save both encode a restamped copy through
 * toJson. On the way in, load parses the file, lets fromJson rebuild the session and then judges
 * its age. Reading tells two kinds of bad data apart: a value of the wrong type rejects the whole
 * session, while a well typed but malformed ID, playlist name or address costs just that entry.
 */
#include "queuesession.h"

#include "atomicwrite.h"
#include "clock.h"
#include "isodate.h"
#include "jsonfile.h"
#include "musicwriter.h"
#include "queueengine.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

namespace Keys {
// Both toJson and fromJson go by these texts, so changing one makes files already written look as
// if they lacked that key. "reasons" serves two shapes: an object of texts in the session, an
// array of strings inside a match.
constexpr auto savedAt = "savedAt"_L1;
constexpr auto liveSlot = "liveSlot"_L1;
constexpr auto liveList = "liveList"_L1;
constexpr auto idleList = "idleList"_L1;
constexpr auto currentID = "currentID"_L1;
constexpr auto upcoming = "upcoming"_L1;
constexpr auto guruLabel = "guruLabel"_L1;
constexpr auto isReviewList = "isReviewList"_L1;
constexpr auto reviewList = "reviewList"_L1;
constexpr auto guruMatches = "guruMatches"_L1;
constexpr auto reasons = "reasons"_L1;
constexpr auto streamed = "streamed"_L1;
constexpr auto sourcePlaylists = "sourcePlaylists"_L1;
constexpr auto catalogIDs = "catalogIDs"_L1;
constexpr auto artworkURLs = "artworkURLs"_L1;
constexpr auto removed = "removed"_L1;
constexpr auto recentArtists = "recentArtists"_L1;
constexpr auto filter = "filter"_L1;
constexpr auto id = "id"_L1;
constexpr auto score = "score"_L1;
} // namespace Keys

// The static lives inside the function so that it is built on first use, whatever the order in
// which other statics start up. Empty means no override.
QString &folderOverride()
{
    static QString folder;
    return folder;
}

// Has the plain function signature that Reader's keep parameter takes, so it can be passed as a
// pointer.
bool isPersistentID(const QString &id)
{
    return MusicWriter::isPersistentID(id);
}

// A playlist name goes into scripts (quoted) and log lines: refuse line breaks and other
// control characters, which no name the app gives a playlist contains.
bool isSafePlaylistName(const QString &name)
{
    // An empty name is refused too. A tab or newline falls under Other_Control and U+2028 under
    // Separator_Line, while an ordinary space is Separator_Space and passes.
    return !name.isEmpty() && std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
    });
}

// Artwork is fetched from the catalogue's servers; nothing else may be fetched from here.
bool isRemoteArtworkURL(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == u"https" || url.scheme() == u"http");
}

QJsonArray toArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QJsonObject toObject(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        object.insert(entry.key(), entry.value());
    return object;
}

// A fixed stamp for fingerprint. It has to be a valid date, since toJson refuses an invalid
// savedAt.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// Reads the file's values. A value of the wrong type marks the whole object unreadable;
// values that are well typed but not well formed are left out by the callers.
class Reader
{
public:
    explicit Reader(const QJsonObject &object) : m_object(object) {}
    [[nodiscard]] bool ok() const { return m_ok; }

    // A missing or null key.
    [[nodiscard]] bool absent(QLatin1StringView key) const
    {
        const QJsonValue value = m_object.value(key);
        return value.isUndefined() || value.isNull();
    }

    // Hands the value back even when its type is wrong: the caller's conversion then gives a
    // default ("" or 0, say) and reading goes on, so a result counts only once ok() has been
    // asked. A missing key reads as Undefined and fails like a wrong type, which is why optional
    // keys are tested with absent() first.
    QJsonValue value(QLatin1StringView key, QJsonValue::Type type)
    {
        const QJsonValue value = m_object.value(key);
        if (value.type() != type)
            m_ok = false;
        return value;
    }

    // Keeps only the persistent IDs among the strings.
    QStringList ids(QLatin1StringView key) { return strings(key, isPersistentID); }

    QStringList strings(QLatin1StringView key, bool (*keep)(const QString &) = nullptr)
    {
        return strings(value(key, QJsonValue::Array).toArray(), keep);
    }

    // Order and duplicates are kept. With isPersistentID as keep, a text like "x" is merely
    // skipped, but a number among the items empties the result and marks the object unreadable.
    QStringList strings(const QJsonArray &array, bool (*keep)(const QString &) = nullptr)
    {
        QStringList list;
        for (const QJsonValue &item : array) {
            if (!item.isString()) {
                m_ok = false;
                return {};
            }
            const QString text = item.toString();
            if (!keep || keep(text))
                list.append(text);
        }
        return list;
    }

    // An object of strings keyed by persistent ID; entries with other keys, or whose value
    // fails keepValue, are left out.
    QMap<QString, QString> idMap(QLatin1StringView key,
                                 bool (*keepValue)(const QString &) = nullptr)
    {
        const QJsonObject object = value(key, QJsonValue::Object).toObject();
        QMap<QString, QString> map;
        for (auto entry = object.constBegin(); entry != object.constEnd(); ++entry) {
            // The type is tested before the key, so a value that is not a string fails the object
            // even under a key that would have been left out.
            if (!entry.value().isString()) {
                m_ok = false;
                return {};
            }
            const QString text = entry.value().toString();
            if (isPersistentID(entry.key()) && (!keepValue || keepValue(text)))
                map.insert(entry.key(), text);
        }
        return map;
    }

    void fail() { m_ok = false; }

private:
    // A reference, not a copy: the object must outlive the reader, as fromJson's parameter and
    // readMatch's local do.
    const QJsonObject &m_object;
    // Goes from true to false and never back, so one check after many reads covers them all.
    bool m_ok = true;
};

// Only the form the writer produces: UTC, whole seconds, "Z".
std::optional<QDateTime> strictDate(const QJsonValue &value)
{
    // Checks the shape alone: 2026-13-40T00:00:00Z matches, and it is left to IsoDate::fromText to
    // make a date of it.
    static const QRegularExpression form(u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"_s);
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return std::nullopt;
    return IsoDate::fromText(value.toString());
}

// Returns nothing in two cases that the caller must tell apart. With ok set to false the entry has
// a wrong type and the session is rejected; with ok untouched just its ID is malformed and this
// one match is skipped.
std::optional<QueueSession::Match> readMatch(const QJsonValue &value, bool &ok)
{
    const QJsonObject object = value.toObject();
    Reader r(object);
    QueueSession::Match match;
    if (!value.isObject())
        r.fail();
    match.id = r.value(Keys::id, QJsonValue::String).toString();
    match.score = r.value(Keys::score, QJsonValue::Double).toDouble();
    match.reasons = r.strings(Keys::reasons);
    if (!r.ok()) {
        ok = false;
        return std::nullopt;
    }
    if (!isPersistentID(match.id))
        return std::nullopt;
    return match;
}

} // namespace

std::optional<QJsonObject> QueueSession::toJson() const
{
    if (!savedAt.isValid())
        return std::nullopt;
    QJsonObject o;
    o.insert(Keys::savedAt, IsoDate::toText(savedAt));
    o.insert(Keys::liveSlot, liveSlot);
    o.insert(Keys::liveList, toArray(liveList));
    // An unset optional leaves its key out, whereas an empty list is written as [] and comes back
    // as set but empty.
    if (idleList)
        o.insert(Keys::idleList, toArray(*idleList));
    if (currentID)
        o.insert(Keys::currentID, *currentID);
    o.insert(Keys::upcoming, toArray(upcoming));
    if (guruLabel)
        o.insert(Keys::guruLabel, *guruLabel);
    o.insert(Keys::isReviewList, isReviewList);
    if (reviewList)
        o.insert(Keys::reviewList, toArray(*reviewList));
    if (guruMatches) {
        QJsonArray matches;
        for (const Match &match : *guruMatches) {
            // JSON has no form for infinity or NaN. Refusing here keeps a file from being written
            // whose score would not read back as a number.
            if (!std::isfinite(match.score))
                return std::nullopt;
            matches.append(QJsonObject{{Keys::id, match.id},
                                       {Keys::score, match.score},
                                       {Keys::reasons, toArray(match.reasons)}});
        }
        o.insert(Keys::guruMatches, matches);
    }
    o.insert(Keys::reasons, toObject(reasons));
    QJsonArray tracks;
    for (const Track &track : streamed) {
        if (!std::isfinite(track.duration))
            return std::nullopt;
        tracks.append(track.toJson());
    }
    o.insert(Keys::streamed, tracks);
    o.insert(Keys::sourcePlaylists, toObject(sourcePlaylists));
    o.insert(Keys::catalogIDs, toObject(catalogIDs));
    // The fully encoded form escapes spaces and non-ASCII characters, so the text gets through the
    // strict parse in fromJson.
    QJsonObject artwork;
    for (auto entry = artworkURLs.cbegin(); entry != artworkURLs.cend(); ++entry)
        artwork.insert(entry.key(), entry.value().toString(QUrl::FullyEncoded));
    o.insert(Keys::artworkURLs, artwork);
    o.insert(Keys::removed, toArray(removed));
    o.insert(Keys::recentArtists, toArray(recentArtists));
    if (filter)
        o.insert(Keys::filter, filter->toJson());
    return o;
}

std::optional<QueueSession> QueueSession::fromJson(const QJsonObject &object)
{
    Reader r(object);
    QueueSession s;

    const auto saved = strictDate(object.value(Keys::savedAt));
    if (!saved)
        return std::nullopt;
    s.savedAt = *saved;

    // A slot of the wrong type converts to 0.0 and passes the range test below; the r.ok() check
    // at the end is what rejects it. A number such as 0.5 is refused at once.
    const QJsonValue slot = r.value(Keys::liveSlot, QJsonValue::Double);
    if (slot.toDouble() != 0.0 && slot.toDouble() != 1.0)
        return std::nullopt;
    s.liveSlot = slot.toInt();

    s.liveList = r.ids(Keys::liveList);
    if (!r.absent(Keys::idleList))
        s.idleList = r.ids(Keys::idleList);
    if (!r.absent(Keys::currentID)) {
        const QString current = r.value(Keys::currentID, QJsonValue::String).toString();
        if (isPersistentID(current))
            s.currentID = current;
    }
    s.upcoming = r.ids(Keys::upcoming);
    if (!r.absent(Keys::guruLabel))
        s.guruLabel = r.value(Keys::guruLabel, QJsonValue::String).toString();
    s.isReviewList = r.value(Keys::isReviewList, QJsonValue::Bool).toBool();
    if (!r.absent(Keys::reviewList))
        s.reviewList = r.ids(Keys::reviewList);
    if (!r.absent(Keys::guruMatches)) {
        // readMatch uses a Reader of its own, so its verdict arrives through this flag and not
        // through r.
        bool ok = true;
        QList<Match> matches;
        for (const QJsonValue &item : r.value(Keys::guruMatches, QJsonValue::Array).toArray()) {
            if (auto match = readMatch(item, ok))
                matches.append(*match);
        }
        if (!ok)
            return std::nullopt;
        s.guruMatches = matches;
    }
    s.reasons = r.idMap(Keys::reasons);

    // Stricter than the ID lists: one item that Track::fromJson cannot decode rejects the session,
    // while a decoded track with a malformed ID is just left out.
    for (const QJsonValue &item : r.value(Keys::streamed, QJsonValue::Array).toArray()) {
        const auto track = item.isObject() ? Track::fromJson(item.toObject()) : std::nullopt;
        if (!track)
            return std::nullopt;
        if (isPersistentID(track->id))
            s.streamed.append(*track);
    }
    s.sourcePlaylists = r.idMap(Keys::sourcePlaylists, isSafePlaylistName);
    s.catalogIDs = r.idMap(Keys::catalogIDs);
    const QMap<QString, QString> artwork = r.idMap(Keys::artworkURLs);
    for (auto entry = artwork.cbegin(); entry != artwork.cend(); ++entry) {
        const QUrl url(entry.value(), QUrl::StrictMode);
        if (isRemoteArtworkURL(url))
            s.artworkURLs.insert(entry.key(), url);
    }
    s.removed = r.ids(Keys::removed);
    s.recentArtists = r.strings(Keys::recentArtists);
    if (!r.absent(Keys::filter)) {
        s.filter = FilterState::fromJson(r.value(Keys::filter, QJsonValue::Object).toObject());
        if (!s.filter)
            return std::nullopt;
    }

    // Type errors from the reads above surface here. Until this point s may hold defaults in place
    // of unreadable values, so it must not be returned earlier.
    if (!r.ok())
        return std::nullopt;
    return s;
}

std::optional<QueueSession> QueueSession::load(const Clock *clock)
{
    const auto bytes = AtomicWrite::read(filePath());
    if (!bytes) {
        // None saved is the usual case; anything else under the name is said.
        if (bytes.error().code != ENOENT)
            qCWarning(queueLog, "%s could not be read (%s); the queue starts afresh",
                      qUtf8Printable(QFileInfo(filePath()).fileName()), qUtf8Printable(bytes.error().text));
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    auto session = fromJson(document.object());
    if (!session)
        return std::nullopt;
    // The age is taken in milliseconds against 259200 * 1000 = 259200000: a session exactly three
    // days old is refused, one a millisecond younger loads.
    const QDateTime now = clock ? clock->now() : QDateTime::currentDateTimeUtc();
    // A save time ahead of now gives a negative age: the session loads, and the engine
    // does not count it as fresh.
    if (session->savedAt.msecsTo(now) >= maximumAge * 1000)
        return std::nullopt;
    return session;
}

std::optional<QByteArray> QueueSession::fingerprint() const
{
    // Stamping a copy leaves this session untouched and lets a snapshot without a savedAt be
    // encoded.
    QueueSession copy = *this;
    copy.savedAt = distantPast();
    const auto object = copy.toJson();
    if (!object)
        return std::nullopt;
    // QJsonObject keeps its keys sorted, so the compact form is the sorted form.
    return QJsonDocument(*object).toJson(QJsonDocument::Compact);
}

bool QueueSession::save(const Clock *clock) const
{
    QueueSession copy = *this;
    // The new time goes into the file alone; the caller's savedAt stays as it was.
    copy.savedAt = clock ? clock->now() : QDateTime::currentDateTimeUtc();
    const auto object = copy.toJson();
    if (!object)
        return false;
    try {
        JsonFile::writeBytes(filePath(), QJsonDocument(*object).toJson(QJsonDocument::Compact));
    } catch (const JsonFile::WriteError &) {
        return false;
    }
    return true;
}

QString QueueSession::folder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tavorin");
}

void QueueSession::setFolder(const QString &folder)
{
    // Nothing caches the path, so the next load or save already uses the new folder.
    folderOverride() = folder;
}

QString QueueSession::filePath()
{
    return folder() + QStringLiteral("/queue-session.json");
}

SessionSaver::Outcome SessionSaver::saveIfChanged(const std::optional<QueueSession> &session,
                                                  const Clock *clock)
{
    if (!session)
        return Outcome::noSnapshot;
    auto fingerprint = session->fingerprint();
    if (!fingerprint)
        return Outcome::notEncodable;
    // Before the first successful write the member is empty and equals no fingerprint, so that
    // write always goes ahead. As an unchanged snapshot is not written again, the file's savedAt
    // stays at the last write and maximumAge counts from there.
    if (m_lastFingerprint == fingerprint)
        return Outcome::unchanged;
    if (!session->save(clock))
        return Outcome::writeFailed;
    m_lastFingerprint = std::move(fingerprint);
    return Outcome::saved;
}
