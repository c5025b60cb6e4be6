// The MusicBrainz client against the web stand-in: title cleaning, the search expression and
// its encoding, the acceptance rules and confidence, spacing, 503 back-off, errors, cancel.

#include "carefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using Confidence = MusicBrainz::Confidence;
using Result = MusicBrainz::Result;
// Lets the data tables carry an optional Result in a column and QFETCH take it out again. The
// macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(std::optional<MusicBrainz::Result>)

namespace {

// Builds one element of the answer's "recordings" array. Score, date and disambiguation are taken
// as QJsonValue so that a row can pass the wrong JSON type on purpose, such as a score as text or
// a date as a number.
QJsonObject recording(const QString &title, QJsonValue score, QJsonValue date, const QString &credit = u"Artist"_s,
                      QJsonValue disambiguation = QJsonValue::Undefined)
{
    QJsonObject object{{u"title"_s, title}, {u"score"_s, score}, {u"first-release-date"_s, date},
                       {u"artist-credit"_s, QJsonArray{QJsonObject{{u"name"_s, credit}}}}};
    // Undefined means the key is left out altogether, which is a different case from a key with an
    // empty or wrongly typed value.
    if (!disambiguation.isUndefined())
        object.insert(u"disambiguation"_s, disambiguation);
    return object;
}

// Hands a made-up answer straight to the client's own evaluation, without network or clock. The
// title asked for is fixed to "Song", so a row decides by its recordings' titles which of them are
// exact matches.
std::optional<Result> resultOf(const QJsonArray &recordings, const QString &artist = u"Artist"_s)
{
    return MusicBrainz::resultFrom(QJsonDocument(QJsonObject{{u"recordings"_s, recordings}}), u"Song"_s, artist);
}

} // namespace

class TestMusicBrainz : public QObject
{
    Q_OBJECT
private slots:
    void cleanTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("round brackets") << u"Song (Remastered 2011)"_s << u"Song"_s;
        QTest::newRow("both kinds") << u"Song [Live] (Demo)"_s << u"Song"_s;
        QTest::newRow("dash tail") << u"Song - 2011 Remaster"_s << u"Song"_s;
        QTest::newRow("hyphen without blanks stays") << u"Jean-Luc"_s << u"Jean-Luc"_s;
        QTest::newRow("unclosed bracket stays") << u"Song (Part 1"_s << u"Song (Part 1"_s;
        // Removing "(b)" joins the blank before it to the blank after it, so two blanks remain
        // inside the title. The later "(d" has no closing bracket and is kept.
        QTest::newRow("blanks around a span stay") << u"A (b) C (d"_s << u"A  C (d"_s;
        // A span runs from an opening bracket to the first closing one. Here "(b (c)" goes, and "
        // d) e" remains with its stray bracket.
        QTest::newRow("not nested") << u"a (b (c) d) e"_s << u"a  d) e"_s;
        // Cleaning may leave nothing at all; the result is then an empty string, not the uncleaned
        // title.
        QTest::newRow("only brackets") << u"(Intro)"_s << QString();
        // Trimming takes tabs and blanks off the ends but stops at a line break, so the final
        // blank goes and the line break before it stays. QString::trimmed() would remove both.
        QTest::newRow("tabs trimmed, line breaks kept") << u"\tSong\n "_s << u"Song\n"_s;
    }
    void cleanTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, cleaned);
        QCOMPARE(MusicBrainz::cleanTitle(title), cleaned);
    }

    // A title cannot end the quoted phrase or add an operator, and every reserved character
    // reaches the service as it was: the stand-in reads back the very title and artist.
    void queryTextAndEncoding_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("expression");
        QTest::newRow("plain") << u"Song"_s << u"Artist"_s << u"recording:\"Song\" AND artist:\"Artist\""_s;
        QTest::newRow("double quote") << u"Say \"Hi\""_s << u"A"_s << u"recording:\"Say \\\"Hi\\\"\" AND artist:\"A\""_s;
        // The title is Back\" OR artist:"x. The backslash is doubled and the quote gets one of its
        // own, giving three backslashes in a row before the quote. If the quote alone were
        // escaped, the title's backslash would pair with the added one and the quote would close
        // the phrase.
        QTest::newRow("backslash before a quote") << u"Back\\\" OR artist:\"x"_s << u"A"_s
                                                  << u"recording:\"Back\\\\\\\" OR artist:\\\"x\" AND artist:\"A\""_s;
        QTest::newRow("plus, ampersand, colon") << u"1+1: A&B"_s << u"Salt + Light"_s
                                                << u"recording:\"1+1: A&B\" AND artist:\"Salt + Light\""_s;
        // Cleaning applies to the title alone: "(Live)" goes, while the artist keeps its brackets
        // and its outer blanks.
        QTest::newRow("artist neither cleaned nor trimmed") << u"Song (Live)"_s << u" The (Band) "_s
                                                            << u"recording:\"Song\" AND artist:\" The (Band) \""_s;
    }
    void queryTextAndEncoding()
    {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, expression);
        // The test cleans the title itself here, because searchExpression() takes it as given.
        // lookUp() below gets the raw title and must arrive at the same expression.
        QCOMPARE(MusicBrainz::searchExpression(MusicBrainz::cleanTitle(title), artist), expression);

        CareFixture f;
        f.run(f.client->lookUp(title, artist));
        QCOMPARE(f.module->requests().size(), 1);
        const WebRequest &request = f.module->requests().first();
        QCOMPARE(request.path, u"ws/2/recording/"_s);
        QCOMPARE(request.queryValue(u"query"_s), expression);
        QVERIFY(!request.rawQuery.contains('+')); // a plus is sent as %2B, a blank as %20
        // The three items are query, fmt and limit. An ampersand sent unencoded, as in "1+1: A&B",
        // would split the query and raise the count.
        QCOMPARE(QUrlQuery(QString::fromLatin1(request.rawQuery)).queryItems().size(), 3);
        QCOMPARE(request.queryValue(u"fmt"_s), u"json"_s);
        QCOMPARE(request.queryValue(u"limit"_s), u"100"_s);
        const auto parsed = MusicBrainzModule::parseQuery(expression);
        QVERIFY(parsed);
        QCOMPARE(parsed->first, MusicBrainz::cleanTitle(title));
        QCOMPARE(parsed->second, artist);
    }

    void userAgentNamesTheAppAndAContact()
    {
        CareFixture f;
        f.run(f.client->lookUp(u"Song"_s, u"Artist"_s));
        const QByteArray agent = f.module->requests().first().header("User-Agent");
        // The expected form is the app name, a slash and a version, then a contact with an @
        // between "( " and " )".
        QVERIFY(agent.startsWith("Tavorin/"));
        QVERIFY(agent.contains(" ( ") && agent.endsWith(" )") && agent.contains('@'));
        // The header as received must equal userAgent(), so the function's text is what really
        // goes out with a request.
        QCOMPARE(agent, MusicBrainz::userAgent());
    }

    void acceptance_data()
    {
        QTest::addColumn<QJsonArray>("recordings");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<std::optional<Result>>("result");
        // Shortens the expected value: year, confidence and, where there is one, the next later
        // year among the accepted recordings.
        const auto year = [](int y, Confidence c, std::optional<int> next = {}) { return std::optional(Result{y, c, next}); };
        const std::optional<Result> none;
        // One accepted recording gives a year but low confidence, even with an exact title, since
        // nothing else supports it. The score limit lies between this row and the next: 90 counts,
        // 89 does not.
        QTest::newRow("score 90 used") << QJsonArray{recording(u"Song"_s, 90, u"1975"_s)} << u"Artist"_s
                                       << year(1975, Confidence::low);
        QTest::newRow("score 89 not") << QJsonArray{recording(u"Song"_s, 89, u"1975"_s)} << u"Artist"_s << none;
        // The text "100" is not converted to a number, so the recording is dropped like one with
        // too low a score.
        QTest::newRow("score as text not") << QJsonArray{recording(u"Song"_s, u"100"_s, u"1975"_s)} << u"Artist"_s << none;
        // The year is read from the front of the date, so a month may follow. 1901 passes and 1900
        // in the next row does not.
        QTest::newRow("1901-05 used") << QJsonArray{recording(u"Song"_s, 100, u"1901-05"_s)} << u"Artist"_s
                                      << year(1901, Confidence::low);
        QTest::newRow("1900 not") << QJsonArray{recording(u"Song"_s, 100, u"1900"_s)} << u"Artist"_s << none;
        QTest::newRow("empty date not") << QJsonArray{recording(u"Song"_s, 100, u""_s)} << u"Artist"_s << none;
        QTest::newRow("198 not") << QJsonArray{recording(u"Song"_s, 100, u"198"_s)} << u"Artist"_s << none;
        QTest::newRow("19xx not") << QJsonArray{recording(u"Song"_s, 100, u"19xx"_s)} << u"Artist"_s << none;
        QTest::newRow("date of another type not") << QJsonArray{recording(u"Song"_s, 100, 1975)} << u"Artist"_s << none;
        QTest::newRow("live not") << QJsonArray{recording(u"Song"_s, 100, u"1975"_s, u"Artist"_s, u"Live"_s)}
                                  << u"Artist"_s << none;
        // The letters "live" are looked for anywhere in the disambiguation, so "delivery" is
        // refused as well.
        QTest::newRow("delivery not (substring)") << QJsonArray{recording(u"Song"_s, 100, u"1975"_s, u"Artist"_s, u"delivery"_s)}
                                                  << u"Artist"_s << none;
        // A disambiguation that is not text cannot contain "live", so the recording counts as if
        // it had none.
        QTest::newRow("disambiguation of another type passes")
            << QJsonArray{recording(u"Song"_s, 100, u"1975"_s, u"Artist"_s, 7)} << u"Artist"_s << year(1975, Confidence::low);
        // The artist "Kite & Paper" contains both credited names, yet there is no match: the names
        // are not tried one by one, and the ampersand is not supplied between them.
        QTest::newRow("credit of two names does not match an ampersand")
            << QJsonArray{QJsonObject{{u"title"_s, u"Song"_s}, {u"score"_s, 100}, {u"first-release-date"_s, u"1975"_s},
                                      {u"artist-credit"_s, QJsonArray{QJsonObject{{u"name"_s, u"Kite"_s}},
                                                                      QJsonObject{{u"name"_s, u"Paper"_s}}}}}}
            << u"Kite & Paper"_s << none;
        QTest::newRow("ampersand credit matches") << QJsonArray{recording(u"Song"_s, 100, u"1975"_s, u"Kite & Paper"_s)}
                                                  << u"Kite & Paper"_s << year(1975, Confidence::low);
        // Containment is accepted in both directions: the credit may hold more than the artist, as
        // here, or the artist more than the credit, as in the next row.
        QTest::newRow("credit holds the artist") << QJsonArray{recording(u"Song"_s, 100, u"1975"_s, u"The Lanterns feat. Guest"_s)}
                                                 << u"The Lanterns"_s << year(1975, Confidence::low);
        QTest::newRow("artist holds the credit") << QJsonArray{recording(u"Song"_s, 100, u"1975"_s, u"The Lanterns"_s)}
                                                 << u"The Lanterns Live Band"_s << year(1975, Confidence::low);
        // An empty string is contained in every string, so a missing credit needs its own refusal
        // or it would match whatever artist was asked for.
        QTest::newRow("no credit does not match an artist")
            << QJsonArray{QJsonObject{{u"title"_s, u"Song"_s}, {u"score"_s, 100}, {u"first-release-date"_s, u"1975"_s}}}
            << u"Artist"_s << none;
        // The reverse case is allowed: with no artist to compare, the credit does not restrict the
        // match.
        QTest::newRow("empty artist: any credit") << QJsonArray{recording(u"Song"_s, 100, u"1975"_s, u"Someone"_s)} << QString()
                                                  << year(1975, Confidence::low);
        // The title comparison ignores case, so "song" is a second exact title. Two of them in the
        // earliest year, 1975, make the confidence high; no later year exists, so next stays
        // empty.
        QTest::newRow("two exact 1975: high") << QJsonArray{recording(u"Song"_s, 100, u"1975"_s), recording(u"song"_s, 95, u"1975-02"_s)}
                                              << u"Artist"_s << year(1975, Confidence::high);
        // The next year is 1977, two years on, which still gives medium. It counts although its
        // title is not the one asked for.
        QTest::newRow("one exact and 1977: medium")
            << QJsonArray{recording(u"Song"_s, 100, u"1975"_s), recording(u"Other"_s, 95, u"1977"_s)} << u"Artist"_s
            << year(1975, Confidence::medium, 1977);
        // With the next year three years on, in 1978, the confidence falls to low. The second
        // exact title does not help because it is not in the earliest year.
        QTest::newRow("one exact and 1978: low")
            << QJsonArray{recording(u"Song"_s, 100, u"1975"_s), recording(u"Song"_s, 95, u"1978"_s)} << u"Artist"_s
            << year(1975, Confidence::low, 1978);
        // The earliest year wins even when its title differs: 1974 comes from "Other". Without an
        // exact title in that year the confidence is low, although 1975 is only one year later.
        QTest::newRow("earliest has another title")
            << QJsonArray{recording(u"Song (Edit)"_s, 100, u"1975"_s), recording(u"Other"_s, 95, u"1974"_s)} << u"Artist"_s
            << year(1974, Confidence::low, 1975);
        // The first recording would be accepted alone, but the number 3 beside it makes the whole
        // array unusable, not just that element.
        QTest::newRow("an element that is no object: no recordings")
            << QJsonArray{recording(u"Song"_s, 100, u"1975"_s), 3} << u"Artist"_s << none;
    }
    void acceptance()
    {
        QFETCH(QJsonArray, recordings);
        QFETCH(QString, artist);
        QFETCH(std::optional<Result>, result);
        QCOMPARE(resultOf(recordings, artist), result);
    }

    void confidenceRawValues()
    {
        QCOMPARE(MusicBrainz::toRaw(Confidence::medium), u"Medium"_s);
        QCOMPARE(MusicBrainz::confidenceFromRaw(u"High"), Confidence::high);
        // Reading the stored text is case-sensitive: "high" gives no value, and it is not replaced
        // by a default.
        QVERIFY(!MusicBrainz::confidenceFromRaw(u"high"));
        // Code may compare confidences with <, so the order of the enumerators matters and has to
        // run from low to high.
        QVERIFY(Confidence::low < Confidence::medium && Confidence::medium < Confidence::high);
    }

    // The stand-in's own answer for a song, through the whole client.
    void answerFromTheStandIn()
    {
        CareFixture f;
        f.module->setRecordings(u"Harbour Lights"_s, u"The Night Owls"_s,
                                {{u"Harbour Lights"_s, 100, u"1971-03-02"_s, {}, {u"The Night Owls"_s}},
                                 {u"Harbour Lights"_s, 98, u"1971"_s, {}, {u"The Night Owls"_s}},
                                 {u"Harbour Lights"_s, 100, u"1969"_s, u"live at the Arena"_s, {u"The Night Owls"_s}},
                                 {u"Harbour Lights"_s, 96, u"1972"_s, {}, {u"The Night Owls"_s}}});
        // The bracketed part is cleaned off before the request, which is why the recordings
        // entered for "Harbour Lights" are found. The 1969 one is dropped as live, the two exact
        // titles from 1971 give high, and 1972 is the next year.
        QCOMPARE(f.run(f.client->lookUp(u"Harbour Lights (2011 Remaster)"_s, u"The Night Owls"_s)),
                 std::optional(Result{1971, Confidence::high, 1972}));
        QCOMPARE(f.run(f.client->lookUp(u"Unknown"_s, u"Nobody"_s)), std::nullopt);
    }

    // Requests start 1.1 s apart: a second look-up 0.3 s after the first waits 0.8 s; one
    // 2 s later does not wait. The stand-in refuses nothing.
    void spacing()
    {
        CareFixture f;
        f.run(f.client->lookUp(u"A"_s, u"X"_s));
        f.clock.advance(300);
        f.run(f.client->lookUp(u"B"_s, u"X"_s));
        f.clock.advance(2000);
        f.run(f.client->lookUp(u"C"_s, u"X"_s));
        // The second request goes out at 300 + 800 = 1100. The third look-up begins at 1100 + 2000
        // = 3100, when the spacing has already passed.
        QCOMPARE(f.requestTimes(), (QList<qint64>{0, 1100, 3100}));
    }

    // Overlapping look-ups keep the spacing between them too.
    void overlappingLookUpsAreSpaced()
    {
        CareFixture f;
        f.module->setRateLimited(false); // time may jump while the first request is on its way
        // The lambda has a name because a coroutine lambda keeps its captures in the lambda
        // object; it must outlive the task that f.run() drives. A QCoro task starts when it is
        // called, so both look-ups are under way before the first co_await.
        auto both = [&]() -> QCoro::Task<> {
            auto first = f.client->lookUp(u"A"_s, u"X"_s);
            auto second = f.client->lookUp(u"B"_s, u"X"_s);
            co_await first;
            co_await second;
        };
        f.run(both());
        QCOMPARE(f.requestTimes().size(), 2);
        // This is a lower bound rather than an exact time, since the clock may move on while the
        // first request is still unanswered.
        QVERIFY(f.requestTimes().last() >= MusicBrainz::spacingMs);
    }

    // 503 is waited out 3 seconds at a time, then the look-up starts again.
    void busyIsWaitedOut()
    {
        CareFixture f;
        f.answer(u"Song"_s, u"Artist"_s, 1980);
        f.module->setFailure(MusicBrainzModule::Failure::busy, 2);
        QCOMPARE(f.run(f.client->lookUp(u"Song"_s, u"Artist"_s)), std::optional(Result{1980, Confidence::high, {}}));
        // Two answers are 503, so the third request at 2 x 3000 brings the result. The 3-second
        // wait already exceeds the spacing, and no further 1.1 seconds are added.
        QCOMPARE(f.requestTimes(), (QList<qint64>{0, 3000, 6000}));
    }

    // The stand-in's own 503 for a client that asks too fast, seen by a second client.
    void standInRefusesRequestsTooClose()
    {
        CareFixture f;
        // The second client shares the clock and the server but keeps its own record of when it
        // last asked. It therefore sends at 500 without waiting, is refused, and tries again 3000
        // later, at 3500.
        MusicBrainz other(ServiceEndpoints::forStandIn(f.standIn->baseUrl()).musicbrainz(), &f.clock);
        f.run(f.client->lookUp(u"A"_s, u"X"_s));
        f.clock.advance(500);
        f.run(other.lookUp(u"B"_s, u"X"_s));
        QCOMPARE(f.requestTimes(), (QList<qint64>{0, 500, 3500}));
    }

    void busyWaitsAreBounded()
    {
        CareFixture f;
        f.module->setFailure(MusicBrainzModule::Failure::busy, -1);
        try {
            f.run(f.client->lookUp(u"Song"_s, u"Artist"_s));
            QFAIL("a lasting 503 must fail");
        } catch (const MusicBrainzError &error) {
            QCOMPARE(error.kind(), MusicBrainzError::Kind::busy);
        }
        // The count is the first request plus one after each permitted wait.
        QCOMPARE(f.module->requests().size(), MusicBrainz::maxBusyWaits + 1);
    }

    void failures_data()
    {
        QTest::addColumn<MusicBrainzModule::Failure>("failure");
        QTest::addColumn<MusicBrainzError::Kind>("kind");
        // An empty result means that the service knows no match. A server error must arrive as an
        // exception instead, or a caller would take the song as settled.
        QTest::newRow("500 is an error, not 'no match'") << MusicBrainzModule::Failure::serverError << MusicBrainzError::Kind::status;
        // The body is readable JSON here; the HTTP status decides first, so the kind is status and
        // not an empty result.
        QTest::newRow("400 with a JSON error object") << MusicBrainzModule::Failure::errorJSON << MusicBrainzError::Kind::status;
        QTest::newRow("HTML page") << MusicBrainzModule::Failure::notJSON << MusicBrainzError::Kind::notJSON;
    }
    void failures()
    {
        QFETCH(MusicBrainzModule::Failure, failure);
        QFETCH(MusicBrainzError::Kind, kind);
        CareFixture f;
        f.module->setFailure(failure);
        try {
            f.run(f.client->lookUp(u"Song"_s, u"Artist"_s));
            QFAIL("the look-up must fail");
        } catch (const MusicBrainzError &error) {
            QCOMPARE(error.kind(), kind);
            // The error text must not carry the host that was asked.
            QVERIFY(!error.description().contains(f.standIn->baseUrl().host()));
        }
    }

    void transportFailureNamesNoAddress()
    {
        CareFixture f;
        const QUrl base = ServiceEndpoints::forStandIn(f.standIn->baseUrl()).musicbrainz();
        f.standIn.reset(); // nothing listens there any more
        MusicBrainz client(base, &f.clock);
        try {
            f.run(client.lookUp(u"Song"_s, u"Artist"_s));
            QFAIL("the look-up must fail");
        } catch (const MusicBrainzError &error) {
            QCOMPARE(error.kind(), MusicBrainzError::Kind::transport);
            QVERIFY(!error.description().contains(u"127.0.0.1"_s));
        }
    }

    // A cancelled look-up ends after its wait without sending anything.
    void cancelDuringSpacing()
    {
        CareFixture f;
        // This first look-up makes the next one wait for its turn; without it the second could
        // send at once and there would be no wait to cancel.
        f.run(f.client->lookUp(u"A"_s, u"X"_s));
        MusicBrainz::Cancellation cancel;
        auto lookUp = f.client->lookUp(u"B"_s, u"X"_s, cancel);
        cancel.cancel();
        try {
            // A QCoro task can be moved but not copied, so the look-up that is already running is
            // handed over to run().
            f.run(std::move(lookUp));
            QFAIL("a cancelled look-up must fail");
        } catch (const MusicBrainzError &error) {
            QCOMPARE(error.kind(), MusicBrainzError::Kind::cancelled);
        }
        // The one request belongs to the first look-up.
        QCOMPARE(f.module->requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMusicBrainz)
#include "tst_musicbrainz.moc"
