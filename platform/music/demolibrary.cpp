/*
 * Builds an invented music library as one JSON object, with names drawn from word lists by a
 * seeded generator. generate() clamps the song count and runs a Generator, which adds artists and
 * compilations album by album until the count is reached, mixes in videos and podcasts, then fills
 * two playlists from the finished track list. The parts work from one Rng, so each draw moves the
 * state for those after it: adding, removing or reordering a draw changes what follows for a given
 * seed. artworkPng() draws nothing at random; it writes a PNG byte by byte, which makeAlbum stores
 * in its tracks as Base64.
 */
#include "demolibrary.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace DemoLibrary {
namespace {

// SplitMix64: tiny, fast and the same on every platform and standard library, so a seed
// names one library everywhere (std::uniform_*_distribution would not).
class Rng
{
public:
    // Mixing in a constant means the state does not start as the bare seed; changing the constant
    // changes the library of each seed.
    explicit Rng(quint64 seed)
        : m_state(seed ^ 0x7461766f72696e31ULL)
    {
    }

    quint64 next()
    {
        // The state itself only ever grows by a fixed odd step, wrapping at 64 bits. The
        // scrambling below works on a copy, so it never feeds back into the sequence.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result can be 0 but never 1, which the date and length calculations rely on to stay inside
    // their spans.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // Takes the top 31 bits modulo n, giving 0 to n - 1: 12 with n = 5 gives 2. For n of 1 or less
    // the answer is 0 and no number is drawn, so the state does not move.
    int below(int n) { return n <= 1 ? 0 : int((next() >> 33) % quint64(n)); }
    // Both ends are included: between(8, 14) is 8 plus below(7). If hi is less than lo, the result
    // is lo.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Always uses up one number, whatever p is. In conditions such as a && chance(p), the draw
    // happens only when a holds, so the order of the operands is part of the sequence.
    bool chance(double p) { return unit() < p; }

    template<std::size_t N>
    QString pick(const char *const (&words)[N])
    {
        // N comes from the array's type, so a list can grow without a count to keep in step. Its
        // length is also the modulus, though, so adding a word changes which words later draws
        // choose.
        return QString::fromUtf8(words[below(int(N))]);
    }

private:
    quint64 m_state;
};

// Also the whole supply for the "DJ" shape in ArtistNames::candidate, which therefore has just 48
// different names before make() must find another shape or add a number.
constexpr const char *firstNames[] = {
    "Mara", "Jonas", "Elena", "Theo", "Ines", "Callum", "Rosa", "Dmitri", "Ayla", "Felix",
    "Nadia", "Omar", "Lena", "Rafael", "Saskia", "Tomás", "Yara", "Hugo", "Priya", "Bruno",
    "Greta", "Kofi", "Liv", "Mateo", "Noor", "Otis", "Paloma", "Quinn", "Ruben", "Selma",
    "Tariq", "Una", "Viktor", "Wren", "Ximena", "Yusuf", "Zelda", "Amara", "Bastian", "Clio",
    "Delphine", "Emeka", "Frida", "Gideon", "Hana", "Ivo", "Juno", "Kasimir"};
constexpr const char *surnames[] = {
    "Quillon", "Marsh", "Okafor", "Lindqvist", "Castell", "Devereaux", "Harlow", "Ivanova",
    "Kessler", "Moreau", "Nakamura", "Oduya", "Pellegrini", "Rask", "Solberg", "Tennant",
    "Vance", "Whitlock", "Yilmaz", "Zamora", "Ashdown", "Brandt", "Corvin", "Duarte",
    "Ellery", "Fontaine", "Galloway", "Haddad", "Iverson", "Jansen", "Kowal", "Lachance",
    "Novak", "Ortega", "Prescott", "Rivas", "Sato", "Thorne", "Ulrich", "Åström", "Núñez",
    "Łukasik", "Çelik", "Øvergaard", "Ferreira", "Müller"};
constexpr const char *bandWords[] = {
    "Velvet", "Paper", "Silver", "Hollow", "Neon", "Quiet", "Electric", "Golden", "Broken",
    "Midnight", "Crimson", "Wandering", "Glass", "Northern", "Static", "Lucky", "Wild",
    "Distant", "Secret", "Burning", "Amber", "Lonely", "Iron", "Painted", "Frozen",
    "Sleeping", "Restless", "Lunar", "Copper", "Falling"};
constexpr const char *bandNouns[] = {
    "Engines", "Harbours", "Foxes", "Lanterns", "Satellites", "Rivers", "Architects",
    "Orchards", "Sparrows", "Machines", "Tides", "Wolves", "Parades", "Echoes", "Signals",
    "Comets", "Gardens", "Ghosts", "Pilots", "Horizons", "Mirrors", "Bandits", "Cathedrals",
    "Sailors", "Circuits", "Meadows", "Embers", "Drifters", "Kites", "Hymns"};
constexpr const char *cities[] = {
    "Aldermoor", "Brightwater", "Castelrock", "Dunmere", "Eastholm", "Fenwick", "Greyhaven",
    "Highcliff", "Ironbridge", "Kingsmere", "Lakeport", "Marlow", "Northbay", "Oakridge"};
constexpr const char *titleAdjectives[] = {
    "Blue", "Lonely", "Electric", "Golden", "Wild", "Little", "Broken", "Endless", "Secret",
    "Sweet", "Dark", "Crazy", "Silent", "Bright", "Last", "Lost", "Burning", "Velvet", "Slow",
    "Restless", "Holy", "Cold", "Hidden", "Faded", "Perfect", "Strange", "Empty", "Early"};
constexpr const char *titleNouns[] = {
    "Heart", "Night", "City", "Fire", "Rain", "Summer", "Road", "Dream", "Light", "Shadow",
    "River", "Stars", "Ocean", "Morning", "Highway", "Gold", "Winter", "Dance", "Heaven",
    "Thunder", "Memory", "Window", "Silence", "Station", "Garden", "Mountain", "Letter",
    "Mirror", "Weekend", "Paradise", "Sunset", "Island", "Machine", "Echo", "Angel", "Desert",
    "Kingdom", "Telephone", "Satellite", "Harbour", "Avenue", "Radio", "Carousel", "Lighthouse"};
constexpr const char *titleVerbs[] = {
    "Running", "Dancing", "Falling", "Waiting", "Holding", "Chasing", "Drifting", "Calling",
    "Dreaming", "Breaking", "Burning", "Leaving", "Flying", "Fading", "Shining"};
constexpr const char *titlePhrases[] = {
    "Don't Let Go", "Take Me Home", "All Night Long", "Hold On", "Come Back To Me",
    "Say It Again", "Never Enough", "One More Time", "Stay With Me", "Carry On",
    "Where Did You Go", "Before The Dawn", "Nothing Else", "Tell Me Why", "Let It Shine",
    "Out Of Time", "Walk Away", "Somebody New", "Ride With Me", "Home Again"};
// Each suffix brings its own leading space, because songTitle appends it directly to the title.
constexpr const char *versionSuffixes[] = {
    " (Live)", " (Acoustic)", " (Radio Edit)", " (Remastered 2011)", " (Demo)", " (Extended Mix)",
    " (Instrumental)", " - 2009 Remaster"};
constexpr const char *classicalWorks[] = {
    "Sonata", "Suite", "Concerto", "Symphony", "String Quartet", "Partita", "Prelude", "Serenade"};
constexpr const char *classicalKeys[] = {
    "C Major", "D Minor", "E-Flat Major", "F Major", "G Minor", "A Major", "B-Flat Major", "C-Sharp Minor"};
constexpr const char *classicalTempos[] = {
    "Allegro", "Adagio", "Andante", "Presto", "Largo", "Allegretto", "Moderato", "Rondo"};
// classicalMovement indexes this with movement % 4, so it must keep at least four entries.
constexpr const char *romanNumerals[] = {"I", "II", "III", "IV"};
constexpr const char *userComments[] = {
    "Heard it first on late-night radio.", "Great bassline", "Our wedding song",
    "The live version is better", "From Dad's record collection", "Ripped from CD",
    "Bought at the gig", "Needs a better master", "Goosebumps at 2:40", "Skip the intro",
    "Road trip 2019", "Gift from Anna", "Lieblingslied ♥", "Café session", "🔥 banger",
    "Sounds like summer", "Too long, but worth it", "Cover of an old standard"};
// The starting vibes, as a tag block writes them, and a few of the user's own.
constexpr const char *vibeTags[] = {
    "Aggressive", "Energetic", "Euphoric", "Dark", "Easygoing", "Feelgood", "Melancholic",
    "Chill", "Romantic", "Dreamy", "Anthemic", "Danceable", "Nostalgic", "Soulful", "Party",
    "Dinner", "Workout", "Focus", "Drive", "Relaxation"};
// Used in place of vibeTags for about 8 in 100 of the vibes that tagBlock draws.
constexpr const char *ownVibeTags[] = {"LateNight", "RainyDay", "SundayMorning", "Cooking", "Roadtrip"};
// The starting origins, as a tag block writes them.
constexpr const char *originTags[] = {
    "British", "Irish", "French", "German", "Italian", "Spanish", "Dutch", "Nordic", "American",
    "Canadian", "LatinAmerican", "Brazilian", "Caribbean", "SouthAfrican", "WestAfrican",
    "Japanese", "Korean", "Indian", "Australian"};
// Repeats act as weights: "kMat" has 4 chances in 11, "kUnk" has 1. One entry is drawn for a whole
// album.
constexpr const char *goodCloudStatuses[] = {
    "kMat", "kMat", "kMat", "kMat", "kUpl", "kUpl", "kPur", "kPur", "kSub", "kSub", "kUnk"};
// Drawn song by song instead, for about 12 songs in 1000, replacing the album's status on that
// song alone.
constexpr const char *unplayableCloudStatuses[] = {"kRem", "kErr", "kRev"};

// One row of the table below. Names are plain pointers to literals, so rows can be constexpr, and
// AlbumPlan can point at a row for as long as the program runs.
struct Genre
{
    const char *name;  // as the library's Genre field spells it
    // Relative, not a percentage: the weights below add up to 104, so Rock's 18 is about 17 in
    // 100. Compilations and music videos choose their genre by it too.
    int weight;        // share of artists
    int firstYear;     // earliest career start
    // Must lie between 120 and 420, the limits in songLength; outside them it would take the
    // square root of a negative number.
    int typicalLength; // most common song length, seconds
    // An origin listed twice is twice as likely: two of the three R&B / Soul entries are
    // "American", and Chanson's are all "French".
    std::array<const char *, 3> origins; // the origins most of its artists have
};

// The starting genres, spelled as they are, and two of the user's own. Like most
// collections it leans on a handful of genres; the rest are a small tail.
constexpr std::array<Genre, 23> genres = {{
    {"Rock", 18, 1955, 240, {"British", "American", "Canadian"}},
    {"Pop", 16, 1958, 215, {"American", "British", "Nordic"}},
    {"Electronic / Dance", 10, 1972, 320, {"German", "British", "French"}},
    {"R&B / Soul", 9, 1958, 220, {"American", "British", "American"}},
    {"Hip-Hop / Rap", 8, 1979, 230, {"American", "French", "British"}},
    {"Jazz", 7, 1955, 320, {"American", "French", "Nordic"}},
    {"Indie", 7, 1985, 225, {"British", "American", "Australian"}},
    {"Alternative", 6, 1980, 235, {"American", "British", "Irish"}},
    {"Folk", 5, 1958, 225, {"Irish", "British", "American"}},
    {"Country", 5, 1955, 210, {"American", "Canadian", "Australian"}},
    {"Metal", 1, 1970, 290, {"Nordic", "British", "German"}},
    {"Classical", 1, 1955, 330, {"German", "Italian", "French"}},
    {"Blues", 1, 1955, 260, {"American", "American", "British"}},
    {"Reggae", 1, 1966, 235, {"Caribbean", "British", "WestAfrican"}},
    {"Latin", 1, 1958, 220, {"LatinAmerican", "Brazilian", "Spanish"}},
    {"Punk", 1, 1975, 160, {"British", "American", "Irish"}},
    {"World / Traditional", 1, 1960, 260, {"WestAfrican", "Indian", "SouthAfrican"}},
    {"Gospel / Christian", 1, 1960, 240, {"American", "American", "SouthAfrican"}},
    {"Soundtrack / Score", 1, 1960, 190, {"American", "British", "Japanese"}},
    {"Singer-Songwriter", 1, 1962, 215, {"American", "Canadian", "British"}},
    {"Experimental", 1, 1965, 300, {"German", "Japanese", "American"}},
    {"Chanson", 1, 1955, 200, {"French", "French", "French"}},
    {"Lo-Fi", 1, 2008, 150, {"Japanese", "Korean", "American"}},
}};

// Compares the text, not the pointer. The names passed in must match the table letter for letter:
// after renaming a genre there, its special artist names and titles would quietly stop appearing.
bool isGenre(const Genre &genre, const char *name) { return qstrcmp(genre.name, name) == 0; }

// Weighted choice by walking the table. The result refers to an entry of the static table, so
// callers may keep its address.
const Genre &pickGenre(Rng &rng)
{
    int total = 0;
    for (const auto &g : genres)
        total += g.weight;
    int n = rng.below(total);
    for (const auto &g : genres) {
        // Each genre owns a stretch as long as its weight. With n = 20, Rock (18) is passed and
        // leaves 2, which is under Pop's 16, so Pop is chosen. As n starts below the total, a
        // match is found before the table ends.
        if (n < g.weight)
            return g;
        n -= g.weight;
    }
    return genres.front();
}

QString personName(Rng &rng) { return rng.pick(firstNames) + u' ' + rng.pick(surnames); }

// Artist names are unique across the library: two different artists never share a name.
class ArtistNames
{
public:
    // Keeps a reference to the caller's generator, so names and everything else draw from one
    // sequence. That generator must outlive this object.
    explicit ArtistNames(Rng &rng)
        : m_rng(rng)
    {
    }

    // Draws candidates until one is new and records it before returning. Genres share the set of
    // used names, so a Jazz artist cannot repeat a Rock artist's name either.
    QString make(const Genre &genre)
    {
        // The limit keeps a nearly used-up shape from looping for long. Each failed attempt still
        // uses random numbers.
        for (int attempt = 0; attempt < 40; ++attempt) {
            QString name = candidate(genre);
            if (!m_used.contains(name)) {
                m_used.insert(name);
                return name;
            }
        }
        // The word lists are exhausted for this shape: number the name, as bands do.
        QString name;
        // The serial starts at 1 and is raised before use, so the first numbered name ends in 2.
        // It is shared by all names and never goes back, so each pass tries a new number and the
        // loop comes to an end.
        do {
            name = candidate(genre) + u' ' + QString::number(++m_serial);
        } while (m_used.contains(name));
        m_used.insert(name);
        return name;
    }

private:
    // Proposes a name without checking or recording it; make() does both.
    QString candidate(const Genre &genre)
    {
        if (isGenre(genre, "Classical")) {
            switch (m_rng.below(3)) {
            case 0: return m_rng.pick(cities) + u" Chamber Orchestra";
            case 1: return u"The " + m_rng.pick(surnames) + u" Quartet";
            default: return personName(m_rng);
            }
        }
        // Jazz and dance artists that miss their own shapes here fall through to the general ones
        // below, while classical artists never get that far.
        if (isGenre(genre, "Jazz") && m_rng.chance(0.4))
            return personName(m_rng) + (m_rng.chance(0.5) ? u" Trio" : u" Quartet");
        if (isGenre(genre, "Electronic / Dance")) {
            if (m_rng.chance(0.3))
                return u"DJ " + m_rng.pick(firstNames);
        }
        // Two of the five cases give a person's name, so that shape comes up 40 percent of the
        // time and each of the others 20.
        switch (m_rng.below(5)) {
        case 0:
        case 1: return personName(m_rng);
        case 2: return u"The " + m_rng.pick(bandWords) + u' ' + m_rng.pick(bandNouns);
        case 3: return m_rng.pick(bandWords) + u' ' + m_rng.pick(bandNouns);
        default: return m_rng.pick(firstNames) + u" & the " + m_rng.pick(bandNouns);
        }
    }

    Rng &m_rng;
    QSet<QString> m_used;
    int m_serial = 1;
};

// A title noun in the plural: "Stars" already is one, "Echo" takes -es.
QString plural(const QString &noun)
{
    if (noun.endsWith(u's'))
        return noun;
    if (noun.endsWith(u'o'))
        return noun + u"es"_s;
    return noun + u's';
}

// Titles are not checked for repeats, so two songs may share one, as in a real collection.
QString songTitle(Rng &rng)
{
    QString title;
    switch (rng.below(6)) {
    case 0: title = rng.pick(titleAdjectives) + u' ' + rng.pick(titleNouns); break;
    case 1: title = rng.pick(titleNouns); break;
    case 2: title = rng.pick(titleVerbs) + (rng.chance(0.5) ? u" the "_s : u" "_s) + rng.pick(titleNouns); break;
    case 3: title = rng.pick(titlePhrases); break;
    case 4: title = rng.pick(titleNouns) + u" of " + rng.pick(titleNouns); break;
    default: title = rng.pick(titleAdjectives) + u' ' + plural(rng.pick(titleNouns)); break;
    }
    if (rng.chance(0.05))
        title += rng.pick(versionSuffixes);
    return title;
}

// Soundtracks return first, so they are never named after the artist. For other genres, one first
// album in five is self-titled. The remaining shapes are equally likely, and titles may repeat.
QString albumTitle(Rng &rng, const QString &artist, const Genre &genre, bool firstAlbum)
{
    if (isGenre(genre, "Soundtrack / Score"))
        return rng.pick(titleAdjectives) + u' ' + rng.pick(titleNouns)
            + u" (Original Motion Picture Soundtrack)";
    if (firstAlbum && rng.chance(0.2))
        return artist;
    switch (rng.below(6)) {
    case 0: return rng.pick(titleAdjectives) + u' ' + rng.pick(titleNouns);
    case 1: return rng.pick(titleNouns);
    case 2: return u"The " + rng.pick(titleNouns) + u" Sessions";
    case 3: return rng.pick(titleNouns) + u" & " + rng.pick(titleNouns);
    case 4: return rng.pick(titlePhrases);
    default: return u"Live at the " + rng.pick(titleNouns) + u" Hall";
    }
}

// The work number comes from the caller, which raises it every fourth track; movement picks the
// numeral, so 0 gives "I" and 3 gives "IV".
QString classicalMovement(Rng &rng, int work, int movement)
{
    return rng.pick(classicalWorks) + u" No. " + QString::number(work) + u" in "
        + rng.pick(classicalKeys) + u": " + QString::fromUtf8(romanNumerals[movement % 4]) + u". "
        + rng.pick(classicalTempos);
}

// Song length in seconds, triangular between 2 and 7 minutes around the genre's typical length.
double songLength(Rng &rng, const Genre &genre)
{
    const double lo = 120.0, hi = 420.0, mode = genre.typicalLength;
    const double u = rng.unit();
    // c is the share of songs shorter than the mode, and decides which side of the triangle u
    // falls on. For Rock (mode 240) it is 120 / 300 = 0.4. Then u = 0.1 gives 120 + sqrt(0.1 * 300
    // * 120) = 180 seconds, and u = 0.85 gives 420 - sqrt(0.15 * 300 * 180) = 330.
    const double c = (mode - lo) / (hi - lo);
    const double x = u < c ? lo + std::sqrt(u * (hi - lo) * (mode - lo))
                           : hi - std::sqrt((1.0 - u) * (hi - lo) * (hi - mode));
    // Rounds to whole milliseconds.
    return std::round(x * 1000.0) / 1000.0;
}

// The dates passed in are all UTC, so the text ends in "Z" and does not depend on the machine's
// time zone.
QString isoDate(const QDateTime &date) { return date.toString(Qt::ISODate); }

// Sixteen upper-case hex digits, padded with zeros: 0x1a2b becomes "0000000000001A2B". The fixed
// width keeps each ID the same length.
QString persistentIDText(quint64 id)
{
    return QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0')).toUpper();
}

// The user's tags on a song: a few vibes, mostly the starting ones, and the artist's
// origin when the artist has one.
QString tagBlock(Rng &rng, const QString &origin)
{
    QStringList entries;
    QSet<QString> keys;
    // Ignores a name already in the block, whatever its case or mark, so a song drawn for three
    // vibes can end up with fewer. A finished block looks like "[tags: +Chill; ~Focus;
    // +British;]".
    auto add = [&](QChar mark, const QString &name) {
        if (keys.contains(name.toLower()))
            return;
        keys.insert(name.toLower());
        entries << mark + name + u';';
    };
    const int vibes = 1 + rng.below(3);
    for (int i = 0; i < vibes; ++i)
        add(rng.chance(0.9) ? u'+' : u'~', rng.chance(0.08) ? rng.pick(ownVibeTags) : rng.pick(vibeTags));
    // With no origin, the chance is not drawn at all.
    if (!origin.isEmpty() && rng.chance(0.9))
        add(u'+', origin);
    if (rng.chance(0.01)) // a block someone broke by hand in Music: no closing bracket
        return u"[tags: " + entries.join(u' ');
    return u"[tags: " + entries.join(u' ') + u']';
}

// Joins up to three independent parts with spaces: a remark, a "[rel: ...]" year and a tag block.
// When none is drawn, the comment is an empty string.
QString comment(Rng &rng, const QString &origin, int year)
{
    QStringList parts;
    if (rng.chance(0.12))
        parts << rng.pick(userComments);
    // The year test also keeps out songs with year 0, meaning no year. For a song of 1985, a draw
    // of 7 gives "[rel: 1978]".
    if (year > 1960 && rng.chance(0.06))
        parts << u"[rel: " + QString::number(year - rng.between(1, 20)) + u']';
    if (rng.chance(0.72))
        parts << tagBlock(rng, origin);
    return parts.join(u' ');
}

// The CRC of PNG chunks (ISO 3309, as in zlib).
quint32 crc32(const QByteArray &bytes)
{
    // Built on the first call and kept; C++ makes the initialization of a local static run once
    // even with several threads. Each entry is the remainder of one byte value, worked out bit by
    // bit, lowest bit first.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The register starts with all bits set and is inverted at the end, as this CRC demands.
    // Without either step, PNG readers would reject the chunks.
    quint32 c = 0xFFFFFFFFU;
    for (char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

// PNG stores its integers with the highest byte first, whatever the machine's own order: 64
// becomes 00 00 00 40.
void appendBigEndian(QByteArray &out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// Writes length, type, data and CRC. The length counts the data alone, while the CRC covers type
// and data together, hence the joined copy. type must have at least four characters, since exactly
// four are read.
void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    appendBigEndian(png, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    appendBigEndian(png, crc32(typed));
}

// What makeArtist or makeCompilation decides about an album before makeAlbum turns it into tracks.
struct AlbumPlan
{
    QString title;
    QString albumArtist;
    // Must be set before makeAlbum, which dereferences it unchecked. It points into the static
    // table and owns nothing.
    const Genre *genre = nullptr;
    // 0 stands for an album without a year.
    int year = 0;
    bool compilation = false;
    // Runs parallel to guestOrigins: entry i of both describes the same artist, so the lists must
    // be filled together.
    QStringList guestArtists; // track artists of a compilation
    QStringList guestOrigins; // their origins ("" for none)
    QString mainArtist;
    QString origin;           // the main artist's origin, as a tag; "" for none
};

// Meant for one run() per object: the tracks, the used IDs and the song counter build up in the
// members and are never reset.
class Generator
{
public:
    Generator(int songs, quint64 seed)
        : m_songs(songs)
        , m_rng(seed)
        , m_names(m_rng)
        , m_reference(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC)
        , m_firstDay(m_reference.addYears(-10))
    {
    }

    QJsonObject run()
    {
        // Both branches add at least one song while songs are still wanted, so the loop ends. The
        // first album never comes from a compilation, and with m_songs at 0 nothing is made here.
        while (m_made < m_songs) {
            if (m_made > 0 && m_rng.chance(0.04))
                makeCompilation();
            else
                makeArtist();
        }
        // Has to come before the copy into the JSON array, or the videos and podcasts would be
        // missing from "tracks". They come on top of m_songs: 1000 songs give 1005 tracks.
        insertOtherMedia();

        QJsonArray tracks;
        for (const auto &t : std::as_const(m_tracks))
            tracks.append(t);
        QJsonObject player{{u"state"_s, u"stopped"_s},
                           {u"currentTrackID"_s, QJsonValue::Null},
                           {u"currentPlaylist"_s, QJsonValue::Null},
                           {u"currentIndex"_s, 0},
                           {u"position"_s, 0},
                           {u"soundVolume"_s, 70},
                           {u"shuffleEnabled"_s, false}};
        return QJsonObject{{u"format"_s, u"tavorin-music-library"_s},
                           {u"version"_s, 1},
                           {u"tracks"_s, tracks},
                           {u"playlists"_s, playlists()},
                           {u"player"_s, player}};
    }

private:
    void makeArtist()
    {
        const Genre &genre = pickGenre(m_rng);
        const QString artist = m_names.make(genre);
        const QString origin = artistOrigin(genre);
        const int albums = 1 + m_rng.below(3) + m_rng.below(4); // 1 to 6, mostly 2 to 4
        // Starts no later than 2022, so the first album always passes the year limit in the loop.
        // A start in 2022 followed by gaps of 3 and 2 gives albums in 2022 and 2025, then stops at
        // 2027.
        int year = m_rng.between(genre.firstYear, 2022);
        for (int a = 0; a < albums && m_made < m_songs && year <= 2026; ++a) {
            AlbumPlan plan;
            plan.genre = &genre;
            plan.mainArtist = artist;
            plan.origin = origin;
            // Three albums in ten leave the album artist empty, so readers of the library meet
            // both forms.
            plan.albumArtist = m_rng.chance(0.7) ? artist : QString();
            plan.title = albumTitle(m_rng, artist, genre, a == 0);
            // Only the plan loses its year; the local year carries on, so the next album still
            // follows in order.
            plan.year = m_rng.chance(0.03) ? 0 : year;
            makeAlbum(plan);
            year += m_rng.between(1, 4);
        }
    }

    void makeCompilation()
    {
        const Genre &genre = pickGenre(m_rng);
        AlbumPlan plan;
        plan.genre = &genre;
        plan.compilation = true;
        plan.albumArtist = u"Various Artists"_s;
        // At least five years after the genre begins, and not before 1965: Rock (1955) starts at
        // 1965, Punk (1975) at 1980.
        plan.year = m_rng.between(std::max(genre.firstYear + 5, 1965), 2025);
        plan.title = QLatin1String(genre.name) + u" Essentials Vol. " + QString::number(m_rng.between(1, 9));
        // Fourteen is the longest album makeAlbum can draw, so no guest appears twice on one. All
        // fourteen names are taken out of circulation even if the album turns out shorter.
        for (int i = 0; i < 14; ++i) {
            plan.guestArtists << m_names.make(genre);
            plan.guestOrigins << artistOrigin(genre);
        }
        makeAlbum(plan);
    }

    // Most artists have an origin, mostly one their genre is known for.
    QString artistOrigin(const Genre &genre)
    {
        if (!m_rng.chance(0.7))
            return {};
        // Overall, 30 percent have no origin, 56 percent one of the genre's three, and 14 percent
        // one from the full list, which may happen to be the same.
        if (m_rng.chance(0.8))
            return QString::fromUtf8(genre.origins[std::size_t(m_rng.below(3))]);
        return m_rng.pick(originTags);
    }

    QDateTime albumAddedDate(int year)
    {
        // The first import: a big batch of older music in the first days.
        if (year < m_firstDay.date().year() && m_rng.chance(0.25))
            return m_firstDay.addSecs(m_rng.between(0, 3 * 86400));
        QDateTime earliest = m_firstDay;
        // Year 0 has no calendar date in QDate, so an album without a year may be added from the
        // first day on. An album of 2020 cannot be added before 1 January 2020.
        if (year > 0) {
            const QDateTime released(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
            earliest = std::max(earliest, released);
        }
        // At least one second, so a release date at or after the reference gives the release date
        // itself and not an earlier one.
        const qint64 span = std::max<qint64>(earliest.secsTo(m_reference), 1);
        return earliest.addSecs(qint64(m_rng.unit() * double(span)));
    }

    // Turns a plan into tracks. Disc layout, date, cloud status and artwork are drawn once and
    // shared by the album; the rest is drawn per song. It stops early when m_songs is reached, so
    // the last album may be cut short.
    void makeAlbum(const AlbumPlan &plan)
    {
        const Genre &genre = *plan.genre;
        const int trackCount = m_rng.between(8, 14);
        const int discs = (trackCount >= 10 && m_rng.chance(0.08)) ? 2 : 1;
        // Rounds up, so the first disc takes the odd track: 11 tracks on 2 discs give 6 per disc,
        // and index 6 becomes disc 2, track 1.
        const int perDisc = (trackCount + discs - 1) / discs;
        const QDateTime added = albumAddedDate(plan.year);
        const QString cloud = m_rng.pick(goodCloudStatuses);
        QByteArray artwork;
        if (m_rng.chance(0.85))
            artwork = artworkPng(quint32(m_rng.next() & 0xFFFFFF), quint32(m_rng.next() & 0xFFFFFF));
        const bool classical = isGenre(genre, "Classical");
        const bool soundtrack = isGenre(genre, "Soundtrack / Score");
        int work = m_rng.between(1, 30);

        for (int i = 0; i < trackCount && m_made < m_songs; ++i) {
            const int disc = i / perDisc + 1;
            const int number = i % perDisc + 1;
            QString name;
            if (classical) {
                // Four movements to a work: starting from No. 7, tracks 0 to 3 belong to No. 7,
                // tracks 4 to 7 to No. 8, and the next to No. 9.
                if (i > 0 && i % 4 == 0)
                    ++work;
                name = classicalMovement(m_rng, work, i % 4);
            } else if (soundtrack && i == 0) {
                name = u"Main Title"_s;
            } else if (soundtrack && i == trackCount - 1) {
                name = u"End Credits"_s;
            } else {
                name = songTitle(m_rng);
            }
            QString artist = plan.compilation ? plan.guestArtists.at(i % plan.guestArtists.size())
                                               : plan.mainArtist;
            // The guest is added to the track's artist only, so the album artist stays the same
            // across the album. The guest's name does not go through ArtistNames and is not
            // reserved.
            if (!plan.compilation && !classical && m_rng.chance(0.05))
                artist += u" feat. " + personName(m_rng);
            // Now and then a song filed under another genre, any of them.
            const Genre &songGenre = m_rng.chance(0.08) ? genres[std::size_t(m_rng.below(int(genres.size())))] : genre;
            // A single song can lose its year while the rest of the album keeps it. The comment
            // below uses this value, so such a song gets no "[rel: ...]" part.
            const int year = m_rng.chance(0.01) ? 0 : plan.year;

            // One second apart, so sorting by date added keeps the album's track order.
            QJsonObject t = baseItem(name, artist, added.addSecs(i));
            t[u"albumArtist"_s] = plan.albumArtist;
            t[u"album"_s] = plan.title;
            t[u"genre"_s] = m_rng.chance(0.01) ? QString() : QString::fromUtf8(songGenre.name);
            t[u"year"_s] = year;
            t[u"discNumber"_s] = disc;
            t[u"trackNumber"_s] = number;
            // Follows the album's genre, even for a song filed under another one.
            t[u"duration"_s] = songLength(m_rng, genre);
            t[u"cloudStatus"_s] = m_rng.chance(0.012) ? m_rng.pick(unplayableCloudStatuses) : cloud;
            t[u"compilation"_s] = plan.compilation;
            const QString origin = plan.compilation ? plan.guestOrigins.at(i % plan.guestOrigins.size()) : plan.origin;
            t[u"comment"_s] = comment(m_rng, origin, year);
            rateAndPlay(t, added);
            if (!artwork.isEmpty())
                t[u"artwork"_s] = QString::fromLatin1(artwork.toBase64());
            m_tracks.append(t);
            ++m_made;
        }
    }

    // Makes an item with every field present and a default in it; callers then overwrite what they
    // know. A new field belongs here, so that songs, videos and podcasts all carry it.
    QJsonObject baseItem(const QString &name, const QString &artist, const QDateTime &added)
    {
        quint64 id = 0;
        // Tracks and playlists share m_ids, so an ID names one thing in the whole library. Zero is
        // never given out.
        do {
            id = m_rng.next();
        } while (id == 0 || m_ids.contains(id));
        m_ids.insert(id);
        m_databaseID += m_rng.between(1, 3); // gaps where items were deleted
        return QJsonObject{{u"persistentID"_s, persistentIDText(id)},
                           {u"databaseID"_s, m_databaseID},
                           {u"name"_s, name},
                           {u"artist"_s, artist},
                           {u"albumArtist"_s, QString()},
                           {u"album"_s, QString()},
                           {u"genre"_s, QString()},
                           {u"year"_s, 0},
                           {u"rating"_s, 0},
                           {u"ratingKind"_s, u"user"_s},
                           {u"comment"_s, QString()},
                           {u"dateAdded"_s, isoDate(added)},
                           {u"discNumber"_s, 1},
                           {u"trackNumber"_s, 1},
                           {u"duration"_s, 0.0},
                           {u"enabled"_s, !m_rng.chance(0.02)},
                           {u"cloudStatus"_s, u"kMat"_s},
                           {u"mediaKind"_s, u"kMdS"_s},
                           {u"favorited"_s, false},
                           {u"disliked"_s, false},
                           {u"compilation"_s, false},
                           {u"playedDate"_s, QJsonValue::Null},
                           {u"playedCount"_s, 0},
                           {u"skippedDate"_s, QJsonValue::Null},
                           {u"skippedCount"_s, 0}};
    }

    // Never reaches "to" when the span is longer than a second. If "to" is not after "from", the
    // result is "from".
    QDateTime dateBetween(const QDateTime &from, const QDateTime &to)
    {
        const qint64 span = std::max<qint64>(from.secsTo(to), 1);
        return from.addSecs(qint64(m_rng.unit() * double(span)));
    }

    // Fills in ratings, likes and play history over the defaults from baseItem. What is not drawn
    // keeps its default: no rating, count 0, date null.
    void rateAndPlay(QJsonObject &t, const QDateTime &added)
    {
        // Repeats are weights again: 8 of the 15 entries are 80 or 100, and only one is 20.
        static constexpr int userRatings[] = {20, 40, 40, 60, 60, 60, 60, 80, 80, 80, 80, 80, 100, 100, 100};
        int rating = 0;
        const double r = m_rng.unit();
        // One draw splits three ways: 15 percent get a computed rating, 40 percent a user rating,
        // and the remaining 45 percent stay at 0.
        if (r < 0.15) {
            rating = 20 * m_rng.between(1, 5);
            t[u"ratingKind"_s] = u"computed"_s;
        } else if (r < 0.55) {
            rating = userRatings[m_rng.below(int(std::size(userRatings)))];
        }
        t[u"rating"_s] = rating;
        const bool userRated = r >= 0.15 && rating > 0;
        // Only the user's own ratings sway these odds; a computed 100 counts like no rating. The
        // else means a song is never both favorited and disliked.
        if (m_rng.chance(userRated && rating >= 80 ? 0.25 : 0.04))
            t[u"favorited"_s] = true;
        else if (m_rng.chance(userRated && rating <= 40 ? 0.3 : 0.015))
            t[u"disliked"_s] = true;

        if (m_rng.chance(0.65)) {
            // At least 1, since a played date goes with it. Draws of 3 and 5 give 1 + 15 = 16
            // plays; songs rated 80 or more, computed ratings included, get up to 29 extra.
            t[u"playedCount"_s] = 1 + m_rng.below(8) * m_rng.between(1, 12) + (rating >= 80 ? m_rng.below(30) : 0);
            t[u"playedDate"_s] = isoDate(dateBetween(added, m_reference));
        }
        if (m_rng.chance(0.2)) {
            t[u"skippedCount"_s] = m_rng.between(1, 9);
            t[u"skippedDate"_s] = isoDate(dateBetween(added, m_reference));
        }
    }

    // Music videos and podcast episodes, spread through the library.
    void insertOtherMedia()
    {
        // At least two items, even in an empty library. For 1000 songs it is five: indices 0, 1, 3
        // and 4 become videos and index 2 a podcast episode.
        const int count = std::max(2, m_songs / 200);
        for (int i = 0; i < count; ++i) {
            const bool video = i % 3 != 2;
            // Passing 0 means no release year, so the date can fall anywhere in the ten years.
            const QDateTime added = albumAddedDate(0);
            QJsonObject t;
            if (video) {
                const Genre &genre = pickGenre(m_rng);
                t = baseItem(songTitle(m_rng) + u" (Official Video)", m_names.make(genre), added);
                t[u"genre"_s] = QString::fromUtf8(genre.name);
                t[u"mediaKind"_s] = u"kMdV"_s;
                t[u"duration"_s] = songLength(m_rng, genre);
                t[u"year"_s] = m_rng.between(1981, 2025);
            } else {
                const QString show = u"The " + m_rng.pick(titleNouns) + u" Show";
                t = baseItem(u"Episode " + QString::number(m_rng.between(1, 240)) + u": "
                                 + m_rng.pick(titlePhrases),
                             m_rng.pick(titleNouns) + u" Talk", added);
                t[u"album"_s] = show;
                t[u"genre"_s] = u"Podcast"_s;
                t[u"mediaKind"_s] = u"kMdP"_s;
                t[u"duration"_s] = double(m_rng.between(1200, 4800));
            }
            t[u"cloudStatus"_s] = u"kUnk"_s;
            // The + 1 allows the position after the last track, and position 0 when the list is
            // empty. These items were numbered after the songs, so database IDs do not rise
            // steadily along the list.
            m_tracks.insert(m_rng.below(int(m_tracks.size()) + 1), t);
        }
    }

    QJsonObject playlist(const QString &name, const QStringList &trackIDs)
    {
        quint64 id = 0;
        do {
            id = m_rng.next();
        } while (id == 0 || m_ids.contains(id));
        m_ids.insert(id);
        return QJsonObject{{u"name"_s, name},
                           {u"persistentID"_s, persistentIDText(id)},
                           {u"trackIDs"_s, QJsonArray::fromStringList(trackIDs)}};
    }

    // Reads the finished track list, so it must run after insertOtherMedia. Favourites are the
    // first 25 favorited songs in list order; the road trip is a random pick without repeats.
    QJsonArray playlists()
    {
        QStringList favourites, roadTrip;
        for (const auto &t : std::as_const(m_tracks)) {
            if (t[u"mediaKind"_s].toString() != u"kMdS")
                continue;
            const QString id = t[u"persistentID"_s].toString();
            if (t[u"favorited"_s].toBool() && favourites.size() < 25)
                favourites << id;
        }
        const int songCount = int(m_tracks.size());
        // songCount includes videos and podcasts, so a draw may hit one and be skipped, as repeats
        // are. The cap on tries guarantees an end, and min() keeps a library of 5 songs from being
        // asked for 30.
        for (int tries = 0; songCount > 0 && roadTrip.size() < std::min(30, m_songs) && tries < 2000; ++tries) {
            const QJsonObject &t = m_tracks.at(m_rng.below(songCount));
            const QString id = t[u"persistentID"_s].toString();
            if (t[u"mediaKind"_s].toString() == u"kMdS" && !roadTrip.contains(id))
                roadTrip << id;
        }
        // Inside braces the calls are evaluated from left to right, so the first playlist always
        // draws its ID first.
        return QJsonArray{playlist(u"Sunday Morning"_s, favourites), playlist(u"Road Trip"_s, roadTrip)};
    }

    int m_songs;
    Rng m_rng;
    // Holds a reference to m_rng, and members are initialized in order of declaration, so it must
    // stay below m_rng. Copying a Generator would leave the copy's names drawing from the
    // original.
    ArtistNames m_names;
    QDateTime m_reference;
    QDateTime m_firstDay;
    QList<QJsonObject> m_tracks;
    QSet<quint64> m_ids;
    qint64 m_databaseID = 100;
    // Counts songs only, not videos or podcasts, and is what run() and the album loops compare
    // with m_songs.
    int m_made = 0;
};

} // namespace

// Out-of-range counts are clamped, not refused. A count of 0 or less still gives a complete
// object, with two videos and two empty playlists.
QJsonObject generate(int songs, quint64 seed)
{
    return Generator(std::clamp(songs, 0, maximumSongCount), seed).run();
}

QByteArray artworkPng(quint32 topLeftRgb, quint32 bottomRightRgb, int size)
{
    // Keeps the buffer small and ensures at least one pixel; 0 or a negative size gives a 1 by 1
    // image.
    size = std::clamp(size, 1, 256);
    QByteArray raw;
    raw.reserve(size * (1 + 3 * size));
    auto channel = [](quint32 rgb, int shift) { return int((rgb >> shift) & 0xFF); };
    for (int y = 0; y < size; ++y) {
        // Each row of a PNG starts with a filter byte, which is why the reserve above counts 1 + 3
        // * size bytes per row.
        raw.append(char(0)); // filter type: none
        for (int x = 0; x < size; ++x) {
            // w grows from 0 at the top left to span at the bottom right, so the colour changes
            // along the diagonal. With size 64, span is 126; at w = 63 a channel going from 200 to
            // 100 is 200 - 100 * 63 / 126 = 150.
            const int w = x + y, span = 2 * (size - 1);
            for (int shift : {16, 8, 0}) {
                const int a = channel(topLeftRgb, shift), b = channel(bottomRightRgb, shift);
                // A single pixel has a span of 0 and takes the top-left colour, which avoids
                // dividing by zero. The channels are signed ints, so b - a may be negative.
                raw.append(char(span == 0 ? a : a + (b - a) * w / span));
            }
        }
    }
    QByteArray header;
    appendBigEndian(header, quint32(size));
    appendBigEndian(header, quint32(size));
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB

    // The length is given explicitly, so exactly the eight signature bytes are copied. The order
    // of the chunks after it is fixed: IHDR must come first and IEND last.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", qCompress(raw, 9).mid(4)); // qCompress prefixes the zlib stream with its length
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace DemoLibrary
