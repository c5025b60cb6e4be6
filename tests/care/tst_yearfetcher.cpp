// The original-year fetcher against the MusicBrainz stand-in: a batch with auto-save and
// review items, failures, pause and resume, the log, and where a saved year is marked.

#include "carefixture.h"
#include "originalyearfetcher.h"

using namespace Qt::StringLiterals;
using Item = OriginalYearFetcher::Item;
using State = OriginalYearFetcher::State;
using Confidence = MusicBrainz::Confidence;

namespace {

// Makes the same track for the same number, so tests call it again to get the expected id or
// title. The id is the number as 16 hexadecimal digits in capitals, while the title has it in
// decimal: song(10) has an id ending in 0A and the title "Song 10".
Track song(int index, std::optional<int> year = std::nullopt)
{
    Track track;
    track.id = u"%1"_s.arg(index, 16, 16, QLatin1Char('0')).toUpper();
    track.title = u"Song %1"_s.arg(index);
    track.artist = u"Artist"_s;
    track.year = year;
    return track;
}

// Numbers run from 1, so the third track of the list is song(3).
QList<Track> songs(int count)
{
    QList<Track> list;
    for (int i = 1; i <= count; ++i)
        list.append(song(i));
    return list;
}

// The log lines without their time of day.
QStringList texts(const QStringList &log)
{
    // The time ends at the first double blank and the text follows it. The lines must have that
    // separator: without it indexOf() gives -1, and the cut at -1 + 2 would take off the first
    // character.
    QStringList out;
    for (const QString &line : log)
        out.append(line.mid(line.indexOf(u"  "_s) + 2));
    return out;
}

} // namespace

class TestYearFetcher : public QObject
{
    Q_OBJECT

    std::unique_ptr<CareFixture> f;
    // Holds plain pointers to the fixture's client and clock. It is therefore declared after the
    // fixture and reset before it in cleanup().
    std::unique_ptr<OriginalYearFetcher> fetcher;
    QList<QPair<QString, int>> saves; // what the save function was asked
    // What the fake save reports: the name of the field the year went to, or nothing for a save
    // that failed.
    std::optional<QString> saveAnswer = u"Year"_s;

    // The answer is read when the fetcher calls the function, not when the function is made, so a
    // test can change saveAnswer beforehand. The coroutine finishes without suspending, so it does
    // not depend on the lambda after its call returns.
    OriginalYearFetcher::SaveFunction saveFunction()
    {
        return [this](Track track, int year) -> QCoro::Task<std::optional<QString>> {
            saves.append({track.id, year});
            co_return saveAnswer;
        };
    }
    // Returns as soon as the state is no longer running, so a paused run would end it as well as a
    // finished one.
    void runToEnd()
    {
        f->runUntil([this] { return fetcher->state() != State::running; });
    }

private slots:
    void init()
    {
        f = std::make_unique<CareFixture>();
        fetcher = std::make_unique<OriginalYearFetcher>();
        fetcher->setClient(f->client.get());
        fetcher->setClock(&f->clock);
        // Qt Test uses one object for all test functions and rows, so what an earlier one recorded
        // or changed has to be put back here.
        saves.clear();
        saveAnswer = u"Year"_s;
    }
    void cleanup()
    {
        fetcher.reset();
        f.reset();
    }

    void findingsOfOneRun_data()
    {
        QTest::addColumn<std::optional<int>>("year");
        QTest::addColumn<QList<CareFixture::Recording>>("recordings");
        QTest::addColumn<bool>("autoSave");
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<QStringList>("log");
        const Track s = song(1);
        // Two exact titles in 1969 give high confidence, which is what the fetcher needs to save
        // without asking; 1972 is the next year.
        const QList<CareFixture::Recording> sure{{s.title, 100, u"1969"_s, {}, {s.artist}}, {s.title, 99, u"1969"_s, {}, {s.artist}},
                                                 {s.title, 99, u"1972"_s, {}, {s.artist}}};
        // One exact title in 1983 and another song one year later give medium.
        const QList<CareFixture::Recording> medium{{s.title, 100, u"1983"_s, {}, {s.artist}}, {u"Other"_s, 99, u"1984"_s, {}, {s.artist}}};
        // The two markers are filled in by the rows: arg(1).arg(0) reads "1 saved, 0 to check".
        const QString done = u"Done: 1 song looked up, %1 saved, %2 to check."_s;
        // After the artist an item holds the track's present year, the year found, where it was
        // saved, whether it was sure, the confidence and the next year. In a saved item the next
        // year is empty, although 1972 was found.
        QTest::newRow("sure, saved")
            << std::optional<int>() << sure << true
            << QList<Item>{{s.id, s.title, s.artist, std::nullopt, 1969, u"Year"_s, true, Confidence::high, std::nullopt}}
            << QStringList{done.arg(1).arg(0)};
        // The same finding with auto-save off becomes an item to check. It is not marked sure, and
        // it keeps 1972 for whoever decides.
        QTest::newRow("sure, auto-save off")
            << std::optional<int>() << sure << false
            << QList<Item>{{s.id, s.title, s.artist, std::nullopt, 1969, std::nullopt, false, Confidence::high, 1972}}
            << QStringList{done.arg(0).arg(1)};
        // The track already has 1969. A found year is of use only if it is earlier, so there is
        // neither an item nor a save, but the song counts as looked up.
        QTest::newRow("same or later than Year: nothing") << std::optional<int>(1969) << sure << true << QList<Item>{}
                                                          << QStringList{done.arg(0).arg(0)};
        // 1983 is earlier than 2005 and so worth an item, but medium is not enough for a save even
        // with auto-save on.
        QTest::newRow("medium: kept for review")
            << std::optional<int>(2005) << medium << true
            << QList<Item>{{s.id, s.title, s.artist, 2005, 1983, std::nullopt, false, Confidence::medium, 1984}}
            << QStringList{done.arg(0).arg(1)};
        QTest::newRow("no dated match") << std::optional<int>() << QList<CareFixture::Recording>{} << true << QList<Item>{}
                                        << QStringList{u"No dated match: Song 1 \u00b7 Artist"_s, done.arg(0).arg(0)};
    }
    void findingsOfOneRun()
    {
        QFETCH(std::optional<int>, year);
        QFETCH(QList<CareFixture::Recording>, recordings);
        QFETCH(bool, autoSave);
        QFETCH(QList<Item>, items);
        QFETCH(QStringList, log);
        f->module->setRecordings(song(1).title, song(1).artist, recordings);
        fetcher->start({song(1, year)}, autoSave, saveFunction());
        // start() returns while the look-up is still under way; the loop goes on once events are
        // processed.
        QCOMPARE(fetcher->state(), State::running);
        runToEnd();
        QCOMPARE(fetcher->state(), State::finished);
        QCOMPARE(fetcher->items(), items);
        QCOMPARE(texts(fetcher->log()), log);
        // A song is checked once its look-up has been answered, even if the answer held no match
        // or no earlier year.
        QVERIFY(fetcher->checked().contains(song(1).id));
        QCOMPARE(fetcher->done(), 1);
        // In these rows a sure item is one that was saved, so the save function must have been
        // called once for it and not at all otherwise.
        QCOMPARE(saves.size(), autoSave && !items.isEmpty() && items.first().sure ? 1 : 0);
    }

    // A sure year whose save failed stays as a review item instead of being lost.
    void aFailedSaveKeepsAReviewItem()
    {
        f->answer(song(1).title, song(1).artist, 1969);
        saveAnswer.reset();
        fetcher->start({song(1)}, true, saveFunction());
        runToEnd();
        // The save was tried once and not repeated. The item below keeps the high confidence but
        // is neither sure nor saved anywhere.
        QCOMPARE(saves.size(), 1);
        QCOMPARE(fetcher->items(),
                 (QList<Item>{{song(1).id, song(1).title, u"Artist"_s, std::nullopt, 1969, std::nullopt, false, Confidence::high, std::nullopt}}));
    }

    // A failure costs that song only; it is not checked, so a later run tries it again.
    void aFailureIsLoggedAndTheRunGoesOn()
    {
        f->answer(song(2).title, song(2).artist, 1970);
        // One failure is set, and the queue is worked in order, so it hits song 1 while song 2
        // gets its normal answer.
        f->module->setFailure(MusicBrainzModule::Failure::serverError, 1);
        fetcher->start(songs(2), true, saveFunction());
        runToEnd();
        const QStringList log = texts(fetcher->log());
        QCOMPARE(log.size(), 2);
        QVERIFY(log.first().startsWith(u"Song 1 \u00b7 Artist: MusicBrainz answered with an error (HTTP 500)"_s));
        // The song that failed is among the 2 looked up, as it is in done(). Only checked() tells
        // the two apart.
        QCOMPARE(log.last(), u"Done: 2 songs looked up, 1 saved, 0 to check."_s);
        QVERIFY(!fetcher->checked().contains(song(1).id));
        QVERIFY(fetcher->checked().contains(song(2).id));
        QCOMPARE(fetcher->done(), 2);
    }

    void requestsAreSpaced()
    {
        fetcher->start(songs(4), true, saveFunction());
        runToEnd();
        // The client's spacing holds across the songs of a run, and the fetcher adds no delay of
        // its own: request n goes out at (n - 1) x 1100.
        QCOMPARE(f->requestTimes(), (QList<qint64>{0, 1100, 2200, 3300}));
    }

    // Pause while the third of ten songs is looked up; resume looks it up first.
    void pauseAndResume()
    {
        fetcher->start(songs(10), true, saveFunction());
        // With two songs done the loop has moved on to the third, so the pause falls into that
        // look-up.
        f->runUntil([this] { return fetcher->done() == 2; });
        fetcher->pause();
        QCOMPARE(fetcher->state(), State::paused);
        // Lets a wait still open in the third look-up run out, and the event rounds after it give
        // a late answer the chance to arrive. Neither may change the state or the count.
        f->runUntil([this] { return f->clock.sleeperCount() == 0; });
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(fetcher->state(), State::paused);
        QCOMPARE(fetcher->done(), 2);
        // A song leaves the queue when it is done, not when its look-up begins, so the interrupted
        // one is still at the front.
        QCOMPARE(fetcher->queue().first().id, song(3).id);
        QCOMPARE(texts(fetcher->log()).size(), 2); // two "No dated match" lines, none about the third
        // The number of requests so far is also the index of the first one sent after resuming,
        // which is checked below to be song 3.
        const qsizetype requests = f->module->requests().size();

        fetcher->run();
        runToEnd();
        QCOMPARE(fetcher->state(), State::finished);
        QCOMPARE(fetcher->done(), 10);
        QCOMPARE(fetcher->checked().size(), 10);
        QCOMPARE(f->module->requests().at(requests).queryValue(u"query"_s), u"recording:\"Song 3\" AND artist:\"Artist\""_s);
        QCOMPARE(texts(fetcher->log()).last(), u"Done: 10 songs looked up, 0 saved, 0 to check."_s);
    }

    // Resuming at once, while the paused loop still waits for its answer, runs one loop:
    // no song is counted twice or skipped.
    void resumeAtOnceRunsOneLoop()
    {
        fetcher->start(songs(5), true, saveFunction());
        f->runUntil([this] { return fetcher->done() == 1; });
        // There is no event processing between pause and run, so the old loop has had no chance to
        // notice the pause before the new run is asked for.
        fetcher->pause();
        fetcher->run();
        runToEnd();
        QCOMPARE(fetcher->done(), 5);
        QCOMPARE(fetcher->total(), 5);
        // The song cut short may have been asked once more; otherwise every song once, in order.
        QStringList asked;
        for (const WebRequest &request : f->module->requests()) {
            const QString query = request.queryValue(u"query"_s);
            // Only repeats that follow each other are merged. A song asked again later, or out of
            // order, would still lengthen the list or upset the comparison.
            if (asked.isEmpty() || asked.last() != query)
                asked.append(query);
        }
        QCOMPARE(asked.size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(asked.at(i), MusicBrainz::searchExpression(song(i + 1).title, u"Artist"_s));
    }

    // A start while paused replaces the queue; a start while running is ignored; a start
    // with no songs changes nothing.
    void startRules()
    {
        // An empty list leaves the state at idle; it does not count as a run that finished at
        // once.
        fetcher->start({}, true, saveFunction());
        QCOMPARE(fetcher->state(), State::idle);
        fetcher->start(songs(3), true, saveFunction());
        fetcher->start(songs(9), true, saveFunction());
        // The second list had 9 songs; a total of 3 shows that it was neither taken nor added to
        // the queue.
        QCOMPARE(fetcher->total(), 3);
        f->runUntil([this] { return fetcher->done() == 1; });
        fetcher->pause();
        // The new list begins at once, without a call to run(), and total and done count from the
        // start again.
        fetcher->start({song(20)}, false, saveFunction());
        QCOMPARE(fetcher->total(), 1);
        runToEnd();
        QCOMPARE(fetcher->state(), State::finished);
        QCOMPARE(fetcher->done(), 1);
        QVERIFY(fetcher->queue().isEmpty());
        QVERIFY(fetcher->checked().contains(song(20).id));
        // Song 3 was dropped from the queue before its turn came, so it must not pass as checked.
        QVERIFY(!fetcher->checked().contains(song(3).id));
    }

    // The user's save marks the newest unsaved finding of the song; during the run's own
    // save no older finding is marked.
    void markSavedTakesTheNewestUnsavedFinding()
    {
        // A single recording gives low confidence, so even with auto-save on each run leaves an
        // item to check. Two runs over the same song leave two, the newer one last.
        f->module->setRecordings(song(1).title, u"Artist"_s, {{song(1).title, 100, u"1980"_s, {}, {u"Artist"_s}}});
        fetcher->start({song(1)}, true, saveFunction());
        runToEnd();
        fetcher->start({song(1)}, true, saveFunction());
        runToEnd();
        QCOMPARE(fetcher->items().size(), 2);
        fetcher->markSaved(song(1).id, u"Comments"_s);
        QCOMPARE(fetcher->items().at(0).savedTo, std::nullopt);
        QCOMPARE(fetcher->items().at(1).savedTo, u"Comments"_s);
        // The newer item is already saved, so the same call now reaches the older one.
        fetcher->markSaved(song(1).id, u"Year"_s);
        QCOMPARE(fetcher->items().at(0).savedTo, u"Year"_s);

        OriginalYearFetcher other;
        other.setClient(f->client.get());
        // The first run of this fetcher again leaves an unsaved item. The answer set before the
        // second run is a sure one, so that run calls the save function.
        f->module->setRecordings(song(2).title, u"Artist"_s, {{song(2).title, 100, u"1970"_s, {}, {u"Artist"_s}}});
        other.start({song(2)}, true, saveFunction());
        f->runUntil([&] { return other.state() != State::running; });
        f->answer(song(2).title, u"Artist"_s, 1970);
        other.start({song(2)}, true, [&other](Track track, int) -> QCoro::Task<std::optional<QString>> {
            // The older item is unsaved and belongs to the same song, so this call could match it.
            // While the run's own save is going on it must be left alone, or a year still to be
            // checked would show as saved.
            other.markSaved(track.id, u"Year"_s); // as the app model's save does
            co_return u"Year"_s;
        });
        f->runUntil([&] { return other.state() != State::running; });
        QCOMPARE(other.items().size(), 2);
        QCOMPARE(other.items().at(0).savedTo, std::nullopt); // the older review item stays to check
        QVERIFY(other.items().at(1).sure);
    }

    void theLogKeepsTheNewest200Lines()
    {
        fetcher->start(songs(201), true, saveFunction());
        runToEnd();
        const QStringList log = texts(fetcher->log());
        QCOMPARE(log.size(), OriginalYearFetcher::maximumLogLines);
        // There are 201 "No dated match" lines and the closing line, 202 in total. Keeping 200
        // drops the two oldest, so the log begins with song 3.
        QCOMPARE(log.first(), u"No dated match: Song 3 \u00b7 Artist"_s);
        QCOMPARE(log.last(), u"Done: 201 songs looked up, 0 saved, 0 to check."_s);
    }
};

QTEST_GUILESS_MAIN(TestYearFetcher)
#include "tst_yearfetcher.moc"
