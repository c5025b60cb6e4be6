/*
 * Builds the scripts that read the player's library and turns their replies into records. A full
 * read or a search for one song goes through tracksWhere, which asks for one list per property and
 * has tracksFromReply join the lists row by row. The live state reads work the same way with six
 * properties, for the whole library or for the playing song alone. Scripts and conversions are
 * tied together only by position, so a property's place in its column array is also its place in
 * the reply.
 */
#include "libraryreader.h"

#include "applescriptrunner.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>

namespace LibraryReader {
namespace {

// tracksFromReply picks cells by their place here, counted from 1: "persistent ID" is 1, "rating"
// 8, "media kind" 17, "id" 18. Inserting, removing or moving a property means renumbering the
// at(...) calls and kindColumn too. The length check catches only a wrong number of columns, not a
// changed order.
constexpr std::array<const char *, 23> trackColumns{
    "persistent ID", "name", "artist", "album artist", "album", "genre", "year", "rating",
    "rating kind", "comment", "date added", "disc number", "track number", "duration",
    "enabled", "cloud status", "media kind", "id", "favorited", "disliked", "compilation",
    "played date", "skipped date"};
constexpr qsizetype expectedColumns = qsizetype(trackColumns.size());

// liveState() takes these in this order after the persistent ID. The script in currentLiveState()
// spells out the same six by hand and must be kept in step.
constexpr std::array<const char *, 6> liveStateColumns{
    "persistent ID", "rating", "rating kind", "favorited", "disliked", "comment"};

// Codes compare as their four-letter texts; for the all-ASCII codes below that is the
// same as comparing the numbers, which saves a decode per row.
constexpr quint32 songKind = fourCharCodeOf("kMdS");
constexpr quint32 computedRating = fourCharCodeOf("kRtC");

// Any code outside the list counts as playable, so a status this code does not know never hides a
// song.
bool isPlayableStatus(const AppleEventDescriptor &cloudStatus)
{
    static constexpr std::array<quint32, 3> notPlayable{
        fourCharCodeOf("kRem"), fourCharCodeOf("kRev"), fourCharCodeOf("kErr")};
    return std::find(notPlayable.begin(), notPlayable.end(), cloudStatus.enumCodeValue())
        == notPlayable.end();
}

bool isComputed(const AppleEventDescriptor &ratingKind)
{
    return ratingKind.enumCodeValue() == computedRating;
}

// "p of every track, q of every track, …" for the given song range.
template<std::size_t N>
QString columnList(const std::array<const char *, N> &properties, const QString &range)
{
    // With "name" and "artist" and the range "every track" this gives "name of every track, artist
    // of every track".
    QStringList parts;
    parts.reserve(qsizetype(N));
    for (const char *property : properties)
        parts.append(QLatin1String(property) + QStringLiteral(" of ") + range);
    return parts.join(QStringLiteral(", "));
}

QString wholeLibraryScript(const QString &columns)
{
    return QStringLiteral("tell application \"Music\" to tell library playlist 1 of source 1 "
                          "to return {")
        + columns + QLatin1Char('}');
}

std::optional<QDateTime> later(std::optional<QDateTime> a, std::optional<QDateTime> b)
{
    // When both are missing this returns b, which is empty too, so a song neither played nor
    // skipped gets no date.
    if (!a)
        return b;
    if (!b)
        return a;
    return *b > *a ? b : a;
}

LiveState liveState(const AppleEventDescriptor &rating, const AppleEventDescriptor &kind,
                    const AppleEventDescriptor &favorited, const AppleEventDescriptor &disliked,
                    const AppleEventDescriptor &comment)
{
    return {integerOrZero(rating), isComputed(kind), booleanOrFalse(favorited),
            booleanOrFalse(disliked), stringOrEmpty(comment)};
}

// Many songs share an artist, album artist, album or genre, and often a title (versions,
// live and album copies of a song) or a comment (the same tag block). The reply holds one
// string per song; a library keeps one string per distinct text instead (tens of
// megabytes at 100,000 songs), and the reply's own copies go with the reply.
class SharedTexts
{
public:
    explicit SharedTexts(qsizetype expected) { m_texts.reserve(expected); }
    [[nodiscard]] QString operator()(const QString &text)
    {
        if (text.isEmpty())
            return text;
        // A hit returns the QString already in the set. QString shares its data between copies, so
        // equal texts of many songs end up pointing at one buffer.
        const auto found = m_texts.constFind(text);
        if (found != m_texts.cend())
            return *found;
        m_texts.insert(text);
        return text;
    }

private:
    QSet<QString> m_texts;
};

// The condition is script text: only this file builds one, and only from validated
// values, so nothing from outside can shape the script.
QCoro::Task<QList<Track>> tracksWhere(std::optional<QString> condition)
{
    // The range is repeated for every property, so a condition filters each column alike. The
    // brackets keep it one unit after "name of".
    const QString range = condition
        ? QStringLiteral("(every track whose ") + *condition + QLatin1Char(')')
        : QStringLiteral("every track");
    co_return co_await AppleScriptRunner::shared().run<QList<Track>>(
        wholeLibraryScript(columnList(trackColumns, range)), tracksFromReply);
}

bool isHexDigit(QChar c)
{
    // Besides ASCII this accepts the fullwidth forms of the digits and of A to F. track()
    // therefore keeps such a character instead of dropping it, and isAsciiPersistentID then turns
    // the whole ID down.
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')
        || (u >= u'\uFF10' && u <= u'\uFF19') || (u >= u'\uFF21' && u <= u'\uFF26')
        || (u >= u'\uFF41' && u <= u'\uFF46');
}

bool isAsciiPersistentID(const QString &digits)
{
    return digits.size() == 16 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
               return c.unicode() < 0x80;
           });
}

} // namespace

QString librarySource()
{
    return wholeLibraryScript(columnList(trackColumns, QStringLiteral("every track")));
}

QList<Track> tracksFromReply(const AppleEventDescriptor &reply)
{
    ReplyColumns columns = replyColumns(reply);
    // This comes before the length check and columns.front(), which needs at least one column.
    if (qsizetype(columns.size()) != expectedColumns)
        throw AppleScriptError::unexpectedResult(QString::number(columns.size())
                                                 + QStringLiteral(" columns, expected ")
                                                 + QString::number(expectedColumns));
    // Row n of every column is taken to be the same song. Lists of unequal length would pair one
    // song's name with another's rating, so the reply is refused as a whole.
    if (!sameLength(columns))
        throw AppleScriptError::unexpectedResult(
            QStringLiteral("columns differ in length (library changed during read?)"));

    // This index counts from 0 while at() below counts from 1, so the kind would be at(17), a
    // position Track::make is not given.
    constexpr std::size_t kindColumn = 16; // "media kind": rows of other kinds are passed over
    const qsizetype n = columns.front().size();
    QList<Track> tracks;
    tracks.reserve(n);
    // Only a starting capacity: 100,000 rows reserve room for 25,000 distinct texts, and the set
    // grows past that if needed.
    SharedTexts shared(n / 4);
    std::array<AppleEventDescriptor, trackColumns.size()> cells;
    for (qsizetype row = 0; row < n; ++row) {
        // The kind is read first because it decides whether the rest of the row is read at all.
        // Each column must move on exactly once per row, by next() or skip(); otherwise all later
        // rows would be shifted in that column.
        cells[kindColumn] = columns[kindColumn].next();
        const bool isSong = cells[kindColumn].enumCodeValue() == songKind;
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (column == kindColumn)
                continue;
            if (isSong)
                cells[column] = columns[column].next();
            else
                columns[column].skip();
        }
        // The other cells still hold the previous song's values here, so nothing may read them for
        // this row.
        if (!isSong)
            continue;
        const auto at = [&](int position) -> const AppleEventDescriptor & {
            return cells[std::size_t(position - 1)];
        };
        // The arguments go by position. The persistent ID is not passed through shared, since it
        // differs from song to song, and the last argument is the later of the played and skipped
        // dates.
        tracks.append(Track::make(
            stringOrEmpty(at(1)), shared(stringOrEmpty(at(2))), shared(stringOrEmpty(at(3))), shared(stringOrEmpty(at(4))),
            shared(stringOrEmpty(at(5))), shared(stringOrEmpty(at(6))), integerOrZero(at(7)), integerOrZero(at(8)),
            isComputed(at(9)), shared(stringOrEmpty(at(10))), optionalDate(at(11)), integerOrZero(at(12)),
            integerOrZero(at(13)), realOrZero(at(14)), booleanOrFalse(at(15)),
            isPlayableStatus(at(16)), integerOrZero(at(18)), booleanOrFalse(at(19)),
            booleanOrFalse(at(20)), booleanOrFalse(at(21)),
            later(optionalDate(at(22)), optionalDate(at(23)))));
    }
    return tracks;
}

QHash<QString, LiveState> liveStatesFromReply(const AppleEventDescriptor &reply)
{
    ReplyColumns columns = replyColumns(reply);
    if (columns.size() != liveStateColumns.size() || !sameLength(columns))
        throw AppleScriptError::unexpectedResult(QStringLiteral("live state columns don't line up"));

    QHash<QString, LiveState> states;
    const qsizetype n = columns.front().size();
    states.reserve(n);
    std::array<AppleEventDescriptor, liveStateColumns.size()> cells;
    for (qsizetype row = 0; row < n; ++row) {
        for (std::size_t column = 0; column < cells.size(); ++column)
            cells[column] = columns[column].next();
        // If two rows carry the same ID, the later row replaces the earlier one.
        states.insert(stringOrEmpty(cells[0]), liveState(cells[1], cells[2], cells[3], cells[4], cells[5]));
    }
    return states;
}

std::optional<std::pair<QString, LiveState>>
currentLiveStateFromReply(const AppleEventDescriptor &reply)
{
    const QList<AppleEventDescriptor> items = listItems(reply);
    // The script answers {} while the player is stopped, so an empty list is an expected reply.
    // Any other count than six gives nothing as well.
    if (items.size() != qsizetype(liveStateColumns.size()))
        return std::nullopt;
    return std::pair{stringOrEmpty(items[0]),
                     liveState(items[1], items[2], items[3], items[4], items[5])};
}

QCoro::Task<QList<Track>> tracks()
{
    return tracksWhere(std::nullopt);
}

QCoro::Task<std::optional<Track>> track(QString persistentID)
{
    // Spaces, dashes and other characters that are not digits are dropped, so an ID written in
    // groups still matches. Sixteen ASCII digits plus one fullwidth digit make 17 characters and
    // match nothing.
    QString digits;
    for (QChar c : persistentID) {
        if (isHexDigit(c))
            digits.append(c);
    }
    // Persistent IDs are 16 ASCII digits; anything else cannot match a song.
    if (!isAsciiPersistentID(digits))
        co_return std::nullopt;
    const QList<Track> found = co_await tracksWhere(QStringLiteral("persistent ID is ")
                                                    + AppleScriptRunner::quoted(digits));
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<QHash<QString, LiveState>> liveStates()
{
    return AppleScriptRunner::shared().run<QHash<QString, LiveState>>(
        wholeLibraryScript(columnList(liveStateColumns, QStringLiteral("every track"))),
        liveStatesFromReply);
}

QCoro::Task<std::optional<std::pair<QString, LiveState>>> currentLiveState()
{
    using Result = std::optional<std::pair<QString, LiveState>>;
    // The stopped test must come first, because with no current track the second statement would
    // raise an error instead of returning a list.
    return AppleScriptRunner::shared().run<Result>(
        QStringLiteral("tell application \"Music\"\n"
                       "    if player state is stopped then return {}\n"
                       "    return {persistent ID of current track, rating of current track, "
                       "rating kind of current track, favorited of current track, disliked of "
                       "current track, comment of current track}\n"
                       "end tell"),
        currentLiveStateFromReply);
}

} // namespace LibraryReader
