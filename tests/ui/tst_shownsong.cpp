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
};

QTEST_MAIN(TstShownSong)
#include "tst_shownsong.moc"
