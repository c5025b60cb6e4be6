/*
 * Turns song identity records into JSON and back, singly and as a whole map keyed by persistent
 * ID. Writing leaves out optional members that hold nothing, and reading takes a missing or null
 * member as nothing, so the two directions agree. One member of the wrong kind fails its whole
 * record; decode then counts that record as skipped and goes on with the next.
 */
#include "songidrecord.h"

#include "isodate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Reads one optional member: missing or null is none; the wrong type fails the record.
template<class T, class Read>
bool readOptional(const QJsonObject &object, QLatin1StringView key, std::optional<T> &out, Read read)
{
    // An absent key gives an undefined value, which tells a missing member from one of the wrong
    // type.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    out = read(value);
    // The readers give nothing for a value they cannot take, so an empty result here means the
    // member was present but unusable.
    return out.has_value();
}

std::optional<QString> readString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// One item that is not a string refuses the whole list. An empty array gives an empty list, which
// is not the same as none.
std::optional<QStringList> readStrings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

} // namespace

QString toRaw(SongIDRecord::Source source)
{
    return source == SongIDRecord::Source::library ? QStringLiteral("library") : QStringLiteral("search");
}

// The comparison is exact, so "Library" gives nothing and, through readOptional, fails the record.
std::optional<SongIDRecord::Source> songIDSourceFromRaw(const QString &raw)
{
    if (raw == u"library")
        return SongIDRecord::Source::library;
    if (raw == u"search")
        return SongIDRecord::Source::search;
    return std::nullopt;
}

QJsonObject SongIDRecord::toJson() const
{
    QJsonObject o;
    if (catalogID)
        o.insert(QLatin1StringView("catalogID"), *catalogID);
    if (isrc)
        o.insert(QLatin1StringView("isrc"), *isrc);
    if (source)
        o.insert(QLatin1StringView("source"), toRaw(*source));
    if (confidence)
        o.insert(QLatin1StringView("confidence"), toRaw(*confidence));
    // Written even when false, because fromJson refuses a record without it; the same holds for
    // checkedAt below.
    o.insert(QLatin1StringView("notFound"), notFound);
    if (matchedTitle)
        o.insert(QLatin1StringView("matchedTitle"), *matchedTitle);
    if (matchedArtist)
        o.insert(QLatin1StringView("matchedArtist"), *matchedArtist);
    // An album that is known but empty is still written, as "", and so comes back as empty text
    // rather than as none.
    if (matchedAlbum)
        o.insert(QLatin1StringView("matchedAlbum"), *matchedAlbum);
    if (releaseDate)
        o.insert(QLatin1StringView("releaseDate"), IsoDate::toText(*releaseDate));
    if (genres)
        o.insert(QLatin1StringView("genres"), QJsonArray::fromStringList(*genres));
    o.insert(QLatin1StringView("checkedAt"), IsoDate::toText(checkedAt));
    return o;
}

std::optional<SongIDRecord> SongIDRecord::fromJson(const QJsonObject &o)
{
    SongIDRecord r;
    const QJsonValue notFound = o.value(QLatin1StringView("notFound"));
    const auto checkedAt = IsoDate::fromJson(o.value(QLatin1StringView("checkedAt")));
    if (!notFound.isBool() || !checkedAt)
        return std::nullopt;
    r.notFound = notFound.toBool();
    r.checkedAt = *checkedAt;
    const auto readSource = [](const QJsonValue &v) {
        return v.isString() ? songIDSourceFromRaw(v.toString()) : std::nullopt;
    };
    const auto readConfidence = [](const QJsonValue &v) {
        return v.isString() ? matchConfidenceFromRaw(v.toString()) : std::nullopt;
    };
    // The chain stops at the first member that fails. The record may then be half filled, but it
    // is dropped below.
    const bool ok = readOptional(o, QLatin1StringView("catalogID"), r.catalogID, readString)
        && readOptional(o, QLatin1StringView("isrc"), r.isrc, readString)
        && readOptional(o, QLatin1StringView("source"), r.source, readSource)
        && readOptional(o, QLatin1StringView("confidence"), r.confidence, readConfidence)
        && readOptional(o, QLatin1StringView("matchedTitle"), r.matchedTitle, readString)
        && readOptional(o, QLatin1StringView("matchedArtist"), r.matchedArtist, readString)
        && readOptional(o, QLatin1StringView("matchedAlbum"), r.matchedAlbum, readString)
        && readOptional(o, QLatin1StringView("releaseDate"), r.releaseDate, IsoDate::fromJson)
        && readOptional(o, QLatin1StringView("genres"), r.genres, readStrings);
    if (!ok)
        return std::nullopt;
    return r;
}

namespace SongIDFile {

QByteArray encode(const QHash<QString, SongIDRecord> &records)
{
    // Written member by member: one JSON object of every record would be kept sorted
    // while it grows, which costs a move of the whole object per song.
    QByteArray bytes = "{";
    bytes.reserve(records.size() * 256);
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        // Only the opening brace is there before the first record, so a size of 1 means no comma
        // is due.
        if (bytes.size() > 1)
            bytes += ',';
        // The key goes through a one-element array to get JSON's quoting and escaping. The key ab
        // becomes ["ab"], six bytes, of which the four from index 1 are kept.
        const QByteArray key = QJsonDocument(QJsonArray{it.key()}).toJson(QJsonDocument::Compact);
        bytes += QByteArrayView(key).sliced(1, key.size() - 2); // the quoted key without [ ]
        bytes += ':';
        bytes += QJsonDocument(it->toJson()).toJson(QJsonDocument::Compact);
    }
    bytes += '}';
    return bytes;
}

Decoded decode(const QByteArray &bytes)
{
    Decoded decoded;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Bytes that do not parse give a null document and end here, as does a top-level array. An
    // empty object is readable and gives no records.
    if (!document.isObject()) {
        decoded.readable = false;
        return decoded;
    }
    const QJsonObject file = document.object();
    for (auto it = file.constBegin(); it != file.constEnd(); ++it) {
        const auto record = it.value().isObject() ? SongIDRecord::fromJson(it.value().toObject()) : std::nullopt;
        if (record)
            decoded.records.insert(it.key(), *record);
        else
            ++decoded.skipped;
    }
    return decoded;
}

} // namespace SongIDFile
