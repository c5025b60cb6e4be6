// What the views show while the player changes songs and while a list starts, on the real
// app model with the in-process player in virtual time: the song shown (the model's, the
// mini player's, the column's and Up Next's playing row) is the song the player plays, a
// star click writes to that song, and from the click on a start shows the list it starts.

#include "../model/modelharness.h"

#include "column/nowplayingview.h"
#include "column/upnextview.h"
#include "mini/miniplayerview.h"
#include "shell/startcontrol.h"

#include <QTest>

namespace {

// The player as the app meets it: every script takes a little time (the session bus and
// the player's own work), during which the player goes on and the app's other work runs.
class SlowPlayer : public ScriptHost
{
public:
    SlowPlayer(std::shared_ptr<ScriptHost> player, VirtualClock &clock, qint64 ms)
        : m_player(std::move(player)), m_clock(clock), m_ms(ms)
    {
    }

    ScriptResult runScript(const QString &source) override
    {
        m_clock.delay(m_ms);
        return m_player->runScript(source);
    }

private:
    std::shared_ptr<ScriptHost> m_player;
    VirtualClock &m_clock;
    qint64 m_ms;
};

QList<ModelSong> librarySongs()
{
    const QStringList titles{QStringLiteral("Open Road"),    QStringLiteral("Broken Nights"),
                             QStringLiteral("Paper Sun"),    QStringLiteral("Low Tide"),
                             QStringLiteral("Glass Harbour"), QStringLiteral("Quiet Engines"),
                             QStringLiteral("Salt and Ash"),  QStringLiteral("North Window"),
                             QStringLiteral("First Pick"),   QStringLiteral("Second Pick"),
                             QStringLiteral("Third Pick"),   QStringLiteral("Late Summer")};
    QList<ModelSong> songs;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        ModelSong song;
        song.title = titles.at(i);
        song.artist = QStringLiteral("Artist %1").arg(i % 6);
        song.genre = i % 2 ? QStringLiteral("Rock") : QStringLiteral("Pop");
        song.year = 1990 + int(i);
        song.duration = 200.0 + double(i);
        songs.append(song);
    }
    return songs;
}

// Runs `then` when the clock reaches `ms` from now (at once for 0).
void after(VirtualClock &clock, qint64 ms, std::function<void()> then)
{
    if (ms <= 0) {
        then();
        return;
    }
    [](VirtualClock *clock, qint64 ms, std::function<void()> then) -> QCoro::Task<> {
        co_await clock->sleep(ms);
        then();
    }(&clock, ms, std::move(then));
}

QString playerSongID(ModelHarness &h)
{
    return h.standIn->withModel([](PlayerModel &player) {
        const MusicTrack *track = player.currentTrack();
        return track ? track->persistentID : QString();
    });
}

int playerRating(ModelHarness &h, int index) { return h.song(index).rating; }

// The first vibe the mini player's "+ Vibe" menu offers.
QString firstOfferedVibe(const MiniPlayerView &mini)
{
    for (const QVariant &menu : mini.addMenus()) {
        const QVariantMap map = menu.toMap();
        const QVariantList items = map.value(QStringLiteral("items")).toList();
        if (map.value(QStringLiteral("section")).toString() == QStringLiteral("Vibe") && !items.isEmpty())
            return items.first().toMap().value(QStringLiteral("key")).toString();
    }
    return {};
}

struct Views
{
    explicit Views(AppModel &model)
    {
        for (AppModelView *view : std::initializer_list<AppModelView *>{&mini, &column, &upNext, &pill}) {
            view->setAppModel(&model);
            view->refresh();
        }
    }
    MiniPlayerView mini;
    NowPlayingView column;
    UpNextView upNext;
    StartControl pill;
};

} // namespace

class TstShownSong : public QObject
{
    Q_OBJECT

private slots:
    // Feeding with a Guru list waiting after the playing song ("Your edits start after
    // this song"), a vibe picked on the playing song in the mini player just after the
    // player changes songs (Music's own Next: the old list's next song, and the engine's
    // switch to the Guru list a moment later). Every view shows the song the player plays
    // at the end, and a star click writes to it.
    void pickAtTheChangeOfSong_data()
    {
        QTest::addColumn<qint64>("pickAfter"); // ms after the change
        QTest::addColumn<qint64>("scriptMs");  // what one script of the player takes
        for (const qint64 pick : {0, 10, 30, 60, 100}) {
            for (const qint64 script : {5, 20}) {
                QTest::addRow("pick %lld ms after, scripts %lld ms", pick, script) << pick << script;
            }
        }
    }
    void pickAtTheChangeOfSong()
    {
        QFETCH(qint64, pickAfter);
        QFETCH(qint64, scriptMs);
        ModelHarness h(librarySongs());
        h.run(h.model->start());
        QueueEngine *engine = h.model->engine();
        QList<Track> lead;
        for (const int index : {0, 1, 2, 3})
            lead.append(h.track(index));
        engine->runChained([engine, lead] { return engine->start(lead, false); });
        h.advanceSeconds(20);
        QCOMPARE(engine->status(), QueueEngine::Status::running());
        QCOMPARE(h.model->nowPlaying()->title, QStringLiteral("Open Road"));

        engine->startReviewList(QStringLiteral("Guru Discover: Open Road"), {h.track(8), h.track(9), h.track(10)});
        h.advanceSeconds(5);
        QVERIFY(engine->switchPending());
        QCOMPARE(engine->upcoming().first().title, QStringLiteral("First Pick"));

        Views views(*h.model);
        h.settle();
        QCOMPARE(views.mini.songID(), ModelHarness::idOf(0));
        // "+ Vibe" opened on the playing song; the pick names the song it was opened for.
        const QString menuSong = views.mini.songID();
        const QString vibe = firstOfferedVibe(views.mini);
        QVERIFY(!vibe.isEmpty());

        auto slow = std::make_shared<SlowPlayer>(h.recorder, h.clock, scriptMs);
        AppleScriptRunner::shared().setHost(slow);
        // The pick's time is set before the change: the player's scripts move the clock
        // on from the moment they are sent.
        std::optional<QString> pickedOn; // the song the pick's edit waits for, if it took
        const auto pick = [&] {
            views.mini.togglePill(vibe, menuSong);
            pickedOn = h.model->pendingTagSongID();
        };
        if (pickAfter > 0)
            after(h.clock, pickAfter, pick);
        h.standIn->withModel([](PlayerModel &player) { player.nextTrack(); });
        if (pickAfter == 0)
            pick();
        h.advanceSeconds(4);
        AppleScriptRunner::shared().setHost(h.recorder);
        h.settle();

        // The player went to the Guru list's first song.
        const QString playing = playerSongID(h);
        QCOMPARE(playing, ModelHarness::idOf(8));
        QCOMPARE(h.model->nowPlaying()->id, playing);
        QCOMPARE(views.mini.songID(), playing);
        QCOMPARE(views.mini.title(), QStringLiteral("First Pick"));
        QCOMPARE(views.column.songID(), playing);
        QCOMPARE(views.column.title(), QStringLiteral("First Pick"));
        QCOMPARE(views.upNext.playing().value(QStringLiteral("id")).toString(), playing);

        // The pick went to the song it was made on (the old one; none when the model had
        // moved on), and to no other.
        const QString name = h.model->displayName(NameKey::fromRawValue(vibe));
        QVERIFY(!pickedOn || *pickedOn == menuSong);
        QCOMPARE(h.song(0).comment.contains(name), pickedOn.has_value());
        for (const int other : {1, 8})
            QVERIFY2(h.song(other).comment.isEmpty(), qPrintable(h.song(other).comment));

        // The fifth star writes to the song shown and playing, and to no other.
        views.mini.rate(5);
        h.settle();
        QCOMPARE(playerRating(h, 8), 100);
        QCOMPARE(playerRating(h, 1), 0);
        QCOMPARE(playerRating(h, 0), 0);
    }

    // A start under way shows the list it starts from the click on: with Up Next waiting
    // for the player's own song to end, Start Now; standing by while the player plays from
    // elsewhere, Take Over (waiting for that song's end, or at once near it). Every state
    // the pill and Up Next show between the click and Feeding is looked at: never Standby,
    // Start or Resume, never an empty Up Next, its hint or the On-hold banner.
    void aStartShowsItsListFromTheClick_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<double>("leftOfSong"); // seconds of the player's own song at the click
        QTest::newRow("Start Now") << QStringLiteral("start now") << 199.0;
        QTest::newRow("Take Over, waiting for the song's end") << QStringLiteral("take over") << 60.0;
        QTest::newRow("Take Over near the song's end") << QStringLiteral("take over") << 3.0;
    }
    void aStartShowsItsListFromTheClick()
    {
        QFETCH(QString, click);
        QFETCH(double, leftOfSong);
        ModelHarness h(librarySongs());
        QueueEngine *engine = h.model->engine();
        const auto ownSong = [&h](double left) {
            h.play(11, 211.0 - left); // "Late Summer", 211 s long, from the library playlist
        };
        if (click == QStringLiteral("start now"))
            ownSong(leftOfSong);
        h.run(h.model->start());
        engine->runChained([engine] { return engine->start({}, false); });
        h.settle();
        if (click == QStringLiteral("take over")) {
            QCOMPARE(engine->status(), QueueEngine::Status::running());
            ownSong(leftOfSong);
            QCOMPARE(engine->status(), QueueEngine::Status::standingBy());
        } else {
            QVERIFY(engine->waitingToStart());
        }

        Views views(*h.model);
        h.settle();
        const QString before = views.pill.stateName();
        QCOMPARE(before, click == QStringLiteral("start now") ? QStringLiteral("waiting") : QStringLiteral("standby"));
        QVERIFY(views.upNext.count() > 0);

        struct Shown
        {
            qint64 at;
            QString pill;
            QString title;
            QString summary;
            int rows;
            QString banner;
            QString hint;
        };
        QList<Shown> shown;
        const auto look = [&] {
            shown.append({h.clock.monotonicMs(), views.pill.stateName(), views.pill.title(), views.upNext.summary(),
                          views.upNext.count(), views.upNext.banner().value(QStringLiteral("text")).toString(),
                          views.upNext.hint()});
        };

        auto slow = std::make_shared<SlowPlayer>(h.recorder, h.clock, 20);
        AppleScriptRunner::shared().setHost(slow);
        views.pill.click();
        // The views as drawn right after the click, before anything else ran.
        views.pill.refresh();
        views.upNext.refresh();
        look();
        QObject::connect(&views.pill, &StartControl::changed, look);
        QObject::connect(&views.upNext, &UpNextView::changed, look);
        const QDateTime deadline = QDateTime::currentDateTimeUtc().addSecs(120);
        while (!(views.pill.stateName() == QStringLiteral("feeding") && !engine->starting()
                 && engine->status() == QueueEngine::Status::running())
               && QDateTime::currentDateTimeUtc() < deadline)
            h.advance(250);
        AppleScriptRunner::shared().setHost(h.recorder);
        h.settle();
        QCOMPARE(views.pill.stateName(), QStringLiteral("feeding"));
        QCOMPARE(playerSongID(h), engine->current()->id);

        for (const Shown &state : std::as_const(shown)) {
            const QString what = QStringLiteral("at %1 ms: %2 \"%3\", %4 (%5 rows), banner \"%6\", hint \"%7\"")
                                     .arg(state.at)
                                     .arg(state.pill, state.title, state.summary)
                                     .arg(state.rows)
                                     .arg(state.banner, state.hint);
            QVERIFY2(state.pill == QStringLiteral("feeding") || state.pill == QStringLiteral("waiting"), qPrintable(what));
            QVERIFY2(state.rows > 0 && !state.summary.startsWith(QStringLiteral("0 songs")), qPrintable(what));
            QVERIFY2(!state.banner.startsWith(QStringLiteral("On hold")), qPrintable(what));
            QVERIFY2(state.hint.isEmpty(), qPrintable(what));
        }
    }
};

QTEST_MAIN(TstShownSong)
#include "tst_shownsong.moc"
