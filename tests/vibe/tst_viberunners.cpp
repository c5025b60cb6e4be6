// The Look Up Vibes runner and the vibe pilot runner against the stand-in: batches of
// four, the web retry, stop rules, cancelling, the log lines, and what the pilot charges.
#include "lookupvibesrunner.h"
#include "vibepilotrunner.h"
#include "vibetesthost.h"

using Failure = LlmModule::Failure;
Q_DECLARE_METATYPE(LlmModule::Failure)
using Status = LookUpVibesRunner::SongStatus;

namespace {

QList<Track> songs(VibeTestHost &host, const QList<int> &numbers)
{
    QList<Track> list;
    for (const int n : numbers)
        list.append(host.add(n));
    return list;
}

QList<int> range(int count)
{
    QList<int> list;
    for (int n = 0; n < count; ++n)
        list.append(n);
    return list;
}

} // namespace

class TestVibeRunners : public QObject
{
    Q_OBJECT

private slots:
    // Each test's host starts the settings afresh in a folder of its own (read back as the
    // defaults); nothing is written here, where the folder of the test before is gone.
    void init() { requireKeyring(); }

    void emptyRunChangesNothing()
    {
        VibeFixture f;
        VibeTestHost host(f);
        LookUpVibesRunner runner;
        f.run(runner.run({}, VibeModel::haiku, 1, host));
        QCOMPARE(runner.state().kind, LookUpVibesRunner::State::Kind::idle);
        QCOMPARE(host.batchRuns, 0);
        QVERIFY(host.logged.isEmpty());
    }

    void batchesOfFourInOrder()
    {
        VibeFixture f;
        f.storeKey();
        VibeTestHost host(f);
        LookUpVibesRunner runner;
        runner.setCancelled(true); // left over from an earlier run: does not stop this one
        const QList<Track> tracks = songs(host, range(10));
        std::optional<QList<Status::Kind>> whenFifthAsked;
        connect(f.llm, &WebModule::requestSeen, this, [&] {
            if (f.llm->requests().size() == 5) {
                QList<Status::Kind> kinds;
                for (const Track &track : tracks)
                    kinds.append(runner.status().value(track.id).kind);
                whenFifthAsked = kinds;
            }
        });
        f.run(runner.run(tracks, VibeModel::haiku, 0, host));
        QVERIFY(whenFifthAsked);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(whenFifthAsked->at(i) == Status::Kind::waiting, i >= 4);
        QCOMPARE(runner.state().kind, LookUpVibesRunner::State::Kind::done);
        QCOMPARE(runner.done(), 10);
        QCOMPARE(host.batchRuns, 1);
        QCOMPARE(host.logged.first(), QStringLiteral("Look Up Vibes: 10 songs, Haiku 5.5, web search off"));
        QCOMPARE(runner.knownCount() + runner.notKnownCount(), 10);
        QCOMPARE(runner.viaWebCount(), 0);
        QCOMPARE(host.logged.last(),
                 QStringLiteral("Look Up Vibes finished: 10 of 10, %1 known (0 via web), \u2248 %2")
                     .arg(runner.knownCount())
                     .arg(QString::asprintf("$%.4f", f.store->data().month.cost)));
        QCOMPARE(f.llm->requests().size(), 10); // no second look-ups without web search
    }

    void webRetryForUnknownSongs()
    {
        VibeFixture f;
        f.storeKey();
        VibeTestHost host(f);
        LookUpVibesRunner runner;
        // Among songs the model knows only by the artist, the stand-in's search finds
        // some; the others stay unknown.
        const QList<Track> tracks = songs(host, host.songsKnowing(VibeKnows::artistOnly, 6));
        f.run(runner.run(tracks, VibeModel::sonnet, 2, host));
        QCOMPARE(f.llm->requests().size(), 12);
        QVERIFY(runner.viaWebCount() > 0);
        QCOMPARE(runner.viaWebCount(), runner.knownCount());
        double cost = 0;
        for (const Track &track : tracks) {
            const QList<VibeLookupRecord> lookups = f.store->data().songs.value(track.id).lookups;
            QCOMPARE(lookups.size(), 2);
            QCOMPARE(lookups.last().webSearch, true);
            cost += lookups.first().cost + lookups.last().cost;
        }
        QCOMPARE(runner.cost(), cost);
        QCOMPARE(f.store->data().month.cost, cost);
        QCOMPARE(host.logged.first(), QStringLiteral("Look Up Vibes: 6 songs, Sonnet 5.5, web search for unknown songs"));
    }

    void stopRules()
    {
        VibeFixture f;
        f.storeKey();
        VibeTestHost host(f);
        LookUpVibesRunner runner;
        // Rate limiting that outlasts the retries fails each song; the run goes on.
        const QList<Track> tracks = songs(host, host.songsKnowing(VibeKnows::song, 2));
        f.llm->setFailure(Failure::rateLimited, -1);
        f.run(runner.run(tracks, VibeModel::haiku, 0, host));
        QCOMPARE(runner.status().value(tracks.at(1).id),
                 (Status{Status::Kind::failed, false,
                         ClaudeAPI::CallError(ClaudeAPI::CallError::Kind::rateLimited).description()}));
        QCOMPARE(runner.state().kind, LookUpVibesRunner::State::Kind::done);
        QCOMPARE(f.llm->requests().size(), 8);

        // A refused key stops the run after the batch; the other songs of the batch finish.
        LookUpVibesRunner second;
        const QList<Track> more = songs(host, host.songsKnowing(VibeKnows::song, 8, 1000));
        f.llm->clearFailures();
        f.llm->setAcceptedKeys({QStringLiteral("sk-ant-other")});
        f.run(second.run(more, VibeModel::haiku, 0, host));
        QCOMPARE(second.state(), (LookUpVibesRunner::State{LookUpVibesRunner::State::Kind::stopped,
                                                            ClaudeAPI::CallError(ClaudeAPI::CallError::Kind::invalidKey)
                                                                .description()}));
        QCOMPARE(second.done(), 4);
        QCOMPARE(second.status().value(more.at(4).id).kind, Status::Kind::waiting);
        QCOMPARE(host.logged.last(), QStringLiteral("Look Up Vibes finished: 4 of 8, 0 known (0 via web), \u2248 $0.0000"));
    }

    void cancelLetsTheBatchFinish()
    {
        VibeFixture f;
        f.storeKey();
        VibeTestHost host(f);
        LookUpVibesRunner runner;
        const QList<Track> tracks = songs(host, range(10));
        connect(f.llm, &WebModule::requestSeen, this, [&] { runner.setCancelled(true); });
        QCoro::Task<> first = runner.run(tracks, VibeModel::haiku, 0, host);
        f.run(runner.run(tracks, VibeModel::haiku, 0, host)); // a second call while running does nothing
        QCOMPARE(runner.state().kind, LookUpVibesRunner::State::Kind::running);
        f.run(std::move(first));
        QCOMPARE(runner.state(), (LookUpVibesRunner::State{LookUpVibesRunner::State::Kind::stopped,
                                                            QStringLiteral("Cancelled. Results so far are kept.")}));
        QCOMPARE(runner.done(), 4);
        QCOMPARE(f.llm->requests().size(), 4);
        QCOMPARE(host.batchRuns, 1);
        QVERIFY(host.logged.last().startsWith(QStringLiteral("Look Up Vibes finished: 4 of 10, ")));
    }

    // Four look-ups started together each check the cap; the estimates of the calls in
    // flight hold their place, so only as many as fit the cap are sent.
    void capHoldsForLookUpsStartedTogether_data()
    {
        QTest::addColumn<bool>("pilot");
        QTest::newRow("look-up run") << false;
        QTest::newRow("pilot") << true;
    }
    void capHoldsForLookUpsStartedTogether()
    {
        QFETCH(bool, pilot);
        VibeFixture f;
        f.storeKey();
        VibeTestHost host(f);
        // Room for two Haiku estimates (0.0004 each) and not three.
        VibeTestHost::setSettings([](VibeLookupSettings &s) { s.monthlyCap = 0.001; });
        const QList<int> known = host.songsKnowing(VibeKnows::song, 4);
        // The third call finds the two under way holding all but $0.0002 of the cap.
        const QString capText = QStringLiteral("The next look-up would pass the monthly cap: $0.0002 of $0.0010 left. "
                                               "Raise it in Settings \u203A Vibe Lookup.");
        if (pilot) {
            VibePilotRunner runner;
            QList<VibePilot::Picked> picked;
            for (const int n : known)
                picked.append({host.add(n), std::nullopt});
            runner.load(picked);
            f.run(runner.run({VibeModel::haiku}, VibeLookupSettings::Effort::low, 0, host));
            QCOMPARE(runner.state().text, capText);
            QCOMPARE(runner.results().value(VibeModel::haiku).size(), 2);
        } else {
            LookUpVibesRunner runner;
            f.run(runner.run(songs(host, known), VibeModel::haiku, 0, host));
            QCOMPARE(runner.state().text, capText);
            QCOMPARE(runner.knownCount(), 2);
            QCOMPARE(runner.done(), 4);
            QVERIFY(qFuzzyCompare(runner.cost(), f.store->data().month.cost));
        }
        QCOMPARE(f.llm->requests().size(), 2);
        QCOMPARE(f.store->inFlight(), 0.0);
        // Each answered call charged once: the month holds exactly the served usage.
        double served = 0;
        for (const Track &track : std::as_const(host.library)) {
            for (const VibeLookupRecord &lookup : f.store->data().songs.value(track.id).lookups)
                served += lookup.cost;
        }
        if (!pilot)
            QVERIFY(qFuzzyCompare(f.store->data().month.cost, served));
        QVERIFY(f.store->data().month.cost > 0);
    }

    // The finished line's cost is what the month was charged for the run: refused and
    // unreadable answers, and a first look-up whose web look-up failed, count too.
    void finishedLineCountsEveryChargedCall_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("secondCall"); // the failure meets the web look-up
        QTest::newRow("refusal") << Failure::refusal << false;
        QTest::newRow("cut off") << Failure::truncated << false;
        QTest::newRow("no answer") << Failure::noAnswer << false;
        QTest::newRow("web look-up refused") << Failure::refusal << true;
        QTest::newRow("web look-up rate limited") << Failure::rateLimited << true;
    }
    void finishedLineCountsEveryChargedCall()
    {
        QFETCH(Failure, failure);
        QFETCH(bool, secondCall);
        for (const bool pilot : {false, true}) {
            VibeFixture f;
            f.storeKey();
            VibeTestHost host(f);
            const QList<int> numbers = host.songsKnowing(secondCall ? VibeKnows::artistOnly : VibeKnows::song, 2);
            // The failure meets the first call of the first song, or the first web call.
            const int times = failure == Failure::rateLimited ? -1 : 1; // outlasts the retries
            if (secondCall) {
                connect(f.llm, &WebModule::requestSeen, this, [&f, failure, times] {
                    if (f.llm->requests().size() == 3)
                        f.llm->setFailure(failure, times);
                });
            } else {
                f.llm->setFailure(failure, times);
            }
            double lineCost = 0;
            if (pilot) {
                VibePilotRunner runner;
                QList<VibePilot::Picked> picked;
                for (const int n : numbers)
                    picked.append({host.add(n), std::nullopt});
                runner.load(picked);
                f.run(runner.run({VibeModel::haiku}, VibeLookupSettings::Effort::low, secondCall ? 1 : 0, host));
                lineCost = runner.charged();
                QCOMPARE(host.logged.last(), QStringLiteral("Vibe pilot finished: 2 lookups, \u2248 %1")
                                                 .arg(QString::asprintf("$%.4f", f.store->data().month.cost)));
            } else {
                LookUpVibesRunner runner;
                f.run(runner.run(songs(host, numbers), VibeModel::haiku, secondCall ? 1 : 0, host));
                lineCost = runner.cost();
                QVERIFY(host.logged.last().endsWith(QString::asprintf("$%.4f", f.store->data().month.cost)));
            }
            QVERIFY2(qFuzzyCompare(1.0 + lineCost, 1.0 + f.store->data().month.cost),
                     qPrintable(QStringLiteral("%1 vs %2").arg(lineCost).arg(f.store->data().month.cost)));
            QVERIFY(f.store->data().month.cost > 0);
        }
    }

    void pilotRunsEachModelAndOnlyCharges()
    {
        VibeFixture f;
        f.storeKey();
        VibeTestHost host(f);
        VibePilotRunner pilot;
        f.run(pilot.run({VibeModel::haiku}, VibeLookupSettings::Effort::low, 0, host));
        QVERIFY(host.logged.isEmpty()); // no songs loaded

        QList<VibePilot::Picked> picked;
        for (const int n : host.songsKnowing(VibeKnows::song, 3))
            picked.append({host.add(n), QSet<NameKey>{NameKey(QStringLiteral("Dreamy"))}});
        for (const int n : host.songsKnowing(VibeKnows::artistOnly, 2))
            picked.append({host.add(n), std::nullopt});
        pilot.load(picked);
        f.run(pilot.run({}, VibeLookupSettings::Effort::low, 0, host));
        QCOMPARE(pilot.state().kind, VibePilotRunner::State::Kind::done);
        QCOMPARE(host.logged.last(), QStringLiteral("Vibe pilot finished: 0 lookups, \u2248 $0.0000"));

        f.run(pilot.run({VibeModel::haiku, VibeModel::sonnet}, VibeLookupSettings::Effort::medium, 1, host));
        QCOMPARE(host.logged.at(host.logged.size() - 2),
                 QStringLiteral("Vibe pilot: 5 songs \u00D7 Haiku 5.5 + Sonnet 5.5, medium effort, web search for unknown"));
        QCOMPARE(pilot.total(), 10);
        QCOMPARE(pilot.done(), 10);
        QCOMPARE(pilot.results().value(VibeModel::haiku).size() + pilot.results().value(VibeModel::sonnet).size(), 10);
        // Two artist-only songs went on to the web for each model.
        QCOMPARE(f.llm->requests().size(), 14);
        QCOMPARE(pilot.songs().at(3).searched, (QSet<VibeModel>{VibeModel::haiku, VibeModel::sonnet}));
        QCOMPARE(QJsonDocument::fromJson(f.llm->requests().first().body).object().value(QStringLiteral("output_config"))
                     .toObject().value(QStringLiteral("effort")).toString(),
                 QStringLiteral("medium"));
        QVERIFY(f.store->data().songs.isEmpty());
        double cost = 0;
        for (const auto &results : pilot.results()) {
            for (const VibePilot::Result &result : results) {
                cost += result.cost;
                QVERIFY(result.vibes.size() <= 5);
            }
        }
        QVERIFY(qFuzzyCompare(f.store->data().month.cost, cost));
        QVERIFY(QFile::exists(f.store->filePath()));
    }

    void pilotStopsAtTheCap()
    {
        VibeFixture f;
        f.storeKey();
        VibeTestHost host(f);
        VibeTestHost::setSettings([](VibeLookupSettings &s) { s.monthlyCap = 1.0; });
        VibeLookupStore data = f.store->data();
        data.month.cost = 0.9996;
        f.store->setData(data);
        VibePilotRunner pilot;
        pilot.load({{host.add(1), std::nullopt}});
        f.run(pilot.run({VibeModel::sonnet}, VibeLookupSettings::Effort::low, 0, host));
        // Under the cap by less than a Sonnet call: not "reached", and what is left is told.
        const QString capText = QStringLiteral("The next look-up would pass the monthly cap: $0.0004 of $1.00 left. "
                                               "Raise it in Settings \u203A Vibe Lookup.");
        QCOMPARE(pilot.state(), (VibePilotRunner::State{VibePilotRunner::State::Kind::stopped, capText}));
        QCOMPARE(pilot.songs().first().errors.value(VibeModel::sonnet), capText);
        QVERIFY(host.logged.contains(QStringLiteral("Vibe pilot stopped: ") + capText));
        QVERIFY(f.llm->requests().isEmpty());
        f.run(pilot.run({VibeModel::haiku}, VibeLookupSettings::Effort::low, 0, host)); // 0.0004 still fits
        QCOMPARE(pilot.state().kind, VibePilotRunner::State::Kind::done);
        QCOMPARE(f.llm->requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestVibeRunners)
#include "tst_viberunners.moc"
