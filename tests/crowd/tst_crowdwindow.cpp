#include "crowdmodelsteps.h"
#include "crowd/crowdfetchcontrols.h"
#include "crowd/crowdfetchresults.h"
#include "crowdstore.h"
#include "itunesmodule.h"
#include "lastfmmodule.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "webstandin.h"

#include <QLocale>
#include <QSettings>
#include <QSignalSpy>

// The crowd fetch window's rules that its view models tell: the controls (scopes,
// candidates, estimate, description, the button of each fetcher state, the key prompt)
// and the results (scopes, rows, order, selection, menu, calibration, footer), on the real
// app model against the web stand-in; needs the session wrapper's keyring.
class TestCrowdWindow : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<WebStandIn> web;
    std::unique_ptr<ModelHarness> h;
    std::unique_ptr<CrowdFetchResults> results;
    std::unique_ptr<CrowdFetchControls> controls;

    // Songs 0-3 unrated, 4-7 rated; song 0 is Pop, the others Rock, by five artists.
    static QList<ModelSong> songs()
    {
        QList<ModelSong> list;
        for (int i = 0; i < 8; ++i) {
            ModelSong song;
            song.title = QStringLiteral("Song %1").arg(i);
            song.artist = QStringLiteral("Artist %1").arg(i % 5);
            song.album = QStringLiteral("Album %1").arg(i % 2);
            song.genre = i == 0 ? QStringLiteral("Pop") : QStringLiteral("Rock");
            song.rating = i < 4 ? 0 : 20 * (i - 2);
            list.append(song);
        }
        return list;
    }
    static QString id(int index) { return ModelHarness::idOf(index); }

    void waitFor(const std::function<bool()> &done) { QVERIFY(CrowdModelSteps::waitFor(*h, done)); }
    void storeKey(bool stored) { CrowdModelSteps::storeKey(*h, stored); }
    // A record as a fetch leaves it: checked on Last.fm, with listeners and Apple's genre.
    void giveRecord(int index, qint64 listeners, const std::optional<QString> &appleGenre = QStringLiteral("Rock"))
    {
        CrowdRecord record;
        record.fetchedAt = h->clock.now();
        record.lastfmChecked = true;
        record.listeners = listeners;
        record.playcount = listeners * 4;
        record.appleGenre = appleGenre;
        h->model->crowd()->setRecord(record, id(index));
    }
    void settle()
    {
        h->settle();
        controls->refresh();
        results->refresh();
    }
    bool reviewListLogged(const QString &label) const
    {
        const QStringList &log = h->model->engine()->log();
        return std::any_of(log.cbegin(), log.cend(), [&](const QString &line) {
            return line.endsWith(QStringLiteral("Review list: ") + label + QStringLiteral("."));
        });
    }
    QStringList rowIDs() const
    {
        QStringList ids;
        for (const CrowdResultRow &row : results->rows()->rows())
            ids.append(row.id);
        return ids;
    }

private slots:
    void initTestCase()
    {
        qputenv(SecretStore::suffixVariable, "-crowdwindow");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void init()
    {
        web = std::make_unique<WebStandIn>();
        QVERIFY(web->listen() != 0);
        qputenv(ServiceEndpoints::standInVariable, web->baseUrl().toString().toUtf8());
        h = std::make_unique<ModelHarness>(songs());
        h->load();
        WebLibrary library;
        for (const Track &track : h->model->tracks())
            library.songs.append({track.id, track.title, track.artist, track.albumArtist, track.album, track.genre, 2001, 200});
        web->addModule(new LastFmModule(library));
        web->addModule(new ItunesModule(library));
        QSettings().clear();
        storeKey(true);
        results = std::make_unique<CrowdFetchResults>();
        controls = std::make_unique<CrowdFetchControls>();
        controls->setResults(results.get());
        results->setAppModel(h->model.get());
        controls->setAppModel(h->model.get());
        controls->appeared();
        settle();
    }
    void cleanup()
    {
        // No fetch outlives its test: its pending keyring and web replies would reach a
        // model that is gone.
        CrowdFetcher *fetcher = h->model->fetcher();
        if (fetcher->state() == CrowdFetcher::State::paused)
            h->model->resumeCrowdFetch();
        waitFor([&] { return fetcher->state() != CrowdFetcher::State::running; });
        controls.reset();
        results.reset();
        h.reset();
        web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    // ---- Texts.

    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds round") << 45.4 << "about 45 s";
        QTest::newRow("59.6 s rounds up within seconds") << 59.6 << "about 60 s";
        QTest::newRow("a minute") << 60.0 << "about 1 min";
        QTest::newRow("half a minute rounds up") << 150.0 << "about 3 min";
        QTest::newRow("an hour has a decimal") << 3600.0 << "about 1.0 h";
        QTest::newRow("an hour and a half") << 5400.0 << "about 1.5 h";
        QTest::newRow("nothing to fetch") << 0.0 << "about 0 s";
    }
    void durationText()
    {
        QFETCH(double, seconds);
        QTEST(CrowdFetchControls::durationText(seconds), "text");
    }

    void description_data()
    {
        using D = CrowdFetchControls::Description;
        QTest::addColumn<D>("in");
        QTest::addColumn<QString>("text");
        const QString lead = QStringLiteral(" songs here still to research (Up Next first) · crowd rating data and tags for vibes");
        QTest::newRow("Apple and calibration") << D{false, 1234, true, 12, 0, 0, true}
                                               << QStringLiteral("1,234") + lead
                + QStringLiteral(", plus Apple genre, in one pass · also 12 of your rated songs once (Last.fm only), to check the crowd against you");
        QTest::newRow("no calibration left, no Apple") << D{false, 3, false, 0, 0, 0, true} << QStringLiteral("3") + lead + QStringLiteral(" in one pass");
        QTest::newRow("nothing to research") << D{false, 0, false, 0, 0, 0, true} << QStringLiteral("0") + lead + QStringLiteral(" in one pass");
        QTest::newRow("a batch of unrated songs")
            << D{true, 0, true, 0, 1200, 10000, true}
            << QStringLiteral("This batch: 1200 calibration songs (your rated songs, Last.fm only) + 10000 unrated songs. Calibration runs first.");
        QTest::newRow("a batch that holds rated songs is not called unrated")
            << D{true, 0, true, 0, 4, 2, false}
            << QStringLiteral("This batch: 4 calibration songs (your rated songs, Last.fm only) + 2 songs. Calibration runs first.");
    }
    void description()
    {
        QFETCH(CrowdFetchControls::Description, in);
        QTEST(CrowdFetchControls::describe(in), "text");
    }

    void listeners_data()
    {
        QTest::addColumn<qint64>("listeners");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("help");
        QTest::newRow("none") << qint64(0) << "–" << "";
        QTest::newRow("999 as it is") << qint64(999) << "999" << "999 Last.fm listeners";
        QTest::newRow("a thousand") << qint64(1000) << "1.00K" << "1,000 Last.fm listeners";
        QTest::newRow("tens of thousands") << qint64(12345) << "12.3K" << "12,345 Last.fm listeners";
        QTest::newRow("rounds up to the next digit") << qint64(99999) << "100K" << "99,999 Last.fm listeners";
        QTest::newRow("rounds up to the next unit") << qint64(999999) << "1.00M" << "999,999 Last.fm listeners";
        QTest::newRow("millions") << qint64(1234567) << "1.23M" << "1,234,567 Last.fm listeners";
    }
    void listeners()
    {
        QFETCH(qint64, listeners);
        QTEST(CrowdResultRow::listenersText(listeners), "text");
        QTEST(CrowdResultRow::listenersHelp(listeners), "help");
    }

    void calibrationTexts_data()
    {
        QTest::addColumn<double>("exact");
        QTest::addColumn<QVariantMap>("weights");
        QTest::addColumn<QString>("help");
        QTest::newRow("halves away from zero, mix largest first")
            << 0.875 << QVariantMap{{QStringLiteral("plays"), 0.4}, {QStringLiteral("listeners"), 0.6}}
            << "Crowd vs your ratings (40 songs): exactly right 88%, within 1★ 95%. Mix: listeners 60% · plays 40%";
        QTest::newRow("no weights: ends after within one")
            << 0.0 << QVariantMap{} << "Crowd vs your ratings (40 songs): exactly right 0%, within 1★ 95%";
    }
    void calibrationTexts()
    {
        QFETCH(double, exact);
        QFETCH(QVariantMap, weights);
        CrowdModel::Report report{40, exact, 0.95, {}};
        for (auto it = weights.cbegin(); it != weights.cend(); ++it)
            report.weights.insert(it.key(), it.value().toDouble());
        QTEST(CrowdFetchResults::calibrationHelp(report), "help");
    }

    void footerStatus_data()
    {
        using P = CrowdFetchResults::Progress;
        using S = CrowdFetcher::State;
        QTest::addColumn<P>("progress");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("idle shows no capsule") << P{S::idle, 0, 0, 0, 0, {}} << "" << "" << "";
        QTest::newRow("running with the song") << P{S::running, 3, 12, 2, 1, QStringLiteral("Song 3")} << "working"
                                               << "Fetching 3 of 12" << "Last.fm 2 · Apple 1 · Song 3";
        QTest::newRow("running between songs") << P{S::running, 3, 12, 2, 1, {}} << "working" << "Fetching 3 of 12"
                                               << "Last.fm 2 · Apple 1";
        QTest::newRow("paused never names the song") << P{S::paused, 5, 12, 4, 0, QStringLiteral("Song 5")} << "warning"
                                                     << "Paused at 5 of 12" << "Last.fm 4 · Apple 0";
        QTest::newRow("finished") << P{S::finished, 12, 12, 10, 3, {}} << "success" << "Fetched 12 songs" << "Last.fm 10 · Apple 3";
    }
    void footerStatus()
    {
        QFETCH(CrowdFetchResults::Progress, progress);
        const QVariantMap status = CrowdFetchResults::statusFor(progress);
        QTEST(status.value(QStringLiteral("kind")).toString(), "kind");
        QTEST(status.value(QStringLiteral("title")).toString(), "title");
        QTEST(status.value(QStringLiteral("detail")).toString(), "detail");
        if (!status.isEmpty()) {
            QVERIFY(!status.value(QStringLiteral("started")).toDateTime().isValid());
            QVERIFY(status.value(QStringLiteral("addedToLibrary")).toStringList().isEmpty());
        }
    }

    void columnWidths_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("widths");
        QTest::newRow("narrow: the minimums") << 500.0 << QList<double>{140, 100, 56, 140, 120, 120, 90, 60};
        QTest::newRow("the ideals") << 1240.0 << QList<double>{220, 150, 64, 170, 220, 210, 130, 76};
        QTest::newRow("half way") << 1033.0 << QList<double>{180, 125, 60, 155, 170, 165, 110, 68};
    }
    void columnWidths()
    {
        QFETCH(double, width);
        QTEST(CrowdFetchResults::columnWidths(width), "widths");
    }

    // ---- The controls on the model.

    void upNextScopeCountsItsSongs()
    {
        QList<Track> queued;
        for (int i : {5, 1, 6})
            queued.append(h->track(i));
        h->model->engine()->playNext(queued, QStringLiteral("Test"));
        controls->setResearchScope(QStringLiteral("upNext"));
        settle();
        QCOMPARE(controls->fetchTitle(), QStringLiteral("Fetch 3"));
        QVERIFY(controls->description().startsWith(QStringLiteral("3 songs here")));
        QVERIFY(controls->canFetch());
        // Four rated songs are not yet checked: they calibrate, outside the batch's count.
        QCOMPARE(controls->calibrationCount(), 4);
        QVERIFY(controls->description().contains(QStringLiteral(" · also 4 of your rated songs once")));
        QCOMPARE(controls->fetchHelp(), QStringLiteral("Fetch crowd data for the next 3 songs (↩)"));
    }

    void unratedSongsInUpNextAreFetchedFirst()
    {
        h->model->engine()->playNext(QList<Track>{h->track(3), h->track(2)}, QStringLiteral("Test"));
        controls->setBatch(100);
        controls->setIncludeApple(false);
        settle();
        QCOMPARE(controls->candidateCount(), 4);
        controls->fetch();
        QCOMPARE(h->model->fetcher()->batchIDs(), (QStringList{id(3), id(2), id(0), id(1)}));
        waitFor([&] { return h->model->fetcher()->state() == CrowdFetcher::State::finished; });
    }

    void appleGenreRaisesTheCandidates()
    {
        // Checked on Last.fm without Apple's genre and fewer than two Apple tries.
        giveRecord(0, 500, std::nullopt);
        controls->setIncludeApple(false);
        settle();
        QCOMPARE(controls->candidateCount(), 3);
        const QString without = controls->estimateText();
        controls->setIncludeApple(true);
        settle();
        QCOMPARE(controls->candidateCount(), 4);
        QVERIFY(controls->description().contains(QStringLiteral(", plus Apple genre, in one pass")));
        // 4 × 0.5 for the batch, 4 × 0.5 for calibration, 5 artists × 0.5 and, with Apple,
        // 3.2 for each of the batch's four albums (album artist and title).
        QCOMPARE(controls->estimateText(), QStringLiteral("about 19 s"));
        QCOMPARE(without, QStringLiteral("about 6 s"));
        QCOMPARE(QSettings().value(QStringLiteral("researchIncludesApple")).toBool(), true);
    }

    void storedBatchSize_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("batch");
        QTest::addColumn<QString>("title");
        QTest::newRow("absent: ten") << QVariant() << 10 << "Fetch 4";
        QTest::newRow("zero leaves nothing to fetch") << QVariant(0) << 0 << "Fetch 0";
        QTest::newRow("negative counts as the default") << QVariant(-5) << 10 << "Fetch 4";
        QTest::newRow("one of the pills") << QVariant(100) << 100 << "Fetch 4";
    }
    void storedBatchSize()
    {
        QFETCH(QVariant, stored);
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("crowdDefaultBatch"), stored);
        controls->appeared();
        settle();
        QTEST(controls->batch(), "batch");
        QTEST(controls->fetchTitle(), "title");
        QCOMPARE(controls->canFetch(), controls->batch() > 0);
        controls->fetch();
        QCOMPARE(h->model->fetcher()->state() == CrowdFetcher::State::running, controls->batch() > 0);
        if (controls->batch() > 0)
            waitFor([&] { return h->model->fetcher()->state() == CrowdFetcher::State::finished; });
    }

    void batchRunsPausesResumesAndFinishes()
    {
        QCOMPARE(results->scope(), QStringLiteral("unrated")); // no batch since launch
        controls->setBatch(100);
        settle();
        QCOMPARE(controls->action(), QStringLiteral("fetch"));
        controls->act();
        settle();
        QCOMPARE(controls->fetchState(), QStringLiteral("running"));
        QVERIFY(controls->busy());
        QCOMPARE(controls->action(), QStringLiteral("pause"));
        QCOMPARE(results->scope(), QStringLiteral("batch"));
        QCOMPARE(controls->description(),
                 QStringLiteral("This batch: 4 calibration songs (your rated songs, Last.fm only) + 4 unrated songs. Calibration runs first."));
        // Return does not pause.
        controls->defaultAction();
        QCOMPARE(controls->fetchState(), QStringLiteral("running"));
        controls->act();
        settle();
        QCOMPARE(controls->action(), QStringLiteral("resume"));
        QVERIFY(controls->busy());
        QVERIFY(results->status().value(QStringLiteral("title")).toString().startsWith(QStringLiteral("Paused at ")));
        QCOMPARE(results->statusHelp(), h->model->fetcher()->log().last());
        QVERIFY(h->model->fetcher()->log().filter(QStringLiteral("Paused after ")).size() == 1);
        // A scope change while busy is taken but counts nothing until the batch ends.
        controls->defaultAction(); // Return resumes
        settle();
        QCOMPARE(controls->fetchState(), QStringLiteral("running"));
        waitFor([&] { return h->model->fetcher()->state() == CrowdFetcher::State::finished; });
        settle();
        QCOMPARE(controls->action(), QStringLiteral("fetch"));
        QVERIFY(!controls->busy());
        QCOMPARE(controls->candidateCount(), 0);
        QCOMPARE(controls->fetchTitle(), QStringLiteral("Fetch 0"));
        QVERIFY(!controls->canFetch());
        QCOMPARE(controls->calibrationCount(), 0); // every rated song is checked now
        QVERIFY(!controls->description().contains(QStringLiteral(" · also ")));
        QCOMPARE(results->status().value(QStringLiteral("title")).toString(), QStringLiteral("Fetched 8 songs"));
        QCOMPARE(results->progress(), 1.0);
        QVERIFY(results->progressShown());
        // This batch lists the four batch songs, the calibration songs not among them.
        const QStringList listed = rowIDs();
        QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()), (QSet<QString>{id(0), id(1), id(2), id(3)}));
        QVERIFY(results->showsCalibration());
        QCOMPARE(results->samplesText(), QStringLiteral("4 songs"));
    }

    void withoutAKeyThePromptShowsAndTheBatchPausesItself()
    {
        storeKey(false);
        controls->appeared();
        waitFor([&] { return controls->showsKeyPrompt(); });
        QVERIFY(controls->canFetch()); // Fetch stays available
        controls->fetch();
        waitFor([&] { return h->model->fetcher()->state() == CrowdFetcher::State::paused; });
        settle();
        QCOMPARE(controls->action(), QStringLiteral("resume"));
        QVERIFY(controls->description().startsWith(QStringLiteral("This batch: ")));
        // The key sheet closes without a key: the prompt stays.
        controls->setShowingKey(true);
        controls->keySheetClosed();
        h->settle();
        QVERIFY(!controls->showingKey());
        QVERIFY(controls->showsKeyPrompt());
        storeKey(true);
        controls->keySheetClosed();
        waitFor([&] { return !controls->showsKeyPrompt(); });
        controls->resume();
        waitFor([&] { return h->model->fetcher()->state() == CrowdFetcher::State::finished; });
        QCOMPARE(h->model->crowd()->records().size(), 8);
    }

    void reopeningStartsAFreshViewButKeepsThePreferences()
    {
        controls->setResearchScope(QStringLiteral("library"));
        controls->setBatch(1000);
        controls->setIncludeApple(false);
        giveRecord(0, 10);
        settle();
        results->setScope(QStringLiteral("all"));
        results->clickRow(id(0), false, false);
        QCOMPARE(results->selectionCount(), 1);
        controls->appeared();
        QCOMPARE(controls->researchScope(), QStringLiteral("unrated"));
        QCOMPARE(controls->batch(), 1000);
        QVERIFY(!controls->includeApple());
        QCOMPARE(results->selectionCount(), 0);
        QCOMPARE(results->scope(), QStringLiteral("unrated")); // still no batch since launch
        controls->fetch();
        settle();
        waitFor([&] { return h->model->fetcher()->state() == CrowdFetcher::State::finished; });
        controls->appeared();
        QCOMPARE(results->scope(), QStringLiteral("batch"));
    }

    // ---- The results on the model.

    void scopesOrderAndMissingScores()
    {
        for (int i : {0, 1, 4, 5})
            giveRecord(i, 1000 * (i + 1));
        h->model->crowdDataChanged();
        // A record without listeners gets no score; an ID outside the library gives no row.
        CrowdRecord bare;
        bare.fetchedAt = h->clock.now();
        bare.lastfmChecked = true;
        h->model->crowd()->setRecord(bare, id(2));
        h->model->crowd()->setRecord(bare, QStringLiteral("FFFFFFFFFFFFFFFF"));
        settle();
        QCOMPARE(results->scope(), QStringLiteral("unrated"));
        QCOMPARE(results->rows()->count(), 3);
        QCOMPARE(results->countText(), QStringLiteral("3 songs"));
        QCOMPARE(rowIDs().last(), id(2)); // no crowd score: at the bottom
        results->setScope(QStringLiteral("all"));
        QCOMPARE(results->rows()->count(), 5);
        results->setScope(QStringLiteral("batch"));
        QCOMPARE(results->countText(), QStringLiteral("0 songs"));
        QCOMPARE(results->playTitle(), QStringLiteral("Play these 0 songs"));
        QVERIFY(!results->canPlay());
        results->setScope(QStringLiteral("all"));
        results->sortBy(QStringLiteral("crowd")); // the other way round
        QCOMPARE(rowIDs().first(), id(2));
        QVERIFY(results->sortAscending());
        results->sortBy(QStringLiteral("listeners")); // a new column starts ascending
        QCOMPARE(rowIDs(), (QStringList{id(2), id(0), id(1), id(4), id(5)}));
        results->sortBy(QStringLiteral("listeners"));
        QCOMPARE(rowIDs().first(), id(5));
        // The row's cells: stars, names and the missing values.
        const QVariantMap bareCells = results->rows()->at(int(rowIDs().indexOf(id(2))));
        QVERIFY(!bareCells.value(QStringLiteral("hasCrowd")).toBool());
        QCOMPARE(bareCells.value(QStringLiteral("listeners")).toString(), QStringLiteral("–"));
        QCOMPARE(bareCells.value(QStringLiteral("listenersHelp")).toString(), QString());
        QVERIFY(!bareCells.value(QStringLiteral("hasApple")).toBool());
        const QVariantMap rated = results->rows()->at(0);
        QCOMPARE(rated.value(QStringLiteral("mine")).toInt(), 3);
        QVERIFY(rated.value(QStringLiteral("hasCrowd")).toBool());
    }

    void crowdStarsAreNeverFewerThanTwo_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<int>("stars");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.3") << 1.3 << 2 << "OK" << "1.3";
        QTest::newRow("4.5") << 4.5 << 5 << "Awesome" << "4.5";
        QTest::newRow("3.49") << 3.49 << 3 << "Good" << "3.5";
    }
    void crowdStarsAreNeverFewerThanTwo()
    {
        QFETCH(double, score);
        CrowdResultRow row;
        row.crowd = score;
        const QVariantMap cells = row.cells();
        QTEST(cells.value(QStringLiteral("crowdStars")).toInt(), "stars");
        QTEST(cells.value(QStringLiteral("crowdName")).toString(), "name");
        QTEST(cells.value(QStringLiteral("crowdScore")).toString(), "text");
    }

    void selectionPlayAndScopeChanges()
    {
        for (int i : {0, 1, 2, 4})
            giveRecord(i, 1000 * (i + 1));
        h->model->crowdDataChanged();
        settle();
        results->setScope(QStringLiteral("all"));
        results->sortBy(QStringLiteral("title"));
        QCOMPARE(rowIDs(), (QStringList{id(0), id(1), id(2), id(4)}));
        results->clickRow(id(1), false, false);
        results->clickRow(id(4), false, true); // Shift: 1 to 4
        QCOMPARE(results->selectionCount(), 3);
        results->clickRow(id(2), true, false); // Ctrl: out again
        QCOMPARE(results->selectedText(), QStringLiteral("2 selected"));
        QCOMPARE(results->playIDs(), (QStringList{id(1), id(4)}));
        QCOMPARE(results->playTitle(), QStringLiteral("Play 2 selected"));
        // Unrated lists only song 1 of the selection; a scope with none of it plays nothing.
        results->setScope(QStringLiteral("unrated"));
        QCOMPARE(results->selectedText(), QStringLiteral("2 selected"));
        QCOMPARE(results->playTitle(), QStringLiteral("Play 1 selected"));
        results->setScope(QStringLiteral("batch"));
        QCOMPARE(results->playTitle(), QStringLiteral("Play 0 selected"));
        QVERIFY(!results->canPlay());
        results->setScope(QStringLiteral("all"));
        QSignalSpy close(results.get(), &CrowdFetchResults::closeRequested);
        results->play();
        h->settle();
        QCOMPARE(close.size(), 1);
        QVERIFY(reviewListLogged(QStringLiteral("review list (2 songs)")));
    }

    void contextMenuAndAdoptGenre()
    {
        // Every song is Rock to Apple; the Pop song's closest genre of the user's is Rock (one
        // artist of six files Apple's Rock as Pop).
        for (int i = 0; i < 8; ++i)
            giveRecord(i, 100 * (i + 1));
        h->model->crowdDataChanged();
        settle();
        results->setScope(QStringLiteral("all"));
        const auto titles = [this](const QStringList &ids) {
            QStringList list;
            for (const QVariant &item : results->menuItems(ids))
                list.append(item.toMap().value(QStringLiteral("title")).toString());
            return list;
        };
        const QVariantMap pop = results->rows()->at(int(rowIDs().indexOf(id(0))));
        QVERIFY(pop.value(QStringLiteral("fitDiffers")).toBool());
        QCOMPARE(pop.value(QStringLiteral("genreHelp")).toString(), QStringLiteral("Differs from your genre: right-click › Adopt Genre"));
        QCOMPARE(titles(results->menuIDs(id(0))),
                 (QStringList{"Adopt Genre: Rock", "Open in Apple Music", "Open on Last.fm", "Play Selected as Review List"}));
        QCOMPARE(titles(results->menuIDs(id(1))), (QStringList{"Open in Apple Music", "Open on Last.fm", "Play Selected as Review List"}));
        // Right-clicking one row of a selection acts on all of it; empty space on none.
        results->clickRow(id(0), false, false);
        results->clickRow(id(1), true, false);
        QCOMPARE(results->menuIDs(id(1)).size(), 2);
        QCOMPARE(titles(results->menuIDs(id(1))), QStringList{"Play Selected as Review List"});
        QCOMPARE(results->menuIDs(id(3)), QStringList{id(3)});
        QCOMPARE(results->menuIDs(QString()), QStringList());
        QCOMPARE(titles({}), QStringList{"Play Selected as Review List"});

        results->runMenu(QStringLiteral("adoptGenre"), {id(0)});
        waitFor([&] { return h->track(0).genre == QStringLiteral("Rock"); });
        settle();
        const QVariantMap adopted = results->rows()->at(int(rowIDs().indexOf(id(0))));
        QVERIFY(!adopted.value(QStringLiteral("fitDiffers")).toBool());
        QCOMPARE(adopted.value(QStringLiteral("genre")).toString(), QStringLiteral("Rock"));
        QCOMPARE(adopted.value(QStringLiteral("genreHelp")).toString(), QStringLiteral("Matches your genre"));
        QVERIFY(!titles({id(0)}).contains(QStringLiteral("Adopt Genre: Rock")));

        QSignalSpy close(results.get(), &CrowdFetchResults::closeRequested);
        results->runMenu(QStringLiteral("playReviewList"), {});
        QCOMPARE(close.size(), 1);
        QVERIFY(!reviewListLogged(QStringLiteral("review list (0 songs)"))); // the engine starts no empty list
    }

    void footerFollowsTheFetcher()
    {
        giveRecord(0, 10);
        giveRecord(1, 10);
        settle();
        QCOMPARE(results->fetchState(), QStringLiteral("idle"));
        QCOMPARE(results->fetchedText(), QStringLiteral("2 fetched so far"));
        QVERIFY(!results->progressShown());
        QCOMPARE(results->progress(), 0.0);
        QVERIFY(!results->showsCalibration());
    }
};

QTEST_GUILESS_MAIN(TestCrowdWindow)
#include "tst_crowdwindow.moc"
