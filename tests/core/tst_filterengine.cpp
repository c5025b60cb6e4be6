/*
 * Checks which songs a selection lets through FilterEngine, both for one song and for a whole
 * library. The table cases build a track and a FilterState and put them through the single-song
 * rule and the library pass, which have to agree. A second, slow version of the rule is written
 * out in this code and compared with the pass over a random library and many random selections.
 * The remaining tests cover what the pass could get wrong by itself: input order, crowd data kept
 * between calls, and selections too large for its packed tests. Crowd maps are keyed by song ID,
 * so the IDs in the cases decide which crowd data applies.
 */
#include "filterengine.h"
#include "selectionfixture.h"

#include <QJsonDocument>
#include <QTest>

#include <random>

using namespace Qt::StringLiterals;
using namespace SelectionFixture;

namespace {

// Short names that keep the table rows readable.
constexpr auto in = TriState::include;
constexpr auto ex = TriState::exclude;

// Names are compared as NameKey, so different spellings can meet: a song of genre "Synth-Pop" has
// the name "synth pop".
NameKey key(const QString &name)
{
    return NameKey(name);
}

// The inputs beside the library, shared by every case: palette sections, and crowd data
// and original years for a few song IDs.
struct Inputs
{
    // A name missing here, such as Jazz or LooseA, has no section. Several cases depend on that,
    // so adding a name can change their outcome.
    FilterEngine::Sections sections{
        {key(u"Pop"_s), u"Genre"_s},     {key(u"Rock"_s), u"Genre"_s}, {key(u"Electronic"_s), u"Genre"_s},
        {key(u"Happy"_s), u"Vibe"_s},    {key(u"Calm"_s), u"Vibe"_s},  {key(u"British"_s), u"Origin"_s},
    };
    // "crowd-unrated" has an entry that says unrated, which must act like having no entry. The
    // table tests both.
    FilterEngine::CrowdStars crowdStars{
        {u"crowd-happy"_s, Stars::four}, {u"crowd-four"_s, Stars::four}, {u"crowd-unrated"_s, Stars::unrated}};
    FilterEngine::CrowdNames crowdNames{{u"crowd-happy"_s, {key(u"Happy"_s), key(u"Rock"_s)}}};
    FilterEngine::OriginalYears originalYears{{u"orig-1975"_s, 1975}};
};

// Starts from a default state, so a row shows just the settings it is about.
FilterState selection(const std::function<void(FilterState &)> &change)
{
    FilterState state;
    change(state);
    return state;
}

// Without a source the rating source stays unset, and the cases that leave it out expect crowd
// names to be ignored. A name given twice keeps its last choice, since insert() overwrites.
FilterState names(std::initializer_list<std::pair<QString, TriState>> entries,
                  std::optional<RatingSource> source = std::nullopt)
{
    FilterState state;
    for (const auto &[name, choice] : entries)
        state.names.insert(key(name), choice);
    state.ratingSource = source;
    return state;
}

// Takes the state by value and replaces its whole none map with a single entry, so calling it
// twice keeps just the second section.
FilterState withNone(FilterState state, const QString &section, TriState choice)
{
    state.none = QMap<QString, TriState>{{section, choice}};
    return state;
}

// The comment can carry a tag block such as "[tags: +Pop; ~Rock;]", where + gives the song a name
// and ~ says that it does not have it.
Track tagged(const QString &id, const QString &genre, const QString &comment = {})
{
    return song(id, [&](Track &t) {
        t.genre = genre;
        t.comment = comment;
    });
}

// Ratings go in steps of 20 a star: 20 is one star, 60 three and 100 five, while 0 is unrated.
Track rated(const QString &id, qint64 rating)
{
    return song(id, [rating](Track &t) { t.rating = rating; });
}

Track withYear(const QString &id, std::optional<int> year)
{
    return song(id, [year](Track &t) { t.year = year; });
}

// The rule read literally, one map look-up after another, to check the whole-library pass
// against: playable, rating source, names with the table of satisfied sections, stars,
// favourite, dislike, release year, year added.
bool literalMatch(const IndexedTrack &song, const FilterState &state, const FilterEngine::Sections &sections,
                  const FilterEngine::CrowdStars &crowdStars, const FilterEngine::CrowdNames &crowdNames,
                  const FilterEngine::OriginalYears &originalYears)
{
    const Track &track = song.track();
    const RatingSource source = state.effectiveRatingSource();
    if (!track.isEnabled || !track.isPlayable)
        return false;
    // Under the crowd source a song with stars of its own drops out, whatever else is selected. A
    // computed rating does not count as own stars here, as one of the table rows shows.
    if (source == RatingSource::discover && song.stars() != Stars::unrated)
        return false;
    // The song's own word comes first: a tag or genre gives the name, and an is-not mark denies it
    // even if the crowd has it. The crowd is asked only when the source is not mine and there is
    // no such mark.
    const auto has = [&](const NameKey &name) {
        const SongNameState own = song.nameState(name);
        return isOn(own)
            || (source != RatingSource::mine && own != SongNameState::isNot
                && crowdNames.value(track.id).contains(name));
    };
    // Holds one entry for each section in which something is wanted, true once any of its wishes
    // is met. Sections without a wish get no entry and so ask nothing.
    QHash<QString, bool> satisfied;
    if (state.none && !state.none->isEmpty()) {
        // Gathers each name that could fill a section, including ones marked as is-not. They are
        // sorted out below by has(), so the list itself may hold too many.
        QList<NameKey> songNames;
        for (auto it = song.tagged().begin(); it != song.tagged().end(); ++it)
            songNames.append(it.key());
        songNames.append(song.genreKey());
        if (source != RatingSource::mine) {
            for (const NameKey &name : crowdNames.value(track.id))
                songNames.append(name);
        }
        QSet<QString> songSections;
        for (const NameKey &name : songNames) {
            // A name without a section fills none, so a song whose names all lack a section still
            // counts as empty in each of them.
            if (has(name) && sections.contains(name))
                songSections.insert(sections.value(name));
        }
        for (auto it = state.none->begin(); it != state.none->end(); ++it) {
            const bool empty = !songSections.contains(it.key());
            // Refusing "no name of this section" means that the song must have one, so an empty
            // section ends the check at once.
            if (it.value() == TriState::exclude && empty)
                return false;
            // Wanting "no name" is one more alternative within the section. With Happy and no-vibe
            // both wanted, a song without a vibe passes here and a song tagged Happy passes
            // through the names below.
            if (it.value() == TriState::include)
                satisfied[it.key()] = satisfied.value(it.key()) || empty;
        }
    }
    // A refused name ends the check even when its section has been satisfied already, so refusal
    // beats any wanted name.
    for (auto it = state.names.begin(); it != state.names.end(); ++it) {
        if (it.value() == TriState::exclude) {
            if (has(it.key()))
                return false;
        } else {
            // Names without a section all get the default value here and so form one group of
            // their own.
            const QString section = sections.value(it.key());
            // A section that is met stays met. With Pop and Rock wanted, a song that has Pop must
            // not lose the section again when Rock is looked up after it.
            if (!satisfied.value(section))
                satisfied[section] = has(it.key());
        }
    }
    // Alternatives count within a section, but the sections must all be met: Pop or Rock, and also
    // Happy.
    for (bool met : std::as_const(satisfied)) {
        if (!met)
            return false;
    }
    // The stars come from the engine itself, as do the favourite test and yearForFilter() from the
    // classes under them. The comparison with the pass cannot reveal a mistake in these, which is
    // why effectiveStars has a table of its own.
    const Stars stars = FilterEngine::effectiveStars(song, crowdStars, source);
    bool anyWanted = false;
    bool wanted = false;
    for (auto it = state.ratings.begin(); it != state.ratings.end(); ++it) {
        // Wanted stars are alternatives, for a song has one star value: with three and five
        // wanted, either will do. Refused stars end the check when they are the song's own.
        if (it.value() == TriState::include) {
            anyWanted = true;
            wanted = wanted || it.key() == stars;
        } else if (it.key() == stars) {
            return false;
        }
    }
    if (anyWanted && !wanted)
        return false;
    if (!state.matchesFavoriteAndDislike(track))
        return false;
    // This branch needs both the setting and an entry for the song. An original year then replaces
    // the track's year altogether, so the song counts as having a year, and includeNoYear is not
    // asked.
    if (state.useOriginalYear.value_or(false) && originalYears.contains(track.id)) {
        if (state.onlyNoYear.value_or(false))
            return false;
        if (state.released && !state.released->contains(originalYears.value(track.id)))
            return false;
    } else if (state.onlyNoYear.value_or(false)) {
        // Comes before the range, so a song without a year passes even if a range is set, and one
        // from 1975 fails even if the range holds 1975.
        if (IndexedTrack::yearForFilter(track.year))
            return false;
    } else if (state.released) {
        const std::optional<int> year = IndexedTrack::yearForFilter(track.year);
        // The range decides when there is a year, and includeNoYear decides when there is none.
        if (year ? !state.released->contains(*year) : !state.includeNoYear)
            return false;
    }
    if (state.added) {
        const std::optional<int> added = song.yearAdded();
        // There is no counterpart to includeNoYear for the date added: without that date a song
        // fails as soon as a range is set.
        if (!added || !state.added->contains(*added))
            return false;
    }
    return true;
}

// A small random library with crowd data, and random selections over its names.
struct RandomWorld
{
    // The first four genres get a section in the constructor. "Loose" and the empty genre stay
    // without one, so the random runs also reach the group of unsectioned names.
    QStringList genres{u"Pop"_s, u"Rock"_s, u"Jazz"_s, u"Synth-Pop"_s, u"Loose"_s, QString()};
    QStringList vibes{u"Happy"_s, u"Calm"_s, u"Dark"_s};
    QStringList origins{u"British"_s, u"French"_s};
    QList<IndexedTrack> songs;
    FilterEngine::Sections sections;
    FilterEngine::CrowdStars crowdStars;
    FilterEngine::CrowdNames crowdNames;
    FilterEngine::OriginalYears originalYears;
    // The seed is fixed, so a failing round comes back on the next run with the same standard
    // library. The order of the draws matters too: one more call to between() changes everything
    // after it.
    std::mt19937 dice{20260601};

    // Both ends are included, so between(0, 3) gives four values and is zero once in four times on
    // average.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(dice); }
    // Returns a reference into the list, which must not be empty. Several callers pass a temporary
    // list, which is fine as long as the element is used within the same full expression.
    template<typename List>
    const auto &oneOf(const List &list) { return list.at(between(0, int(list.size()) - 1)); }
    QStringList allNames() const { return genres + vibes + origins; }

    explicit RandomWorld(int count)
    {
        // Takes Pop, Rock, Jazz and Synth-Pop. Reordering the genre list would change which ones
        // have a section.
        for (const QString &name : genres.first(4))
            sections.insert(key(name), u"Genre"_s);
        for (const QString &name : vibes)
            sections.insert(key(name), u"Vibe"_s);
        for (const QString &name : origins)
            sections.insert(key(name), u"Origin"_s);
        for (int i = 0; i < count; ++i) {
            Track track = song(u"song-%1"_s.arg(i), [&](Track &t) {
                t.genre = oneOf(genres);
                QStringList marks;
                // Gives up to three marks, about three in four of them +, the others ~. The same
                // name can be drawn twice and can also contradict the genre, which is wanted here.
                for (int m = between(0, 3); m > 0; --m)
                    marks.append((between(0, 3) ? u"+"_s : u"~"_s) + oneOf(allNames()));
                if (!marks.isEmpty())
                    t.comment = u"[tags: "_s + marks.join(u"; "_s) + u";]"_s;
                // About one song in ten has no year, and a fifth of the others get one from 900 to
                // 1960, so old and odd years meet yearForFilter() too.
                if (between(0, 9))
                    t.year = between(0, 4) ? between(1960, 2020) : between(900, 1960);
                // Covers unrated up to five stars in the steps of 20. About one rating in six is
                // then flagged as computed, which matters under the crowd source.
                t.rating = between(0, 5) * 20;
                t.ratingIsComputed = between(0, 5) == 0;
                if (between(0, 9))
                    t.dateAdded = addedIn(between(2010, 2024));
                t.isEnabled = between(0, 19) != 0;
                t.favorited = between(0, 4) == 0;
                t.disliked = between(0, 9) == 0;
            });
            // IDs of the crowd maps are texts of their own, as when read from a file.
            const QString id = QString(track.id.constData(), track.id.size());
            // About half of the songs have crowd stars, and zero is among the values, so an entry
            // that says unrated occurs beside songs without any entry.
            if (between(0, 1))
                crowdStars.insert(id, Stars(between(0, 5)));
            if (between(0, 1)) {
                QSet<NameKey> names;
                // Repeated draws fall together in the set, so a song may end up with fewer names
                // than were drawn.
                for (int n = between(1, 6); n > 0; --n)
                    names.insert(key(oneOf(allNames())));
                crowdNames.insert(id, names);
            }
            if (between(0, 3) == 0)
                originalYears.insert(id, between(1950, 2020));
            songs.append(indexed(track));
        }
        // Crowd data for an ID that no song has must not disturb the pass, which lays these maps
        // out by song.
        crowdStars.insert(u"not-in-library"_s, Stars::five);
        crowdNames.insert(u"not-in-library"_s, {key(u"Pop"_s)});
        // A song without an ID, and crowd data for the empty ID.
        songs.append(indexed(song(QString(), [](Track &t) { t.genre = u"Jazz"_s; })));
        // The empty ID is looked up like any other, so the song without an ID gets these three
        // stars, these names and the year 1999, both in the literal rule and in the pass.
        crowdStars.insert(QString(), Stars::three);
        crowdNames.insert(QString(), {key(u"Happy"_s), key(u"British"_s)});
        originalYears.insert(QString(), 1999);
    }

    FilterState selection()
    {
        // Wanted comes out about twice as often as refused. Refusals remove songs quickly, and too
        // many would leave little to compare.
        const auto choice = [&] { return between(0, 2) ? TriState::include : TriState::exclude; };
        FilterState state;
        // "Unsectioned" is a name that no song in this world has, so it adds a wish that cannot be
        // met by itself. A name drawn twice keeps the later choice.
        for (int n = between(0, 4); n > 0; --n)
            state.names.insert(key(oneOf(allNames() + QStringList{u"Unsectioned"_s})), choice());
        for (int n = between(0, 2); n > 0; --n)
            state.ratings.insert(Stars(between(0, 5)), choice());
        if (between(0, 1)) {
            const int lower = between(0, 3) ? between(1960, 2020) : between(1940, 1960);
            // The upper end is capped at 2020, and the lower end never lies above it, so the range
            // is never reversed. A lower end of 2015 plus 30 becomes 2015 to 2020.
            state.released = YearRange{lower, std::min(2020, lower + between(0, 30))};
        }
        state.includeNoYear = between(0, 1);
        if (between(0, 3) == 0) {
            const int lower = between(2010, 2024);
            state.added = YearRange{lower, std::min(2024, lower + between(0, 6))};
        }
        // Zero leaves the source unset, so the default is tried as well. The values 1 to 3 pick
        // from allRatingSources, which must hold at least three entries.
        if (const int source = between(0, 3))
            state.ratingSource = allRatingSources.at(source - 1);
        // This setting can be unset, false or true. Setting it to false now and then checks that
        // false acts like unset.
        if (between(0, 5) == 0)
            state.onlyNoYear = between(0, 1) == 1;
        if (between(0, 2) == 0)
            state.useOriginalYear = between(0, 1) == 1;
        if (between(0, 4) == 0)
            state.favorite = choice();
        if (between(0, 4) == 0)
            state.disliked = choice();
        if (between(0, 2) == 0) {
            QMap<QString, TriState> none;
            // "Nowhere" is a section no name belongs to, so each song is empty there: wanting it
            // is met by all, and refusing it removes all.
            for (int n = between(1, 2); n > 0; --n)
                none.insert(oneOf(QStringList{u"Genre"_s, u"Vibe"_s, u"Origin"_s, u"Nowhere"_s}), choice());
            state.none = none;
        }
        return state;
    }
};

} // namespace

// The tests share no members; each builds its own inputs. That matters for the case about changed
// crowd data, which alters its maps.
class TestFilterEngine : public QObject
{
    Q_OBJECT
private slots:
    void matches_data()
    {
        QTest::addColumn<Track>("track");
        QTest::addColumn<FilterState>("state");
        QTest::addColumn<bool>("matches");

        const FilterState all;
        const auto source = [](RatingSource s) { return selection([s](FilterState &f) { f.ratingSource = s; }); };
        QTest::newRow("playable song, default") << song(u"a"_s) << all << true;
        QTest::newRow("disabled never matches") << song(u"a"_s, [](Track &t) { t.isEnabled = false; }) << all << false;
        QTest::newRow("unplayable never matches") << song(u"a"_s, [](Track &t) { t.isPlayable = false; }) << all << false;
        QTest::newRow("rated song under mine") << rated(u"a"_s, 80) << source(RatingSource::mine) << true;
        QTest::newRow("rated song under both") << rated(u"a"_s, 80) << source(RatingSource::both) << true;
        // The crowd source is for songs the user has not rated, so own stars exclude the song even
        // with nothing else selected.
        QTest::newRow("rated song drops out under crowd") << rated(u"a"_s, 80) << source(RatingSource::discover) << false;
        QTest::newRow("computed rating counts as unrated under crowd")
            << song(u"a"_s, [](Track &t) { t.rating = 80; t.ratingIsComputed = true; }) << source(RatingSource::discover) << true;

        // Having a name.
        QTest::newRow("genre gives the name") << tagged(u"a"_s, u"Synth-Pop"_s) << names({{u"synth pop"_s, in}}) << true;
        QTest::newRow("is-not mark beats the genre") << tagged(u"a"_s, u"Pop"_s, u"[tags: ~Pop;]"_s) << names({{u"Pop"_s, in}}) << false;
        QTest::newRow("tag block gives the name") << tagged(u"a"_s, u"Rock"_s, u"[tags: +Pop;]"_s) << names({{u"pop"_s, in}}) << true;
        // The same song and the same wanted name as in the next row. Just the source differs, and
        // it decides whether the crowd's Happy counts.
        QTest::newRow("mine ignores crowd names") << tagged(u"crowd-happy"_s, {}) << names({{u"Happy"_s, in}}) << false;
        QTest::newRow("both counts crowd names") << tagged(u"crowd-happy"_s, {}) << names({{u"Happy"_s, in}}, RatingSource::both) << true;
        QTest::newRow("is-not mark beats crowd names")
            << tagged(u"crowd-happy"_s, {}, u"[tags: ~Happy;]"_s) << names({{u"Happy"_s, in}}, RatingSource::both) << false;
        // The song's own genre is Pop; Rock comes from the crowd alone. Crowd names can therefore
        // remove a song as well as let it in.
        QTest::newRow("refused crowd name removes the song")
            << tagged(u"crowd-happy"_s, u"Pop"_s) << names({{u"Rock"_s, ex}}, RatingSource::both) << false;
        QTest::newRow("refused genre removes the song") << tagged(u"a"_s, u"Rock"_s) << names({{u"Rock"_s, ex}}) << false;
        QTest::newRow("refused name the song lacks") << tagged(u"a"_s, u"Pop"_s) << names({{u"Rock"_s, ex}}) << true;

        // Sections: wanted names of one section are alternatives, sections must all be met.
        const FilterState popRockHappy = names({{u"Pop"_s, in}, {u"Rock"_s, in}, {u"Happy"_s, in}});
        QTest::newRow("one genre and the vibe") << tagged(u"a"_s, u"Pop"_s, u"[tags: +Happy;]"_s) << popRockHappy << true;
        // Two matches in Genre do not make up for the missing Vibe: sections are counted, not
        // names.
        QTest::newRow("two genres, no vibe") << tagged(u"a"_s, u"Pop"_s, u"[tags: +Rock;]"_s) << popRockHappy << false;
        QTest::newRow("unsectioned names are alternatives")
            << tagged(u"a"_s, u"LooseB"_s) << names({{u"LooseA"_s, in}, {u"LooseB"_s, in}}) << true;
        // LooseA has no section, so it forms a group beside Genre. Pop meets Genre, but nothing
        // meets the other group.
        QTest::newRow("unsectioned names are their own group")
            << tagged(u"a"_s, u"Pop"_s) << names({{u"LooseA"_s, in}, {u"Pop"_s, in}}) << false;
        QTest::newRow("refusal wins over a wanted name")
            << tagged(u"a"_s, u"Pop"_s, u"[tags: +Rock;]"_s) << names({{u"Pop"_s, in}, {u"Rock"_s, ex}}) << false;

        // No name of a section.
        const FilterState happyOrNoVibe = withNone(names({{u"Happy"_s, in}}), u"Vibe"_s, in);
        QTest::newRow("wanted vibe present") << tagged(u"a"_s, {}, u"[tags: +Happy;]"_s) << happyOrNoVibe << true;
        // The song has Pop and no vibe at all. The wish for an empty section is met, so the
        // missing Happy does not matter.
        QTest::newRow("no vibe at all counts as wanted") << tagged(u"a"_s, u"Pop"_s) << happyOrNoVibe << true;
        QTest::newRow("only another vibe") << tagged(u"a"_s, {}, u"[tags: +Calm;]"_s) << happyOrNoVibe << false;
        // The is-not mark names Calm but does not give it, so the section stays empty and the wish
        // for no vibe is met.
        QTest::newRow("is-not vibe is no vibe") << tagged(u"a"_s, {}, u"[tags: ~Calm;]"_s) << happyOrNoVibe << true;
        // Calm stands in the genre field here, yet it belongs to Vibe. The palette decides the
        // section, not the field a name comes from.
        QTest::newRow("no vibe alone wants songs without one")
            << tagged(u"a"_s, u"Calm"_s) << withNone(all, u"Vibe"_s, in) << false;
        QTest::newRow("refused empty vibe: none") << tagged(u"a"_s, u"Pop"_s) << withNone(all, u"Vibe"_s, ex) << false;
        QTest::newRow("refused empty vibe: has one")
            << tagged(u"a"_s, u"Pop"_s, u"[tags: +Calm;]"_s) << withNone(all, u"Vibe"_s, ex) << true;
        QTest::newRow("crowd vibe fills the section under both")
            << tagged(u"crowd-happy"_s, {}) << withNone(source(RatingSource::both), u"Vibe"_s, ex) << true;
        QTest::newRow("crowd vibe ignored under mine")
            << tagged(u"crowd-happy"_s, {}) << withNone(all, u"Vibe"_s, ex) << false;
        // A none map that is set but has no entries must act like one that is not set.
        QTest::newRow("stored empty none asks nothing")
            << tagged(u"a"_s, {}) << selection([](FilterState &f) { f.none = QMap<QString, TriState>(); }) << true;
        // Both alternatives of the section fail: the song has a genre, so it is not empty, and the
        // genre is not Pop.
        QTest::newRow("no genre wanted beside a wanted genre")
            << tagged(u"a"_s, u"Rock"_s) << withNone(names({{u"Pop"_s, in}}), u"Genre"_s, in) << false;

        // Stars.
        const FilterState threeOrFive = selection([](FilterState &f) {
            f.ratings = {{Stars::three, in}, {Stars::five, in}};
        });
        QTest::newRow("three of three or five") << rated(u"a"_s, 60) << threeOrFive << true;
        QTest::newRow("five of three or five") << rated(u"a"_s, 100) << threeOrFive << true;
        QTest::newRow("four of three or five") << rated(u"a"_s, 80) << threeOrFive << false;
        QTest::newRow("refused one star") << rated(u"a"_s, 20)
                                          << selection([](FilterState &f) { f.ratings = {{Stars::one, ex}}; }) << false;
        const FilterState unratedBoth = selection([](FilterState &f) {
            f.ratings = {{Stars::unrated, in}};
            f.ratingSource = RatingSource::both;
        });
        QTest::newRow("unrated, no crowd stars, both") << song(u"a"_s) << unratedBoth << true;
        // An entry that says unrated gives the same result as the missing entry in the row above.
        QTest::newRow("unrated, crowd unrated, both") << song(u"crowd-unrated"_s) << unratedBoth << true;
        QTest::newRow("unrated, crowd four, both") << song(u"crowd-four"_s) << unratedBoth << false;
        // The song's own three stars count and the crowd's four do not, for under both sources the
        // crowd only fills in for a missing rating.
        QTest::newRow("own stars win under both")
            << rated(u"crowd-four"_s, 60)
            << selection([](FilterState &f) { f.ratings = {{Stars::three, in}}; f.ratingSource = RatingSource::both; })
            << true;
        QTest::newRow("crowd four under crowd")
            << song(u"crowd-four"_s)
            << selection([](FilterState &f) { f.ratings = {{Stars::four, in}}; f.ratingSource = RatingSource::discover; })
            << true;

        // Favourite and dislike.
        const auto favourites = [](TriState f, TriState d) {
            return selection([=](FilterState &s) { s.favorite = f; s.disliked = d; });
        };
        QTest::newRow("favourite wanted, not disliked")
            << song(u"a"_s, [](Track &t) { t.favorited = true; }) << favourites(in, ex) << true;
        QTest::newRow("favourite refused") << song(u"a"_s, [](Track &t) { t.favorited = true; })
                                           << selection([](FilterState &s) { s.favorite = ex; }) << false;
        QTest::newRow("disliked refused") << song(u"a"_s, [](Track &t) { t.disliked = true; })
                                          << selection([](FilterState &s) { s.disliked = ex; }) << false;
        QTest::newRow("only disliked") << song(u"a"_s) << selection([](FilterState &s) { s.disliked = in; }) << false;

        // Release year.
        const auto eighties = [](bool noYear, bool original = false) {
            // The noYear flag is set against the expected result in several rows, to show that it
            // has no effect on a song that has a year.
            return selection([=](FilterState &s) {
                s.released = YearRange{1980, 1989};
                s.includeNoYear = noYear;
                if (original)
                    s.useOriginalYear = true;
            });
        };
        // 1989 is the last year of the range and still inside it.
        QTest::newRow("year in range") << withYear(u"a"_s, 1989) << eighties(false) << true;
        QTest::newRow("year out of range") << withYear(u"a"_s, 1990) << eighties(true) << false;
        QTest::newRow("no year, not included") << withYear(u"a"_s, {}) << eighties(false) << false;
        QTest::newRow("no year, included") << withYear(u"a"_s, {}) << eighties(true) << true;
        // The track's own 1985 would pass. The original year 1975 replaces it and lies outside the
        // range, so the song fails, and the next row passes with the setting off.
        QTest::newRow("original year stands in") << withYear(u"orig-1975"_s, 1985) << eighties(true, true) << false;
        QTest::newRow("original year ignored when off") << withYear(u"orig-1975"_s, 1985) << eighties(true) << true;
        QTest::newRow("own year without an original") << withYear(u"a"_s, 1985) << eighties(false, true) << true;
        QTest::newRow("original year beats includeNoYear")
            << withYear(u"orig-1975"_s, {}) << eighties(true, true) << false;
        const auto onlyNoYear = [](bool original) {
            return selection([=](FilterState &s) {
                s.onlyNoYear = true;
                s.released = YearRange{1970, 1979};
                if (original)
                    s.useOriginalYear = true;
            });
        };
        // The year lies inside the range that is set as well, so it is the wish for songs without
        // a year that removes the song.
        QTest::newRow("only no year: has a year") << withYear(u"a"_s, 1975) << onlyNoYear(false) << false;
        QTest::newRow("only no year: has none") << withYear(u"a"_s, {}) << onlyNoYear(false) << true;
        // The track itself has no year, but the original year of 1975 gives it one, so it no
        // longer belongs to the songs without.
        QTest::newRow("only no year: an original year counts as a year")
            << withYear(u"orig-1975"_s, {}) << onlyNoYear(true) << false;

        // Year added.
        const FilterState added2020s = selection([](FilterState &s) { s.added = YearRange{2020, 2021}; });
        QTest::newRow("added 2021") << song(u"a"_s, [](Track &t) { t.dateAdded = addedIn(2021); }) << added2020s << true;
        QTest::newRow("added 2019") << song(u"a"_s, [](Track &t) { t.dateAdded = addedIn(2019); }) << added2020s << false;
        QTest::newRow("never added") << song(u"a"_s) << added2020s << false;
    }
    void matches()
    {
        QFETCH(Track, track);
        QFETCH(FilterState, state);
        QFETCH(bool, matches);
        const Inputs inputs;
        // The same indexed song is used for all three checks below, so a difference between them
        // can only come from the rule or the pass.
        const IndexedTrack entry = indexed(track);
        QCOMPARE(FilterEngine::matches(entry, state, inputs.sections, inputs.crowdStars, inputs.crowdNames,
                                       inputs.originalYears),
                 matches);
        // The whole-library pass applies the same rule, for one song and for a library
        // large enough to lay out the crowd data and original years by ID.
        const auto passed = FilterEngine::filter({entry}, state, inputs.sections, inputs.crowdStars,
                                                 inputs.crowdNames, inputs.originalYears);
        QCOMPARE(passed.size(), matches ? 1 : 0);
        // Eight copies of one song must all pass or all fail. All copies share one ID, so the data
        // laid out by ID has to serve repeated IDs as well.
        const QList<IndexedTrack> library(8, entry);
        const auto passedAll = FilterEngine::filter(library, state, inputs.sections, inputs.crowdStars,
                                                    inputs.crowdNames, inputs.originalYears);
        QCOMPARE(passedAll.size(), matches ? library.size() : 0);
    }

    void effectiveStars_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("rating");
        QTest::addColumn<RatingSource>("source");
        QTest::addColumn<Stars>("stars");
        // A rating of 40 is two stars, while the crowd gives this song four, so the result shows
        // which side was asked.
        QTest::newRow("mine: own") << u"crowd-four"_s << qint64(40) << RatingSource::mine << Stars::two;
        QTest::newRow("mine: unrated stays") << u"crowd-four"_s << qint64(0) << RatingSource::mine << Stars::unrated;
        QTest::newRow("crowd: crowd's") << u"crowd-four"_s << qint64(40) << RatingSource::discover << Stars::four;
        // The song's own two stars are not used as a fallback here: with no crowd entry it is
        // unrated under the crowd source.
        QTest::newRow("crowd: none known") << u"a"_s << qint64(40) << RatingSource::discover << Stars::unrated;
        QTest::newRow("both: own when rated") << u"crowd-four"_s << qint64(40) << RatingSource::both << Stars::two;
        QTest::newRow("both: crowd's when unrated") << u"crowd-four"_s << qint64(0) << RatingSource::both << Stars::four;
        QTest::newRow("both: neither") << u"a"_s << qint64(0) << RatingSource::both << Stars::unrated;
    }
    void effectiveStars()
    {
        QFETCH(QString, id);
        QFETCH(qint64, rating);
        QFETCH(RatingSource, source);
        QFETCH(Stars, stars);
        const Inputs inputs;
        QCOMPARE(FilterEngine::effectiveStars(indexed(rated(id, rating)), inputs.crowdStars, source), stars);
    }

    void singleSongRules()
    {
        const Inputs inputs;
        // The genre gives Pop, the crowd adds Happy and Rock, and the song's own mark denies Rock.
        // The checks below take one name of each kind.
        const IndexedTrack crowdSong = indexed(tagged(u"crowd-happy"_s, u"Pop"_s, u"[tags: ~Rock;]"_s));
        QVERIFY(FilterEngine::hasName(key(u"Pop"_s), crowdSong, RatingSource::mine, inputs.crowdNames));
        QVERIFY(!FilterEngine::hasName(key(u"Happy"_s), crowdSong, RatingSource::mine, inputs.crowdNames));
        QVERIFY(FilterEngine::hasName(key(u"Happy"_s), crowdSong, RatingSource::discover, inputs.crowdNames));
        // The crowd says Rock, but the is-not mark on the song wins, also when both sources count.
        QVERIFY(!FilterEngine::hasName(key(u"Rock"_s), crowdSong, RatingSource::both, inputs.crowdNames));

        QVERIFY(FilterEngine::countsUnderSource(indexed(rated(u"a"_s, 20)), RatingSource::both));
        QVERIFY(!FilterEngine::countsUnderSource(indexed(rated(u"a"_s, 20)), RatingSource::discover));
        // A rating of 0 means no own stars, so the song counts under the crowd source, while the
        // one with 20 above does not.
        QVERIFY(FilterEngine::countsUnderSource(indexed(rated(u"a"_s, 0)), RatingSource::discover));

        // passesNames looks at names only: a disabled song can pass it.
        const IndexedTrack disabled = indexed(song(u"a"_s, [](Track &t) {
            t.genre = u"Pop"_s;
            t.isEnabled = false;
        }));
        QVERIFY(FilterEngine::passesNames(disabled, names({{u"Pop"_s, in}}), inputs.sections, inputs.crowdNames));
        QVERIFY(!FilterEngine::passesNames(disabled, names({{u"Pop"_s, ex}}), inputs.sections, inputs.crowdNames));
    }

    void filterKeepsInputOrder()
    {
        const Inputs inputs;
        QList<IndexedTrack> library;
        for (const QString &genre : {u"Rock"_s, u"Pop"_s, u"Jazz"_s, u"Pop"_s, u"Rock"_s})
            library.append(indexed(tagged(genre + QString::number(library.size()), genre)));
        const auto passed = FilterEngine::filter(library, names({{u"Pop"_s, in}, {u"Rock"_s, in}}), inputs.sections,
                                                 inputs.crowdStars, inputs.crowdNames, inputs.originalYears);
        QStringList ids;
        for (const IndexedTrack &song : passed)
            ids.append(song.id());
        // Jazz2 drops out and the others keep their places. Results grouped by genre or by wanted
        // name would fail here.
        QCOMPARE(ids, (QStringList{u"Rock0"_s, u"Pop1"_s, u"Pop3"_s, u"Rock4"_s}));
    }

    // Many random selections over a random library: the pass over the library, its laid
    // out crowd data and its packed name tests agree with the rule read literally.
    void filterAgreesWithTheLiteralRule()
    {
        // The library and its crowd data stay the same for all rounds while the selection changes,
        // so later rounds also use what earlier passes have laid out. With the song that has no
        // ID, 401 songs are compared.
        RandomWorld world(400);
        for (int round = 0; round < 300; ++round) {
            const FilterState state = world.selection();
            QList<IndexedTrack> expected;
            for (const IndexedTrack &song : std::as_const(world.songs)) {
                if (literalMatch(song, state, world.sections, world.crowdStars, world.crowdNames, world.originalYears))
                    expected.append(song);
            }
            const auto passed = FilterEngine::filter(world.songs, state, world.sections, world.crowdStars,
                                                     world.crowdNames, world.originalYears);
            // Compares the songs and their order. The message carries the selection as JSON, so
            // the failing case can be rebuilt from the log.
            if (passed != expected)
                QFAIL(qPrintable(u"round %1: %2 songs pass, %3 expected; selection %4"_s.arg(round)
                                     .arg(passed.size())
                                     .arg(expected.size())
                                     .arg(QString::fromUtf8(QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact)))));
        }
    }

    // Crowd data is laid out once and kept for later passes; a change to the maps, even
    // in place, must be seen by the next pass.
    void laterPassesSeeChangedCrowdData()
    {
        Inputs inputs;
        QList<IndexedTrack> library;
        // Ten songs without names, stars or years, so anything that passes later does so because
        // of the crowd data.
        for (int i = 0; i < 10; ++i)
            library.append(indexed(song(u"s%1"_s.arg(i))));
        FilterState state = names({{u"Happy"_s, in}}, RatingSource::both);
        state.ratings = {{Stars::four, in}};
        // Captures by reference, so each call filters with the library, the state and the maps as
        // they are at that moment.
        const auto pass = [&] {
            return FilterEngine::filter(library, state, inputs.sections, inputs.crowdStars, inputs.crowdNames,
                                        inputs.originalYears)
                .size();
        };
        QCOMPARE(pass(), 0);
        // The state wants both Happy and four stars, so s3 needs an entry in each map before it
        // passes.
        inputs.crowdStars.insert(u"s3"_s, Stars::four);
        inputs.crowdNames.insert(u"s3"_s, {key(u"Happy"_s)});
        QCOMPARE(pass(), 1);
        // The copy keeps four stars for s3 while the original goes down to two in place. The
        // number of entries does not change, so a check by size would miss it.
        FilterEngine::CrowdStars kept = inputs.crowdStars;
        inputs.crowdStars[u"s3"_s] = Stars::two;
        QCOMPARE(pass(), 0);
        // Going back to the earlier content must bring the song back too; a layout made for the
        // two stars may not be used again.
        inputs.crowdStars = kept;
        QCOMPARE(pass(), 1);
        // Changes a set inside the map, and the map itself keeps its keys and its size. The next
        // pass still has to notice.
        inputs.crowdNames[u"s3"_s].remove(key(u"Happy"_s));
        QCOMPARE(pass(), 0);

        // Replaces the whole state, so names and stars no longer matter and the original years get
        // the same test.
        state = selection([](FilterState &f) {
            f.released = YearRange{1970, 1979};
            f.includeNoYear = false;
            f.useOriginalYear = true;
        });
        // The track says 1985 and its original year is 1975, so it passes only through the
        // original year. The ten songs above have no year, and includeNoYear is off.
        library.append(indexed(withYear(u"orig-1975"_s, 1985)));
        QCOMPARE(pass(), 1);
        // 1990 lies outside the range just as the song's own 1985 does, so it fails whichever year
        // is used, unless the old 1975 is still remembered.
        inputs.originalYears[u"orig-1975"_s] = 1990;
        QCOMPARE(pass(), 0);
    }

    // A song with many crowd names, and a selection with more names than the packed
    // tests hold, take the long ways and still follow the rule.
    void largeSelectionsAndManyCrowdNames()
    {
        Inputs inputs;
        QSet<NameKey> many;
        // With Happy added below, the song has thirteen crowd names and no names of its own.
        for (int i = 0; i < 12; ++i)
            many.insert(key(u"Crowd%1"_s.arg(i)));
        many.insert(key(u"Happy"_s));
        inputs.crowdNames.insert(u"many"_s, many);
        QList<IndexedTrack> library{indexed(tagged(u"many"_s, {})), indexed(tagged(u"plain"_s, u"Jazz"_s))};
        // Four equal songs of genre Pop make the library longer, six in all. They must not show up
        // in any of the results below.
        library.append(QList<IndexedTrack>(4, indexed(tagged(u"other"_s, u"Pop"_s))));
        const auto pass = [&](const FilterState &state) {
            QStringList ids;
            for (const IndexedTrack &song : FilterEngine::filter(library, state, inputs.sections, inputs.crowdStars,
                                                                 inputs.crowdNames, inputs.originalYears)) {
                ids.append(song.id());
            }
            return ids;
        };
        QCOMPARE(pass(names({{u"Crowd11"_s, in}}, RatingSource::both)), QStringList{u"many"_s});
        // No song here has stars of its own, so all of them count under the crowd source, and the
        // crowd name alone decides.
        QCOMPARE(pass(names({{u"Happy"_s, in}}, RatingSource::discover)), QStringList{u"many"_s});

        FilterState large = names({}, RatingSource::both);
        // None of the seventy names is on a song, and none has a section, so they share one group
        // with Crowd7, which is added next.
        for (int i = 0; i < 70; ++i)
            large.names.insert(key(u"Unused%1"_s.arg(i)), in);
        large.names.insert(key(u"Crowd7"_s), in);
        large.names.insert(key(u"Pop"_s), ex);
        // Crowd7 meets the group for the first song. The Jazz song has none of the wanted names,
        // and the refused Pop removes the other four.
        QCOMPARE(pass(large), QStringList{u"many"_s});
        // Jazz has no section in these inputs, so it joins the same large group as one more
        // alternative, and "plain" now passes as well.
        large.names.insert(key(u"Jazz"_s), in);
        QCOMPARE(pass(large), (QStringList{u"many"_s, u"plain"_s}));
    }
};

// Runs the tests with a QCoreApplication, for filtering needs no GUI.
QTEST_GUILESS_MAIN(TestFilterEngine)
#include "tst_filterengine.moc"
