// The vibe store as a value (charging, recording, deciding, balance, the cap, the file
// form) and the models, prices and settings it is charged and configured with.
#include "vibelookupsettings.h"
#include "vibelookupstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A fixed moment in UTC, so no test depends on the clock or the local time zone. Mid-month leaves
// room for june.addDays(1) to stay in the month 2026-06.
const QDateTime june(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
// The spelling here is the one suggestions must come out with, however the answer writes the name.
const QStringList palette{QStringLiteral("Late Night"), QStringLiteral("Dreamy"), QStringLiteral("Upbeat"),
                          QStringLiteral("Dark")};

VibeAnswer::Vibe vibe(const QString &name, VibeConfidence confidence, const QString &reason = QStringLiteral("r"))
{
    return {name, confidence, reason};
}

// Marks the song as known, which suggestions require; tests of other cases overwrite knows
// afterwards.
VibeAnswer known(QList<VibeAnswer::Vibe> vibes)
{
    return {VibeKnows::song, QStringLiteral("memory"), std::move(vibes)};
}

// The cost is passed in and not worked out from the usage, so tests can charge round amounts
// whatever the prices are.
VibeLookupRecord lookup(double cost = 0.001, VibeUsage usage = {100, 20, 0, 0, 0})
{
    VibeLookupRecord record;
    record.date = june;
    record.model = QStringLiteral("claude-haiku-5-5");
    record.effort = QStringLiteral("low");
    record.knows = VibeKnows::song;
    record.usage = usage;
    record.cost = cost;
    return record;
}

// Joins name and raw status, as in "Dark/pending", so one comparison checks names, statuses and
// order together.
QStringList names(const QList<VibeSuggestion> &suggestions)
{
    QStringList list;
    for (const VibeSuggestion &suggestion : suggestions)
        list.append(suggestion.name + QLatin1Char('/') + toRaw(suggestion.status));
    return list;
}

} // namespace

// Each slot builds its own store or settings, so none depends on what another left behind.
class TestVibeRecords : public QObject
{
    Q_OBJECT

private slots:
    // The five usage numbers are input, output, cache writes, cache reads and searches. The batch
    // rows expect half of the same tokens' normal cost: 0.004 becomes 0.002 for sonnet.
    void costFollowsThePrices_data()
    {
        QTest::addColumn<VibeUsage>("usage");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<VibeModel>("model");
        QTest::addColumn<double>("cost");
        QTest::newRow("haiku 1000 in 200 out") << VibeUsage{1000, 200, 0, 0, 0} << false << VibeModel::haiku << 0.0002;
        QTest::newRow("sonnet 1000 in 200 out") << VibeUsage{1000, 200, 0, 0, 0} << false << VibeModel::sonnet << 0.004;
        QTest::newRow("haiku batch") << VibeUsage{1000, 200, 0, 0, 0} << true << VibeModel::haiku << 0.0001;
        QTest::newRow("sonnet batch") << VibeUsage{1000, 200, 0, 0, 0} << true << VibeModel::sonnet << 0.002;
        // Ten thousand cache reads for 0.002 come to 0.20 per million tokens.
        QTest::newRow("sonnet cache reads") << VibeUsage{0, 0, 0, 10000, 0} << false << VibeModel::sonnet << 0.002;
        QTest::newRow("haiku cache writes") << VibeUsage{0, 0, 1000, 0, 0} << false << VibeModel::haiku << 0.000125;
        // Comes to 0.01 for each search although batch is on, with no tokens to add to it.
        QTest::newRow("two searches, batch") << VibeUsage{0, 0, 0, 0, 2} << true << VibeModel::sonnet << 0.02;
    }
    void costFollowsThePrices()
    {
        QFETCH(VibeUsage, usage);
        QFETCH(bool, batch);
        QFETCH(VibeModel, model);
        QFETCH(double, cost);
        // qFuzzyCompare is relative, so it is far too strict for values near zero. Adding 1.0 to
        // both sides turns it into a fixed tolerance of about 1e-12, small enough for the tiniest
        // cost here.
        QVERIFY(qFuzzyCompare(1.0 + VibeUsage::cost(usage, batch, model), 1.0 + cost));
    }

    void modelsReadOnlyTheirIds()
    {
        QCOMPARE(vibeModelFromRaw(QStringLiteral("claude-haiku-5-5")), VibeModel::haiku);
        QCOMPARE(vibeModelFromRaw(QStringLiteral("claude-sonnet-5-5")), VibeModel::sonnet);
        // The match is case sensitive, and an unknown id gives no value instead of a default
        // model.
        QCOMPARE(vibeModelFromRaw(QStringLiteral("Claude-Haiku-5-5")), std::nullopt);
        QCOMPARE(label(VibeModel::sonnet), QStringLiteral("Sonnet 5.5"));
    }

    void settingsReadEachKeyOnItsOwn_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<VibeLookupSettings>("expected");
        VibeLookupSettings defaults;
        QTest::newRow("empty object") << QByteArray("{}") << defaults;
        VibeLookupSettings badThree = defaults;
        badThree.autoAdd = true;
        // Each of the three bad values falls back to its own default: "3" is text and not a
        // number, and the other two are not known choices. The valid autoAdd beside them must
        // still be taken.
        QTest::newRow("bad model, searches and web")
            << QByteArray(R"({"model":"gpt","maxSearches":"3","webSearch":"always","autoAdd":true})") << badThree;
        VibeLookupSettings noCap = defaults;
        // Null is a choice of its own, meaning no cap, whereas a missing key keeps the default as
        // in the first row.
        noCap.monthlyCap = std::nullopt;
        QTest::newRow("null cap") << QByteArray(R"({"monthlyCap":null})") << noCap;
        // Text is not converted: "5" reads as no cap and not as 5.
        QTest::newRow("text cap") << QByteArray(R"({"monthlyCap":"5"})") << noCap;
        VibeLookupSettings five = defaults;
        five.monthlyCap = 5.0;
        // This setting has a third state, undecided, so an explicit false differs from never
        // having been set.
        five.shareMine = false;
        QTest::newRow("cap 5, shared decided") << QByteArray(R"({"monthlyCap":5,"shareMine":false})") << five;
    }
    void settingsReadEachKeyOnItsOwn()
    {
        QFETCH(QByteArray, json);
        QFETCH(VibeLookupSettings, expected);
        QCOMPARE(VibeLookupSettings::fromJson(json), expected);
    }

    void settingsRoundTripAndRefuseNonObjects()
    {
        VibeLookupSettings settings;
        settings.model = VibeModel::sonnet;
        settings.effort = VibeLookupSettings::Effort::medium;
        settings.webSearch = VibeLookupSettings::WebSearch::onLookUpAgain;
        settings.whichSongs = VibeLookupSettings::WhichSongs::fourStarsWithoutVibe;
        settings.playMode = VibeLookupSettings::PlayMode::collectAndBatch;
        settings.minimumConfidence = VibeConfidence::high;
        settings.monthlyCap = std::nullopt;
        // A key that toJson left out would come back as its default, so this fails for any value
        // above that differs from the default.
        QCOMPARE(VibeLookupSettings::fromJson(settings.toJson()), settings);
        const QJsonObject written = QJsonDocument::fromJson(settings.toJson()).object();
        // The null must really be written, since a missing key would bring the default cap back on
        // the next read. isNull is false for a missing key, so this checks presence too.
        QVERIFY(written.value(QStringLiteral("monthlyCap")).isNull());
        // Still undecided, so it is left out of the file.
        QVERIFY(!written.contains(QStringLiteral("shareMine")));
        // Valid JSON that is not an object gives no settings at all, unlike the empty object,
        // which gives the defaults.
        QCOMPARE(VibeLookupSettings::fromJson("[]"), std::nullopt);
        QCOMPARE(VibeLookupSettings::fromJson("not json"), std::nullopt);
    }

    void suggestedVibesFollowTheRules_data()
    {
        using C = VibeConfidence;
        QTest::addColumn<VibeAnswer>("answer");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QStringList>("expected");
        // Both spellings match one palette entry, so the second is a duplicate and the result uses
        // the palette's own form.
        QTest::newRow("palette spelling, any case and hyphens")
            << known({vibe(QStringLiteral("late-night"), C::high), vibe(QStringLiteral("LATE NIGHT"), C::high)}) << 3LL
            << QStringList{QStringLiteral("Late Night")};
        // The sort must be stable: Dark and Dreamy are both medium and keep the answer's order
        // behind Late Night.
        QTest::newRow("sorted by confidence, ties keep order")
            << known({vibe(QStringLiteral("Dark"), C::medium), vibe(QStringLiteral("Late Night"), C::high),
                      vibe(QStringLiteral("Dreamy"), C::medium)})
            << 3LL << QStringList{QStringLiteral("Late Night"), QStringLiteral("Dark"), QStringLiteral("Dreamy")};
        // The low mention has to be dropped before names are marked as seen; otherwise it would
        // hide the later high one.
        QTest::newRow("below minimum does not block a later mention")
            << known({vibe(QStringLiteral("Dreamy"), C::low), vibe(QStringLiteral("dreamy"), C::high)}) << 3LL
            << QStringList{QStringLiteral("Dreamy")};
        QTest::newRow("names outside the palette dropped")
            << known({vibe(QStringLiteral("Jazzy"), C::high), vibe(QStringLiteral("Dark"), C::high)}) << 3LL
            << QStringList{QStringLiteral("Dark")};
        // With one place, Upbeat comes first but is excluded, so Dark gets it. Applying the limit
        // before the exclusion would leave nothing.
        QTest::newRow("excluded does not use a place")
            << known({vibe(QStringLiteral("Upbeat"), C::high), vibe(QStringLiteral("Dark"), C::high)}) << 1LL
            << QStringList{QStringLiteral("Dark")};
        QTest::newRow("limit 0") << known({vibe(QStringLiteral("Dark"), C::high)}) << 0LL << QStringList{};
        // A negative limit acts as 0 and does not mean unlimited.
        QTest::newRow("limit negative") << known({vibe(QStringLiteral("Dark"), C::high)}) << -1LL << QStringList{};
        VibeAnswer artistOnly = known({vibe(QStringLiteral("Dark"), C::high)});
        // Knowing only the artist gives no suggestions, even from a vibe of high confidence.
        artistOnly.knows = VibeKnows::artistOnly;
        QTest::newRow("artist only") << artistOnly << 3LL << QStringList{};
    }
    void suggestedVibesFollowTheRules()
    {
        QFETCH(VibeAnswer, answer);
        QFETCH(qint64, limit);
        QFETCH(QStringList, expected);
        QStringList got;
        // Every row runs with medium as the minimum and upbeat excluded. The key is in lower case
        // and must still match the palette's "Upbeat".
        for (const VibeAnswer::Vibe &taken :
             VibeLookupStore::suggestedVibes(answer, VibeConfidence::medium, limit, {NameKey(QStringLiteral("upbeat"))},
                                             palette))
            got.append(taken.name);
        QCOMPARE(got, expected);
    }

    void recordMakesRefreshesAndCharges()
    {
        using C = VibeConfidence;
        VibeLookupStore store = VibeLookupStore::make(june);
        // Set before anything is recorded, so that both look-ups below are subtracted from it.
        store.setBalance(5.0, june);
        VibeLookupSettings settings;
        settings.autoAdd = true;
        // Dreamy and Dark are both high, but there is only one automatic place. Dreamy comes first
        // and takes it, and Dark is left pending.
        settings.autoAddLimit = 1;
        const QList<VibeSuggestion> first = store.record(
            known({vibe(QStringLiteral("Dreamy"), C::high), vibe(QStringLiteral("Dark"), C::high),
                   vibe(QStringLiteral("Late Night"), C::medium)}),
            QStringLiteral("A"), lookup(0.3), settings, palette, {}, june);
        QCOMPARE(names(first), (QStringList{QStringLiteral("Dreamy/auto-added"), QStringLiteral("Dark/pending"),
                                            QStringLiteral("Late Night/pending")}));
        // An automatic addition counts as decided at the moment of the look-up.
        QCOMPARE(first.first().decidedAt, june);

        // A rejected vibe is never suggested again; a pending one named again is refreshed
        // in place; the auto-added one still takes a place.
        QVERIFY(store.setStatus(QStringLiteral("dark"), QStringLiteral("A"), SuggestionStatus::rejected, june));
        VibeLookupRecord sonnet = lookup(0.2);
        sonnet.model = QStringLiteral("claude-sonnet-5-5");
        // With two places, Dark is skipped as rejected, Dreamy takes the first and Late Night the
        // second. Upbeat finds none left.
        settings.suggestionsPerSong = 2;
        const QList<VibeSuggestion> second = store.record(
            known({vibe(QStringLiteral("Dark"), C::high), vibe(QStringLiteral("Dreamy"), C::high),
                   vibe(QStringLiteral("late night"), C::high, QStringLiteral("new reason")),
                   vibe(QStringLiteral("Upbeat"), C::high)}),
            QStringLiteral("A"), sonnet, settings, palette, {}, june);
        // Only newly made suggestions are returned; the refreshed Late Night is not among them.
        QVERIFY(second.isEmpty());
        // value() returns a copy, kept alive by the reference, so this is a snapshot and not a
        // view into the store.
        const VibeSongRecord &song = store.songs.value(QStringLiteral("A"));
        QCOMPARE(song.lookups.size(), 2);
        QCOMPARE(song.suggestions.size(), 3);
        // Late Night keeps its index while its reason, confidence and model are replaced by those
        // of the second look-up.
        QCOMPARE(song.suggestions.at(2).reason, QStringLiteral("new reason"));
        QCOMPARE(song.suggestions.at(2).confidence, C::high);
        QCOMPARE(song.suggestions.at(2).model, QStringLiteral("claude-sonnet-5-5"));
        QCOMPARE(store.month.songsOwn, 2);
        // Two look-ups of 100 and 20 tokens each add up here, and their costs below: 0.3 + 0.2 =
        // 0.5, leaving 5.0 - 0.5 = 4.5.
        QCOMPARE(store.month.usage, (VibeUsage{200, 40, 0, 0, 0}));
        QVERIFY(qFuzzyCompare(store.month.cost, 0.5));
        QVERIFY(qFuzzyCompare(*store.estimatedBalance(), 4.5));
        QCOMPARE(store.pendingCount(), 1);
        // The rejection of Dark counts for haiku, the model that suggested it, although sonnet
        // made the latest look-up. The auto-added Dreamy is not counted as a decision.
        QCOMPARE(store.decisionCounts().value(QStringLiteral("claude-haiku-5-5")), (std::pair<qint64, qint64>{0, 1}));
    }

    void unknownAnswerIsRecordedWithoutSuggestions()
    {
        VibeLookupStore store = VibeLookupStore::make(june);
        VibeAnswer answer = known({vibe(QStringLiteral("Dark"), VibeConfidence::high)});
        answer.knows = VibeKnows::artistOnly;
        VibeLookupRecord record = lookup();
        // The record holds its own copy of knows, and lookup() fills in song, so the two must be
        // set alike by hand.
        record.knows = answer.knows;
        QVERIFY(store.record(answer, QStringLiteral("A"), record, VibeLookupSettings(), palette, {}, june).isEmpty());
        // The look-up is kept and counted for the month although it brought nothing, because the
        // request was still paid for.
        QVERIFY(store.hasLookups(QStringLiteral("A")));
        QVERIFY(store.songs.value(QStringLiteral("A")).unknownAtLastLookup());
        QCOMPARE(store.month.songsOwn, 1);
    }

    void monthRollsOnNewKeyOnly()
    {
        VibeLookupStore store = VibeLookupStore::make(june);
        store.setBalance(2.0, june);
        store.addUsage({1, 1, 1, 1, 1}, 0.25, june);
        // A day later the month key is the same, so the counters add up: 1 + 1 input tokens.
        store.addUsage({1, 0, 0, 0, 0}, 0.25, june.addDays(1));
        QCOMPARE(store.month.usage.inputTokens, 2);
        // The key changes to 2026-07, so the month's counters start again from this charge alone.
        store.addUsage({1, 0, 0, 0, 0}, 0.1, june.addMonths(1));
        QCOMPARE(store.month.month, QStringLiteral("2026-07"));
        QCOMPARE(store.month.usage, (VibeUsage{1, 0, 0, 0, 0}));
        QVERIFY(qFuzzyCompare(store.month.cost, 0.1));
        // Spending since the balance was set runs on across the month change: 0.25 + 0.25 + 0.1 =
        // 0.6.
        QVERIFY(qFuzzyCompare(*store.spentSinceBalance, 0.6));
        // A reset empties the month's counters only; the balance stays.
        store.resetMonth(june.addMonths(1));
        QCOMPARE(store.month, VibeMonth::make(QStringLiteral("2026-07")));
        QCOMPARE(store.balance, 2.0);
        // Clearing the balance also clears its date and the spending counted against it, since
        // both mean nothing without it.
        store.setBalance(std::nullopt, june);
        QCOMPARE(store.balanceSetAt, std::nullopt);
        QCOMPARE(store.spentSinceBalance, std::nullopt);
    }

    void capTestHasATolerance_data()
    {
        QTest::addColumn<double>("spent");
        QTest::addColumn<double>("cost");
        QTest::addColumn<std::optional<double>>("cap");
        QTest::addColumn<bool>("fits");
        QTest::newRow("exactly at the cap") << 1.5 << 0.5 << std::optional<double>(2.0) << true;
        QTest::newRow("a cent over") << 1.5 << 0.51 << std::optional<double>(2.0) << false;
        // 0.9958 + 0.0042 is exactly 1.00 on paper, but doubles may land a hair above it, which is
        // what the tolerance absorbs.
        QTest::newRow("sonnet to 1.00") << 0.9958 << 0.0042 << std::optional<double>(1.0) << true;
        // The sum is 1.0001, so the tolerance has to stay below 0.0001.
        QTest::newRow("sonnet past 1.00") << 0.9959 << 0.0042 << std::optional<double>(1.0) << false;
        // A cap of 0 is a real cap that refuses any cost, unlike the absent cap in the next row.
        QTest::newRow("cap 0") << 0.0 << 0.0004 << std::optional<double>(0.0) << false;
        QTest::newRow("no cap") << 1000.0 << 5.0 << std::optional<double>() << true;
    }
    void capTestHasATolerance()
    {
        QFETCH(double, spent);
        QFETCH(double, cost);
        QFETCH(std::optional<double>, cap);
        QFETCH(bool, fits);
        VibeLookupStore store = VibeLookupStore::make(june);
        // Sets the month's spending directly, so each row tests only the comparison and no
        // charging.
        store.month.cost = spent;
        QCOMPARE(store.fitsUnderCap(cost, cap), fits);
    }

    void fileRoundTripsAndDropsFractions()
    {
        VibeLookupStore store = VibeLookupStore::make(june);
        // The 400 ms are there to be lost: dates are written in whole seconds.
        store.setBalance(5.0, june.addMSecs(400));
        store.record(known({vibe(QStringLiteral("Dreamy"), VibeConfidence::high)}), QStringLiteral("A"), lookup(),
                     VibeLookupSettings(), palette, {}, june);
        store.songs[QStringLiteral("A")].isrc = QStringLiteral("USRC17607839");
        store.setStatus(QStringLiteral("dreamy"), QStringLiteral("A"), SuggestionStatus::accepted, june);
        const QByteArray json = store.toJson();
        QVERIFY(!json.contains('\n'));
        QVERIFY(json.contains(R"("decidedAt":"2026-06-15T12:00:00Z")"));
        // A field that was never set is left out of the file and not written as null.
        QVERIFY(!json.contains("catalogID"));
        const std::optional<VibeLookupStore> read = VibeLookupStore::fromJson(json);
        QVERIFY(read);
        store.balanceSetAt = june; // a date read back has lost its fraction of a second
        QCOMPARE(*read, store);
    }

    // Unlike the settings, the store is read all or nothing: one bad value deep inside makes the
    // whole file unreadable, with no default put in its place.
    void fileIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        const QByteArray month = R"("month":{"month":"2026-06","songsOwn":0,"songsShared":0,"usage":{"inputTokens":0,"outputTokens":0,"cacheWriteTokens":0,"cacheReadTokens":0,"webSearches":0},"cost":0})";
        // Stops right before the status value, so each row can add its own and close the brackets.
        const QByteArray suggestion = R"({"name":"Dreamy","confidence":"high","reason":"r","model":"m","status":)";
        QTest::newRow("minimal") << QByteArray("{\"songs\":{}," + month + "}") << true;
        QTest::newRow("no month") << QByteArray(R"({"songs":{}})") << false;
        // A null balance reads like a missing one, whereas a missing month is refused in the row
        // above.
        QTest::newRow("null balance") << QByteArray("{\"songs\":{},\"balance\":null," + month + "}") << true;
        // A pending suggestion has not been decided yet, so it is valid without a date.
        QTest::newRow("pending without decidedAt")
            << QByteArray("{\"songs\":{\"A\":{\"lookups\":[],\"suggestions\":[" + suggestion + "\"pending\"}]}},"
                          + month + "}")
            << true;
        QTest::newRow("unknown status")
            << QByteArray("{\"songs\":{\"A\":{\"lookups\":[],\"suggestions\":[" + suggestion + "\"maybe\"}]}},"
                          + month + "}")
            << false;
        // Works on a copy, so the shared month text stays intact. Counters must be whole numbers,
        // and 1.5 is refused instead of being cut to 1.
        QTest::newRow("fractional counter")
            << QByteArray(month).replace("\"songsOwn\":0", "\"songsOwn\":1.5").prepend("{\"songs\":{},").append("}")
            << false;
        // Without a zone the moment would depend on the reader's local time, so the date, and the
        // file with it, is refused.
        QTest::newRow("date without zone")
            << QByteArray("{\"songs\":{},\"balance\":1,\"balanceSetAt\":\"2026-06-01 12:00\"," + month + "}") << false;
    }
    void fileIsReadStrictly()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QCOMPARE(VibeLookupStore::fromJson(json).has_value(), readable);
    }
};

// Generates its own main, so this file builds into a test program of its own.
QTEST_GUILESS_MAIN(TestVibeRecords)
#include "tst_viberecords.moc"
