// Choosing songs without a web call: the batch selection, vibes from crowd tags, and the
// pilot's pick and scoring.
#include "libraryentries.h"
#include "tagblock.h"
#include "vibepilot.h"
#include "vibeselection.h"
#include "vibesuggestions.h"

#include <QTest>

namespace {

const QDateTime now(QDate(2027, 3, 10), QTime(12, 0), Qt::UTC);

Track track(const QString &id, int rating = 100, std::optional<int> year = 2000,
            std::optional<QDateTime> added = std::nullopt, const QString &artist = QStringLiteral("A"),
            const QString &title = QStringLiteral("T"))
{
    Track t;
    t.id = id;
    t.rating = rating;
    t.year = year;
    t.dateAdded = added;
    t.artist = artist;
    t.title = title;
    return t;
}

QStringList ids(const QList<Track> &tracks)
{
    QStringList list;
    for (const Track &t : tracks)
        list.append(t.id);
    return list;
}

QSet<NameKey> keys(std::initializer_list<const char *> names)
{
    QSet<NameKey> set;
    for (const char *name : names)
        set.insert(NameKey(QLatin1String(name)));
    return set;
}

using Library = QList<std::pair<Track, QSet<NameKey>>>;

} // namespace

class TestVibeChoice : public QObject
{
    Q_OBJECT

private slots:
    void selectionKeepsAndOrders_data()
    {
        QTest::addColumn<VibeSelection>("selection");
        QTest::addColumn<Library>("library");
        QTest::addColumn<QStringList>("kept");
        const VibeSelection any{VibeSelection::Newness::any, VibeSelection::MinRating::any, false, false};
        QTest::newRow("empty") << any << Library{} << QStringList{};
        VibeSelection recent = any;
        recent.newness = VibeSelection::Newness::releasedLastTwoYears;
        QTest::newRow("released this year or last")
            << recent
            << Library{{track(QStringLiteral("a"), 0, 2025), {}}, {track(QStringLiteral("b"), 0, 2026), {}},
                       {track(QStringLiteral("c"), 0, 2027), {}}, {track(QStringLiteral("d"), 0, std::nullopt), {}}}
            << QStringList{QStringLiteral("c"), QStringLiteral("b")};
        VibeSelection added = any;
        added.newness = VibeSelection::Newness::addedLast90Days;
        QTest::newRow("90 days to the second")
            << added
            << Library{{track(QStringLiteral("edge"), 0, 2000, now.addSecs(-90 * 86400)), {}},
                       {track(QStringLiteral("older"), 0, 2000, now.addSecs(-90 * 86400 - 1)), {}},
                       {track(QStringLiteral("none"), 0, 2000), {}}}
            << QStringList{QStringLiteral("edge")};
        VibeSelection year = any;
        year.newness = VibeSelection::Newness::addedLastYear;
        QTest::newRow("same date added: rating, not year")
            << year
            << Library{{track(QStringLiteral("x"), 60, 2020, now.addDays(-3)), {}},
                       {track(QStringLiteral("y"), 80, 1990, now.addDays(-3)), {}}}
            << QStringList{QStringLiteral("y"), QStringLiteral("x")};
        VibeSelection three = any;
        three.rating = VibeSelection::MinRating::threeStars;
        Track computed = track(QStringLiteral("computed"), 100);
        computed.ratingIsComputed = true;
        QTest::newRow("three stars: 49 out, 50 in, computed out")
            << three
            << Library{{track(QStringLiteral("49"), 49), {}}, {track(QStringLiteral("50"), 50), {}}, {computed, {}}}
            << QStringList{QStringLiteral("50")};
        VibeSelection without = any;
        without.withoutVibe = true;
        QTest::newRow("without vibe")
            << without << Library{{track(QStringLiteral("v"), 0), keys({"Dreamy"})}, {track(QStringLiteral("n"), 0), {}}}
            << QStringList{QStringLiteral("n")};
        QTest::newRow("ties by ID")
            << any << Library{{track(QStringLiteral("b")), {}}, {track(QStringLiteral("a")), {}}}
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    }
    void selectionKeepsAndOrders()
    {
        QFETCH(VibeSelection, selection);
        QFETCH(Library, library);
        QFETCH(QStringList, kept);
        QCOMPARE(ids(selection.songs(library, VibeLookupStore::make(now), now)), kept);

        // The same choice over the library's entries: the vibes in each song's tag block,
        // beside a name that is no vibe.
        LibraryEntries entries;
        QSet<NameKey> vibeKeys;
        for (auto [song, vibes] : library) {
            QList<TagEntry> tags{TagEntry(QStringLiteral("Not a vibe"), TagMark::has)};
            for (const NameKey &vibe : vibes) {
                tags.append(TagEntry(vibe.rawValue(), TagMark::has));
                vibeKeys.insert(vibe);
            }
            song.comment = TagBlock::render(tags).value_or(QString());
            entries.insert(song.id, IndexedTrack(song));
        }
        QCOMPARE(ids(selection.songs(entries, vibeKeys, VibeLookupStore::make(now), now)), kept);
    }

    void selectionSkipsOnlyLookedUpSongs()
    {
        VibeLookupStore store = VibeLookupStore::make(now);
        store.songs[QStringLiteral("suggested")].suggestions.append(VibeSuggestion());
        store.songs[QStringLiteral("looked")].lookups.append(VibeLookupRecord());
        const VibeSelection selection{VibeSelection::Newness::any, VibeSelection::MinRating::any, false, true};
        const Library library{{track(QStringLiteral("suggested")), {}}, {track(QStringLiteral("looked")), {}}};
        QCOMPARE(ids(selection.songs(library, store, now)), QStringList{QStringLiteral("suggested")});
        QCOMPARE(VibeSelection::fromJson(selection.toJson()), selection);
        QCOMPARE(VibeSelection::fromJson({{QStringLiteral("newness"), QStringLiteral("any")}}), std::nullopt);
    }

    void crowdTagsSuggestVibes_data()
    {
        using Tags = VibeSuggestions::Tags;
        QTest::addColumn<Tags>("song");
        QTest::addColumn<Tags>("artist");
        QTest::addColumn<QStringList>("palette");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QList<SourcedVibe>>("expected");
        const QStringList palette{QStringLiteral("Chill"), QStringLiteral("Feel-Good"), QStringLiteral("Brooding"),
                                  QStringLiteral("Warm"), QStringLiteral("Danceable"), QStringLiteral("Romantic")};
        QTest::newRow("empty palette") << Tags{{QStringLiteral("chill"), 50}} << Tags{} << QStringList{} << qsizetype(5)
                                       << QList<SourcedVibe>{};
        QTest::newRow("alias after trimming")
            << Tags{{QStringLiteral("Chill Out "), 20}} << Tags{} << palette << qsizetype(5)
            << QList<SourcedVibe>{{QStringLiteral("Chill"), 20, false}};
        QTest::newRow("alias target outside the palette")
            << Tags{{QStringLiteral("energetic"), 20}} << Tags{} << palette << qsizetype(5) << QList<SourcedVibe>{};
        QTest::newRow("palette spelling matched directly")
            << Tags{{QStringLiteral("feel good"), 9}} << Tags{} << palette << qsizetype(5)
            << QList<SourcedVibe>{{QStringLiteral("Feel-Good"), 9, false}};
        QTest::newRow("minimum score 8")
            << Tags{{QStringLiteral("chill"), 8}} << Tags{{QStringLiteral("dark"), 15}, {QStringLiteral("warm"), 16}}
            << palette << qsizetype(5)
            << QList<SourcedVibe>{{QStringLiteral("Chill"), 8, false}, {QStringLiteral("Warm"), 8, true}};
        QTest::newRow("artist tag beats a weaker song tag")
            << Tags{{QStringLiteral("chill"), 10}} << Tags{{QStringLiteral("mellow"), 30}} << palette << qsizetype(5)
            << QList<SourcedVibe>{{QStringLiteral("Chill"), 15, true}};
        QTest::newRow("equal score keeps the song tag")
            << Tags{{QStringLiteral("chill"), 10}} << Tags{{QStringLiteral("mellow"), 20}} << palette << qsizetype(5)
            << QList<SourcedVibe>{{QStringLiteral("Chill"), 10, false}};
        QTest::newRow("ties by name, limit")
            << Tags{{QStringLiteral("party"), 9}, {QStringLiteral("dark"), 9}, {QStringLiteral("love"), 9}} << Tags{}
            << palette << qsizetype(2)
            << QList<SourcedVibe>{{QStringLiteral("Brooding"), 9, false}, {QStringLiteral("Danceable"), 9, false}};
        QTest::newRow("limit 0") << Tags{{QStringLiteral("chill"), 50}} << Tags{} << palette << qsizetype(0)
                                 << QList<SourcedVibe>{};
        QTest::newRow("count 0 at minimum 0") << Tags{{QStringLiteral("chill"), 0}} << Tags{} << palette << qsizetype(5)
                                              << QList<SourcedVibe>{};
    }
    void crowdTagsSuggestVibes()
    {
        QFETCH(VibeSuggestions::Tags, song);
        QFETCH(VibeSuggestions::Tags, artist);
        QFETCH(QStringList, palette);
        QFETCH(qsizetype, limit);
        QFETCH(QList<SourcedVibe>, expected);
        const double minimum = QByteArray(QTest::currentDataTag()) == "count 0 at minimum 0" ? 0.0 : 8.0;
        QCOMPARE(VibeSuggestions::suggest(song, artist, palette, limit, minimum), expected);
    }

    void aliasTableIsComplete()
    {
        QCOMPARE(VibeSuggestions::aliases().size(), 72);
        QCOMPARE(VibeSuggestions::aliases().value(QStringLiteral("love songs")), QStringLiteral("Romantic"));
    }

    void pilotPicksOnePerArtistThenFills()
    {
        const Library library{
            {track(QStringLiteral("a1"), 100, 2000, {}, QStringLiteral("Ann"), QStringLiteral("Z")), keys({"Dreamy"})},
            {track(QStringLiteral("a2"), 100, 2000, {}, QStringLiteral("Ann"), QStringLiteral("A")), keys({"Dark"})},
            {track(QStringLiteral("b1"), 80, 2000, {}, QStringLiteral("ann"), QStringLiteral("B")), keys({"Warm"})},
            {track(QStringLiteral("c1"), 60, 2000, {}, QStringLiteral("Cy")), keys({"Warm"})},
            {track(QStringLiteral("new"), 0, 2026, now.addDays(-1)), {}},
            {track(QStringLiteral("newer"), 0, 2027, now), {}},
            {track(QStringLiteral("undated"), 0, 2027), {}},
            {track(QStringLiteral("old"), 0, 2025, now), {}},
            {track(QStringLiteral("noyear"), 0, std::nullopt, now), {}},
        };
        QStringList picked;
        for (const VibePilot::Picked &pair : VibePilot::pick(library, 3, 10, now))
            picked.append(pair.first.id + (pair.second ? QString() : QStringLiteral("*")));
        // Ann's "A" first (title order); "ann" is the same artist in pass 1.
        QCOMPARE(picked, (QStringList{QStringLiteral("a2"), QStringLiteral("c1"), QStringLiteral("a1"),
                                      QStringLiteral("newer*"), QStringLiteral("new*"), QStringLiteral("undated*")}));
        QCOMPARE(VibePilot::pick(library, 0, 1, now).size(), 1);
        QVERIFY(VibePilot::pick({}, 5, 5, now).isEmpty());
    }

    void pilotReportScoresKnownTaggedSongs()
    {
        using C = VibeConfidence;
        const NameKey dreamy(QStringLiteral("dreamy")), upbeat(QStringLiteral("upbeat")), dark(QStringLiteral("dark")),
            calm(QStringLiteral("calm"));
        const QList<VibePilot::Result> results{
            {QStringLiteral("s"), QSet<NameKey>{dreamy, upbeat}, VibeKnows::song,
             {{dreamy, C::high}, {dark, C::medium}, {calm, C::low}}, 0.25},
            {QStringLiteral("ctl"), std::nullopt, VibeKnows::song, {{dark, C::high}}, 0.5},
            {QStringLiteral("art"), QSet<NameKey>{dark}, VibeKnows::artistOnly, {{dark, C::high}}, 0.125},
        };
        const VibePilot::Report report = VibePilot::report(results, {C::high, C::medium});
        QCOMPARE(report.songs, 3);
        QCOMPARE(report.knowsSong, 2);
        QCOMPARE(report.artistOnly, 1);
        QCOMPARE(report.controlSongs, 1);
        QCOMPARE(report.controlKnown, 1);
        QCOMPARE(report.cost, 0.875);
        QCOMPARE(report.overall.value(C::high), (VibePilot::Counts{1, 0, 1}));
        QCOMPARE(report.overall.value(C::medium), (VibePilot::Counts{1, 1, 1}));
        QCOMPARE(report.perVibe.value(dark).value(C::medium), (VibePilot::Counts{0, 1, 0}));
        QVERIFY(!report.perVibe.value(dark).contains(C::high));
        QVERIFY(!report.perVibe.contains(calm));
        QCOMPARE(VibePilot::report({}, {C::high}), VibePilot::Report());
        QCOMPARE((VibePilot::Counts{3, 1, 0}).agree(), 0.75);
        QCOMPARE((VibePilot::Counts{3, 1, 0}).found(), 1.0);
        QCOMPARE(VibePilot::Counts().agree(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestVibeChoice)
#include "tst_vibechoice.moc"
