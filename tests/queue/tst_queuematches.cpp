// The engine's matches follow every input they depend on (library, selection, sections,
// crowd data, original years, replaced and added songs) exactly as the filter decides
// them, and the lists built from them hold matching songs only.
#include "clock.h"
#include "filterengine.h"
#include "queueengine.h"

#include <QTest>
#include <QTimeZone>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// The songs draw only from these names, and the test later gives each genre and vibe its section,
// so there is no name without one once the sections are set.
const QStringList genres{u"Pop"_s, u"Rock"_s, u"Jazz"_s, u"Folk"_s};
const QStringList vibes{u"Happy"_s, u"Calm"_s};

// The number fixes the ID and the title, and the dice decide the rest, so the caller's seed shapes
// the library. Few artists and albums are drawn on purpose of repetition: 300 songs share at most
// 12 artists and 5 albums.
Track makeSong(int n, std::mt19937 &dice)
{
    const auto pick = [&dice](const QStringList &from) { return from.at(int(dice() % from.size())); };
    Track track;
    // Sixteen upper-case hex digits padded with zeros: song 300 gets 000000000000012C.
    track.id = u"%1"_s.arg(n, 16, 16, QLatin1Char('0')).toUpper();
    track.title = u"Song %1"_s.arg(n);
    track.artist = u"Artist %1"_s.arg(dice() % 12);
    track.album = u"Album %1"_s.arg(dice() % 5);
    track.genre = pick(genres);
    // About one song in three carries names in its comment as well, for example "[tags: +Happy;
    // ~Rock;]".
    if (dice() % 3 == 0)
        track.comment = u"[tags: +%1; ~%2;]"_s.arg(pick(vibes), pick(genres));
    track.year = 1960 + int(dice() % 60);
    // Ratings are 0 to 100 in steps of 20, so a draw of 4 gives 80.
    track.rating = qint64(dice() % 6) * 20;
    track.duration = 200;
    return track;
}

// Kind 0 is the empty filter. The other kinds each lean on different inputs, so data the engine
// failed to take over shows up in at least one of them.
FilterState selection(int kind)
{
    FilterState state;
    switch (kind) {
    case 0:
        break;
    case 1:
        state.names = {{NameKey(u"Pop"_s), TriState::include}, {NameKey(u"Happy"_s), TriState::include}};
        state.ratingSource = RatingSource::both;
        break;
    case 2:
        state.names = {{NameKey(u"Rock"_s), TriState::exclude}};
        state.ratings = {{Stars::four, TriState::include}, {Stars::five, TriState::include}};
        state.ratingSource = RatingSource::discover;
        break;
    default:
        // This kind depends on the original years and on which names belong to the Vibe section,
        // so its result can change although no song does.
        state.released = YearRange{1970, 1989};
        state.includeNoYear = false;
        state.useOriginalYear = true;
        state.none = QMap<QString, TriState>{{u"Vibe"_s, TriState::include}};
        break;
    }
    return state;
}

QStringList idsOf(const QList<Track> &tracks)
{
    QStringList ids;
    for (const Track &track : tracks)
        ids.append(track.id);
    return ids;
}

} // namespace

class TestQueueMatches : public QObject
{
    Q_OBJECT

private slots:
    void matchesFollowEveryInput()
    {
        VirtualClock clock;
        QueueEngine engine(&clock);
        engine.seedRandom(3);
        std::mt19937 dice(11);
        QList<Track> tracks;
        for (int n = 0; n < 300; ++n)
            tracks.append(makeSong(n, dice));
        FilterEngine::Sections sections;
        for (const QString &genre : genres)
            sections.insert(NameKey(genre), u"Genre"_s);
        for (const QString &vibe : vibes)
            sections.insert(NameKey(vibe), u"Vibe"_s);
        FilterEngine::CrowdStars stars;
        FilterEngine::CrowdNames names;
        FilterEngine::OriginalYears years;
        // Leaves each kind of data out for some songs, so missing entries are covered too. It
        // fills only the local tables; the engine sees them at the next setCrowd and
        // setOriginalYears.
        const auto addOutsideData = [&](const QString &id) {
            if (dice() % 2)
                stars.insert(id, Stars(dice() % 6));
            if (dice() % 2)
                names.insert(id, {NameKey(vibes.at(int(dice() % 2))), NameKey(genres.at(int(dice() % 4)))});
            if (dice() % 4 == 0)
                years.insert(id, 1950 + int(dice() % 70));
        };
        for (const Track &track : std::as_const(tracks))
            addOutsideData(track.id);

        // What the filter makes of the engine's current library and inputs, for every kind
        // of selection; the engine's matches, its count and its lists must agree.
        const auto agrees = [&](const QString &step) -> QString {
            // Returns an empty string when all agrees, else the first difference. The expected
            // songs come from a direct filter run over the engine's own inputs, and the comparison
            // covers their order too.
            for (int kind = 0; kind < 4; ++kind) {
                engine.setFilter(selection(kind));
                const QList<IndexedTrack> expected =
                    FilterEngine::filter(engine.library(), selection(kind), engine.nameSections(),
                                         engine.crowdStars(), engine.crowdNames(), engine.originalYears());
                QList<Track> expectedTracks;
                for (const IndexedTrack &song : expected)
                    expectedTracks.append(song.track());
                if (engine.matchingTracks() != expectedTracks || engine.matching() != expected
                    || engine.matchCount() != expected.size())
                    return u"%1, selection %2: %3 matches, %4 expected"_s.arg(step).arg(kind).arg(engine.matchCount())
                        .arg(expected.size());
                const QStringList matching = idsOf(expectedTracks);
                for (const PlayOrder order : {PlayOrder::random, PlayOrder::inOrder}) {
                    engine.setOrder(order);
                    const QList<Track> built = engine.buildList(40, std::nullopt);
                    // A list never repeats songs to reach its size: 25 matches must give a list of
                    // 25, not 40.
                    if (built.size() != std::min<qsizetype>(40, expected.size()))
                        return u"%1, selection %2: a list of %3"_s.arg(step).arg(kind).arg(built.size());
                    for (const Track &track : built) {
                        if (!matching.contains(track.id))
                            return u"%1, selection %2: %3 does not match"_s.arg(step, QString::number(kind), track.id);
                    }
                }
            }
            return {};
        };

        engine.loadLibrary(tracks);
        QString failure = agrees(u"loaded"_s);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        engine.setNameSections(sections);
        // All the inputs are handed over before the one recomputeMatches, so the matches are
        // worked out from the complete set.
        engine.setCrowd(stars, names);
        engine.setOriginalYears(years);
        engine.recomputeMatches();
        failure = agrees(u"crowd data and original years"_s);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        for (int n = 0; n < 30; ++n) {
            Track changed = makeSong(1000 + n, dice);
            // The new song takes over a loaded ID, so the library keeps its size while genre,
            // rating and year change under the same crowd data.
            changed.id = tracks.at(int(dice() % tracks.size())).id;
            engine.replace(changed);
        }
        for (int n = 0; n < 30; ++n) {
            // Numbers 300 to 329 lie past the loaded 0 to 299, so each upsert adds a song. Its
            // outside data stays local until the setters run again below.
            const Track added = makeSong(300 + n, dice);
            addOutsideData(added.id);
            engine.upsert(added);
        }
        failure = agrees(u"replaced and added"_s);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        for (int n = 0; n < 20; ++n) {
            const QString id = tracks.at(int(dice() % tracks.size())).id;
            // Covers a value overwritten, one removed and one put in. The year 1975 lies inside
            // 1970 to 1989, so these songs can enter the last selection by their original year
            // alone.
            stars[id] = Stars(dice() % 6);
            names.remove(id);
            years[id] = 1975;
        }
        engine.setCrowd(stars, names);
        engine.setOriginalYears(years);
        engine.recomputeMatches();
        failure = agrees(u"crowd data changed"_s);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // The second load drops songs 120 to 299 and the added ones, while the crowd tables still
        // hold entries for them. Those leftovers must not bring a song back into the matches.
        tracks.resize(120);
        engine.loadLibrary(tracks);
        failure = agrees(u"loaded again, smaller"_s);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_GUILESS_MAIN(TestQueueMatches)
#include "tst_queuematches.moc"
