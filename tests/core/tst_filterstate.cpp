/*
 * Checks how a filter selection is stepped, compared, matched against a song and turned to and
 * from JSON. Two fixture states, a small one and one with all fields set, feed the encoding and
 * round trip tests. The larger tests are table driven: a function ending in _data fills rows, and
 * the function of the same name fetches one row per run. Each test builds its own FilterState, so
 * none depends on what an earlier one left behind. The distinction between an optional field that
 * is absent and one that is stored with a neutral value runs through most of the cases.
 */
#include "filterstate.h"
#include "playorder.h"
#include "track.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stops the whole run through qFatal when the text is broken, so a typo in a fixture can't be
// mistaken for a FilterState failure.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    // An array parses without an error, yet object() would then give an empty object, so the kind
    // of document is checked too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad fixture: %s", text);
    return document.object();
}

// Goes through the normalising constructor, under which "Pop" and "POP" are equal and "Synth-Pop"
// becomes "synthpop". NameKey::fromRawValue, used further down, skips that step.
NameKey key(const char *name)
{
    return NameKey(QString::fromUtf8(name));
}

// The selection of the stored-form example: five stars wanted, one refused, the 1980s,
// both sources, songs without a vibe count as wanted.
FilterState example()
{
    FilterState state;
    state.ratings = {{Stars::five, TriState::include}, {Stars::one, TriState::exclude}};
    state.released = YearRange{1980, 1989};
    state.ratingSource = RatingSource::both;
    state.none = QMap<QString, TriState>{{u"Vibe"_s, TriState::include}};
    return state;
}

// Every field set to something other than its default.
FilterState full()
{
    // Starts from the example and overwrites or adds to it, so a new field of FilterState has to
    // be set here as well for the round trip to cover it.
    FilterState state = example();
    state.names = {{key("Synth-Pop"), TriState::include}, {key("rock"), TriState::exclude}};
    state.includeNoYear = false;
    state.added = YearRange{2020, 2020};
    state.ratingSource = RatingSource::discover;
    // False is not the default here: the field is optional and starts out absent, so a stored
    // false has to survive on its own.
    state.onlyNoYear = false;
    state.useOriginalYear = true;
    state.favorite = TriState::exclude;
    state.disliked = TriState::include;
    state.none = QMap<QString, TriState>{{u"Vibe"_s, TriState::include}, {u"Origin"_s, TriState::exclude}};
    return state;
}

} // namespace

// Qt Test runs the private slots as tests, apart from those ending in _data, which supply rows.
// Q_OBJECT inside a .cpp file is why the generated moc file is included at the end.
class TestFilterState : public QObject
{
    Q_OBJECT
private slots:
    void rawValues_data()
    {
        // Every word is given to all three parsers, so a row also proves that a word of one enum
        // is refused by the other two. The -1 marker works only while no enumerator has a negative
        // value.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("triState"); // -1: not a TriState
        QTest::addColumn<int>("ratingSource");
        QTest::addColumn<int>("playOrder");
        QTest::newRow("include") << u"include"_s << int(TriState::include) << -1 << -1;
        QTest::newRow("exclude") << u"exclude"_s << int(TriState::exclude) << -1 << -1;
        QTest::newRow("mine") << u"mine"_s << -1 << int(RatingSource::mine) << -1;
        QTest::newRow("discover is stored as crowd") << u"crowd"_s << -1 << int(RatingSource::discover) << -1;
        QTest::newRow("both") << u"both"_s << -1 << int(RatingSource::both) << -1;
        QTest::newRow("random") << u"random"_s << -1 << -1 << int(PlayOrder::random);
        QTest::newRow("inOrder") << u"inOrder"_s << -1 << -1 << int(PlayOrder::inOrder);
        QTest::newRow("case name is not a raw value") << u"discover"_s << -1 << -1 << -1;
        QTest::newRow("letter case counts") << u"Include"_s << -1 << -1 << -1;
        QTest::newRow("inorder lowercase") << u"inorder"_s << -1 << -1 << -1;
    }
    void rawValues()
    {
        QFETCH(QString, raw);
        QFETCH(int, triState);
        QFETCH(int, ratingSource);
        QFETCH(int, playOrder);
        // Generic because the three parsers return optionals of different enums. By default a
        // failing macro returns from the lambda alone, so the remaining parsers are still tried.
        const auto check = [&raw](auto parsed, int expected) {
            if (expected < 0) {
                QVERIFY(!parsed);
            } else {
                QVERIFY(parsed);
                QCOMPARE(int(*parsed), expected);
                // Writing the value back must give the same word: "crowd" is read as discover and
                // has to come out as "crowd" again.
                QCOMPARE(toRaw(*parsed), raw);
            }
        };
        check(triStateFromRaw(raw), triState);
        check(ratingSourceFromRaw(raw), ratingSource);
        check(playOrderFromRaw(raw), playOrder);
    }

    void ratingSourceTexts()
    {
        QCOMPARE(allRatingSources.size(), size_t(3));
        QCOMPARE(allRatingSources.front(), RatingSource::mine);
        QCOMPARE(allRatingSources.back(), RatingSource::both);
        // The shown text follows the stored word "crowd", not the enumerator's name.
        QCOMPARE(label(RatingSource::discover), u"Crowd"_s);
        QVERIFY(help(RatingSource::discover).endsWith(u"Each song you rate drops out."_s));
        QVERIFY(help(RatingSource::both).endsWith(u"Your 'is not' always wins."_s));
    }

    // One entry moves from absent to include, to exclude and back to absent. The three spellings
    // of pop must reach the same entry, otherwise each call would start a new one.
    void cycleNameStepsAndReturns()
    {
        FilterState state;
        const FilterState before = state;
        state.cycle(key("Pop"));
        QCOMPARE(state.names.value(key("pop")), TriState::include);
        state.cycle(key("POP"));
        QCOMPARE(state.names.value(key("pop")), TriState::exclude);
        state.cycle(key("pop"));
        // The third step has to remove the entry, not park it at a neutral value. value() returns
        // a default TriState for a missing key, so only contains() can show the removal.
        QVERIFY(!state.names.contains(key("pop")));
        QVERIFY(state == before);

        state.cycle(Stars::unrated);
        state.cycle(Stars::unrated);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(state.ratings, (QMap<Stars, TriState>{{Stars::unrated, TriState::exclude}}));
        state.cycle(Stars::unrated);
        QVERIFY(state == before);
    }

    void cycleNoneBecomesAbsent()
    {
        FilterState state;
        state.cycleNone(u"Vibe"_s);
        QCOMPARE(state.none, (QMap<QString, TriState>{{u"Vibe"_s, TriState::include}}));
        state.cycleNone(u"Vibe"_s);
        QCOMPARE(state.none->value(u"Vibe"_s), TriState::exclude);
        state.cycleNone(u"Vibe"_s);
        // Removing the last entry must drop the map itself. An empty map left behind would make
        // the state unequal to a fresh FilterState.
        QVERIFY(!state.none.has_value());
        QVERIFY(state == FilterState());

        // Stepping an unrelated section out of a stored empty map also leaves it absent.
        state.none = QMap<QString, TriState>();
        state.cycleNone(u"Genre"_s);
        state.cycleNone(u"Genre"_s);
        state.cycleNone(u"Genre"_s);
        QVERIFY(!state.none.has_value());
    }

    void cycleFavoriteAndDisliked()
    {
        FilterState state;
        // The return value is the choice after the step, not the one before it, so the first call
        // on an absent field gives include.
        QCOMPARE(state.cycleFavorite(), std::optional(TriState::include));
        QCOMPARE(state.cycleFavorite(), std::optional(TriState::exclude));
        QCOMPARE(state.cycleFavorite(), std::optional<TriState>());
        QCOMPARE(state.cycleDisliked(), std::optional(TriState::include));
        QCOMPARE(state.disliked, std::optional(TriState::include));
        // Favourite went back to absent on its third step, and stepping disliked must not touch
        // it.
        QVERIFY(!state.favorite);
    }

    void invertNames()
    {
        FilterState state;
        state.names = {{key("a"), TriState::include}, {key("b"), TriState::exclude}, {key("c"), TriState::include}};
        // Only names that already have a choice are flipped: a goes to exclude, b to include, and
        // zzz is not added. A name listed twice is flipped twice, so c goes from include to
        // exclude and back to include.
        state.invertNames({key("a"), key("b"), key("zzz"), key("c"), key("c")});
        const QHash<NameKey, TriState> expected{
            {key("a"), TriState::exclude}, {key("b"), TriState::include}, {key("c"), TriState::include}};
        QCOMPARE(state.names, expected);
    }

    void isCleared_data()
    {
        QTest::addColumn<FilterState>("state");
        QTest::addColumn<bool>("cleared");
        // Changes one thing on a default state, so each row shows the effect of that field alone.
        const auto with = [](auto change) {
            FilterState state;
            change(state);
            return state;
        };
        QTest::newRow("default") << FilterState() << true;
        // A rating source, includeNoYear or useOriginalYear only tunes how other choices work, so
        // none of them makes the filter count as set.
        QTest::newRow("source both") << with([](FilterState &s) { s.ratingSource = RatingSource::both; }) << true;
        QTest::newRow("includeNoYear false") << with([](FilterState &s) { s.includeNoYear = false; }) << true;
        QTest::newRow("useOriginalYear") << with([](FilterState &s) { s.useOriginalYear = true; }) << true;
        // A stored false and an empty map also count as cleared, although such states are not
        // equal to a default one. Clearing can therefore not be tested by comparing with
        // FilterState().
        QTest::newRow("onlyNoYear stored false") << with([](FilterState &s) { s.onlyNoYear = false; }) << true;
        QTest::newRow("none empty map") << with([](FilterState &s) { s.none = QMap<QString, TriState>(); }) << true;
        // From here on each row holds a real choice. An exclude counts as much as an include, and
        // so does a range of a single year.
        QTest::newRow("onlyNoYear true") << with([](FilterState &s) { s.onlyNoYear = true; }) << false;
        QTest::newRow("a name") << with([](FilterState &s) { s.cycle(NameKey(u"x"_s)); }) << false;
        QTest::newRow("a star") << with([](FilterState &s) { s.cycle(Stars::three); }) << false;
        QTest::newRow("released") << with([](FilterState &s) { s.released = YearRange{1, 2}; }) << false;
        QTest::newRow("added") << with([](FilterState &s) { s.added = YearRange{2001, 2001}; }) << false;
        QTest::newRow("favorite") << with([](FilterState &s) { s.favorite = TriState::exclude; }) << false;
        QTest::newRow("disliked") << with([](FilterState &s) { s.disliked = TriState::include; }) << false;
        QTest::newRow("none entry") << with([](FilterState &s) { s.cycleNone(u"Vibe"_s); }) << false;
    }
    void isCleared()
    {
        QFETCH(FilterState, state);
        QFETCH(bool, cleared);
        QCOMPARE(state.isCleared(), cleared);
    }

    // Equality looks at what is stored, not at what it means, so an explicit neutral value is a
    // different state from an absent one.
    void absentDiffersFromItsDefault()
    {
        FilterState withMine;
        withMine.ratingSource = RatingSource::mine;
        FilterState withFalse;
        withFalse.onlyNoYear = false;
        FilterState withEmptyNone;
        withEmptyNone.none = QMap<QString, TriState>();
        QVERIFY(withMine != FilterState());
        QVERIFY(withFalse != FilterState());
        QVERIFY(withEmptyNone != FilterState());
        // The two states are unequal, yet an absent source and an explicit mine give the same
        // effective source.
        QCOMPARE(withMine.effectiveRatingSource(), FilterState().effectiveRatingSource());
    }

    void matchesFavoriteAndDislike_data()
    {
        QTest::addColumn<int>("favorite"); // -1 absent
        QTest::addColumn<int>("disliked");
        QTest::addColumn<bool>("songFavorited");
        QTest::addColumn<bool>("songDisliked");
        QTest::addColumn<bool>("matches");
        const int in = int(TriState::include), ex = int(TriState::exclude);
        // With no rule set, a song passes whatever its marks are, even when it is both a favourite
        // and disliked.
        QTest::newRow("off") << -1 << -1 << true << true << true;
        QTest::newRow("only favourites, is one") << in << -1 << true << false << true;
        QTest::newRow("only favourites, is not") << in << -1 << false << false << false;
        QTest::newRow("no favourites, is one") << ex << -1 << true << false << false;
        QTest::newRow("only disliked, is not") << -1 << in << false << false << false;
        QTest::newRow("no disliked, is") << -1 << ex << false << true << false;
        // Include demands the mark and exclude forbids it. This song is a favourite and not
        // disliked, so it meets both.
        QTest::newRow("both rules met") << in << ex << true << false << true;
    }
    void matchesFavoriteAndDislike()
    {
        QFETCH(int, favorite);
        QFETCH(int, disliked);
        QFETCH(bool, songFavorited);
        QFETCH(bool, songDisliked);
        QFETCH(bool, matches);
        FilterState state;
        // A -1 leaves the optional unset, which stands for no rule at all.
        if (favorite >= 0)
            state.favorite = TriState(favorite);
        if (disliked >= 0)
            state.disliked = TriState(disliked);
        Track song;
        song.favorited = songFavorited;
        song.disliked = songDisliked;
        QCOMPARE(state.matchesFavoriteAndDislike(song), matches);
    }

    void encodeDefaultAndExample()
    {
        // Names, ratings and includeNoYear are written even when empty or default, since reading
        // requires them. Absent optional fields get no key.
        QCOMPARE(FilterState().toJson(), json(R"({"names": {}, "ratings": {}, "includeNoYear": true})"));
        // Stars become digit strings as keys and a range becomes an array of its first and last
        // year. Objects are compared by content, so the order of keys in the text doesn't matter.
        QCOMPARE(example().toJson(),
                 json(R"({"names": {}, "ratings": {"5": "include", "1": "exclude"}, "released": [1980, 1989],
                          "includeNoYear": true, "ratingSource": "both", "none": {"Vibe": "include"}})"));
        FilterState named;
        named.cycle(key("Synth-Pop"));
        // An explicit false is written out, while the default state above leaves the key away.
        named.useOriginalYear = false;
        QCOMPARE(named.toJson(),
                 json(R"({"names": {"synthpop": "include"}, "ratings": {}, "includeNoYear": true, "useOriginalYear": false})"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<FilterState>("state");
        QTest::newRow("default") << FilterState();
        QTest::newRow("example") << example();
        QTest::newRow("every field") << full();
        // Neither value may be tidied away to absent on writing or reading, because the equality
        // check would then fail.
        FilterState emptyNone;
        emptyNone.none = QMap<QString, TriState>();
        emptyNone.ratingSource = RatingSource::mine;
        QTest::newRow("empty none and explicit mine") << emptyNone;
    }
    void roundTrip()
    {
        QFETCH(FilterState, state);
        // Going through real text, not just the object, also covers what JSON parsing does to the
        // numbers and strings.
        const QByteArray bytes = QJsonDocument(state.toJson()).toJson();
        const auto back = FilterState::fromJson(QJsonDocument::fromJson(bytes).object());
        QVERIFY(back);
        QVERIFY(*back == state);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("default") << QByteArray(R"({"names": {}, "ratings": {}, "includeNoYear": true})") << true;
        // A null optional key reads like an absent one and an unknown key is skipped, so neither
        // makes a stored filter unreadable.
        QTest::newRow("older file: optional keys null, unknown key")
            << QByteArray(R"({"names": {}, "ratings": {}, "includeNoYear": false, "ratingSource": null,
                              "released": null, "none": null, "favorite": null, "shuffle": 3})")
            << true;
        // The three keys that are always written are also required; a missing one is not replaced
        // by its default.
        QTest::newRow("missing includeNoYear") << QByteArray(R"({"names": {}, "ratings": {}})") << false;
        QTest::newRow("missing names") << QByteArray(R"({"ratings": {}, "includeNoYear": true})") << false;
        QTest::newRow("missing ratings") << QByteArray(R"({"names": {}, "includeNoYear": true})") << false;
        QTest::newRow("source written as case name")
            << QByteArray(R"({"names": {}, "ratings": {}, "includeNoYear": true, "ratingSource": "discover"})") << false;
        // The first year may not lie after the last. Equal years are fine, as [2020, 2020] in the
        // last test shows.
        QTest::newRow("reversed range")
            << QByteArray(R"({"names": {}, "ratings": {}, "includeNoYear": true, "released": [1990, 1980]})") << false;
        QTest::newRow("range of one")
            << QByteArray(R"({"names": {}, "ratings": {}, "includeNoYear": true, "added": [1990]})") << false;
        QTest::newRow("range of fractions")
            << QByteArray(R"({"names": {}, "ratings": {}, "includeNoYear": true, "added": [1990.5, 2000]})") << false;
        QTest::newRow("six stars")
            << QByteArray(R"({"names": {}, "ratings": {"6": "include"}, "includeNoYear": true})") << false;
        // Many number parsers would take "+5" as 5, so the key has to be checked more strictly
        // than by its numeric value.
        QTest::newRow("star key with sign")
            << QByteArray(R"({"names": {}, "ratings": {"+5": "include"}, "includeNoYear": true})") << false;
        // One bad entry makes the whole filter unreadable; it is not dropped while the rest is
        // kept.
        QTest::newRow("unknown choice")
            << QByteArray(R"({"names": {"pop": "maybe"}, "ratings": {}, "includeNoYear": true})") << false;
        QTest::newRow("choice of wrong type")
            << QByteArray(R"({"names": {"pop": 1}, "ratings": {}, "includeNoYear": true})") << false;
        // QJsonValue::toBool() falls back to a default for a value of another type, so the type
        // itself must be checked to refuse this.
        QTest::newRow("includeNoYear as text")
            << QByteArray(R"({"names": {}, "ratings": {}, "includeNoYear": "true"})") << false;
        QTest::newRow("names as list") << QByteArray(R"({"names": [], "ratings": {}, "includeNoYear": true})") << false;
        QTest::newRow("bad none choice")
            << QByteArray(R"({"names": {}, "ratings": {}, "includeNoYear": true, "none": {"Vibe": "on"}})") << false;
        QTest::newRow("onlyNoYear as number")
            << QByteArray(R"({"names": {}, "ratings": {}, "includeNoYear": true, "onlyNoYear": 1})") << false;
        QTest::newRow("bad favorite")
            << QByteArray(R"({"names": {}, "ratings": {}, "includeNoYear": true, "favorite": "yes"})") << false;
    }
    void decode()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        // Broken text would give an empty object, which is refused for its missing keys, and the
        // rows expecting false would then pass for the wrong reason.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(FilterState::fromJson(document.object()).has_value(), readable);
    }

    void decodeKeepsStoredValues()
    {
        const auto state = FilterState::fromJson(
            json(R"({"names": {"Rock": "exclude", "hip hop": "include"}, "ratings": {"0": "include"},
                     "includeNoYear": false, "ratingSource": "crowd", "none": {},
                     "added": [2020, 2020], "onlyNoYear": true})"));
        QVERIFY(state);
        // Name keys are taken as stored, not made again.
        QCOMPARE(state->names.value(NameKey::fromRawValue(u"Rock"_s)), TriState::exclude);
        // key("Rock") is normalised and so doesn't equal the stored "Rock". Normalising while
        // reading would make this lookup succeed.
        QVERIFY(!state->names.contains(key("Rock")));
        QVERIFY(state->names.contains(NameKey::fromRawValue(u"hip hop"_s)));
        // The key "0" stands for unrated, so the readable star keys start at zero.
        QCOMPARE(state->ratings, (QMap<Stars, TriState>{{Stars::unrated, TriState::include}}));
        QCOMPARE(state->ratingSource, std::optional(RatingSource::discover));
        // An empty object stays a present but empty map, unlike null or a missing key.
        QCOMPARE(state->none, std::optional(QMap<QString, TriState>()));
        QVERIFY(state->isCleared() == false); // onlyNoYear
        QCOMPARE(state->added, std::optional(YearRange{2020, 2020}));
        QVERIFY(!state->released);
        QCOMPARE(state->includeNoYear, false);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFilterState)
#include "tst_filterstate.moc"
