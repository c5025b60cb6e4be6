/*
 * Turns a PlayerModel into the library's JSON object and back. Both ways of reading share
 * readLibrary(), which checks the format and then adds tracks, playlists and player in that order,
 * because playlists refer to tracks, and the player to both. read() takes the tracks from a parsed
 * object, while readStreamed() finds them in the raw text and parses them one by one. A bad field
 * throws FileError, which both catch: read() returns its message, readStreamed() just gives no
 * result, leaving the caller to use read() for the reason.
 */
#include "libraryjson.h"

#include "jsonscanner.h"
#include "librarytrackreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace LibraryJson {
namespace {
// Carries a complaint from deep inside the reading out to read() or readStreamed(), so the
// functions between them need no error returns.
struct FileError
{
    QString message;
};

// Accepts either letter case but only ASCII digits and letters; readTrack() upper-cases a track's
// ID before asking.
bool isPersistentID(const QString &text)
{
    if (text.size() != 16)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

// Writes the time in UTC, with a fraction only when there is one: a time ending in 250 ms keeps
// its .250, while a whole second is written without. Qt::ISODate alone would drop the
// milliseconds.
QString dateText(const QDateTime &date)
{
    const QDateTime utc = date.toUTC();
    return utc.toString(utc.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
}

// An invalid date stands for no date and becomes null, which Fields::present() treats as missing,
// so it reads back as an invalid date.
QJsonValue optionalDate(const QDateTime &date) { return date.isValid() ? QJsonValue(dateText(date)) : QJsonValue(); }

QString codeText(quint32 code) { return AppleEventDescriptor::fourCharString(code); }

// Reads the fields of one JSON object, naming the object in every complaint ("track 12":
// the name made only for a complaint).
class Fields
{
public:
    Fields(const QJsonObject &object, QString what, qsizetype number = -1)
        : m_what(std::move(what))
        , m_number(number)
    {
        // The object's entries are read once into a list ordered by key, so that each
        // field is found by comparing plain texts: the object's own look-up compares its
        // stored keys with the text one character at a time, many times per field.
        m_entries.reserve(size_t(object.size()));
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            m_entries.emplace_back(it.key(), it.value());
        // The binary search in present() needs this order. When the entries already come sorted,
        // the check costs one pass and no sort is made.
        if (!std::is_sorted(m_entries.cbegin(), m_entries.cend(), byKey))
            std::stable_sort(m_entries.begin(), m_entries.end(), byKey);
    }

    // Throws rather than returns, so the readers below can go on after a check as if the value
    // were good. With the name "track" and number 12, the message begins with: track 12: "year".
    [[noreturn]] void fail(const QString &key, const QString &what) const
    {
        const QString where = m_number < 0 ? m_what : QStringLiteral("%1 %2").arg(m_what).arg(m_number);
        throw FileError{QStringLiteral("%1: \"%2\" %3").arg(where, key, what)};
    }
    // False for a null value too, so a field written as null counts as left out.
    bool has(const QString &key) const { return present(key).has_value(); }

    // A missing or null field gives the fallback, but a value of the wrong type is an error and is
    // not replaced. The other typed readers keep to the same rule.
    QString text(const QString &key, const QString &fallback = {}) const
    {
        const auto found = present(key);
        if (!found)
            return fallback;
        const QJsonValue &v = *found;
        if (!v.isString())
            fail(key, QStringLiteral("must be a text"));
        return v.toString();
    }
    // JSON numbers are compared as doubles, so 3.0 passes as 3 and 3.5 is refused. The range is
    // checked before the cast, as converting a double outside qint64 is undefined. The fallback
    // itself is not checked against the range.
    qint64 integer(const QString &key, qint64 fallback, qint64 min, qint64 max) const
    {
        const auto found = present(key);
        if (!found)
            return fallback;
        const QJsonValue &v = *found;
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::floor(d) || d < double(min) || d > double(max))
            fail(key, QStringLiteral("must be a whole number from %1 to %2").arg(min).arg(max));
        return qint64(d);
    }
    double number(const QString &key, double fallback) const
    {
        const auto found = present(key);
        if (!found)
            return fallback;
        const QJsonValue &v = *found;
        // Zero passes; negative and non-finite values do not, so callers need no check of their
        // own before using the number as a length of time.
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < 0)
            fail(key, QStringLiteral("must be a number of 0 or more"));
        return v.toDouble();
    }
    bool boolean(const QString &key, bool fallback) const
    {
        const auto found = present(key);
        if (!found)
            return fallback;
        const QJsonValue &v = *found;
        if (!v.isBool())
            fail(key, QStringLiteral("must be true or false"));
        return v.toBool();
    }
    // Gives an invalid date when the field is missing or null, but complains about an empty text.
    // A time with an offset is converted, so 12:00+02:00 becomes 10:00 UTC; Qt takes one without
    // an offset as local time.
    QDateTime date(const QString &key) const
    {
        if (!has(key))
            return {};
        const QDateTime d = QDateTime::fromString(text(key), Qt::ISODateWithMs);
        if (!d.isValid())
            fail(key, QStringLiteral("must be an ISO 8601 date"));
        return d.toUTC();
    }
    quint32 code(const QString &key, quint32 fallback) const
    {
        if (!has(key))
            return fallback;
        const QString value = text(key);
        // The length is counted in UTF-8 bytes, not characters: four plain letters pass, while
        // three letters and an accented one make five bytes and are refused.
        if (value.toUtf8().size() != 4)
            fail(key, QStringLiteral("must be a four-character code"));
        return AppleEventDescriptor::fourCharCode(value);
    }
    QByteArray base64(const QString &key) const
    {
        // Aborting on errors matters, since the default decoding skips characters outside the
        // alphabet and would return damaged data as good. A missing field is an empty text and
        // decodes to no bytes.
        const auto decoded = QByteArray::fromBase64Encoding(text(key).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(key, QStringLiteral("must be base64 data"));
        return *decoded;
    }
    QJsonArray array(const QString &key) const
    {
        const auto found = present(key);
        if (!found)
            return {};
        const QJsonValue &v = *found;
        if (!v.isArray())
            fail(key, QStringLiteral("must be a list"));
        return v.toArray();
    }

private:
    // The value under the key, unless it is missing or null.
    std::optional<QJsonValue> present(const QString &key) const
    {
        // Finds the first entry whose key is not less than the one asked for. That may be the next
        // key in order, or the end, so the key is compared again before the value is used.
        const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), key,
                                         [](const Entry &entry, const QString &k) { return entry.first < k; });
        if (it == m_entries.cend() || it->first != key || it->second.isUndefined() || it->second.isNull())
            return std::nullopt;
        return it->second;
    }

    using Entry = std::pair<QString, QJsonValue>;
    // Must order keys just as the search in present() does, or fields that exist would not be
    // found.
    static bool byKey(const Entry &a, const Entry &b) { return a.first < b.first; }

    std::vector<Entry> m_entries;
    QString m_what;
    // The object's place in its list, counted from 1 for the messages, or -1 when there is only
    // one such object and no number is shown.
    qsizetype m_number;
};

// Takes an index from 0 but complains with a number from 1, so a bad first entry is reported as
// "track 1". Checking here keeps a non-object from being read as an empty object with every field
// missing.
QJsonObject objectAt(const QJsonArray &array, qsizetype i, const QString &what)
{
    if (!array.at(i).isObject())
        throw FileError{QStringLiteral("%1 %2 is not an object").arg(what).arg(i + 1)};
    return array.at(i).toObject();
}

// Reads one track, with defaults for most fields left out; only the two IDs are required. The keys
// and defaults must agree with writeTrack(), which leaves out or nulls some values and relies on
// them coming back the same.
MusicTrack readTrack(const Fields &f)
{
    MusicTrack t;
    t.persistentID = f.text(QStringLiteral("persistentID")).toUpper();
    if (!isPersistentID(t.persistentID))
        f.fail(QStringLiteral("persistentID"), QStringLiteral("must be 16 hexadecimal digits"));
    // Needed because integer() does not check its fallback: a missing ID would come through as 0,
    // the value this code uses for "no track".
    if (!f.has(QStringLiteral("databaseID")))
        f.fail(QStringLiteral("databaseID"), QStringLiteral("is missing"));
    t.databaseID = f.integer(QStringLiteral("databaseID"), 0, 1, std::numeric_limits<qint32>::max());
    t.name = f.text(QStringLiteral("name"));
    t.artist = f.text(QStringLiteral("artist"));
    t.albumArtist = f.text(QStringLiteral("albumArtist"));
    t.album = f.text(QStringLiteral("album"));
    t.genre = f.text(QStringLiteral("genre"));
    t.composer = f.text(QStringLiteral("composer"));
    t.comment = f.text(QStringLiteral("comment"));
    t.kind = f.text(QStringLiteral("kind"));
    // Upper limit for counts and numbers with no natural limit, so that the casts to int below
    // lose nothing.
    constexpr qint64 big = std::numeric_limits<qint32>::max();
    t.year = int(f.integer(QStringLiteral("year"), 0, 0, MusicTrack::maxYear));
    t.rating = int(f.integer(QStringLiteral("rating"), 0, 0, 100));
    const QString ratingKind = f.text(QStringLiteral("ratingKind"), QStringLiteral("user"));
    if (ratingKind != QLatin1String("user") && ratingKind != QLatin1String("computed"))
        f.fail(QStringLiteral("ratingKind"), QStringLiteral("must be \"user\" or \"computed\""));
    t.ratingComputed = ratingKind == QLatin1String("computed");
    t.dateAdded = f.date(QStringLiteral("dateAdded"));
    t.discNumber = int(f.integer(QStringLiteral("discNumber"), 0, 0, big));
    t.discCount = int(f.integer(QStringLiteral("discCount"), 0, 0, big));
    t.trackNumber = int(f.integer(QStringLiteral("trackNumber"), 0, 0, big));
    t.trackCount = int(f.integer(QStringLiteral("trackCount"), 0, 0, big));
    t.bpm = int(f.integer(QStringLiteral("bpm"), 0, 0, big));
    // An overlong duration is cut to the maximum instead of failing the whole file, unlike the
    // whole-number fields, which are refused when out of range.
    t.duration = std::min(f.number(QStringLiteral("duration"), 0.0), MusicTrack::maxDuration);
    t.enabled = f.boolean(QStringLiteral("enabled"), true);
    t.cloudStatus = f.code(QStringLiteral("cloudStatus"), 0);
    t.mediaKind = f.code(QStringLiteral("mediaKind"), MusicCodes::mediaSong);
    t.favorited = f.boolean(QStringLiteral("favorited"), false);
    t.disliked = f.boolean(QStringLiteral("disliked"), false);
    t.compilation = f.boolean(QStringLiteral("compilation"), false);
    t.playedDate = f.date(QStringLiteral("playedDate"));
    t.playedCount = int(f.integer(QStringLiteral("playedCount"), 0, 0, big));
    t.skippedDate = f.date(QStringLiteral("skippedDate"));
    t.skippedCount = int(f.integer(QStringLiteral("skippedCount"), 0, 0, big));
    t.bitRate = int(f.integer(QStringLiteral("bitRate"), 0, 0, big));
    t.sampleRate = int(f.integer(QStringLiteral("sampleRate"), 0, 0, big));
    t.inLibrary = f.boolean(QStringLiteral("inLibrary"), true);
    // A lone image is stored under "artwork" and several under "artworks". If a file holds both,
    // the lone one comes first in the list.
    if (f.has(QStringLiteral("artwork")))
        t.artworks.append(f.base64(QStringLiteral("artwork")));
    const QJsonArray more = f.array(QStringLiteral("artworks"));
    for (qsizetype i = 0; i < more.size(); ++i) {
        const auto decoded = QByteArray::fromBase64Encoding(more.at(i).toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        // The type must be tested as well: toString() on a non-text gives an empty text, which
        // decodes without error and would add an empty image.
        if (!more.at(i).isString() || !decoded)
            f.fail(QStringLiteral("artworks"), QStringLiteral("must hold base64 data"));
        t.artworks.append(*decoded);
    }
    return t;
}

// The counterpart of readTrack(). Dates that are not set and a cloud status of 0 are written as
// null, which reads back as the same unset value.
QJsonObject writeTrack(const MusicTrack &t)
{
    QJsonObject o{
        {QStringLiteral("persistentID"), t.persistentID},
        {QStringLiteral("databaseID"), t.databaseID},
        {QStringLiteral("name"), t.name},
        {QStringLiteral("artist"), t.artist},
        {QStringLiteral("albumArtist"), t.albumArtist},
        {QStringLiteral("album"), t.album},
        {QStringLiteral("genre"), t.genre},
        {QStringLiteral("composer"), t.composer},
        {QStringLiteral("kind"), t.kind},
        {QStringLiteral("year"), t.year},
        {QStringLiteral("rating"), t.rating},
        {QStringLiteral("ratingKind"), t.ratingComputed ? QStringLiteral("computed") : QStringLiteral("user")},
        {QStringLiteral("comment"), t.comment},
        {QStringLiteral("dateAdded"), optionalDate(t.dateAdded)},
        {QStringLiteral("discNumber"), t.discNumber},
        {QStringLiteral("discCount"), t.discCount},
        {QStringLiteral("trackNumber"), t.trackNumber},
        {QStringLiteral("trackCount"), t.trackCount},
        {QStringLiteral("bpm"), t.bpm},
        {QStringLiteral("duration"), t.duration},
        {QStringLiteral("enabled"), t.enabled},
        {QStringLiteral("cloudStatus"), t.cloudStatus ? QJsonValue(codeText(t.cloudStatus)) : QJsonValue()},
        {QStringLiteral("mediaKind"), codeText(t.mediaKind)},
        {QStringLiteral("favorited"), t.favorited},
        {QStringLiteral("disliked"), t.disliked},
        {QStringLiteral("compilation"), t.compilation},
        {QStringLiteral("playedDate"), optionalDate(t.playedDate)},
        {QStringLiteral("playedCount"), t.playedCount},
        {QStringLiteral("skippedDate"), optionalDate(t.skippedDate)},
        {QStringLiteral("skippedCount"), t.skippedCount},
        {QStringLiteral("bitRate"), t.bitRate},
        {QStringLiteral("sampleRate"), t.sampleRate},
    };
    // Written only when false, since readTrack() takes a missing field as true.
    if (!t.inLibrary)
        o.insert(QStringLiteral("inLibrary"), false);
    // A track without images gets neither key; one image is written as a plain text, and two or
    // more as a list that keeps their order.
    if (t.artworks.size() == 1) {
        o.insert(QStringLiteral("artwork"), QString::fromLatin1(t.artworks.first().toBase64()));
    } else if (t.artworks.size() > 1) {
        QJsonArray images;
        for (const QByteArray &image : t.artworks)
            images.append(QString::fromLatin1(image.toBase64()));
        o.insert(QStringLiteral("artworks"), images);
    }
    return o;
}

QString stateText(PlayerState state)
{
    switch (state) {
    case PlayerState::Playing:
        return QStringLiteral("playing");
    case PlayerState::Paused:
        return QStringLiteral("paused");
    case PlayerState::Stopped:
        break;
    }
    return QStringLiteral("stopped");
}

// Runs after the tracks and playlists are in the model, as it looks both up there. A complaint
// part-way leaves settings half made, which does no harm: the model is local to readLibrary() and
// goes with the exception.
void readPlayer(PlayerModel &model, const QJsonObject &player)
{
    const Fields f(player, QStringLiteral("player"));
    const QString stateName = f.text(QStringLiteral("state"), QStringLiteral("stopped"));
    PlayerState state = PlayerState::Stopped;
    if (stateName == QLatin1String("playing"))
        state = PlayerState::Playing;
    else if (stateName == QLatin1String("paused"))
        state = PlayerState::Paused;
    else if (stateName != QLatin1String("stopped"))
        f.fail(QStringLiteral("state"), QStringLiteral("must be \"stopped\", \"playing\" or \"paused\""));
    qint64 trackID = 0;
    if (f.has(QStringLiteral("currentTrackID"))) {
        trackID = model.trackIDWithPersistentID(f.text(QStringLiteral("currentTrackID")));
        if (trackID == 0)
            f.fail(QStringLiteral("currentTrackID"), QStringLiteral("names no track of the file"));
    }
    // A stopped player may have no track, but "paused" with a null currentTrackID is refused.
    if (state != PlayerState::Stopped && trackID == 0)
        f.fail(QStringLiteral("currentTrackID"), QStringLiteral("is needed while playing or paused"));
    qint64 playlistID = 0;
    if (f.has(QStringLiteral("currentPlaylist"))) {
        const QString name = f.text(QStringLiteral("currentPlaylist"));
        // User playlists are looked up first, so one that bears the library playlist's name is
        // chosen over the library itself. With no name in the file the ID stays 0.
        if (UserPlaylist *p = model.playlistByName(name))
            playlistID = p->id;
        else if (name == PlayerModel::libraryPlaylistName())
            playlistID = model.libraryPlaylistID();
        else
            f.fail(QStringLiteral("currentPlaylist"), QStringLiteral("names no playlist of the file"));
    }
    const int index = int(f.integer(QStringLiteral("currentIndex"), 0, 0, std::numeric_limits<qint32>::max()));
    const double position = f.number(QStringLiteral("position"), 0.0);
    const int volume = int(f.integer(QStringLiteral("soundVolume"), 100, 0, 100));
    const bool shuffle = f.boolean(QStringLiteral("shuffleEnabled"), false);
    model.setMute(f.boolean(QStringLiteral("mute"), false));
    model.setAddsPlaylistSongs(f.boolean(QStringLiteral("addDeletePlaylistSongs"), false));
    const QJsonArray devices = f.array(QStringLiteral("airPlayDevices"));
    // An empty or missing list leaves the model's own devices in place; any entry at all replaces
    // the whole set.
    if (!devices.isEmpty()) {
        model.airPlayDevices().clear();
        for (qsizetype i = 0; i < devices.size(); ++i) {
            const Fields d(objectAt(devices, i, QStringLiteral("AirPlay device")), QStringLiteral("AirPlay device"),
                           i + 1);
            // The file holds no number for a device, so each gets its place in the list, from 1.
            // Reordering the list in the file therefore renumbers the devices.
            model.airPlayDevices().append(AirPlayDevice{i + 1, d.text(QStringLiteral("name")),
                                                        d.code(QStringLiteral("kind"), MusicCodes::airPlayComputer),
                                                        d.boolean(QStringLiteral("selected"), false)});
        }
    }
    // Handed over in one call once the names are resolved to IDs and the ranges checked. The
    // position is only known to be finite and not negative, as it is not compared with the track's
    // duration here.
    model.restorePlayer(state, trackID, playlistID, index, position, volume, shuffle);
}

// The library from the top-level object and its tracks, handed one by one: `countTracks`
// is asked once, after the format is checked, and `trackAt` then for each track in turn
// (by its index from 0), giving the track read.
template<class Count, class TrackAt>
PlayerModel readLibrary(const QJsonObject &json, Clock *clock, Count &&countTracks, TrackAt &&trackAt)
{
    const Fields top(json, QStringLiteral("library file"));
    if (top.text(QStringLiteral("format")) != QLatin1String(formatName))
        top.fail(QStringLiteral("format"), QStringLiteral("must be \"%1\"").arg(QLatin1String(formatName)));
    if (top.integer(QStringLiteral("version"), 0, 0, std::numeric_limits<qint32>::max()) != formatVersion)
        top.fail(QStringLiteral("version"), QStringLiteral("must be %1").arg(formatVersion));

    PlayerModel model(clock);
    const qsizetype trackCount = countTracks(top);
    model.reserve(trackCount);
    for (qsizetype i = 0; i < trackCount; ++i) {
        MusicTrack t = trackAt(i);
        // Only the name and number matter for the message, so an empty object serves. fail()
        // throws, so a repeated track does not reach addTrack().
        const auto repeats = [i](const QString &key) {
            Fields(QJsonObject(), QStringLiteral("track"), i + 1).fail(key, QStringLiteral("repeats an earlier track's"));
        };
        // The model's own indexes know every track added so far.
        if (model.trackIDWithPersistentID(t.persistentID) != 0)
            repeats(QStringLiteral("persistentID"));
        if (model.slotOf(t.databaseID) >= 0)
            repeats(QStringLiteral("databaseID"));
        model.addTrack(std::move(t));
    }
    const QJsonArray playlists = top.array(QStringLiteral("playlists"));
    for (qsizetype i = 0; i < playlists.size(); ++i) {
        const Fields f(objectAt(playlists, i, QStringLiteral("playlist")), QStringLiteral("playlist"), i + 1);
        const QString persistentID = f.text(QStringLiteral("persistentID"));
        // Unlike a track, a playlist may come without a persistent ID; the empty text is passed on
        // to addPlaylist(). One that is given must be well formed.
        if (!persistentID.isEmpty() && !isPersistentID(persistentID))
            f.fail(QStringLiteral("persistentID"), QStringLiteral("must be 16 hexadecimal digits"));
        QList<qint64> ids;
        const QJsonArray entries = f.array(QStringLiteral("trackIDs"));
        for (const QJsonValue &entry : entries) {
            // Turns the file's persistent IDs into the model's own track IDs, keeping order and
            // repeats. One unknown ID fails the file instead of being dropped.
            const qint64 id = model.trackIDWithPersistentID(entry.toString());
            if (!entry.isString() || id == 0)
                f.fail(QStringLiteral("trackIDs"), QStringLiteral("names a track that is not in the file"));
            ids.append(id);
        }
        // text() would turn a missing name into an empty one; this check refuses the first but
        // lets a name written as "" through.
        if (!f.has(QStringLiteral("name")))
            f.fail(QStringLiteral("name"), QStringLiteral("is missing"));
        model.addPlaylist(f.text(QStringLiteral("name")), ids, persistentID);
    }
    // Asks the object itself, not top.has(), so that "player": null is refused as no object, while
    // a file without the key just keeps the new model's player.
    if (json.contains(QStringLiteral("player"))) {
        if (!json.value(QStringLiteral("player")).isObject())
            top.fail(QStringLiteral("player"), QStringLiteral("must be an object"));
        readPlayer(model, json.value(QStringLiteral("player")).toObject());
    }
    // Both results are dropped on purpose: what filling the model left pending is taken here, so
    // the caller does not get the loading itself as news.
    model.takeLibraryChanged();
    model.takeNotifications();
    return model;
}
} // namespace

QJsonObject write(PlayerModel &model)
{
    QJsonArray tracks;
    // Slots can be dead, so each is tested; the live ones are written in slot order, which becomes
    // the order in which a later read adds them.
    for (int slot = 0; slot < model.slotCount(); ++slot) {
        if (model.isLiveSlot(slot))
            tracks.append(writeTrack(model.trackAtSlot(slot)));
    }
    QJsonArray playlists;
    for (const UserPlaylist &p : model.playlists()) {
        QJsonArray ids;
        for (const qint64 id : p.trackIDs) {
            // An ID without a track is left out, because readLibrary() refuses a whole file when a
            // playlist names a track it does not hold.
            if (const MusicTrack *t = model.track(id))
                ids.append(t->persistentID);
        }
        playlists.append(QJsonObject{{QStringLiteral("name"), p.name},
                                     {QStringLiteral("persistentID"), p.persistentID},
                                     {QStringLiteral("trackIDs"), ids}});
    }
    const PlayerState state = model.playerState();
    const MusicTrack *current = model.currentTrack();
    const qint64 playlistID = model.currentPlaylistID();
    // Stays null when the current playlist is neither the library nor a known user playlist, and
    // readPlayer() then takes it as none.
    QJsonValue playlistName;
    if (playlistID == model.libraryPlaylistID())
        playlistName = PlayerModel::libraryPlaylistName();
    else if (const UserPlaylist *p = model.playlist(playlistID))
        playlistName = p->name;
    QJsonArray devices;
    for (const AirPlayDevice &d : model.airPlayDevices()) {
        devices.append(QJsonObject{{QStringLiteral("name"), d.name},
                                   {QStringLiteral("kind"), codeText(d.kind)},
                                   {QStringLiteral("selected"), d.selected}});
    }
    QJsonObject player{
        {QStringLiteral("state"), stateText(state)},
        {QStringLiteral("currentTrackID"), current ? QJsonValue(current->persistentID) : QJsonValue()},
        {QStringLiteral("currentPlaylist"), playlistName},
        {QStringLiteral("currentIndex"), model.currentIndex()},
        {QStringLiteral("position"), model.playerPosition()},
        {QStringLiteral("soundVolume"), model.soundVolume()},
        {QStringLiteral("shuffleEnabled"), model.shuffleEnabled()},
        {QStringLiteral("mute"), model.mute()},
        {QStringLiteral("airPlayDevices"), devices},
    };
    // Left out when false, which is what readPlayer() assumes for a missing field.
    if (model.addsPlaylistSongs())
        player.insert(QStringLiteral("addDeletePlaylistSongs"), true);
    return QJsonObject{
        {QStringLiteral("format"), QLatin1String(formatName)},
        {QStringLiteral("version"), formatVersion},
        {QStringLiteral("tracks"), tracks},
        {QStringLiteral("playlists"), playlists},
        {QStringLiteral("player"), player},
    };
}

std::expected<PlayerModel, QString> read(const QJsonObject &json, Clock *clock)
{
    try {
        // Lives outside both callbacks because the first fills it and the second reads from it;
        // this relies on readLibrary() asking for the count before any track.
        QJsonArray tracks;
        return readLibrary(json, clock,
                           [&](const Fields &top) {
                               tracks = top.array(QStringLiteral("tracks"));
                               return tracks.size();
                           },
                           [&](qsizetype i) {
                               return readTrack(Fields(objectAt(tracks, i, QStringLiteral("track")),
                                                       QStringLiteral("track"), i + 1));
                           });
    } catch (const FileError &error) {
        return std::unexpected(error.message);
    }
}

// Accepts only a plain, regular file and gives no result at the first doubt: an unknown, repeated
// or escaped top-level key, text after the closing brace, or any value that does not parse. That
// is cheap to be strict about, since the caller can still read the whole document, which either
// succeeds or says what is wrong.
std::optional<PlayerModel> readStreamed(QByteArrayView text, Clock *clock)
{
    // Deeper than this inside one value, and the document's own nesting limit might have
    // refused it where the value's own parse does not.
    constexpr int maxDepth = 512;
    // Borrows the bytes without copying them, so they must stay in place for the length of the
    // call.
    const auto parse = [](QByteArrayView bytes) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(
            QByteArray::fromRawData(bytes.data(), bytes.size()), &error);
        return error.error == QJsonParseError::NoError ? std::optional(document) : std::nullopt;
    };
    // The position of a key in this list is also its index in `seen`, which catches a key that
    // comes twice.
    static const QByteArrayView known[] = {"format", "version", "tracks", "playlists", "player"};

    JsonScanner scanner(text);
    if (!scanner.take('{'))
        return std::nullopt;
    // Every top-level value but the tracks, parsed as it stands; the tracks only located.
    QJsonObject top;
    // Start and end offsets into `text`, the end being just past the closing brace, so that only
    // one track at a time needs parsing later.
    std::vector<std::pair<qsizetype, qsizetype>> tracks;
    bool seen[std::size(known)] = {};
    if (!scanner.take('}')) {
        do {
            const auto key = scanner.plainString();
            if (!key || !scanner.take(':'))
                return std::nullopt;
            const auto which = std::find(std::begin(known), std::end(known), *key);
            if (which == std::end(known) || seen[which - std::begin(known)])
                return std::nullopt;
            seen[which - std::begin(known)] = true;
            if (*key == QByteArrayView("tracks")) {
                if (!scanner.take('['))
                    return std::nullopt;
                // An empty list is taken here, so the loop can demand a value each time. In [{},]
                // the comma leads to another skipValue(), which meets the bracket with nothing
                // before it and fails.
                if (!scanner.take(']')) {
                    do {
                        const auto start = scanner.skipValue(maxDepth);
                        if (!start || text[*start] != '{')
                            return std::nullopt;
                        tracks.emplace_back(*start, scanner.position());
                    } while (scanner.take(','));
                    if (!scanner.take(']'))
                        return std::nullopt;
                }
                // In a do-while loop this jumps to the condition, so the comma after the track
                // list is still consumed.
                continue;
            }
            const auto start = scanner.skipValue(maxDepth);
            if (!start)
                return std::nullopt;
            // Wrapped in a list, as a lone number or text is no document of its own.
            QByteArray wrapped;
            // The two extra bytes are the brackets: 100 becomes [100], and the value is then taken
            // out again as element 0.
            wrapped.reserve(scanner.position() - *start + 2);
            wrapped.append('[').append(text.sliced(*start, scanner.position() - *start)).append(']');
            const auto value = parse(wrapped);
            if (!value || value->array().size() != 1)
                return std::nullopt;
            // The key has matched one of the ASCII names in `known`, so reading it as Latin-1
            // changes nothing.
            top.insert(QString::fromLatin1(*key), value->array().at(0));
        } while (scanner.take(','));
        if (!scanner.take('}'))
            return std::nullopt;
    }
    if (!scanner.atEnd())
        return std::nullopt;

    // Thrown when a track cannot be read, as the callback has no other way to stop readLibrary().
    // It carries no text because the reason is not passed on.
    struct NotTaken
    {
    };
    // One reader serves all the tracks in turn, so it is made outside the callback.
    LibraryTrackReader reader;
    try {
        // The tracks are not in `top`, so the count comes from the offsets found above; a file
        // without the "tracks" key gives 0, as it does in read().
        return readLibrary(top, clock, [&](const Fields &) { return qsizetype(tracks.size()); },
                           [&](qsizetype i) {
                               const auto [start, end] = tracks[size_t(i)];
                               auto track = reader.read(text.sliced(start, end - start));
                               if (!track)
                                   throw NotTaken{};
                               return std::move(*track);
                           });
    } catch (const FileError &) {
        return std::nullopt;
    } catch (const NotTaken &) {
        return std::nullopt;
    }
}

} // namespace LibraryJson
