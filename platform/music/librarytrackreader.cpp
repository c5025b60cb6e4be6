/*
 * Parses one track's JSON text into a MusicTrack in a single forward pass over the bytes. Each
 * value is checked as it is met, and the first thing not accepted throws GiveUp from whatever
 * depth, so a track comes out complete or not at all. Parse::track() drives the pass: it matches a
 * key, then calls the helper for that kind of value, which leaves the cursor just past it. Texts
 * and images go through two hashes that outlast a single read, so a repeated value is decoded
 * once. The hashes are keyed by views into the input, so the input bytes must stay alive and
 * unchanged for as long as the hashes are used.
 */
#include "librarytrackreader.h"

#include <QDateTime>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Thrown at anything the reader does not take; read() turns it into none.
struct GiveUp
{
};

// Being noreturn lets it end a function that must return a value, as in boolean(), and lets the
// code after a check rely on that check having held.
[[noreturn]] void giveUp() { throw GiveUp{}; }

// Containers nested deeper than this inside one track are left to the whole-document read
// (whose own limit this stays well inside).
constexpr int maxTrackDepth = 512;

// The values double as bit positions in the 64-bit seen mask of Parse::track(), so there is room
// for at most 64 known keys. Unknown has to stay last, since its value is taken as the number of
// known keys.
enum class Key : quint8 {
    PersistentID, DatabaseID, Name, Artist, AlbumArtist, Album, Genre, Composer, Comment, Kind,
    Year, Rating, RatingKind, DateAdded, DiscNumber, DiscCount, TrackNumber, TrackCount, Bpm,
    Duration, Enabled, CloudStatus, MediaKind, Favorited, Disliked, Compilation, PlayedDate,
    PlayedCount, SkippedDate, SkippedCount, BitRate, SampleRate, InLibrary, Artwork, Artworks,
    Unknown
};

struct KeyName
{
    const char *name;
    Key key;
};

// Names are matched byte for byte, so case counts. A new key needs an enumerator before Unknown,
// an entry here and a case in Parse::track().
constexpr KeyName keyNames[] = {
    {"persistentID", Key::PersistentID}, {"databaseID", Key::DatabaseID}, {"name", Key::Name},
    {"artist", Key::Artist}, {"albumArtist", Key::AlbumArtist}, {"album", Key::Album}, {"genre", Key::Genre},
    {"composer", Key::Composer}, {"comment", Key::Comment}, {"kind", Key::Kind}, {"year", Key::Year},
    {"rating", Key::Rating}, {"ratingKind", Key::RatingKind}, {"dateAdded", Key::DateAdded},
    {"discNumber", Key::DiscNumber}, {"discCount", Key::DiscCount}, {"trackNumber", Key::TrackNumber},
    {"trackCount", Key::TrackCount}, {"bpm", Key::Bpm}, {"duration", Key::Duration}, {"enabled", Key::Enabled},
    {"cloudStatus", Key::CloudStatus}, {"mediaKind", Key::MediaKind}, {"favorited", Key::Favorited},
    {"disliked", Key::Disliked}, {"compilation", Key::Compilation}, {"playedDate", Key::PlayedDate},
    {"playedCount", Key::PlayedCount}, {"skippedDate", Key::SkippedDate}, {"skippedCount", Key::SkippedCount},
    {"bitRate", Key::BitRate}, {"sampleRate", Key::SampleRate}, {"inLibrary", Key::InLibrary},
    {"artwork", Key::Artwork}, {"artworks", Key::Artworks},
};
// Catches a key added to the enum but not to the table, or the reverse. It compares counts only,
// so one key listed twice in place of another would still pass.
static_assert(std::size(keyNames) == size_t(Key::Unknown));

Key keyOf(QByteArrayView text)
{
    // The names by length, so that a key is compared with the few of its own length.
    static const auto byLength = [] {
        // The index is the name's length, so a name may have at most 15 characters; the longest
        // now have 12. A longer one would be stored past the end of the array, and the size has to
        // grow with it.
        std::array<std::vector<KeyName>, 16> table;
        for (const KeyName &k : keyNames)
            table[std::strlen(k.name)].push_back(k);
        return table;
    }();
    // Must come before the lookup below, because the length comes from the file and can be
    // anything.
    if (size_t(text.size()) >= byLength.size())
        return Key::Unknown;
    for (const KeyName &k : byLength[size_t(text.size())]) {
        if (std::memcmp(k.name, text.data(), size_t(text.size())) == 0)
            return k.key;
    }
    return Key::Unknown;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives 0 to 15 for a hex digit of either case and -1 for any other character, so callers can use
// it as a test too.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A JSON text as it stands in the file, between its quotes.
struct RawText
{
    // Points into the input and owns nothing. Escapes are still in their written form here;
    // decoded() undoes them.
    QByteArrayView bytes;
    bool escaped = false;
};

// The date of "YYYY-MM-DDTHH:MM:SSZ" or "YYYY-MM-DDTHH:MM:SS.mmmZ", the forms the library
// file is written in; none for any other text, which goes to the full ISO 8601 read.
std::optional<QDateTime> plainUtcDate(QByteArrayView s)
{
    // The length is settled first, so that the fixed positions read below are all inside the text.
    if (s.size() != 20 && s.size() != 24)
        return std::nullopt;
    // Reads count digits starting at position at, or gives -1 if one of them is not a digit; the
    // range check below turns that into none.
    const auto digits = [&s](int at, int count) {
        int value = 0;
        for (int i = at; i < at + count; ++i) {
            if (!isDigit(s[i]))
                return -1;
            value = value * 10 + (s[i] - '0');
        }
        return value;
    };
    if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s.back() != 'Z'
        || (s.size() == 24 && s[19] != '.'))
        return std::nullopt;
    // For "2020-01-02T03:04:05.250Z", 24 characters long, this gives 2020, 1, 2, then 3, 4, 5, and
    // the three digits from position 20 give 250 ms. With 20 characters the Z stands at position
    // 19 and ms stays 0.
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    const int ms = s.size() == 24 ? digits(20, 3) : 0;
    // QDate::isValid() turns down days the month does not have, such as 30 February. Values out of
    // range here are not yet an error: date() still tries the full read on them.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0
        || second > 59 || ms < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

// One pass over one track object.
class Parse
{
public:
    Parse(QByteArrayView text, QHash<QByteArrayView, QString> &texts, QHash<QByteArrayView, QByteArray> &images)
        : m_at(text.data())
        , m_end(text.data() + text.size())
        , m_texts(texts)
        , m_images(images)
    {
    }

    // Keys may come in any order. The text must hold exactly one object, with only white space
    // around it, and both persistentID and databaseID must be there with values other than null.
    MusicTrack track()
    {
        MusicTrack t;
        QList<QByteArray> moreArtworks;
        QByteArray artwork;
        bool hasArtwork = false;
        bool hasDatabaseID = false;
        bool hasPersistentID = false;
        // One bit for each known key met so far, at the position of its Key value.
        quint64 seen = 0;
        constexpr qint64 big = std::numeric_limits<qint32>::max();

        expect('{');
        if (!take('}')) {
            do {
                const RawText name = rawText();
                // keyOf() compares raw bytes, so a known name spelled with an escape would pass
                // for an unknown key and its value would be dropped without notice. Giving up
                // avoids that.
                if (name.escaped)
                    giveUp();
                expect(':');
                const Key key = keyOf(name.bytes);
                if (key != Key::Unknown) {
                    const quint64 bit = quint64(1) << unsigned(key);
                    // A known key may appear once only, and one whose value was null counts as
                    // well. Repeated unknown keys are not tracked.
                    if (seen & bit)
                        giveUp();
                    seen |= bit;
                }
                skipSpace();
                // The continue goes to the loop's condition, so the comma after the null is still
                // taken. The field keeps its default, and a null persistentID or databaseID counts
                // as absent in the check at the end.
                if (key != Key::Unknown && takeNull())
                    continue; // null: as if missing
                switch (key) {
                case Key::PersistentID:
                    t.persistentID = persistentID();
                    hasPersistentID = true;
                    break;
                case Key::DatabaseID:
                    // Zero is refused here, unlike for the counts below.
                    t.databaseID = integer(1, big);
                    hasDatabaseID = true;
                    break;
                case Key::Name:
                    t.name = text();
                    break;
                case Key::Artist:
                    t.artist = text();
                    break;
                case Key::AlbumArtist:
                    t.albumArtist = text();
                    break;
                case Key::Album:
                    t.album = text();
                    break;
                case Key::Genre:
                    t.genre = text();
                    break;
                case Key::Composer:
                    t.composer = text();
                    break;
                case Key::Comment:
                    t.comment = text();
                    break;
                case Key::Kind:
                    t.kind = text();
                    break;
                case Key::Year:
                    t.year = int(integer(0, MusicTrack::maxYear));
                    break;
                case Key::Rating:
                    t.rating = int(integer(0, 100));
                    break;
                case Key::RatingKind: {
                    const RawText kind = rawText();
                    if (kind.escaped)
                        giveUp();
                    if (kind.bytes == QByteArrayView("computed"))
                        t.ratingComputed = true;
                    else if (kind.bytes != QByteArrayView("user"))
                        giveUp();
                    break;
                }
                case Key::DateAdded:
                    t.dateAdded = date();
                    break;
                case Key::DiscNumber:
                    t.discNumber = int(integer(0, big));
                    break;
                case Key::DiscCount:
                    t.discCount = int(integer(0, big));
                    break;
                case Key::TrackNumber:
                    t.trackNumber = int(integer(0, big));
                    break;
                case Key::TrackCount:
                    t.trackCount = int(integer(0, big));
                    break;
                case Key::Bpm:
                    t.bpm = int(integer(0, big));
                    break;
                case Key::Duration: {
                    const double d = number();
                    if (d < 0)
                        giveUp();
                    // Too long a duration is cut to the limit, while a negative one refuses the
                    // whole track.
                    t.duration = std::min(d, MusicTrack::maxDuration);
                    break;
                }
                case Key::Enabled:
                    t.enabled = boolean();
                    break;
                case Key::CloudStatus:
                    t.cloudStatus = code();
                    break;
                case Key::MediaKind:
                    t.mediaKind = code();
                    break;
                case Key::Favorited:
                    t.favorited = boolean();
                    break;
                case Key::Disliked:
                    t.disliked = boolean();
                    break;
                case Key::Compilation:
                    t.compilation = boolean();
                    break;
                case Key::PlayedDate:
                    t.playedDate = date();
                    break;
                case Key::PlayedCount:
                    t.playedCount = int(integer(0, big));
                    break;
                case Key::SkippedDate:
                    t.skippedDate = date();
                    break;
                case Key::SkippedCount:
                    t.skippedCount = int(integer(0, big));
                    break;
                case Key::BitRate:
                    t.bitRate = int(integer(0, big));
                    break;
                case Key::SampleRate:
                    t.sampleRate = int(integer(0, big));
                    break;
                case Key::InLibrary:
                    t.inLibrary = boolean();
                    break;
                case Key::Artwork:
                    // Held back until the object ends, so that this image comes first in the list
                    // even when "artworks" stands before "artwork" in the text.
                    artwork = image();
                    hasArtwork = true;
                    break;
                case Key::Artworks:
                    expect('[');
                    if (!take(']')) {
                        do {
                            moreArtworks.append(image());
                        } while (take(','));
                        expect(']');
                    }
                    break;
                case Key::Unknown:
                    // The value still has to be walked, both to find where it ends and to refuse a
                    // track that is not sound JSON.
                    skipValue(1);
                    break;
                }
            } while (take(','));
            expect('}');
        }
        skipSpace();
        // Anything left after the closing brace refuses the track, so a caller has to pass the
        // object's exact extent.
        if (m_at != m_end || !hasPersistentID || !hasDatabaseID)
            giveUp();
        if (hasArtwork)
            t.artworks.append(artwork);
        t.artworks.append(moreArtworks);
        return t;
    }

private:
    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }
    // Skips white space, then steps over c if it is next. On a mismatch the white space stays
    // skipped but c's place is not passed, so another character can be tried.
    bool take(char c)
    {
        skipSpace();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    void expect(char c)
    {
        if (!take(c))
            giveUp();
    }
    // Does not look at what follows the word. Text such as "trueish" fails a step later, when a
    // comma or closing bracket is expected. It skips no white space either, so the caller does
    // that first.
    bool takeWord(QByteArrayView word)
    {
        if (m_end - m_at < word.size() || std::memcmp(m_at, word.data(), size_t(word.size())) != 0)
            return false;
        m_at += word.size();
        return true;
    }
    bool takeNull()
    {
        return m_at < m_end && *m_at == 'n' && takeWord("null");
    }

    // A string's raw bytes, checked as the JSON read checks them: no control characters,
    // known escapes, sound UTF-8. Escapes of surrogates are left to the JSON read.
    RawText rawText()
    {
        expect('"');
        const char *const start = m_at;
        RawText raw;
        bool ascii = true;
        // Each turn consumes one plain byte or one whole escape. Stepping over escapes whole is
        // what keeps an escaped quote from ending the string.
        while (true) {
            if (m_at == m_end)
                giveUp();
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"')
                break;
            if (c < 0x20)
                giveUp();
            if (c >= 0x80) {
                // Only noted here; the UTF-8 check runs once over the finished string, and is
                // spared for plain ASCII.
                ascii = false;
            } else if (c == '\\') {
                raw.escaped = true;
                if (m_end - m_at < 2)
                    giveUp();
                switch (m_at[1]) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    m_at += 2;
                    continue;
                case 'u': {
                    if (m_end - m_at < 6)
                        giveUp();
                    int unit = 0;
                    for (int i = 2; i < 6; ++i) {
                        const int h = hexValue(m_at[i]);
                        if (h < 0)
                            giveUp();
                        unit = unit * 16 + h;
                    }
                    if (unit >= 0xD800 && unit <= 0xDFFF)
                        giveUp();
                    m_at += 6;
                    continue;
                }
                default:
                    giveUp();
                }
            }
            ++m_at;
        }
        // The view leaves out both quotes; the step after it moves the cursor past the closing
        // one.
        raw.bytes = QByteArrayView(start, m_at - start);
        ++m_at;
        if (!ascii && !raw.bytes.isValidUtf8())
            giveUp();
        return raw;
    }

    // Relies on rawText() having checked the escapes: it reads the character after a backslash and
    // the four hex digits after a u without bounds checks of its own.
    static QString decoded(const RawText &raw)
    {
        if (!raw.escaped)
            return QString::fromUtf8(raw.bytes);
        QByteArray utf8;
        utf8.reserve(raw.bytes.size());
        for (qsizetype i = 0; i < raw.bytes.size(); ++i) {
            const char c = raw.bytes[i];
            if (c != '\\') {
                utf8.append(c);
                continue;
            }
            const char e = raw.bytes[++i];
            switch (e) {
            case 'b':
                utf8.append('\b');
                break;
            case 'f':
                utf8.append('\f');
                break;
            case 'n':
                utf8.append('\n');
                break;
            case 'r':
                utf8.append('\r');
                break;
            case 't':
                utf8.append('\t');
                break;
            case 'u': {
                char16_t unit = 0;
                for (int k = 1; k <= 4; ++k)
                    unit = char16_t(unit * 16 + hexValue(raw.bytes[i + k]));
                i += 4;
                utf8.append(QStringView(&unit, 1).toUtf8());
                break;
            }
            default: // '"', '\\', '/'
                utf8.append(e);
                break;
            }
        }
        // Converted in one go, because the bytes of a multi-byte character were copied one at a
        // time above.
        return QString::fromUtf8(utf8);
    }

    // A text, shared with every earlier track that holds the same.
    QString text()
    {
        const RawText raw = rawText();
        // The lookup uses the raw bytes, so a repeated text is found before any decoding. The same
        // text written once with an escape and once without gets two entries, with equal contents.
        const auto found = m_texts.constFind(raw.bytes);
        if (found != m_texts.cend())
            return *found;
        return *m_texts.insert(raw.bytes, decoded(raw));
    }

    // Exactly 16 hex digits, unescaped, brought to upper case so that one ID has one spelling:
    // "0123456789abcdef" becomes "0123456789ABCDEF".
    QString persistentID()
    {
        const RawText raw = rawText();
        if (raw.escaped || raw.bytes.size() != 16)
            giveUp();
        QString id(16, Qt::Uninitialized);
        for (qsizetype i = 0; i < 16; ++i) {
            const char c = raw.bytes[i];
            if (hexValue(c) < 0)
                giveUp();
            id[i] = QLatin1Char(c >= 'a' ? char(c - 'a' + 'A') : c);
        }
        return id;
    }

    // Follows the JSON grammar for numbers. The cursor must already be on the first character, as
    // no white space is skipped.
    double number()
    {
        const char *const start = m_at;
        if (m_at < m_end && *m_at == '-')
            ++m_at;
        if (m_at == m_end || !isDigit(*m_at))
            giveUp();
        // A leading zero stands alone in JSON. Of "012" only the 0 is taken, and the 1 left over
        // then fails where a comma or closing bracket is expected.
        if (*m_at == '0')
            ++m_at;
        else
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
        bool whole = true;
        const auto digits = [this] {
            const char *first = m_at;
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
            if (m_at == first)
                giveUp();
        };
        if (m_at < m_end && *m_at == '.') {
            ++m_at;
            digits();
            whole = false;
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            digits();
            whole = false;
        }
        const bool negative = *start == '-';
        // Up to 15 digits fit both a qint64 and a double exactly, as 999999999999999 is below
        // 2^53, so the general conversion can be skipped. "-120" spans four characters, less one
        // for the sign, and gives -120.
        if (whole && m_at - start - (negative ? 1 : 0) <= 15) {
            qint64 value = 0;
            for (const char *p = start + (negative ? 1 : 0); p < m_at; ++p)
                value = value * 10 + (*p - '0');
            return double(negative ? -value : value);
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, m_at, value);
        // Also refuses a number a double cannot hold, such as 1e999.
        if (error != std::errc() || end != m_at || !std::isfinite(value))
            giveUp();
        return value;
    }

    // Goes by value, not spelling: 3.0 and 1e2 are taken as 3 and 100, while 3.5 is refused. The
    // bounds are inclusive, and those passed in this class are small enough for a double to hold
    // exactly.
    qint64 integer(qint64 min, qint64 max)
    {
        const double d = number();
        if (d != std::floor(d) || d < double(min) || d > double(max))
            giveUp();
        return qint64(d);
    }

    bool boolean()
    {
        if (takeWord("true"))
            return true;
        if (takeWord("false"))
            return false;
        giveUp();
    }

    // Tries the fixed forms first and falls back to Qt's ISO 8601 parser. An offset is converted,
    // so "2020-01-02T03:04:05+01:00" becomes 02:04:05 UTC.
    QDateTime date()
    {
        const RawText raw = rawText();
        if (!raw.escaped) {
            if (auto plain = plainUtcDate(raw.bytes))
                return *plain;
        }
        const QDateTime d = QDateTime::fromString(decoded(raw), Qt::ISODateWithMs);
        if (!d.isValid())
            giveUp();
        return d.toUTC();
    }

    quint32 code()
    {
        // The code is the text's four UTF-8 bytes, first byte highest.
        const RawText raw = rawText();
        // Kept in a named variable because utf8 below only views it; a temporary would be gone
        // before the loop reads it.
        const QByteArray unescaped = raw.escaped ? decoded(raw).toUtf8() : QByteArray();
        const QByteArrayView utf8 = raw.escaped ? QByteArrayView(unescaped) : raw.bytes;
        if (utf8.size() != 4)
            giveUp();
        // "kMat" has the bytes 6B 4D 61 74 and becomes 0x6B4D6174. The cast to quint8 matters
        // where char is signed: a byte of 0x80 or more would otherwise be added as a negative
        // number.
        quint32 code = 0;
        for (const char byte : utf8)
            code = (code << 8) + quint8(byte);
        return code;
    }

    // Base64 image data, decoded once for every track that holds the same.
    QByteArray image()
    {
        const RawText raw = rawText();
        const auto found = m_images.constFind(raw.bytes);
        if (found != m_images.cend())
            return *found;
        // Base64 uses the slash, which JSON allows to be written as \/, so an escaped text has to
        // be decoded before the Base64 is.
        const QByteArray latin1 = raw.escaped ? decoded(raw).toLatin1() : raw.bytes.toByteArray();
        // With this option a stray character fails the decoding instead of being skipped. Only
        // images that decode reach the hash.
        const auto image = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
        if (!image)
            giveUp();
        return *m_images.insert(raw.bytes, *image);
    }

    // Steps over a value of a key the track does not use, checking it is JSON.
    void skipValue(int depth)
    {
        if (depth > maxTrackDepth)
            giveUp();
        skipSpace();
        if (m_at == m_end)
            giveUp();
        switch (*m_at) {
        case '"':
            rawText();
            return;
        case '{':
            ++m_at;
            if (take('}'))
                return;
            do {
                rawText();
                expect(':');
                skipValue(depth + 1);
            } while (take(','));
            expect('}');
            return;
        case '[':
            ++m_at;
            if (take(']'))
                return;
            do {
                skipValue(depth + 1);
            } while (take(','));
            expect(']');
            return;
        case 't':
        case 'f':
            boolean();
            return;
        case 'n':
            if (!takeNull())
                giveUp();
            return;
        // Whatever is left can only be a number; number() gives up on any other character.
        default:
            number();
            return;
        }
    }

    // The cursor only moves forward, and m_end is one past the last byte, so it has to be compared
    // with m_end before each read.
    const char *m_at;
    const char *const m_end;
    // Borrowed from the LibraryTrackReader, so what one track adds is found by the next.
    QHash<QByteArrayView, QString> &m_texts;
    QHash<QByteArrayView, QByteArray> &m_images;
};

} // namespace

// A new Parse serves each call, while the two hashes carry over. Entries added before a track
// failed stay in them and remain right, since each depends only on the bytes it is keyed by.
std::optional<MusicTrack> LibraryTrackReader::read(QByteArrayView object)
{
    try {
        return Parse(object, m_texts, m_images).track();
    } catch (const GiveUp &) {
        return std::nullopt;
    }
}
