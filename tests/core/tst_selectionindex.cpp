/*
 * Checks an index that answers song selections with sets of positions against plainer code that
 * gives the same answers from lists. A seeded generator makes a library with its outside data and
 * selections; each selection then goes both to the filter and to the index, and the titles that
 * come out must match. The same approach covers changes to a live index, the n-th member of a set,
 * songs heard after a moment, album order and the queue picks. An index has to be told of each
 * change to the songs or outside data before it is compared again.
 */
#include "filterengine.h"
#include "queueselector.h"
#include "selectionfixture.h"
#include "selectionindex.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>
#include <random>

using namespace Qt::StringLiterals;
using namespace SelectionFixture;

namespace {

constexpr auto in = TriState::include;
constexpr auto ex = TriState::exclude;

// How a generated library is made: how many songs and names, how often songs carry tag
// blocks, crowd data and original years, and how often an ID comes twice.
struct Shape
{
    // The counts are exact, while the fractions are chances from 0 to 1 rolled for each song. The
    // test rows fill this struct by position, so a new or moved field changes the meaning of every
    // row.
    int songs = 0;
    int genres = 0;
    int vibes = 0;
    double tagged = 0;
    // Rolled twice for a song, once for crowd stars and once for crowd names, so at 0.5 about a
    // quarter of the songs get both and a quarter neither.
    double crowd = 0;
    double originals = 0;
    // The chance that a song takes the ID of one made before it. The first song cannot repeat
    // anything.
    double repeatedIDs = 0;
    quint64 seed = 0;
};

} // namespace

// Specialises a Qt template, which has to happen at global scope; that is why the unnamed
// namespace closes before it and opens again after it. The test tables carry a Shape as a column.
Q_DECLARE_METATYPE(Shape)

namespace {

// A generated library with crowd data, original years and palette sections, and random
// selections over its names. Every song's title is its own, so that a list of titles
// says exactly which songs passed, whatever IDs repeat.
struct World
{
    QStringList genres;
    QStringList vibes;
    QStringList origins{u"British"_s, u"French"_s, u"Swedish"_s};
    // Names that get no entry in the sections, unlike the three lists above.
    QStringList loose{u"Loose"_s, u"Live Set"_s};
    QList<IndexedTrack> songs;
    FilterEngine::Sections sections;
    FilterEngine::CrowdStars crowdStars;
    FilterEngine::CrowdNames crowdNames;
    FilterEngine::OriginalYears originalYears;
    Shape shape;
    // The one source of chance for the library, its outside data and the selections. Adding,
    // removing or moving a draw changes everything drawn after it for the same seed.
    std::mt19937_64 dice;
    // Goes up with every song ever made, replacements included, so a title is not used again when
    // a song in the list is replaced.
    int made = 0;

    // Both ends are included, and low must not be above high.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(dice); }
    bool chance(double p) { return std::bernoulli_distribution(p)(dice); }
    // The list must not be empty, as there would be no valid position to draw. The result refers
    // into the list, so when the list is a temporary such as allNames() it has to be copied or
    // used up within the same expression.
    template<typename List>
    const auto &oneOf(const List &list) { return list.at(between(0, int(list.size()) - 1)); }
    // Holds at least the five fixed names, so drawing from it works even in a world without genres
    // and vibes.
    QStringList allNames() const { return genres + vibes + origins + loose; }

    // The order matters: names come first because sections and songs draw on them, and songs come
    // before the outside data, which is stored under their IDs.
    explicit World(const Shape &s) : shape(s), dice(s.seed)
    {
        // Genres 3, 10, 17 and so on have both a hyphen and a space in their names, which gives
        // spelled() a separator to change. A world with three genres has none of these.
        for (int g = 0; g < s.genres; ++g)
            genres.append(g % 7 == 3 ? u"Synth-Pop %1"_s.arg(g) : u"Genre%1"_s.arg(g));
        for (int v = 0; v < s.vibes; ++v)
            vibes.append(u"Vibe%1"_s.arg(v));
        for (const QString &name : std::as_const(genres))
            sections.insert(NameKey(name), u"Genre"_s);
        for (const QString &name : std::as_const(vibes))
            sections.insert(NameKey(name), u"Vibe"_s);
        for (const QString &name : std::as_const(origins))
            sections.insert(NameKey(name), u"Origin"_s);
        // Songs are appended one at a time because makeSong() looks into the list made so far for
        // an ID to repeat.
        for (int i = 0; i < s.songs; ++i)
            songs.append(indexed(makeSong()));
        // Goes song by song, not ID by ID: an ID listed twice gets two rolls, and the songs that
        // share it share what is stored in the end.
        for (const IndexedTrack &song : std::as_const(songs))
            addOutsideData(song.id());
        // Data for songs the library does not hold.
        crowdStars.insert(u"elsewhere"_s, Stars::five);
        crowdNames.insert(u"elsewhere"_s, {NameKey(oneOf(allNames()))});
        originalYears.insert(u"elsewhere"_s, 1999);
    }

    // A name as a song's genre or tag block may spell it: the key is the same.
    QString spelled(const QString &name)
    {
        // Four draws in six leave the name alone. "Synth-Pop 3" may become "SYNTH-POP 3" or
        // "Synth-Pop-3"; a name without a space passes through the second case unchanged.
        switch (between(0, 5)) {
        case 0:
            return name.toUpper();
        case 1:
            return QString(name).replace(u' ', u'-');
        default:
            return name;
        }
    }

    Track makeSong()
    {
        const int n = made++;
        QString id = u"ID%1"_s.arg(n, 6, 10, QLatin1Char('0'));
        // Only the ID is taken over. The title and all other fields are drawn anew, so two songs
        // with one ID can differ in whether they pass a selection.
        if (n > 0 && chance(shape.repeatedIDs))
            id = songs.at(between(0, int(songs.size()) - 1)).id();
        return song(id, [&](Track &t) {
            t.title = u"title %1"_s.arg(n);
            // The same 41 artists appear in two spellings, so code that compares artists has to
            // ignore case to see "Artist 7" and "ARTIST 7" as one.
            t.artist = chance(0.5) ? u"Artist %1"_s.arg(between(0, 40)) : u"ARTIST %1"_s.arg(between(0, 40));
            t.albumArtist = chance(0.3) ? t.artist : QString();
            t.album = u"Album %1"_s.arg(between(0, 12));
            t.discNumber = between(1, 2);
            t.trackNumber = between(1, 9);
            // About one song in ten is given no genre here. Of the others one in twenty gets a
            // name outside the sections, or all of them when the world has no genres.
            if (chance(0.9))
                t.genre = spelled(genres.isEmpty() || chance(0.05) ? oneOf(loose) : oneOf(genres));
            if (chance(shape.tagged)) {
                QStringList marks;
                // One to four marks, giving for example "[tags: +Vibe1; ~GENRE0;]". Nothing stops
                // a name from coming up twice, even with both signs, and one mark in five repeats
                // the song's own genre if it has one, so the genre and the tag block can speak
                // about the same name.
                for (int m = between(1, 4); m > 0; --m) {
                    const QString name = chance(0.2) && !t.genre.isEmpty() ? t.genre : oneOf(allNames());
                    marks.append((chance(0.7) ? u"+"_s : u"~"_s) + spelled(name));
                }
                t.comment = u"[tags: "_s + marks.join(u"; "_s) + u";]"_s;
            }
            // One song in twenty has no year and one in twenty a year far outside the usual span;
            // the rest lie from 1955 to 2025.
            const int yearKind = between(0, 19);
            if (yearKind == 0)
                t.year = std::nullopt;
            else if (yearKind == 1)
                t.year = chance(0.5) ? -40 : 40000;
            else
                t.year = between(1955, 2025);
            // Mostly exact steps of 20, but one in ten is shifted by up to 9 either way. The
            // extremes are -9 and 109, so the code under test also meets ratings between the steps
            // and beyond both ends.
            t.rating = between(0, 5) * 20 + (chance(0.1) ? between(-9, 9) : 0);
            t.ratingIsComputed = chance(0.15);
            // Days stop at 28 so that every month drawn gives a valid date.
            if (chance(0.9))
                t.dateAdded = QDateTime(QDate(between(2008, 2025), between(1, 12), between(1, 28)), QTime(12, 0), Qt::UTC);
            t.isEnabled = chance(0.95);
            t.isPlayable = chance(0.97);
            t.favorited = chance(0.1);
            t.disliked = chance(0.05);
            // Whole hours, from 0 to 72 before the start of 2026. Many songs share a moment, and
            // heardAfter() uses cutoffs on the same hours, so the case of a song heard exactly at
            // the cutoff does occur.
            if (chance(0.6))
                t.lastHeard = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(-qint64(between(0, 72)) * 3600);
        });
    }

    // Only ever adds entries. To replace the outside data of a library, clear the three maps
    // first, or songs that roll nothing keep their old values.
    void addOutsideData(const QString &id)
    {
        if (chance(shape.crowd))
            crowdStars.insert(id, Stars(between(0, 5)));
        if (chance(shape.crowd)) {
            QSet<NameKey> names;
            // The set drops names drawn twice, so five draws may leave fewer than five names, but
            // at least one.
            for (int n = between(1, 5); n > 0; --n)
                names.insert(NameKey(oneOf(allNames())));
            crowdNames.insert(id, names);
        }
        if (chance(shape.originals))
            originalYears.insert(id, between(1950, 2020));
    }

    // The lower end lies anywhere from low to high and the upper end up to 25 years later, cut off
    // at high. With 1950 to 2025, a lower end of 2010 and a draw of 20 give 2010 to 2025. The
    // range is never upside down.
    std::optional<YearRange> range(int low, int high)
    {
        const int lower = between(low, high);
        return YearRange{lower, std::min(high, lower + between(0, 25))};
    }

    // Each part is rolled on its own, so a selection may have no condition at all or many at once.
    // What is not rolled keeps the default of FilterState.
    FilterState randomSelection()
    {
        const auto choice = [&] { return chance(0.65) ? in : ex; };
        FilterState state;
        // Up to five draws; a name drawn again takes the later choice. "Nowhere" is a name that no
        // generated song, crowd entry or section uses.
        for (int n = between(0, 5); n > 0; --n)
            state.names.insert(NameKey(oneOf(allNames() + QStringList{u"Nowhere"_s})), choice());
        for (int n = between(0, 3); n > 0; --n)
            state.ratings.insert(Stars(between(0, 5)), choice());
        if (chance(0.4))
            state.released = range(1950, 2025);
        // Set whether or not a release range was drawn, so the switch is also tried without a
        // range to go with it.
        state.includeNoYear = chance(0.5);
        if (chance(0.25))
            state.added = range(2008, 2025);
        // A draw of 0 leaves the source unset; 1 to 3 take the first three entries of the list, so
        // that list must keep at least three.
        if (const int source = between(0, 3))
            state.ratingSource = allRatingSources.at(source - 1);
        if (chance(0.15))
            state.onlyNoYear = chance(0.5);
        if (chance(0.3))
            state.useOriginalYear = chance(0.7);
        if (chance(0.2))
            state.favorite = choice();
        if (chance(0.2))
            state.disliked = choice();
        // A map that is set here always has at least one entry. The sections on offer include one
        // that no name belongs to, and a section drawn twice keeps the later choice.
        if (chance(0.3)) {
            QMap<QString, TriState> none;
            for (int n = between(1, 3); n > 0; --n)
                none.insert(oneOf(QStringList{u"Genre"_s, u"Vibe"_s, u"Origin"_s, u"Nowhere"_s, QString()}), choice());
            state.none = none;
        }
        return state;
    }

    // One choice at a time, under every rating source: every name either way, every
    // section's empty choice either way and beside a wanted name, every star value either
    // way, the year rules and the flags.
    QList<FilterState> sweep() const
    {
        // Collects the states without a rating source first; the last loop multiplies them. With 4
        // genres and 3 vibes there are 13 names including "Nowhere", hence 26 states from the
        // first loop.
        QList<FilterState> one;
        for (const QString &name : allNames() + QStringList{u"Nowhere"_s}) {
            for (const TriState choice : {in, ex}) {
                FilterState state;
                state.names.insert(NameKey(name), choice);
                one.append(state);
            }
        }
        for (const QString &section : {u"Genre"_s, u"Vibe"_s, u"Origin"_s, u"Nowhere"_s, QString()}) {
            for (const TriState choice : {in, ex}) {
                FilterState state;
                state.none = QMap<QString, TriState>{{section, choice}};
                // The list takes a copy here, so the same state can be extended and appended a
                // second time below.
                one.append(state);
                // A world without vibes falls back on the first loose name, so there are two
                // different wanted names beside the section's choice in every world.
                state.names.insert(NameKey(vibes.isEmpty() ? loose.first() : vibes.first()), in);
                state.names.insert(NameKey(loose.last()), in);
                one.append(state);
            }
        }
        for (const Stars stars : allStars) {
            for (const TriState choice : {in, ex}) {
                FilterState state;
                state.ratings.insert(stars, choice);
                one.append(state);
                // Adds a second, wanted star value. Two steps on, modulo six, is always another
                // value: 3 goes with 5, and 5 with 1. The insert therefore never overwrites the
                // choice made above.
                state.ratings.insert(Stars((toRaw(stars) + 2) % 6), in);
                one.append(state);
            }
        }
        // All eight combinations of the three switches, each with the range and then without it,
        // which makes sixteen states.
        for (const bool noYear : {false, true}) {
            for (const bool original : {false, true}) {
                for (const bool onlyNoYear : {false, true}) {
                    FilterState state;
                    state.released = YearRange{1970, 1989};
                    state.includeNoYear = noYear;
                    state.useOriginalYear = original;
                    state.onlyNoYear = onlyNoYear;
                    one.append(state);
                    state.released.reset();
                    one.append(state);
                }
            }
        }
        // Generated songs were added from 2008 to 2025, so the first range lies well inside and
        // the second touches only its last year.
        for (const YearRange added : {YearRange{2010, 2012}, YearRange{2025, 2030}}) {
            FilterState state;
            state.added = added;
            one.append(state);
        }
        for (const TriState choice : {in, ex}) {
            FilterState favourite;
            favourite.favorite = choice;
            one.append(favourite);
            FilterState dislike;
            dislike.disliked = choice;
            one.append(dislike);
        }
        QList<FilterState> all;
        for (const FilterState &state : std::as_const(one)) {
            // The first entry is an empty optional, so every state is also tried with no source
            // named, next to the three explicit ones.
            for (const std::optional<RatingSource> source :
                 {std::optional<RatingSource>(), std::optional(RatingSource::mine),
                  std::optional(RatingSource::discover), std::optional(RatingSource::both)}) {
                FilterState sourced = state;
                sourced.ratingSource = source;
                all.append(sourced);
            }
        }
        return all;
    }
};

QStringList titlesOf(const QList<IndexedTrack> &songs)
{
    QStringList titles;
    for (const IndexedTrack &song : songs)
        titles.append(song.track().title);
    return titles;
}

// agrees() compares this list as it stands with the filter's, so the order in which forEach visits
// the positions counts as well as the members.
QStringList titlesAt(const QList<IndexedTrack> &songs, const SongBits &bits)
{
    QStringList titles;
    bits.forEach([&](qsizetype p) { titles.append(songs.at(p).track().title); });
    return titles;
}

QStringList titlesOf(const QList<Track> &tracks)
{
    QStringList titles;
    for (const Track &track : tracks)
        titles.append(track.title);
    return titles;
}

// The compact form puts the whole selection on one line of a failure message.
QString described(const FilterState &state)
{
    return QString::fromUtf8(QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact));
}

// The index and the filter agree on the selection, song for song; a failure names it.
bool agrees(const World &world, const SelectionIndex &index, const FilterState &state, QString &why)
{
    // The filter reads the world's data directly, while the index answers from what it was last
    // given. After any change to songs or outside data the index has to be brought up to date
    // before this is called, or the two answer for different libraries.
    const QStringList expected = titlesOf(FilterEngine::filter(world.songs, state, world.sections, world.crowdStars,
                                                               world.crowdNames, world.originalYears));
    const SongBits selected = index.select(state, world.sections);
    const QStringList actual = titlesAt(world.songs, selected);
    // The set must also span the whole library: one with the right members but the wrong length
    // fails. So a message with two equal counts means other songs, another order or a set of the
    // wrong size.
    if (actual == expected && selected.size() == world.songs.size())
        return true;
    why = u"%1 songs selected, %2 pass the filter; selection %3"_s.arg(actual.size()).arg(expected.size())
              .arg(described(state));
    return false;
}

// The constructor sees only the songs; crowd data and original years reach the index through
// setSources(), which needs the same song list again.
SelectionIndex indexOf(const World &world)
{
    SelectionIndex index(world.songs);
    index.setSources(world.songs, world.crowdStars, world.crowdNames, world.originalYears);
    return index;
}

} // namespace

// The class holds no data of its own. Each slot builds its library or sets and its generators from
// fixed seeds, so a slot or a single row gives the same result when it is run alone.
class TestSelectionIndex : public QObject
{
    Q_OBJECT
private slots:
    void agreesWithTheFilter_data()
    {
        QTest::addColumn<Shape>("shape");
        // songs, genres, vibes, tagged, crowd, originals, repeated IDs, seed
        QTest::newRow("empty library") << Shape{0, 4, 3, 0.3, 0.4, 0.1, 0, 1};
        QTest::newRow("one song") << Shape{1, 4, 3, 1.0, 1.0, 1.0, 0, 2};
        QTest::newRow("a word and one more") << Shape{65, 4, 3, 0.5, 0.5, 0.3, 0.05, 3};
        // Three genres over 3000 songs put some 855 songs under each. The next row spreads the
        // same number of songs over 300 genres, about nine apiece, so sets both full and nearly
        // empty are covered.
        QTest::newRow("few names everywhere") << Shape{3000, 3, 2, 0.6, 0.7, 0.3, 0, 4};
        QTest::newRow("many rare names") << Shape{3000, 300, 40, 0.4, 0.4, 0.1, 0, 5};
        QTest::newRow("no tag blocks, no crowd data") << Shape{1500, 8, 5, 0, 0, 0, 0, 6};
        QTest::newRow("every song tagged and crowded") << Shape{1500, 8, 5, 1.0, 1.0, 1.0, 0, 7};
        QTest::newRow("songs listed twice") << Shape{1500, 8, 5, 0.4, 0.4, 0.2, 0.2, 8};
        // With no genres to draw, every genre a song gets is a loose name, and sweep() takes its
        // fallback for the missing vibes.
        QTest::newRow("no palette genres") << Shape{800, 0, 0, 0.5, 0.5, 0.2, 0, 9};
    }
    void agreesWithTheFilter()
    {
        QFETCH(Shape, shape);
        World world(shape);
        const SelectionIndex index = indexOf(world);
        QCOMPARE(index.size(), world.songs.size());
        QString why;
        // The single choices run before the random mixes. As the test stops at the first
        // disagreement, an error that one choice can show is reported in that simple form.
        const QList<FilterState> sweep = world.sweep();
        for (const FilterState &state : sweep) {
            // agrees() hands back a text instead of failing by itself, because QFAIL returns only
            // from the function it stands in.
            if (!agrees(world, index, state, why))
                QFAIL(qPrintable(why));
        }
        for (int round = 0; round < 300; ++round) {
            if (!agrees(world, index, world.randomSelection(), why))
                QFAIL(qPrintable(u"round %1: %2"_s.arg(round).arg(why)));
        }
    }

    // Year ranges are answered from sets per year and per decade: ranges on and across
    // decade edges, at and below zero, wide enough to be answered by what lies outside,
    // holding no song, and reaching the ends of the integers, with and without songs that
    // have no year, for release years and years added.
    void yearRangesAtTheEdges_data()
    {
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::newRow("one year") << 1987 << 1987;
        QTest::newRow("one decade exactly") << 1980 << 1989;
        QTest::newRow("decade edge inside") << 1979 << 1980;
        // Covers 1980 to 1989 and 1990 to 1999 whole, plus the five years 1975 to 1979 and the
        // five years 2000 to 2004 at the ends.
        QTest::newRow("two decades and ends") << 1975 << 2004;
        // Among the generated years only 1955, 2025 and the two far ones, -40 and 40000, lie
        // outside.
        QTest::newRow("nearly everything") << 1956 << 2024;
        // Integer division in C++ rounds towards zero, so -5 / 10 and 5 / 10 are both 0. A range
        // across zero shows whether decades below it are kept apart from the first one above it.
        QTest::newRow("around zero") << -45 << 45;
        QTest::newRow("below zero only") << -40 << -40;
        // True of the library as generated; the moves made later in the test may bring songs into
        // these years.
        QTest::newRow("no song") << 1900 << 1940;
        // The width of this range does not fit in an int, and neither does the year after its end,
        // so arithmetic on the limits has to avoid both.
        QTest::newRow("every integer") << std::numeric_limits<int>::min() << std::numeric_limits<int>::max();
        QTest::newRow("from the lowest integer") << std::numeric_limits<int>::min() << 1990;
        QTest::newRow("to the highest integer") << 2001 << std::numeric_limits<int>::max();
        QTest::newRow("years added") << 2010 << 2019;
    }
    void yearRangesAtTheEdges()
    {
        QFETCH(int, lower);
        QFETCH(int, upper);
        // No library song gets an original year here, so the release years alone decide the
        // ranges.
        World world(Shape{1500, 6, 4, 0.4, 0.4, 0.0, 0, 21});
        SelectionIndex index = indexOf(world);
        QString why;
        const auto check = [&] {
            for (const bool withoutYear : {false, true}) {
                // Three selections for each setting: the release range alone, the same range on
                // the years added, and the release range laid over a random selection, where it
                // has to combine with other conditions.
                FilterState released;
                released.released = YearRange{lower, upper};
                released.includeNoYear = withoutYear;
                QVERIFY2(agrees(world, index, released, why), qPrintable(why));
                FilterState added;
                added.added = YearRange{lower, upper};
                QVERIFY2(agrees(world, index, added, why), qPrintable(why));
                FilterState both = world.randomSelection();
                both.useOriginalYear = false;
                both.released = YearRange{lower, upper};
                both.includeNoYear = withoutYear;
                QVERIFY2(agrees(world, index, both, why), qPrintable(why));
            }
        };
        check();
        // Songs moving between years and losing theirs keep the sets right.
        for (int i = 0; i < 200; ++i) {
            // The order for a change: copy the old song, overwrite it in the list, then call
            // replace() with the changed list and the copy. The index needs both, the old song to
            // know what it counted there and the new one to count instead.
            const qsizetype p = world.between(0, int(world.songs.size()) - 1);
            const IndexedTrack previous = world.songs.at(p);
            Track track = previous.track();
            // Reaches from below zero to beyond the generated years, so songs enter years and
            // decades that held none before.
            track.year = world.chance(0.2) ? std::nullopt : std::optional<int>(world.between(-50, 2030));
            track.dateAdded = addedIn(world.between(2005, 2025));
            world.songs[p] = indexed(track);
            index.replace(world.songs, p, previous);
        }
        check();
    }

    // Songs replaced and added, crowd data and original years changed a little (song by
    // song) and a lot (built afresh): the index keeps agreeing with the filter over the
    // changed library.
    void followsChanges()
    {
        World world(Shape{1200, 10, 6, 0.5, 0.5, 0.2, 0.05, 11});
        SelectionIndex index = indexOf(world);
        (void)index.albumOrder(world.songs); // made now, so that the changes keep it up to date
        // The first disagreement after a step, or nothing.
        const auto check = [&](const QString &step) -> QString {
            // Returns the text rather than verifying here, since a QVERIFY inside the lambda would
            // leave only the lambda. The slot checks the text after each step and stops there.
            QString why;
            for (int round = 0; round < 60; ++round) {
                if (!agrees(world, index, world.randomSelection(), why))
                    return step + u": "_s + why;
            }
            return QString();
        };
        QString failure;
        for (int step = 0; step < 40; ++step) {
            const auto position = qsizetype(world.between(0, int(world.songs.size()) - 1));
            const IndexedTrack previous = world.songs.at(position);
            Track changed = world.makeSong();
            // The song keeps its ID, so the crowd data and original years stored under it still
            // apply and setSources() is not needed before the check.
            changed.id = previous.id();
            world.songs[position] = indexed(changed);
            index.replace(world.songs, position, previous);
        }
        failure = check(u"replaced"_s);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Seventy is more than the 64 bits of a word, so the sets have to grow by at least one
        // word wherever they ended before.
        for (int step = 0; step < 70; ++step) {
            world.songs.append(indexed(world.makeSong()));
            world.addOutsideData(world.songs.last().id());
            // Called once for each song, with the new one already last in the list. The new
            // outside data does not reach the index here, which is why the check waits for
            // setSources() below.
            index.append(world.songs);
        }
        index.setSources(world.songs, world.crowdStars, world.crowdNames, world.originalYears);
        QCOMPARE(index.size(), world.songs.size());
        failure = check(u"appended"_s);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // A few songs' crowd data and original years change, some disappear.
        FilterEngine::CrowdStars stars = world.crowdStars;
        FilterEngine::CrowdNames names = world.crowdNames;
        FilterEngine::OriginalYears years = world.originalYears;
        // At most twenty songs get new stars, out of 1270. The order inside the step matters if
        // one song is drawn twice: its names are removed and then begun again with one name,
        // whereas its original year is set and then removed.
        for (int step = 0; step < 20; ++step) {
            const QString id = world.songs.at(world.between(0, int(world.songs.size()) - 1)).id();
            stars[id] = Stars(world.between(0, 5));
            names.remove(world.songs.at(world.between(0, int(world.songs.size()) - 1)).id());
            names[id].insert(NameKey(world.oneOf(world.allNames())));
            years[id] = world.between(1950, 2020);
            years.remove(world.songs.at(world.between(0, int(world.songs.size()) - 1)).id());
        }
        world.crowdStars = stars;
        world.crowdNames = names;
        world.originalYears = years;
        index.setSources(world.songs, world.crowdStars, world.crowdNames, world.originalYears);
        failure = check(u"crowd changed a little"_s);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // New crowd data for most songs, then none at all.
        world.crowdStars.clear();
        world.crowdNames.clear();
        world.originalYears.clear();
        // The maps were emptied first, so a song that rolls nothing now loses what it had, and the
        // entries for songs outside the library are gone too.
        for (const IndexedTrack &song : std::as_const(world.songs))
            world.addOutsideData(song.id());
        index.setSources(world.songs, world.crowdStars, world.crowdNames, world.originalYears);
        failure = check(u"crowd data replaced"_s);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // With all three maps empty the index has to let go of every value it took over earlier,
        // not just add new ones.
        world.crowdStars.clear();
        world.crowdNames.clear();
        world.originalYears.clear();
        index.setSources(world.songs, world.crowdStars, world.crowdNames, world.originalYears);
        failure = check(u"crowd data gone"_s);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // The album order was kept up to date: it is the order made afresh.
        const AlbumOrder fresh(world.songs);
        // This order was first made before the replacements and the appended songs, so it has been
        // through all of them. Comparing the sizes first keeps the loop within both orders.
        const AlbumOrder &kept = index.albumOrder(world.songs);
        QCOMPARE(kept.size(), fresh.size());
        for (qsizetype rank = 0; rank < fresh.size(); ++rank)
            QCOMPARE(kept.at(rank), fresh.at(rank));
    }

    // The n-th member by rank, however the members lie: bunched at either end, one alone,
    // every position, scattered, in a set that ends inside a word.
    void rankSelectsEveryMember_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("layout");
        QTest::newRow("all at the end") << 5000 << u"end"_s;
        QTest::newRow("all at the start") << 5000 << u"start"_s;
        QTest::newRow("one alone") << 5000 << u"one"_s;
        QTest::newRow("every position") << 1000 << u"all"_s;
        QTest::newRow("scattered") << 20000 << u"scattered"_s;
        QTest::newRow("inside one word") << 40 << u"scattered"_s;
        QTest::newRow("sparse: listed") << 20000 << u"sparse"_s;
        // One position in sixteen makes exactly four members in each 64-bit word, 400 in all. The
        // next row adds position 9 of every word, which is not among those four, and so has five a
        // word and 500 in all.
        QTest::newRow("four a word: listed") << 6400 << u"four"_s;
        QTest::newRow("five a word: counted") << 6400 << u"five"_s;
        // One in 300 leaves about 67 members in 313 words, so most words are empty. The next row
        // has the same density over a million positions, about 3300 members.
        QTest::newRow("fewer than one a word") << 20000 << u"rare"_s;
        QTest::newRow("fewer than one a word: counted") << 1000000 << u"rare"_s;
        // Five runs of 700 neighbouring members, each followed by 3300 positions that are empty
        // but for the multiples of 997.
        QTest::newRow("full runs between empty ones") << 20000 << u"runs"_s;
    }
    void rankSelectsEveryMember()
    {
        QFETCH(int, size);
        QFETCH(QString, layout);
        SongBits bits(size);
        std::mt19937 dice(9);
        for (int p = 0; p < size; ++p) {
            // The last branch takes any layout not named above it, so "scattered" and also a
            // mistyped name mean one position in seven.
            const bool member = layout == u"end"_s ? p >= size - 300
                : layout == u"start"_s             ? p < 300
                : layout == u"one"_s               ? p == size / 3
                : layout == u"all"_s               ? true
                : layout == u"sparse"_s            ? dice() % 40 == 0
                : layout == u"four"_s              ? p % 16 == 3
                : layout == u"five"_s              ? p % 16 == 3 || p % 64 == 9
                : layout == u"rare"_s              ? dice() % 300 == 0
                : layout == u"runs"_s              ? p % 4000 < 700 || p % 997 == 0
                                                   : dice() % 7 == 0;
            if (member)
                bits.set(p);
        }
        // The positions read straight from the set are the measure. The rank is built only after
        // the last bit is set, and n counts from 0, so select(0) must give the first member.
        const std::vector<quint32> members = bits.positions();
        const SongBitsRank rank(bits);
        QCOMPARE(rank.count(), qsizetype(members.size()));
        for (size_t n = 0; n < members.size(); ++n)
            QCOMPARE(rank.select(qsizetype(n)), qsizetype(members[n]));
    }

    // The k-th member of one word, against the members counted one by one.
    void rankSelectsInsideAWord()
    {
        std::mt19937_64 dice(21);
        for (int round = 0; round < 4000; ++round) {
            // Words of every fullness: a few bits, about half, nearly all.
            SongBits::Word word = dice();
            // Combining three random words leaves each bit set with a chance of one in eight,
            // about 8 bits a word; the branch below gives seven in eight, about 56. Every third
            // word stays as drawn, with about 32.
            if (round % 3 == 0)
                word &= dice() & dice();
            else if (round % 3 == 1)
                word |= dice() | dice();
            // Counts the members already passed, from the lowest bit up. In a word with only bits
            // 3 and 5 set, k = 0 must give 3 and k = 1 must give 5.
            int k = 0;
            for (int bit = 0; bit < 64; ++bit) {
                if ((word >> bit) & 1)
                    QCOMPARE(SongBitsRank::selectInWord(word, k++), bit);
            }
        }
        // The two ends of the range: a single member in the highest bit, asked for as number 0,
        // and a full word asked for its last member, number 63.
        QCOMPARE(SongBitsRank::selectInWord(SongBits::Word(1) << 63, 0), 63);
        QCOMPARE(SongBitsRank::selectInWord(~SongBits::Word(0), 63), 63);
    }

    void heardAfter()
    {
        World world(Shape{500, 4, 3, 0.3, 0.3, 0.1, 0.1, 12});
        SelectionIndex index = indexOf(world);
        // The latest moment makeSong() gives out. A cutoff of 0 hours back therefore matches no
        // song, and one of 100 hours back every song that was ever heard.
        const QDateTime end(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        // The plain answer, song by song: strictly later than the cutoff, and never for a song
        // without a time. For an invalid cutoff it takes whatever QDateTime's own comparison says,
        // and the index has to follow it.
        const auto literal = [&](const QDateTime &cutoff) {
            SongBits heard(world.songs.size());
            for (qsizetype p = 0; p < world.songs.size(); ++p) {
                const auto &lastHeard = world.songs.at(p).track().lastHeard;
                if (lastHeard && *lastHeard > cutoff)
                    heard.set(p);
            }
            return heard;
        };
        // Further back and forward again: the index moves its last answer along.
        for (const int hours : {0, 1, 12, 36, 100, 36, 2, 12, 0}) {
            const QDateTime cutoff = end.addSecs(-hours * 3600);
            // No count can be negative, so a call that leaves the value unwritten fails the
            // comparison.
            qsizetype count = -1;
            QCOMPARE(index.heardAfter(cutoff, &count), literal(cutoff));
            QCOMPARE(count, literal(cutoff).count());
        }
        QCOMPARE(index.heardAfter(QDateTime()), literal(QDateTime()));

        // A song heard just now, one never heard any more, one heard in an invalid moment.
        for (const std::optional<QDateTime> &heard : {std::optional(end), std::optional<QDateTime>(),
                                                      std::optional(QDateTime())}) {
            // The same song goes through all three states in turn, so each round takes out what
            // the round before put in. The index has answered other cutoffs by now, and an answer
            // kept from before the replacement would show in the two comparisons below.
            const IndexedTrack previous = world.songs.at(7);
            Track track = previous.track();
            track.lastHeard = heard;
            world.songs[7] = indexed(track);
            index.replace(world.songs, 7, previous);
            QCOMPARE(index.heardAfter(end.addSecs(-3600)), literal(end.addSecs(-3600)));
            QCOMPARE(index.heardAfter(end.addSecs(-36 * 3600)), literal(end.addSecs(-36 * 3600)));
        }
    }

    // Nothing avoided: the pick over positions draws the same songs as the pick over the
    // list of matches with the same generator, in the same order.
    void positionPickMatchesListPick()
    {
        World world(Shape{2000, 6, 4, 0.4, 0.4, 0.1, 0.1, 13});
        const SelectionIndex index = indexOf(world);
        for (int round = 0; round < 40; ++round) {
            const FilterState state = world.randomSelection();
            // The set and the list of matches must name the same songs for the picks to be
            // comparable, so an error in the selection itself shows here too.
            const SongBits pool = index.select(state, world.sections);
            const QList<IndexedTrack> matches = FilterEngine::filter(world.songs, state, world.sections,
                                                                     world.crowdStars, world.crowdNames,
                                                                     world.originalYears);
            // Written in another case than many of the library's artists, so both picks have to
            // match recent artists without regard to case.
            const QStringList recent{u"artist 3"_s, u"Artist 5"_s};
            // Two generators with one seed. The picks stay equal only while both take the same
            // draws in the same order; a single extra draw on either side shifts everything after
            // it. A change to how one of them draws has to be made in the other as well.
            std::mt19937_64 listDice(round);
            std::mt19937_64 indexDice(round);
            const QList<Track> fromList = QueueSelector::pickRandom(60, matches, {}, recent, 3, listDice);
            const QList<Track> fromIndex = QueueSelector::tracksAt(
                world.songs, QueueSelector::pickRandomAt(60, index, SongBitsRank(pool), {}, recent, 3, indexDice));
            QCOMPARE(titlesOf(fromIndex), titlesOf(fromList));
        }
    }

    // The same for pools of every density, with songs kept away through the first set
    // (which the list pick is given as IDs): the sparse pools whose positions the rank
    // lists, the fuller ones it counts by word, and artists spelled in several ways.
    void positionPickMatchesListPickAtEveryDensity_data()
    {
        QTest::addColumn<int>("every"); // one pool song in this many
        // In 64-bit words this is about one pool song a word, then four, six, thirty-two and
        // sixty-four. The first pool has about 100 songs, no more than the pick asks for.
        QTest::newRow("one in 60") << 60;
        QTest::newRow("one in 16") << 16;
        QTest::newRow("one in 10") << 10;
        QTest::newRow("one in 2") << 2;
        QTest::newRow("all") << 1;
    }
    void positionPickMatchesListPickAtEveryDensity()
    {
        QFETCH(int, every);
        // The same artist in mixed case, in capitals, and in lower case with the accent as a
        // separate combining character. They are equal only if both case and the two ways of
        // writing an accented letter are evened out.
        const QStringList spellings{u"Sigur R\u00f3s %1"_s, u"SIGUR R\u00d3S %1"_s, u"sigur ro\u0301s %1"_s};
        std::mt19937 dice(17);
        QList<IndexedTrack> songs;
        for (int i = 0; i < 6000; ++i) {
            songs.append(indexed(song(u"s%1"_s.arg(i), [&](Track &t) {
                t.artist = spellings.at(int(dice() % 3)).arg(dice() % 25);
            })));
        }
        const SelectionIndex index(songs);
        SongBits pool(songs.size());
        QList<IndexedTrack> matches;
        // Filled by a loop that goes up through the library, so the positions are in rising order,
        // as fromSorted() needs them. IDs are unique in this library, so ids[0] and these
        // positions stand for the same songs.
        std::vector<quint32> kept;
        QueueSelector::Avoiding ids;
        for (qsizetype p = 0; p < songs.size(); ++p) {
            // Any number modulo 1 is 0, so the last row takes every song into the pool.
            if (dice() % quint32(every) != 0)
                continue;
            pool.set(p);
            matches.append(songs.at(p));
            if (dice() % 50 == 0) {
                kept.push_back(quint32(p));
                ids[0].insert(songs.at(p).id());
            }
        }
        // The pick is handed its address, so it has to live as long as the loop below. The other
        // two sets are null there, matching the two ID sets left empty for the list pick.
        const PositionSet keptSet = PositionSet::fromSorted(kept, songs.size());
        const SongBitsRank rank(pool);
        const QStringList recent{u"sigur r\u00f3s 3"_s, u"Sigur Ro\u0301s 4"_s, u"nobody"_s};
        for (quint64 seed = 0; seed < 30; ++seed) {
            std::mt19937_64 listDice(seed);
            std::mt19937_64 indexDice(seed);
            const QList<Track> fromList = QueueSelector::pickRandom(100, matches, ids, recent, 3, listDice);
            const QList<Track> fromIndex = QueueSelector::tracksAt(
                songs, QueueSelector::pickRandomAt(100, index, rank, {&keptSet, nullptr, nullptr}, recent, 3, indexDice));
            QCOMPARE(titlesOf(fromIndex), titlesOf(fromList));
        }
    }

    // The freshest tier with a song decides, as for the list.
    void positionPickTiers_data()
    {
        QTest::addColumn<int>("inA"); // positions 0.. in A, then B, then C
        QTest::addColumn<int>("inB");
        QTest::addColumn<int>("inC");
        QTest::addColumn<QStringList>("expected");
        // The counts fill the twenty positions from the front without overlap and must not add up
        // to more than twenty; what remains is fresh. The rows show the order of choice: fresh
        // songs, then those in C, then those in B, and never those in A, even when nothing else is
        // left.
        QTest::newRow("every song in A") << 20 << 0 << 0 << QStringList();
        // A takes positions 0 and 1, B takes 2 to 9 and C takes 10 to 17. Songs 18 and 19 remain,
        // and they alone are picked although 100 were asked for: looser tiers do not fill up the
        // list.
        QTest::newRow("two fresh songs, many looser ones") << 2 << 8 << 8 << QStringList{u"s18"_s, u"s19"_s};
        QTest::newRow("none fresh: heard recently") << 15 << 2 << 3 << QStringList{u"s17"_s, u"s18"_s, u"s19"_s};
        QTest::newRow("only played this session left") << 18 << 2 << 0 << QStringList{u"s18"_s, u"s19"_s};
    }
    void positionPickTiers()
    {
        QFETCH(int, inA);
        QFETCH(int, inB);
        QFETCH(int, inC);
        QFETCH(QStringList, expected);
        QList<IndexedTrack> songs;
        for (int i = 0; i < 20; ++i)
            songs.append(indexed(song(u"s%1"_s.arg(i))));
        const SelectionIndex index(songs);
        std::array<SongBits, 3> sets{SongBits(20), SongBits(20), SongBits(20)};
        // Runs on from one set to the next, which is what keeps the three sets apart.
        int n = 0;
        for (size_t set = 0; set < 3; ++set) {
            for (int i = 0; i < std::array{inA, inB, inC}[set]; ++i)
                sets[set].set(n++);
        }
        std::mt19937_64 dice(5);
        // Kept in a named array because the pick takes pointers to its members.
        const std::array avoiding{PositionSet::fromBits(sets[0]), PositionSet::fromBits(sets[1]),
                                  PositionSet::fromBits(sets[2])};
        const SongBits pool(20, true);
        const QStringList picked = titlesOf(QueueSelector::tracksAt(
            songs, QueueSelector::pickRandomAt(100, index, SongBitsRank(pool), {&avoiding[0], &avoiding[1], &avoiding[2]},
                                               {}, 3, dice)));
        // The order of the pick is random, so only the members are compared. The sizes are
        // compared as well, because a set would hide a song picked twice.
        QCOMPARE(QSet<QString>(picked.cbegin(), picked.cend()), QSet<QString>(expected.cbegin(), expected.cend()));
        QCOMPARE(picked.size(), expected.size());
    }

    // The pick over positions keeps the list pick's distributions when songs are avoided:
    // over many seeds each song is picked as often, each artist opens the list as often,
    // the lists are as long and keep artists as far apart. Tiers of every size, sparse and
    // dense sets, and a pool where one artist has most songs.
    void positionPickKeepsTheListPicksStatistics_data()
    {
        QTest::addColumn<int>("songs");
        QTest::addColumn<int>("artists");
        // At 0 the songs are spread over the other artists and artist 0 has none. At 0.7 about
        // seven songs in ten are by artist 0.
        QTest::addColumn<double>("topArtistShare"); // of the songs, by one artist
        QTest::addColumn<int>("inA");               // pool songs in each set, drawn at random
        QTest::addColumn<int>("inB");
        QTest::addColumn<int>("freshLeft"); // -1: the third set holds inC songs; else all but this many fresh
        QTest::addColumn<int>("inC");
        QTest::addColumn<int>("count");
        QTest::newRow("fresh songs everywhere") << 1500 << 40 << 0.0 << 60 << 40 << -1 << 200 << 100;
        // Leaves exactly 40 fresh songs for a pick of 100, with the rest of the pool in the third
        // set. The next row leaves 300, more than asked but still few against a pool of about
        // 2700.
        QTest::newRow("fewer fresh songs than asked") << 3000 << 40 << 0.0 << 60 << 40 << 40 << 0 << 100;
        QTest::newRow("a few fresh songs, more than asked") << 3000 << 40 << 0.0 << 60 << 40 << 300 << 0 << 100;
        QTest::newRow("none fresh: recently heard ones") << 1500 << 40 << 0.0 << 100 << 200 << 0 << 0 << 100;
        QTest::newRow("dense first set") << 1500 << 40 << 0.0 << 600 << 30 << -1 << 100 << 100;
        QTest::newRow("one artist has most songs") << 1500 << 12 << 0.7 << 30 << 20 << -1 << 100 << 100;
        QTest::newRow("a small pool") << 120 << 6 << 0.4 << 10 << 10 << -1 << 30 << 100;
    }
    void positionPickKeepsTheListPicksStatistics()
    {
        QFETCH(int, songs);
        QFETCH(int, artists);
        QFETCH(double, topArtistShare);
        QFETCH(int, inA);
        QFETCH(int, inB);
        QFETCH(int, freshLeft);
        QFETCH(int, inC);
        QFETCH(int, count);

        std::mt19937_64 dice(31);
        const auto below = [&dice](int bound) { return int(dice() % quint64(bound)); };
        QList<IndexedTrack> library;
        for (int i = 0; i < songs; ++i) {
            library.append(indexed(song(u"s%1"_s.arg(i), [&](Track &t) {
                const double u = double(dice() % 10000) / 10000.0;
                // Artist 0 takes the top share and the others divide the rest evenly, so at least
                // two artists are needed. Odd numbers are written in capitals on the next line,
                // which makes a match with the recent list depend on ignoring case.
                const int artist = u < topArtistShare ? 0 : 1 + below(artists - 1);
                t.artist = (artist % 2 ? u"ARTIST %1"_s : u"Artist %1"_s).arg(artist);
            })));
        }
        const SelectionIndex index(library);

        // The pool: nine songs in ten, in library order; the sets drawn from it.
        SongBits poolBits(songs);
        QList<IndexedTrack> pool;
        // The pool is kept in three forms, as a set, as a list of songs and as positions. They are
        // filled together, so they describe the same songs in the same order.
        std::vector<qsizetype> poolPositions;
        for (int i = 0; i < songs; ++i) {
            if (below(10) != 0) {
                poolBits.set(i);
                pool.append(library.at(i));
                poolPositions.push_back(i);
            }
        }
        std::vector<qsizetype> order = poolPositions;
        // Once shuffled, the positions are dealt out from the front. Each set is then a random
        // part of the pool, and no song is in two of them.
        std::shuffle(order.begin(), order.end(), dice);
        std::array<SongBits, 3> bits{SongBits(songs), SongBits(songs), SongBits(songs)};
        QueueSelector::Avoiding ids;
        // Puts a song into the position set and the ID set at once, so both picks avoid the same
        // songs.
        const auto put = [&](size_t set, qsizetype position) {
            bits[set].set(position);
            ids[set].insert(library.at(position).id());
        };
        size_t next = 0;
        for (int n = 0; n < inA; ++n)
            put(0, order[next++]);
        for (int n = 0; n < inB; ++n)
            put(1, order[next++]);
        // Either the fixed count or all that is left but the fresh ones: with 2700 pool songs, 60
        // and 40 in the first sets and 40 to stay fresh, 2560 go here. The pool must hold at least
        // the first two sets and the fresh songs, since this is unsigned arithmetic.
        const size_t inThird = freshLeft < 0 ? size_t(inC) : order.size() - next - size_t(freshLeft);
        for (size_t n = 0; n < inThird; ++n)
            put(2, order[next++]);
        const std::array sets{PositionSet::fromBits(bits[0]), PositionSet::fromBits(bits[1]),
                              PositionSet::fromBits(bits[2])};
        // A set is dense when it holds more than one position in 32. Sixty songs are dense in a
        // library of 1500, as 60 * 32 = 1920, but not in one of 3000, so the rows reach both
        // kinds.
        QCOMPARE(sets[0].isDense(), inA * 32 > songs);
        const SongBitsRank rank(poolBits);
        const QStringList recent{u"artist 0"_s, u"Artist 3"_s, u"artist 5"_s};

        struct Tally
        {
            QHash<QString, int> songs;   // times picked
            QHash<QString, int> openers; // times its artist opened the list
            qsizetype picked = 0;
            int closeRepeats = 0; // an artist again within four songs
        };
        const auto tally = [&](Tally &into, const QList<Track> &list) {
            into.picked += list.size();
            // Lower case brings both spellings of an artist under one key.
            if (!list.isEmpty())
                ++into.openers[list.first().artist.toLower()];
            for (qsizetype i = 0; i < list.size(); ++i) {
                ++into.songs[list.at(i).id];
                // Looks back at up to three songs, the same span as the artist window given to the
                // picks, and counts every pair by one artist.
                for (qsizetype j = std::max<qsizetype>(0, i - 3); j < i; ++j)
                    into.closeRepeats += list.at(j).artist.compare(list.at(i).artist, Qt::CaseInsensitive) == 0;
            }
        };
        constexpr int seeds = 1500;
        Tally fromList;
        Tally fromPositions;
        QSet<QString> tierOfList;
        QSet<QString> tierOfPositions;
        for (int seed = 0; seed < seeds; ++seed) {
            std::mt19937_64 listDice(seed);
            // The seeds of the two picks never meet, so the lists are separate samples. Only their
            // statistics can be compared, not the songs of one seed.
            std::mt19937_64 positionDice(1'000'000 + seed);
            const QList<Track> a = QueueSelector::pickRandom(count, pool, ids, recent, 3, listDice);
            const QList<Track> b = QueueSelector::tracksAt(
                library,
                QueueSelector::pickRandomAt(count, index, rank, {&sets[0], &sets[1], &sets[2]}, recent, 3, positionDice));
            // The length does not depend on the draw, so it must agree for every seed even though
            // the songs differ.
            QCOMPARE(b.size(), a.size());
            tally(fromList, a);
            tally(fromPositions, b);
            for (const Track &t : a)
                tierOfList.insert(t.id);
            for (const Track &t : b)
                tierOfPositions.insert(t.id);
        }
        QCOMPARE(fromPositions.picked, fromList.picked);
        // Over 1500 lists every song that can be picked is all but certain to turn up, so these
        // sets show which songs each pick allows. A song from the wrong tier on either side makes
        // them differ.
        QCOMPARE(tierOfPositions, tierOfList);

        // Two counts of one event over the seeds agree within five standard deviations.
        const auto agree = [](int a, int b, int trials) {
            // Takes the chance of the event from both counts together; the difference of two such
            // counts then has the variance 2 * trials * p * (1 - p). For 100 against 130 in 1500
            // trials, p is about 0.077 and one deviation about 14.6, so a difference up to about
            // 74 passes. The added 2 leaves room when the counts are close to zero.
            const double p = double(a + b) / (2.0 * trials);
            return std::abs(a - b) <= 5.0 * std::sqrt(2.0 * trials * p * (1 - p)) + 2.0;
        };
        // A song missing from the other tally counts as 0. Songs that only the position pick chose
        // cannot be left out here, as the comparison of the two sets above has already failed for
        // them.
        for (auto it = fromList.songs.cbegin(); it != fromList.songs.cend(); ++it)
            QVERIFY2(agree(*it, fromPositions.songs.value(it.key()), seeds), qPrintable(it.key()));
        for (auto it = fromList.openers.cbegin(); it != fromList.openers.cend(); ++it)
            QVERIFY2(agree(*it, fromPositions.openers.value(it.key()), seeds), qPrintable(it.key()));
        // Close repeats are measured against the places asked for over all seeds, 150,000 for a
        // count of 100.
        const int lists = seeds * count;
        QVERIFY2(agree(fromList.closeRepeats, fromPositions.closeRepeats, lists),
                 qPrintable(u"%1 against %2"_s.arg(fromPositions.closeRepeats).arg(fromList.closeRepeats)));
    }

    // A song listed twice is picked once, and the artist window reads artists in any case.
    void positionPickRules()
    {
        QList<IndexedTrack> songs;
        for (int i = 0; i < 6; ++i) {
            // Six songs share three IDs, so songs 0 and 3 are both s0 and both by Blur, with
            // titles of their own.
            songs.append(indexed(song(u"s%1"_s.arg(i % 3), [i](Track &t) {
                t.title = u"t%1"_s.arg(i);
                t.artist = i % 3 == 0 ? u"Blur"_s : u"Oasis %1"_s.arg(i % 3);
            })));
        }
        const SelectionIndex index(songs);
        const SongBits all(6, true);
        const SongBits none(6);
        for (quint64 seed = 0; seed < 20; ++seed) {
            std::mt19937_64 dice(seed);
            // Asks for ten songs where only three IDs exist, with an artist window of 1 and the
            // recent artist in capitals.
            const QList<Track> picked = QueueSelector::tracksAt(
                songs, QueueSelector::pickRandomAt(10, index, SongBitsRank(all), {}, {u"BLUR"_s}, 1, dice));
            QStringList ids;
            for (const Track &track : picked)
                ids.append(track.id);
            QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 3);
            // With the line above this says three songs, all different. It also makes sure the
            // list is not empty before first() is called below.
            QCOMPARE(ids.size(), 3);
            QVERIFY(picked.first().artist != u"Blur"_s);
        }
        std::mt19937_64 dice(1);
        // An empty pool and a count of zero both give an empty list.
        QVERIFY(QueueSelector::pickRandomAt(10, index, SongBitsRank(none), {}, {}, 3, dice).isEmpty());
        QVERIFY(QueueSelector::pickRandomAt(0, index, SongBitsRank(all), {}, {}, 3, dice).isEmpty());
    }

    // The album order ranks texts once, by number; every pair of songs stays in the order
    // album order's comparison gives, equal songs in list order.
    void albumOrderFollowsTheComparison()
    {
        // Texts that are easily ordered in two different ways: case, a trailing space, accents
        // written as one or two characters, a full-width letter, a character beyond 16 bits,
        // halves of such pairs on their own, a null string and one with a zero inside.
        const QStringList texts{u"abba"_s,        u"ABBA"_s,       u"Abba "_s,      u"caf\u00e9"_s, u"cafe\u0301"_s,
                                u"Caf\u00c9"_s,   u"cafe"_s,       u"\uff21"_s,     u"\U0001F600"_s, QChar(0xd800) + u"x"_s,
                                QString(QChar(0xdc00)), QString(),       u"a\u0000b"_s,   u"a"_s,          u"\u00e9t\u00e9"_s,
                                u"\u0130stanbul"_s, u"zz"_s,       u"Zebra"_s};
        std::mt19937 dice(3);
        const auto any = [&] { return texts.at(int(dice() % texts.size())); };
        QList<IndexedTrack> songs;
        for (int i = 0; i < 400; ++i) {
            songs.append(indexed(song(u"s%1"_s.arg(i), [&](Track &t) {
                t.artist = any();
                t.albumArtist = dice() % 2 ? any() : QString();
                t.album = any();
                // Two discs and three tracks, so that many songs tie on these numbers and other
                // fields have to decide.
                t.discNumber = qint64(dice() % 2);
                t.trackNumber = qint64(dice() % 3);
                t.title = any();
            })));
        }
        const AlbumOrder order(songs);
        QCOMPARE(order.size(), songs.size());
        for (qsizetype a = 0; a < order.size(); ++a) {
            // The two lookups must undo each other: the song at rank a has rank a.
            QCOMPARE(order.rankOf(order.at(a)), a);
            // Every pair is compared, not just neighbours, 79,800 for 400 songs. Neighbours alone
            // would not show a comparison that contradicts itself over a longer distance.
            for (qsizetype b = a + 1; b < order.size(); ++b) {
                const auto comparison = AlbumOrder::compare(songs.at(order.at(a)).track(), songs.at(order.at(b)).track());
                QVERIFY2(comparison < 0 || (comparison == 0 && order.at(a) < order.at(b)),
                         qPrintable(u"ranks %1 and %2"_s.arg(a).arg(b)));
            }
        }
    }

    // The walk over the index's album order gives what the walk over the list of matches
    // gives, for broad and narrow pools, after songs in and out of the pool.
    void inOrderMatchesListWalk()
    {
        World world(Shape{2500, 6, 4, 0.4, 0.4, 0.1, 0.1, 14});
        const SelectionIndex index = indexOf(world);
        for (int round = 0; round < 80; ++round) {
            FilterState state = round % 4 == 0 ? FilterState() : world.randomSelection();
            const QList<IndexedTrack> matches = FilterEngine::filter(world.songs, state, world.sections,
                                                                     world.crowdStars, world.crowdNames,
                                                                     world.originalYears);
            const SongBits pool = index.select(state, world.sections);
            // One round in four starts from the beginning. The others start after a song from the
            // matches, or after any song of the library, which may lie outside the pool. With no
            // matches the second kind also starts from the beginning, since there is nothing to
            // draw from.
            std::optional<Track> after;
            const int kind = world.between(0, 3);
            if (kind == 1 && !matches.isEmpty())
                after = world.oneOf(matches).track();
            else if (kind >= 2)
                after = world.oneOf(world.songs).track();
            // Up to thirty IDs, fewer if one is drawn again. An ID listed twice in the library
            // shuts out both of its songs.
            QSet<QString> excluding;
            for (int n = world.between(0, 30); n > 0; --n)
                excluding.insert(world.oneOf(world.songs).id());
            const int count = world.between(1, 150);
            // The list walk sees only the matches, while the other walk gets the whole library
            // with the pool as a set. The titles are compared in order, since the order is the
            // point of this pick.
            QCOMPARE(titlesOf(QueueSelector::tracksAt(
                         world.songs, QueueSelector::pickInOrderAt(count, world.songs, index, pool, excluding, after))),
                     titlesOf(QueueSelector::pickInOrder(count, matches, excluding, after)));
        }
    }
};

// Runs the slots with a plain core application, as nothing here needs a window system. The moc
// output is included below because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestSelectionIndex)
#include "tst_selectionindex.moc"
