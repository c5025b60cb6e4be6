// The vibe store service: its file, decisions, balance and month, the facts it sends,
// and whole look-ups against the stand-in, each charged exactly once.
#include "vibefixture.h"
#include "vibesettingsstore.h"

#include <QDir>
#include <QJsonArray>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

using Failure = LlmModule::Failure;
using ErrorKind = VibeStore::LookupError::Kind;

namespace {

QList<TagDefinition> vibes()
{
    QList<TagDefinition> list;
    for (const char *name : {"Dreamy", "Late Night", "Upbeat", "Dark", "Warm", "Chill", "Brooding", "Euphoric"})
        list.append({QLatin1String(name), QStringLiteral("Vibe"), QStringLiteral("means it"), false, std::nullopt});
    return list;
}

QStringList vibeNames()
{
    QStringList names;
    for (const TagDefinition &vibe : vibes())
        names.append(vibe.name);
    return names;
}

Track song(const QString &id, const QString &title, const QString &artist = QStringLiteral("Band"))
{
    Track track;
    track.id = id;
    track.title = title;
    track.artist = artist;
    track.album = QStringLiteral("Record");
    track.genre = QStringLiteral("Pop");
    track.year = 2001;
    track.duration = 200;
    return track;
}

// A song the stand-in says it knows (and one it knows only by the artist) without web.
Track songKnowing(VibeKnows wanted, int from = 0)
{
    for (int i = from;; ++i) {
        const Track track = song(QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')).toUpper(),
                                 QStringLiteral("Song %1").arg(i));
        const QJsonObject answer = LlmModule::decide(track.title, track.artist, vibeNames(), false).answer;
        if (vibeKnowsFromRaw(answer.value(QStringLiteral("knows")).toString()) == wanted
            && (wanted != VibeKnows::song || !answer.value(QStringLiteral("vibes")).toArray().isEmpty()))
            return track;
    }
}

VibeLookupSettings settings()
{
    VibeLookupSettings s;
    s.minimumConfidence = VibeConfidence::low;
    s.suggestionsPerSong = 5;
    return s;
}

VibeStore::Result lookUp(VibeFixture &f, const Track &track, VibeLookupSettings s = settings(), qint64 searches = 0,
                         bool record = true)
{
    return f.run(f.store->lookUp(track, VibeStore::facts(track, {}, s), vibes(), s, std::nullopt, searches, {}, record));
}

std::optional<ErrorKind> failure(VibeFixture &f, const Track &track, VibeLookupSettings s = settings())
{
    try {
        lookUp(f, track, std::move(s));
    } catch (const VibeStore::LookupError &error) {
        return error.kind();
    }
    return std::nullopt;
}

double servedCost(const LlmModule &llm)
{
    double cost = 0;
    for (const LlmModule::Served &served : llm.served())
        cost += VibeUsage::cost(VibeUsage::fromApiUsage(served.usage), false, *vibeModelFromRaw(served.model));
    return cost;
}

} // namespace

class TestVibeStore : public QObject
{
    Q_OBJECT

private slots:
    void init() { requireKeyring(); }

    void recordedLookUpIsChargedOnce()
    {
        VibeFixture f;
        f.storeKey();
        VibeLookupSettings s = settings();
        f.store->setBalance(5.0);
        const Track known = songKnowing(VibeKnows::song);
        const VibeStore::Result result = lookUp(f, known, s);
        QCOMPARE(result.outcome.kind, VibeStore::Outcome::Kind::suggested);
        QVERIFY(!result.outcome.suggestions.isEmpty());
        QCOMPARE(result.record.facts, (QStringList{QStringLiteral("genre"), QStringLiteral("year")}));
        QCOMPARE(result.record.model, QStringLiteral("claude-haiku-5-5"));
        const double cost = servedCost(*f.llm);
        QVERIFY(cost > 0);
        QCOMPARE(result.record.cost, cost);
        QCOMPARE(f.store->data().month.cost, cost);
        QCOMPARE(*f.store->data().spentSinceBalance, cost);
        QCOMPARE(f.store->data().month.songsOwn, 1);
        QCOMPARE(f.store->data().pendingSuggestions(known.id), result.outcome.suggestions);
        // Saved: a fresh store reads the same data.
        VibeStore again(&f.clock, f.api.get());
        again.setFilePath(f.store->filePath());
        again.load();
        QCOMPARE(again.data(), f.store->data());
    }

    void unknownSongIsRecordedAndCharged()
    {
        VibeFixture f;
        f.storeKey();
        const Track artistOnly = songKnowing(VibeKnows::artistOnly);
        const VibeStore::Result result = lookUp(f, artistOnly);
        QCOMPARE(result.outcome, VibeStore::Outcome::unknown(VibeKnows::artistOnly));
        QVERIFY(f.store->data().hasLookups(artistOnly.id));
        QCOMPARE(f.store->data().month.cost, servedCost(*f.llm));
    }

    void searchesAddTheToolAndTheEstimate()
    {
        VibeFixture f;
        f.storeKey();
        VibeLookupSettings s = settings();
        s.monthlyCap = 0.0205;
        const Track track = songKnowing(VibeKnows::artistOnly);
        // 2 searches: 0.02 + 0.0004 fits under 0.0205; 3 would not.
        lookUp(f, track, s, 2);
        const QJsonObject sent = QJsonDocument::fromJson(f.llm->requests().last().body).object();
        QCOMPARE(sent.value(QStringLiteral("tools")).toArray().first().toObject().value(QStringLiteral("max_uses")).toInt(), 2);
        VibeStore fresh(&f.clock, f.api.get());
        try {
            f.run(fresh.lookUp(track, {}, vibes(), s, std::nullopt, 3, {}));
            QFAIL("passed the cap");
        } catch (const VibeStore::LookupError &error) {
            QCOMPARE(error.kind(), ErrorKind::capReached);
        }
    }

    void capIsCheckedBeforeSending_data()
    {
        QTest::addColumn<double>("spent");
        QTest::addColumn<VibeModel>("model");
        QTest::addColumn<bool>("sent");
        QTest::newRow("haiku at 0.9958") << 0.9958 << VibeModel::haiku << true;
        QTest::newRow("sonnet to exactly 1.00") << 0.9958 << VibeModel::sonnet << true;
        QTest::newRow("sonnet at 0.9959") << 0.9959 << VibeModel::sonnet << false;
    }
    void capIsCheckedBeforeSending()
    {
        QFETCH(double, spent);
        QFETCH(VibeModel, model);
        QFETCH(bool, sent);
        VibeFixture f;
        f.storeKey();
        VibeLookupStore data = f.store->data();
        data.month.cost = spent;
        f.store->setData(data);
        VibeLookupSettings s = settings();
        s.monthlyCap = 1.0;
        s.model = model;
        const std::optional<ErrorKind> error = failure(f, songKnowing(VibeKnows::song), s);
        QCOMPARE(!error.has_value(), sent);
        QCOMPARE(f.llm->requests().isEmpty(), !sent);
        if (!sent) {
            try {
                lookUp(f, songKnowing(VibeKnows::song), s);
            } catch (const VibeStore::LookupError &e) {
                QCOMPARE(e.description(),
                         QStringLiteral("Monthly cap reached ($1.00 of $1.00). Raise it in Settings \u203A Vibe Lookup."));
            }
            QVERIFY(!QFile::exists(f.store->filePath()));
        }
    }

    void unusableAnswersAreChargedWithoutRecord_data()
    {
        QTest::addColumn<Failure>("reply");
        QTest::addColumn<ErrorKind>("error");
        QTest::addColumn<bool>("charged");
        QTest::addColumn<bool>("saved");
        QTest::newRow("refusal") << Failure::refusal << ErrorKind::refusal << true << true;
        QTest::newRow("cut off") << Failure::truncated << ErrorKind::truncated << true << true;
        QTest::newRow("no answer text") << Failure::noAnswer << ErrorKind::badAnswer << true << true;
        QTest::newRow("JSON but not an object") << Failure::notObject << ErrorKind::badAnswer << false << true;
        QTest::newRow("not JSON at all") << Failure::notJson << ErrorKind::badAnswer << false << false;
        QTest::newRow("network") << Failure::dropConnection << ErrorKind::call << false << false;
        QTest::newRow("refused key") << Failure::invalidKey << ErrorKind::call << false << false;
    }
    void unusableAnswersAreChargedWithoutRecord()
    {
        QFETCH(Failure, reply);
        QFETCH(ErrorKind, error);
        QFETCH(bool, charged);
        QFETCH(bool, saved);
        VibeFixture f;
        f.storeKey();
        f.llm->setFailure(reply, 3);
        const Track track = songKnowing(VibeKnows::song);
        QCOMPARE(failure(f, track), error);
        QVERIFY(!f.store->data().hasLookups(track.id));
        QCOMPARE(f.store->data().month.cost > 0, charged);
        if (charged)
            QCOMPARE(f.store->data().month.cost, servedCost(*f.llm));
        QCOMPARE(QFile::exists(f.store->filePath()), saved);
    }

    void pilotCallsAreOnlyCharged()
    {
        VibeFixture f;
        f.storeKey();
        const Track track = songKnowing(VibeKnows::song);
        const VibeStore::Result result = lookUp(f, track, settings(), 0, false);
        QVERIFY(!f.store->data().songs.contains(track.id));
        QCOMPARE(f.store->data().month.songsOwn, 0);
        QCOMPARE(f.store->data().month.cost, result.record.cost);
        QVERIFY(QFile::exists(f.store->filePath()));
    }

    void unreadableFileIsKeptAside()
    {
        VibeFixture f;
        QDir().mkpath(QFileInfo(f.store->filePath()).absolutePath());
        QFile file(f.store->filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"songs":{},"month":{"month":"2026-06","cost":1.75}})"); // an older layout
        file.close();
        f.store->load();
        QCOMPARE(f.store->data(), VibeLookupStore::make(f.clock.now()));
        QVERIFY(!f.store->keptAside().isEmpty());
        QFile aside(f.store->keptAside());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QVERIFY(aside.readAll().contains("1.75"));
        f.store->setBalance(3.0); // saves a new file beside the kept one
        QVERIFY(QFile::exists(f.store->filePath()));
        QVERIFY(QFile::exists(f.store->keptAside()));
    }

    void loadRollsTheMonthAndKeepsTheBalance()
    {
        VibeFixture f;
        f.store->setBalance(5.0);
        VibeLookupStore data = f.store->data();
        data.month.cost = 1.0;
        data.month.month = QStringLiteral("2026-05");
        f.store->setData(data);
        f.store->save();
        VibeStore again(&f.clock, f.api.get());
        again.setFilePath(f.store->filePath());
        again.load();
        QCOMPARE(again.data().month, VibeMonth::make(QStringLiteral("2026-06")));
        QCOMPARE(again.data().balance, 5.0);
    }

    void decisionsSaveOnlyChanges()
    {
        VibeFixture f;
        VibeLookupStore data = f.store->data();
        data.songs[QStringLiteral("A")].suggestions.append(
            {QStringLiteral("Late Night"), VibeConfidence::high, QStringLiteral("r"), SuggestionStatus::pending,
             std::nullopt, QStringLiteral("claude-haiku-5-5")});
        f.store->setData(data);
        QSignalSpy changed(f.store.get(), &VibeStore::dataChanged);
        f.store->decide(QStringLiteral("Dreamy"), QStringLiteral("A"), SuggestionStatus::accepted);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(f.store->filePath()));
        f.store->decide(QStringLiteral("late-night"), QStringLiteral("A"), SuggestionStatus::rejected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.store->data().songs.value(QStringLiteral("A")).suggestions.first().decidedAt, f.clock.now());
        // Saved once the delay has passed.
        QVERIFY(f.store->savePending());
        f.clock.advance(VibeStore::saveDelayMs - 1);
        f.store->waitForWrites();
        QVERIFY(!QFile::exists(f.store->filePath()));
        f.clock.advance(1);
        f.store->waitForWrites();
        QVERIFY(!f.store->savePending());
        VibeStore again(&f.clock, f.api.get());
        again.setFilePath(f.store->filePath());
        again.load();
        QCOMPARE(again.data(), f.store->data());
    }

    // A burst of decisions is one save; none is lost when the store goes or the app quits
    // right after one, and a save written meanwhile takes the waiting decisions along.
    void decisionsSavedTogether_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("the delay passes") << "delay";
        QTest::newRow("the store goes at once") << "destroyed";
        QTest::newRow("a flush when quitting") << "flush";
        QTest::newRow("another save meanwhile") << "save";
    }
    void decisionsSavedTogether()
    {
        QFETCH(QString, end);
        VibeFixture f;
        VibeLookupStore data = f.store->data();
        const QStringList songs{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (const QString &id : songs) {
            for (const char *vibe : {"Dreamy", "Dark"})
                data.songs[id].suggestions.append({QString::fromLatin1(vibe), VibeConfidence::high, QStringLiteral("r"),
                                                   SuggestionStatus::pending, std::nullopt,
                                                   QStringLiteral("claude-haiku-5-5")});
        }
        f.store->setData(data);
        f.store->save();
        const QString path = f.store->filePath();
        for (const QString &id : songs) {
            f.store->decide(QStringLiteral("Dreamy"), id, SuggestionStatus::accepted);
            f.store->decide(QStringLiteral("Dark"), id, SuggestionStatus::rejected);
        }
        const VibeLookupStore decided = f.store->data();
        QCOMPARE(decided.pendingCount(), 0);
        if (end == u"delay") {
            f.clock.advance(VibeStore::saveDelayMs);
            f.store->waitForWrites();
        } else if (end == u"destroyed") {
            f.store.reset();
        } else if (end == u"flush") {
            f.store->flushSave();
        } else {
            f.store->setBalance(3.0);
        }
        if (f.store)
            QVERIFY(!f.store->savePending());
        VibeStore again(&f.clock, f.api.get());
        again.setFilePath(path);
        again.load();
        QCOMPARE(again.data().songs, decided.songs);
    }

    void factsFollowTheSettings()
    {
        Track track = song(QStringLiteral("A"), QStringLiteral("Song"));
        track.genre.clear();
        VibeCrowdFacts crowd;
        crowd.appleGenre = QStringLiteral("Rock");
        crowd.listeners = 10;
        crowd.songTags = QHash<QString, qint64>{{QStringLiteral("rock"), 5}, {QStringLiteral("pop"), 5},
                                                 {QStringLiteral("indie"), 9}};
        VibeLookupSettings s;
        s.sendArtistTags = false;
        const VibeSongFacts facts = VibeStore::facts(track, crowd, s);
        QCOMPARE(facts.genre, std::nullopt);
        QCOMPARE(facts.year, 2001);
        QCOMPARE(facts.appleGenre, QStringLiteral("Rock"));
        QCOMPARE(facts.songTags, (QStringList{QStringLiteral("indie"), QStringLiteral("pop"), QStringLiteral("rock")}));
        QCOMPARE(facts.listeners, 10);
        s.sendGenreAndYear = s.sendSongTags = s.sendPlayCounts = false;
        const VibeSongFacts bare = VibeStore::facts(track, crowd, s);
        QCOMPARE(bare, (VibeSongFacts{QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Record"), {}, 200.0,
                                      {}, {}, {}, {}, {}, {}}));
        QHash<QString, qint64> twelve;
        for (int i = 0; i < 12; ++i)
            twelve.insert(QStringLiteral("t%1").arg(i), i);
        QCOMPARE(VibeStore::topTags(twelve)->size(), 10);
        QCOMPARE(VibeStore::topTags(QHash<QString, qint64>()), std::nullopt);
    }

    void settingsStoreWritesOnlyChanges()
    {
        QTemporaryDir home;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
        VibeSettingsStore &store = VibeSettingsStore::shared();
        store.reload();
        QCOMPARE(store.value(), VibeLookupSettings());
        QSignalSpy changed(&store, &VibeSettingsStore::valueChanged);
        store.setValue(VibeLookupSettings());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QSettings().contains(QLatin1String(VibeSettingsStore::settingsKey)));
        VibeLookupSettings on;
        on.lookUpWhilePlaying = true;
        store.setValue(on);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(VibeLookupSettings::fromJson(QSettings().value(QLatin1String(VibeSettingsStore::settingsKey)).toByteArray()),
                 on);
        QSettings().setValue(QLatin1String(VibeSettingsStore::settingsKey), QByteArray("[broken"));
        store.reload();
        QCOMPARE(store.value(), VibeLookupSettings());
    }
};

QTEST_GUILESS_MAIN(TestVibeStore)
#include "tst_vibestore.moc"
