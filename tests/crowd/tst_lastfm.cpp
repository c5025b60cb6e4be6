#include "crowdfixture.h"
#include "lastfmerror.h"
#include "weberror.h"

// Needs the session wrapper's keyring: the client reads its key from there.
class TestLastFm : public QObject
{
    Q_OBJECT
private:
    // Every test reaches the client, clock and service through this. It is replaced per test and
    // per data row, so a cached key, a set failure or recorded requests can't carry over.
    std::unique_ptr<CrowdFixture> f;

    // Takes the task by move, as a task has a single owner, and waits with the fixture's clock,
    // the same one the timing tests read. An exception from the task leaves here, which failure()
    // relies on.
    template<class T>
    T run(QCoro::Task<T> task) { return awaitTask(std::move(task), f->clock); }

    // The error the task throws, as the text a person would see, and its kind.
    template<class T>
    QString failure(QCoro::Task<T> task)
    {
        // The task was created before this method was entered, so what is caught here is an error
        // that comes out while the task is awaited. Exceptions not derived from Error pass through
        // and fail the test.
        try {
            run(std::move(task));
        } catch (const Error &error) {
            return error.description();
        }
        // A task that succeeds gives this marker, which equals none of the expected error texts,
        // so a comparison fails when nothing was thrown.
        return QStringLiteral("<no error>");
    }

private slots:
    void init()
    {
        // The fixture must exist before a key can be stored. Called without an argument,
        // storeKey() saves goodKey, the key later seen in the requests.
        f = std::make_unique<CrowdFixture>();
        f->storeKey();
    }
    // Qt Test calls this after a failed test too, so the next one still starts afresh.
    void cleanup() { f.reset(); }

    void readsTheSongsNumbersTagsAndArtist()
    {
        const WebSong &song = f->song(0);
        const auto facts = f->lastfmModule->facts(song);
        const auto numbers = run(f->lastfm->trackInfo(song.artist, song.name));
        // QVERIFY leaves the test function on failure, so the empty optional is never dereferenced
        // below.
        QVERIFY(numbers);
        QCOMPARE(numbers->listeners, facts.listeners);
        QCOMPARE(numbers->playcount, facts.playcount);
        // The artist goes out in capitals and the tags must still be found: the lookup does not
        // depend on case.
        const LastFm::TagMap tags = run(f->lastfm->trackTags(song.artist.toUpper(), song.name));
        QCOMPARE(tags.value(QStringLiteral("rock")), 100);
        const auto artist = run(f->lastfm->artistInfo(song.artist));
        QVERIFY(artist && artist->topPlays > 0);
        QVERIFY(artist->tags.contains(QStringLiteral("rock")));
        const auto similar = run(f->lastfm->similarTracks(song.artist, song.name, 3));
        QVERIFY(!similar.isEmpty());
        // The plus in an artist's name reaches the service as a plus.
        QVERIFY(run(f->lastfm->trackInfo(QStringLiteral("Salt + Light"), QStringLiteral("Salt"))));
        // Looks at the raw query, as a decoded one would hide the difference: a bare plus in a
        // query is commonly read as a space, so it has to travel as %2B.
        QVERIFY(f->lastfmModule->requests().last().rawQuery.contains("Salt%20%2B%20Light"));
    }

    // Requests keep at least 250 ms between them. With the first at time t, the second goes at t +
    // 250; the clock then moves on by 1000, so the third goes at t + 1250 with nothing left to
    // wait for.
    void requestsMadeOneAfterAnotherAreSpaced()
    {
        const WebSong &song = f->song(0);
        run(f->lastfm->trackInfo(song.artist, song.name));
        run(f->lastfm->trackInfo(song.artist, song.name));
        f->clock.advance(1000);
        run(f->lastfm->trackTags(song.artist, song.name));
        const auto &seen = f->lastfmModule->requests();
        // Checked before the entries are indexed, since a shorter list would be read past its end.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[1].atMs - seen[0].atMs, 250); // the first went at once, the second waited
        QCOMPARE(seen[2].atMs - seen[1].atMs, 1000); // time had passed: no wait
        QCOMPARE(seen[0].header("user-agent").contains("goodKey"), false);
    }

    void noKeyThrowsBeforeAnythingIsSent()
    {
        f->removeKey();
        // Emptying the keyring is not enough by itself: a client that has already read a key goes
        // on using its own copy until told to forget it.
        f->lastfm->forgetKey();
        QCOMPARE(failure(f->lastfm->trackInfo(QStringLiteral("a"), QStringLiteral("b"))),
                 QStringLiteral("No Last.fm API key yet. Add one in Settings › Accounts"));
        QVERIFY(f->lastfmModule->requests().isEmpty());
        // A key saved now is found by the next call without a restart.
        f->storeKey();
        // There is no forgetKey() before this call, so a failed lookup must not be remembered;
        // only a key that was found is cached.
        QVERIFY(run(f->lastfm->trackInfo(f->song(0).artist, f->song(0).name)));
    }

    void aClientThatGoesWhileReadingItsKeyEndsTheCallCancelled()
    {
        f->lastfm->forgetKey(); // the next call waits on the keyring
        // A QCoro task starts running when it is called, so it is already under way here. Keeping
        // it in a variable lets the client be destroyed before the task is awaited.
        QCoro::Task<std::optional<LastFm::TrackNumbers>> task = f->lastfm->trackInfo(f->song(0).artist, f->song(0).name);
        // The coroutine now outlives its client. When it resumes it must notice this before using
        // any member, and end with the cancelled error instead of sending the request.
        f->lastfm.reset();
        QCOMPARE(failure(std::move(task)), WebReply::describe(WebReply::ErrorKind::cancelled));
        QVERIFY(f->lastfmModule->requests().isEmpty());
    }

    // The keyring is read once and the key kept, so the second request still carries goodKey
    // although another key is stored by then. Code that changes the stored key has to call
    // forgetKey() for the change to take effect.
    void aCachedKeyStaysUntilForgotten()
    {
        run(f->lastfm->trackInfo(f->song(0).artist, f->song(0).name));
        f->storeKey(QStringLiteral("ffffffffffffffffffffffffffffffff"));
        run(f->lastfm->trackInfo(f->song(0).artist, f->song(0).name));
        QCOMPARE(f->lastfmModule->requests().last().queryValue(QStringLiteral("api_key")), QString::fromLatin1(CrowdFixture::goodKey));
        f->lastfm->forgetKey();
        run(f->lastfm->trackInfo(f->song(0).artist, f->song(0).name));
        QCOMPARE(f->lastfmModule->requests().last().queryValue(QStringLiteral("api_key")), QStringLiteral("ffffffffffffffffffffffffffffffff"));
    }

    void theRateLimitIsWaitedOutThenGivenUp()
    {
        const WebSong &song = f->song(0);
        // The second argument is how many requests fail: 1 refuses only the next one, -1 refuses
        // all until it is set again.
        f->lastfmModule->setFailure(LastFmModule::Failure::rateLimit, 1);
        const qint64 start = f->clock.monotonicMs();
        QVERIFY(run(f->lastfm->trackInfo(song.artist, song.name)));
        QVERIFY(f->clock.monotonicMs() - start >= LastFm::rateLimitPauseMs);
        // The refused request and its repeat, which succeeds.
        QCOMPARE(f->lastfmModule->requests().size(), 2);

        // Past the bound the rate limit is reported, not waited for forever.
        f->lastfmModule->clearRequests();
        // The requests were cleared just before, so the count below covers this call alone.
        f->lastfmModule->setFailure(LastFmModule::Failure::rateLimit, -1);
        QVERIFY(failure(f->lastfm->trackInfo(song.artist, song.name)).startsWith(QStringLiteral("Last.fm error 29: ")));
        // The first attempt plus rateLimitRepeats repeats, after which the service's error is
        // thrown.
        QCOMPARE(f->lastfmModule->requests().size(), LastFm::rateLimitRepeats + 1);
    }

    // An unknown song or artist is an ordinary answer and not an error: single results come back
    // as an empty optional, lists and tag maps come back empty. The failure is set to -1 because
    // four calls in a row must meet it.
    void notFoundGivesEmptyResults()
    {
        f->lastfmModule->setFailure(LastFmModule::Failure::notFound, -1);
        QCOMPARE(run(f->lastfm->trackInfo(QStringLiteral("a"), QStringLiteral("b"))), std::nullopt);
        QVERIFY(run(f->lastfm->similarTracks(QStringLiteral("a"), QStringLiteral("b"), 5)).isEmpty());
        QVERIFY(run(f->lastfm->trackTags(QStringLiteral("a"), QStringLiteral("b"))).isEmpty());
        QCOMPARE(run(f->lastfm->artistInfo(QStringLiteral("a"))), std::nullopt);
    }

    void failuresAreReportedInOwnWords_data()
    {
        // The enum travels as an int, a type Qt Test can store without further declarations, and
        // is cast back in the test.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalid key") << int(LastFmModule::Failure::invalidKey)
                                     << QStringLiteral("Last.fm error 10: Invalid API key - You must be granted a valid key by last.fm");
        QTest::newRow("service error") << int(LastFmModule::Failure::serviceError)
                                       << QStringLiteral("Last.fm error 8: Operation failed - Most likely the backend service failed. Please try again.");
        // A page that isn't JSON has no error number or message to quote, so this row and the next
        // expect the general unreadable text.
        QTest::newRow("html page") << int(LastFmModule::Failure::notJson) << WebError::unreadable().description();
        QTest::newRow("503 page") << int(LastFmModule::Failure::status503) << WebError::unreadable().description();
    }
    void failuresAreReportedInOwnWords()
    {
        QFETCH(int, failure);
        QFETCH(QString, text);
        // Failing just once also shows that these errors are not repeated: a second attempt would
        // succeed and the text would be the no-error marker.
        f->lastfmModule->setFailure(LastFmModule::Failure(failure), 1);
        // QFETCH declares a local variable named failure that hides the method, hence the explicit
        // this.
        const QString said = this->failure(f->lastfm->trackInfo(f->song(0).artist, f->song(0).name));
        QCOMPARE(said, text);
        QVERIFY(!said.contains(QString::fromLatin1(CrowdFixture::goodKey)));
    }

    void aDeadServiceNeverShowsTheKey()
    {
        // Takes the service away, so the request fails in the network layer. The key is part of
        // the request's query, so an error text that quoted the request's address would show it.
        f->standIn.reset();
        const QString said = failure(f->lastfm->trackInfo(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(!said.isEmpty());
        QVERIFY(!said.contains(QString::fromLatin1(CrowdFixture::goodKey)));
        QVERIFY(!said.contains(QStringLiteral("127.0.0.1")));
    }

    void checksKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("failure"); // -1: none
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        using K = LastFm::KeyCheck::Kind;
        QTest::newRow("good key") << QString::fromLatin1(CrowdFixture::goodKey) << -1 << int(K::accepted) << QString();
        QTest::newRow("malformed key") << QStringLiteral("shared-secret") << -1 << int(K::rejected)
                                       << QStringLiteral("Invalid API key - You must be granted a valid key by last.fm");
        // When the service sends no message with the error, the client supplies this text, so a
        // rejection still has something to show.
        QTest::newRow("error 26 without message") << QString::fromLatin1(CrowdFixture::goodKey) << int(LastFmModule::Failure::suspendedKey)
                                                  << int(K::rejected) << QStringLiteral("Invalid API key");
        QTest::newRow("rate limit counts as accepted") << QString::fromLatin1(CrowdFixture::goodKey) << int(LastFmModule::Failure::rateLimit)
                                                       << int(K::accepted) << QString();
        // An unreadable answer says nothing about the key, so it is neither accepted nor rejected.
        QTest::newRow("html page") << QString::fromLatin1(CrowdFixture::goodKey) << int(LastFmModule::Failure::notJson)
                                   << int(K::unchecked) << WebError::unreadable().description();
    }
    void checksKeys()
    {
        QFETCH(QString, key);
        QFETCH(int, failure);
        QFETCH(int, kind);
        QFETCH(QString, message);
        if (failure >= 0)
            f->lastfmModule->setFailure(LastFmModule::Failure(failure), 1);
        // The key is passed in and need not be the stored one. Failures come back in the result's
        // kind and message instead of being thrown, so run() is enough here.
        const LastFm::KeyCheck check = run(f->lastfm->checkKey(key));
        QCOMPARE(int(check.kind), kind);
        QCOMPARE(check.message, message);
        // The check goes straight out: no spacing, no autocorrect.
        QVERIFY(!f->lastfmModule->requests().last().hasQueryItem(QStringLiteral("autocorrect")));
    }

    // The same outage makes trackInfo() throw; a key check reports it as unchecked, so a key isn't
    // called bad because the service is out of reach.
    void theCheckWithoutAServiceIsUnchecked()
    {
        f->standIn.reset();
        const LastFm::KeyCheck check = run(f->lastfm->checkKey(QString::fromLatin1(CrowdFixture::goodKey)));
        QCOMPARE(check.kind, LastFm::KeyCheck::Kind::unchecked);
        QVERIFY(!check.message.contains(QString::fromLatin1(CrowdFixture::goodKey)));
    }

    void keysAreStoredExactlyAndReplacedInPlace()
    {
        // The spaces at both ends must survive, so neither storing nor reading may trim the key.
        f->storeKey(QStringLiteral(" spaced key "));
        QCOMPARE(run(f->lastfm->storedKey()), std::optional<QString>(QStringLiteral(" spaced key ")));
        f->storeKey(QStringLiteral("second"));
        // The new key shows without a forgetKey() in between: storedKey() does not answer from an
        // earlier reading.
        QCOMPARE(run(f->lastfm->storedKey()), std::optional<QString>(QStringLiteral("second")));
        f->removeKey();
        f->removeKey(); // nothing to remove: no failure
        QCOMPARE(run(f->lastfm->storedKey()), std::nullopt);
    }

    void songPages_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        // An unencoded slash would split the artist into two path segments. Spaces become a plus,
        // so a real plus has to be encoded as %2B, as in the next row.
        QTest::newRow("slash") << QStringLiteral("Sun/Moon") << QStringLiteral("Blue Sky")
                               << QStringLiteral("https://www.last.fm/music/Sun%2FMoon/_/Blue+Sky");
        QTest::newRow("plus") << QStringLiteral("Salt + Light") << QStringLiteral("Tide")
                              << QStringLiteral("https://www.last.fm/music/Salt+%2B+Light/_/Tide");
        QTest::newRow("letters of any script") << QStringLiteral("Björk") << QStringLiteral("ビョーク")
                                               << QStringLiteral("https://www.last.fm/music/Bj%C3%B6rk/_/%E3%83%93%E3%83%A7%E3%83%BC%E3%82%AF");
        QTest::newRow("empty title") << QStringLiteral("A") << QString() << QString();
        // A lone surrogate has no valid UTF-8 form, so no address can be built; like the empty
        // title, it gives no page.
        QTest::newRow("broken text") << QStringLiteral("A") << QString(QChar(0xD800)) << QString();
    }
    void songPages()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, url);
        const auto page = LastFm::songURL(artist, title);
        // toEncoded() keeps the percent escapes that the rows spell out. A missing page is
        // compared as an empty string.
        QCOMPARE(page ? QString::fromLatin1(page->toEncoded()) : QString(), url);
    }

    // Three readers of the same value: integerFromText() takes text only, integerOrText() takes
    // JSON numbers as well, and decimalOrText() also takes fractions and negative values. Whatever
    // a reader can't use becomes 0.
    void answerNumbers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("fromText");
        QTest::addColumn<qint64>("integerOrText");
        QTest::addColumn<double>("decimal");
        QTest::newRow("text") << QJsonValue(QStringLiteral("1234")) << qint64(1234) << qint64(1234) << 1234.0;
        QTest::newRow("signed text") << QJsonValue(QStringLiteral("+5")) << qint64(5) << qint64(5) << 5.0;
        // Here the two integer readers part: the text-only one gives 0 for a real JSON number.
        QTest::newRow("json number") << QJsonValue(77) << qint64(0) << qint64(77) << 77.0;
        QTest::newRow("decimal text") << QJsonValue(QStringLiteral("0.75")) << qint64(0) << qint64(0) << 0.75;
        // The whole text must be a number; leading digits are not picked out, so this is 0 and not
        // 12.
        QTest::newRow("words") << QJsonValue(QStringLiteral("12 plays")) << qint64(0) << qint64(0) << 0.0;
        // Counts are never below zero: a negative one is unreadable, as are counts past 64 bits.
        QTest::newRow("negative text") << QJsonValue(QStringLiteral("-5")) << qint64(0) << qint64(0) << -5.0;
        QTest::newRow("negative json number") << QJsonValue(-120) << qint64(0) << qint64(0) << -120.0;
        QTest::newRow("minus zero") << QJsonValue(QStringLiteral("-0")) << qint64(0) << qint64(0) << 0.0;
        // Above the largest qint64, about 9.2e18, so the integer readers give 0 where the decimal
        // one still holds the value.
        QTest::newRow("huge text") << QJsonValue(QStringLiteral("99999999999999999999")) << qint64(0) << qint64(0) << 1e20;
        QTest::newRow("huge json number") << QJsonValue(1e30) << qint64(0) << qint64(0) << 1e30;
        QTest::newRow("hexadecimal") << QJsonValue(QStringLiteral("0x1F")) << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("missing") << QJsonValue() << qint64(0) << qint64(0) << 0.0;
    }
    void answerNumbers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, fromText);
        QFETCH(qint64, integerOrText);
        QFETCH(double, decimal);
        QCOMPARE(LastFm::integerFromText(value), fromText);
        QCOMPARE(LastFm::integerOrText(value), integerOrText);
        // QCOMPARE compares doubles with a relative tolerance, which suits 1e20 and 1e30; an
        // expected 0.0 still needs an exact zero.
        QCOMPARE(LastFm::decimalOrText(value), decimal);
    }

    void tagListsKeepThirtyLowercasedLargestCounts()
    {
        // Two spellings of one tag, the smaller count second and given as text, so simply
        // overwriting would leave 50. The third entry has no name and is dropped.
        QJsonArray tags{QJsonObject{{QStringLiteral("name"), QStringLiteral("Rock")}, {QStringLiteral("count"), 100}},
                        QJsonObject{{QStringLiteral("name"), QStringLiteral("rock")}, {QStringLiteral("count"), QStringLiteral("50")}},
                        QJsonObject{{QStringLiteral("count"), 5}}};
        // Brings the list to 43 entries, more than the 30 that are read.
        for (int i = 0; i < 40; ++i)
            tags.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("t%1").arg(i)}, {QStringLiteral("count"), 1}});
        const LastFm::TagMap map = LastFm::tagList({{QStringLiteral("toptags"), QJsonObject{{QStringLiteral("tag"), tags}}}});
        QCOMPARE(map.value(QStringLiteral("rock")), 100);
        // The limit counts entries read, not tags kept: after the first three, t0 to t26 fill the
        // remaining 27 places, and the two rocks share one key, which makes 28.
        QCOMPARE(map.size(), 1 + 27); // 30 entries read: two rocks, one without a name
    }
};

// Starts the tests with a QCoreApplication, so there is an event loop but no display is needed.
// The moc file is included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestLastFm)
#include "tst_lastfm.moc"
