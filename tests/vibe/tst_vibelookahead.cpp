// The look-ahead against the stand-in: which songs are queued and in which order, the web
// retry, the log lines and reports, failures and the pause.
#include "vibelookahead.h"
#include "vibetesthost.h"

using Failure = LlmModule::Failure;
using WebSearch = VibeLookupSettings::WebSearch;
using Which = VibeLookupSettings::WhichSongs;

class LookAheadCase
{
public:
    LookAheadCase()
        : host(f)
        , ahead(f.api.get())
    {
        f.storeKey();
        VibeTestHost::setSettings([](VibeLookupSettings &s) {
            s = VibeLookupSettings();
            s.lookUpWhilePlaying = true;
            s.minimumConfidence = VibeConfidence::low;
        });
    }
    ~LookAheadCase() { VibeSettingsStore::shared().setValue(VibeLookupSettings()); }

    void songChanged()
    {
        ahead.songChanged(host);
        f.settleUntil([this] { return !ahead.isBusy(); });
    }
    void lookUpNow(const QStringList &ids)
    {
        ahead.lookUpNow(ids, host);
        f.settleUntil([this] { return !ahead.isBusy(); });
    }
    // The songs asked about, in order.
    QStringList asked() const
    {
        QStringList titles;
        for (const WebRequest &request : f.llm->requests()) {
            const QString user = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("messages"))
                                     .toArray().first().toObject().value(QStringLiteral("content")).toString();
            titles.append(user.section(u'\n', 0, 0).mid(7));
        }
        return titles;
    }

    VibeFixture f;
    VibeTestHost host;
    VibeLookAhead ahead;
};

class TestVibeLookAhead : public QObject
{
    Q_OBJECT

private slots:
    void init() { requireKeyring(); }

    void queuesThePlayingSongAndTheNextThree()
    {
        LookAheadCase c;
        c.songChanged();
        QVERIFY(c.f.llm->requests().isEmpty()); // nothing plays, Up Next is empty
        for (int n = 0; n < 6; ++n)
            c.host.add(n);
        c.host.playing = c.host.library.value(VibeTestHost::idOf(0));
        c.host.upNext = {c.host.library.value(VibeTestHost::idOf(0)), c.host.library.value(VibeTestHost::idOf(1)),
                         c.host.library.value(VibeTestHost::idOf(2)), c.host.library.value(VibeTestHost::idOf(3))};
        c.songChanged();
        QCOMPARE(c.asked(), (QStringList{QStringLiteral("Song 0"), QStringLiteral("Song 1"), QStringLiteral("Song 2")}));
        QCOMPARE(c.host.logged.size(), 3);
        QVERIFY(c.host.logged.first().startsWith(QStringLiteral("Vibes as they play: Band \u2013 Song 0: ")));
        QVERIFY(c.host.reported.isEmpty()); // automatic songs are not reported
        c.songChanged(); // each has a look-up now
        QCOMPARE(c.asked().size(), 3);
    }

    void whichSongsRule_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<qint64>("rating");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<std::optional<VibeLookAhead::SkipReason>>("reason");
        using R = VibeLookAhead::SkipReason;
        QTest::newRow("without vibe, none") << Which::withoutVibe << 0LL << QStringList{} << true << std::optional<R>();
        QTest::newRow("an is-not entry counts") << Which::withoutVibe << 100LL << QStringList{QStringLiteral("Dark")}
                                                << false << std::optional<R>(R::hasVibes);
        QTest::newRow("all takes songs with vibes") << Which::all << 0LL << QStringList{QStringLiteral("Dark")} << true
                                                    << std::optional<R>();
        QTest::newRow("unrated under four stars")
            << Which::fourStarsWithoutVibe << 0LL << QStringList{} << false << std::optional<R>(R::underFourStars);
        QTest::newRow("five stars with a vibe")
            << Which::fourStarsWithoutVibe << 100LL << QStringList{QStringLiteral("Dark")} << false
            << std::optional<R>(R::hasVibes);
        QTest::newRow("four stars") << Which::fourStarsWithoutVibe << 80LL << QStringList{} << true << std::optional<R>();
    }
    void whichSongsRule()
    {
        QFETCH(Which, which);
        QFETCH(qint64, rating);
        QFETCH(QStringList, entries);
        QFETCH(bool, queued);
        QFETCH(std::optional<VibeLookAhead::SkipReason>, reason);
        LookAheadCase c;
        VibeTestHost::setSettings([which](VibeLookupSettings &s) { s.whichSongs = which; });
        c.host.playing = c.host.add(1, rating, entries);
        QCOMPARE(VibeLookAhead::skipReason(*c.host.playing, c.host), reason);
        c.songChanged();
        QCOMPARE(c.f.llm->requests().size(), queued ? 1 : 0);
    }

    void streamedSongsAreNeverLookedUp()
    {
        LookAheadCase c;
        Track streamed;
        streamed.id = QStringLiteral("FFFFFFFFFFFFFFFF");
        c.host.playing = streamed;
        c.songChanged();
        c.lookUpNow({streamed.id});
        QVERIFY(c.f.llm->requests().isEmpty());
        QVERIFY(c.host.logged.isEmpty());
    }

    void explicitSongsGoFirstAndSwitchingOffDropsTheRest()
    {
        LookAheadCase c;
        for (int n = 0; n < 6; ++n)
            c.host.add(n);
        c.host.playing = c.host.library.value(VibeTestHost::idOf(0));
        c.host.upNext = {c.host.library.value(VibeTestHost::idOf(1)), c.host.library.value(VibeTestHost::idOf(2)),
                         c.host.library.value(VibeTestHost::idOf(3))};
        c.ahead.songChanged(c.host);
        c.f.settleUntil([&c] { return !c.ahead.inFlight().isEmpty(); });
        QCOMPARE(c.ahead.queue(), (QStringList{VibeTestHost::idOf(1), VibeTestHost::idOf(2), VibeTestHost::idOf(3)}));
        c.ahead.lookUpNow({VibeTestHost::idOf(3), VibeTestHost::idOf(5), VibeTestHost::idOf(0)}, c.host);
        QCOMPARE(c.ahead.queue(), (QStringList{VibeTestHost::idOf(3), VibeTestHost::idOf(5), VibeTestHost::idOf(1),
                                               VibeTestHost::idOf(2)}));
        VibeTestHost::setSettings([](VibeLookupSettings &s) { s.lookUpWhilePlaying = false; });
        c.f.settleUntil([&c] { return !c.ahead.isBusy(); });
        QCOMPARE(c.asked(), (QStringList{QStringLiteral("Song 0"), QStringLiteral("Song 3"), QStringLiteral("Song 5")}));
        QCOMPARE(c.host.reported.size(), 2);
    }

    void webRetryOnlyWhereAllowed()
    {
        LookAheadCase c;
        VibeTestHost::setSettings([](VibeLookupSettings &s) {
            s.webSearch = WebSearch::onLookUpAgain;
            s.maxSearches = 0;
        });
        const int n = c.host.songsKnowing(VibeKnows::artistOnly, 1).first();
        c.host.playing = c.host.add(n);
        c.songChanged();
        QCOMPARE(c.f.llm->requests().size(), 1);
        QVERIFY(c.host.logged.last().contains(QStringLiteral(": knows artist only ($0.0")));
        c.lookUpNow({VibeTestHost::idOf(n)});
        QCOMPARE(c.f.llm->requests().size(), 3);
        const QJsonObject second = QJsonDocument::fromJson(c.f.llm->requests().last().body).object();
        QCOMPARE(second.value(QStringLiteral("tools")).toArray().first().toObject().value(QStringLiteral("max_uses")).toInt(), 1);
        const QList<VibeLookupRecord> lookups = c.f.store->data().songs.value(VibeTestHost::idOf(n)).lookups;
        QCOMPARE(lookups.size(), 3);
        const double cost = lookups.at(1).cost + lookups.at(2).cost;
        QVERIFY(c.host.logged.last().startsWith(QStringLiteral("Look Up Vibes: Band \u2013 Song %1: ").arg(n)));
        QVERIFY(c.host.logged.last().endsWith(QStringLiteral(" (web) ") + QString::asprintf("($%.4f)", cost)));
        QCOMPARE(c.host.reported.size(), 1);
    }

    void failuresAndThePause()
    {
        LookAheadCase c;
        for (int n = 0; n < 4; ++n)
            c.host.add(n);
        c.host.playing = c.host.library.value(VibeTestHost::idOf(0));
        c.host.upNext = {c.host.library.value(VibeTestHost::idOf(1))};
        // A rate limit fails only its song; the next one is looked up.
        c.f.llm->setFailure(Failure::rateLimited, 4);
        c.songChanged();
        QCOMPARE(c.ahead.failures().keys(), QStringList{VibeTestHost::idOf(0)});
        QVERIFY(c.f.store->data().hasLookups(VibeTestHost::idOf(1)));
        QVERIFY(!c.ahead.paused());
        c.songChanged(); // a failed song is not queued again by itself
        QCOMPARE(c.f.llm->requests().size(), 5);

        // The cap pauses: the waiting songs go, and nothing is queued until a resume.
        VibeTestHost::setSettings([](VibeLookupSettings &s) { s.monthlyCap = 0.0; });
        c.host.playing = c.host.library.value(VibeTestHost::idOf(2));
        c.host.upNext = {c.host.library.value(VibeTestHost::idOf(3))};
        c.songChanged();
        const QString capText = QStringLiteral("Monthly cap reached ($%1 of $0.00). Raise it in Settings \u203A Vibe Lookup.")
                                    .arg(c.f.store->data().month.cost, 0, 'f', 2);
        QCOMPARE(c.ahead.paused(), capText);
        QVERIFY(c.ahead.queue().isEmpty());
        QCOMPARE(c.host.logged.last(), QStringLiteral("Vibes as they play: Band \u2013 Song 2: ") + capText);
        c.songChanged();
        QCOMPARE(c.ahead.failures().size(), 2);
        // The user's own look-up still runs, fails again and is told.
        c.lookUpNow({VibeTestHost::idOf(0)});
        QCOMPARE(c.host.flashed.last(), QStringLiteral("Vibe lookup for \u201CSong 0\u201D failed: ") + capText);
        c.ahead.resume();
        QVERIFY(!c.ahead.paused());
        QVERIFY(c.ahead.failures().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVibeLookAhead)
#include "tst_vibelookahead.moc"
