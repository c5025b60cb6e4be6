/*
 * Builds a reproducible music library for benchmarks and reads a process's CPU time and peak
 * memory. make() fills the name lists and their sections first, then draws the songs one by one
 * from a single seeded generator, storing crowd data under each chosen song's ID. Because the
 * draws share one sequence, adding, removing or moving one changes what is drawn after it. index()
 * turns the finished tracks into index entries; the two process readings don't touch the library.
 */
#include "syntheticlibrary.h"

#include "tagblock.h"

#include <QFile>
#include <QTimeZone>

#include <sys/resource.h>
#include <unistd.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// Draws from one fixed generator; every choice below goes through it.
class Dice
{
public:
    explicit Dice(quint64 seed) : m_generator(seed) {}

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_generator); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_generator); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_generator); }
    // The list must not be empty, as between() needs low <= high. The result refers into the list,
    // so it lasts only as long as that element does.
    template<typename List>
    const auto &oneOf(const List &list) { return list.at(between(0, int(list.size()) - 1)); }
    quint64 bits() { return m_generator(); }

private:
    std::mt19937_64 m_generator;
};

QString persistentID(quint64 bits)
{
    // Padded with zeros to 16 digits: 255 becomes 00000000000000FF.
    return QStringLiteral("%1").arg(bits, 16, 16, QLatin1Char('0')).toUpper();
}

QString tagComment(Dice &dice, const SyntheticLibrary &library, const QString &genre)
{
    QList<TagEntry> entries;
    const int count = dice.between(1, 4);
    for (int i = 0; i < count; ++i) {
        // Of ten equally likely kinds, 0 to 5 give a vibe, 6 and 7 an origin, 8 any genre, and 9
        // marks the song's own genre as isNot. The same name may be drawn twice.
        const int kind = dice.between(0, 9);
        if (kind < 6)
            entries.append(TagEntry(dice.oneOf(library.vibes), dice.chance(0.85) ? TagMark::has : TagMark::isNot));
        else if (kind < 8)
            entries.append(TagEntry(dice.oneOf(library.origins), TagMark::has));
        else if (kind < 9)
            entries.append(TagEntry(dice.oneOf(library.genres), TagMark::has));
        else
            entries.append(TagEntry(genre, TagMark::isNot));
    }
    QString comment;
    if (dice.chance(0.2))
        comment = QStringLiteral("Ripped from the 2004 vinyl reissue");
    // When write() yields no value, the plain comment stands in, which is empty about four times
    // in five.
    return TagBlock::write(entries, comment).value_or(comment);
}

} // namespace

SyntheticLibrary SyntheticLibrary::make(int songs, quint64 seed)
{
    SyntheticLibrary library;
    library.genres = {u"Pop"_s,    u"Rock"_s,  u"Electronic"_s, u"Hip-Hop"_s, u"Jazz"_s,  u"Classical"_s,
                      u"Folk"_s,   u"Country"_s, u"R&B"_s,      u"Soul"_s,    u"Metal"_s, u"Punk"_s,
                      u"Reggae"_s, u"Blues"_s, u"Latin"_s,      u"Ambient"_s};
    library.vibes = {u"Happy"_s, u"Calm"_s, u"Energetic"_s, u"Melancholic"_s, u"Romantic"_s,
                     u"Dark"_s,  u"Dreamy"_s, u"Party"_s, u"Uplifting"_s, u"Chill"_s};
    library.origins = {u"British"_s, u"American"_s, u"French"_s, u"German"_s,
                       u"Swedish"_s, u"Japanese"_s, u"Brazilian"_s};
    for (const QString &name : std::as_const(library.genres))
        library.sections.insert(NameKey(name), u"Genre"_s);
    for (const QString &name : std::as_const(library.vibes))
        library.sections.insert(NameKey(name), u"Vibe"_s);
    for (const QString &name : std::as_const(library.origins))
        library.sections.insert(NameKey(name), u"Origin"_s);

    Dice dice(seed);
    constexpr int artists = 8000;
    const QDateTime firstAdded(QDate(2005, 1, 1), QTime(0, 0), Qt::UTC);
    library.tracks.reserve(songs);
    for (int i = 0; i < songs; ++i) {
        // Squaring the draw makes a few artists prolific and most of them rare.
        const double u = dice.unit();
        // With u = 0.5 the artist is 8000 * 0.25 = 2000, so about half of the songs go to the
        // first quarter of the artists.
        const int artist = int(artists * u * u);
        // An artist keeps to one genre, most of the time.
        const QString &genre = dice.chance(0.8) ? library.genres.at(artist % library.genres.size())
                                                : dice.oneOf(library.genres);
        Track track;
        track.id = persistentID(dice.bits());
        track.title = QStringLiteral("Song %1").arg(i);
        track.artist = QStringLiteral("Artist %1").arg(artist);
        track.albumArtist = dice.chance(0.3) ? track.artist : QString();
        track.album = QStringLiteral("Album %1 of %2").arg(dice.between(1, 6)).arg(artist);
        // A song left without a genre here still uses the drawn one for its tag comment and crowd
        // names.
        track.genre = dice.chance(0.97) ? genre : QString();
        if (dice.chance(0.95))
            track.year = dice.between(1950, 2026);
        const int ratingKind = dice.between(0, 9);
        // Kinds 0 to 3 stay unrated and draw no stars; 4 is a computed rating and 5 to 9 are own
        // ones, from 20 to 100 in steps of 20.
        track.rating = ratingKind < 4 ? 0 : dice.between(1, 5) * 20;
        track.ratingIsComputed = ratingKind == 4;
        if (dice.chance(0.3))
            track.comment = tagComment(dice, library, genre);
        else if (dice.chance(0.05))
            track.comment = QStringLiteral("Live at the BBC [rel: %1]").arg(dice.between(1950, 2000));
        // The largest draw, 21 * 365 = 7665 days, gives 27 December 2025. In UTC each day adds
        // exactly 86400 seconds, with no clock changes.
        track.dateAdded = firstAdded.addSecs(qint64(dice.between(0, 21 * 365)) * 86400);
        track.discNumber = dice.chance(0.05) ? 2 : 1;
        track.trackNumber = dice.between(1, 14);
        track.duration = dice.between(90, 600);
        track.isEnabled = dice.chance(0.99);
        track.databaseID = i + 1;
        track.favorited = dice.chance(0.05);
        track.disliked = dice.chance(0.02);
        library.tracks.append(track);

        if (dice.chance(0.4)) {
            library.crowdStars.insert(track.id, Stars(dice.between(0, 5)));
            // The set drops a vibe drawn twice, so a song ends up with two or three names.
            QSet<NameKey> names{NameKey(genre), NameKey(dice.oneOf(library.vibes))};
            if (dice.chance(0.5))
                names.insert(NameKey(dice.oneOf(library.vibes)));
            library.crowdNames.insert(track.id, names);
        }
        if (dice.chance(0.1))
            library.originalYears.insert(track.id, dice.between(1950, 2026));
    }
    return library;
}

QList<IndexedTrack> SyntheticLibrary::index() const
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<IndexedTrack> entries;
    entries.reserve(tracks.size());
    for (const Track &track : tracks)
        entries.append(IndexedTrack(track, zone));
    return entries;
}

double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray line = stat.readAll();
    // The fields after the program's name, which may hold spaces, start after its ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    // Index 0 is the state, the third field of the whole line, so 11 and 12 are its fields 14 and
    // 15. At 100 ticks a second, 250 ticks make 2500 ms.
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble(); // utime, stime
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void reportPeakMemory(benchmark::State &state)
{
    rusage usage{};
    // The kernel keeps a high-water mark for the whole process, so a later benchmark in the same
    // run never reports less than an earlier one.
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in KiB on Linux.
    state.counters["peakRSS_MiB"] = benchmark::Counter(double(usage.ru_maxrss) / 1024.0);
}
