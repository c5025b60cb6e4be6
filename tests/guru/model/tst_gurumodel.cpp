// Guru play from the app model: the play's progress and outcome on the status line, Keep
// and Remove of the songs the player added, Guru Me, on the real model with the Music
// stand-in in-process and the catalogue of the web stand-in, whose playlists reach the
// player after the cloud's delay.
#include "../../model/hooksfixture.h"

#include "applemusiccatalog.h"
#include "catalogmodule.h"
#include "gurudiscover.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "weblibrary.h"
#include "webstandin.h"
#include "shownname.h"

#include <QTest>

using namespace Qt::StringLiterals;
using HooksFixture::statusLine;

namespace {

class GuruModel
{
public:
    GuruModel() : h(ModelHarness::defaultSongs(8))
    {
        // The catalogue is filled from the model's tracks below, so the library has to be loaded
        // first.
        h.load();
        WebLibrary library;
        for (const Track &track : h.model->tracks())
            library.songs.append({track.id, track.title, track.artist, track.albumArtist, track.album, track.genre,
                                  track.year.value_or(2001), track.duration});
        module = new CatalogModule(library, &h.clock);
        module->setCloudDelivery([this](const QJsonObject &arrival) { h.standIn->arriveFromCloud(arrival); });
        web.addModule(module);
        // The server must be listening before its base URL is read for the catalogue's endpoints.
        if (web.listen() == 0)
            qFatal("the web stand-in cannot listen");
        catalog = std::make_unique<AppleMusicCatalog>(ServiceEndpoints::forStandIn(web.baseUrl()).catalog(), nullptr,
                                                      &h.clock);
        catalog->setTokens(AppleMusicCatalog::Tokens{u"d"_s, u"u"_s});
        // The shared pointer doesn't own the catalogue; this object does, and the destructor takes
        // the pointer back.
        AppleMusicCatalog::setShared(catalog.get());
        // Each change of the status restarts the time that clearsAfter measures from, an edit of
        // the shown status included if it emits the signal.
        QObject::connect(h.model.get(), &AppModel::statusChanged, [this] { statusSetAt = h.clock.monotonicMs(); });
    }
    // The destructor's body runs before the members are destroyed, so the shared pointer is
    // cleared while the catalogue still exists.
    ~GuruModel() { AppleMusicCatalog::setShared(nullptr); }

    [[nodiscard]] GuruDiscover &engine() const { return *h.model->discover(); }
    [[nodiscard]] const std::optional<AppStatus> &status() const { return h.model->status(); }

    // Moves virtual time on until `done`; time stands still while a web request is out.
    void waitFor(const std::function<bool()> &done)
    {
        // The step limit turns a condition that never comes true into a failed check instead of an
        // endless loop.
        for (int step = 0; step < 200000 && !done(); ++step) {
            h.settle();
            if (done())
                return;
            // The reply comes over a real connection. Jumping to the next sleeper now could let
            // virtual waits run out before it has arrived.
            if (catalog->requestsInFlight() > 0) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                continue;
            }
            // With no sleeper to jump to, a short real pause keeps the loop from using up its
            // steps at once: 200000 pauses of 0.2 ms come to at least 40 s.
            if (!h.clock.advanceToNextSleeper())
                QThread::usleep(200);
        }
        QVERIFY(done());
    }
    // Returns at once if no guru status is up, so call it only after the play or search has posted
    // its own.
    void waitWhileGuru()
    {
        waitFor([this] { return !status() || status()->kind != AppStatus::Kind::guru; });
    }

    // A Discover list for the first library song.
    void discover()
    {
        engine().setSeeds({h.track(0)});
        h.run(engine().discover(true));
        QVERIFY2(!engine().list().isEmpty(), qPrintable(engine().statusText()));
    }

    // The songs the player holds in its library.
    [[nodiscard]] qsizetype librarySongs()
    {
        // Asks the player rather than the model, so the count is right even when the app's own
        // look at the library fails.
        return h.standIn->withModel([](PlayerModel &player) { return player.libraryTrackIDs().size(); });
    }

    // The shown status is still there 0.5 s before `seconds` have passed since it was
    // posted, and gone 0.5 s after.
    void clearsAfter(double seconds)
    {
        // The ID tells this status from a later one with the same text. For example, with 6
        // seconds and a status set at 10000 ms, it must still be there at 15500 and be gone at
        // 16500.
        const QUuid id = status()->id;
        const qint64 due = statusSetAt + qint64(seconds * 1000);
        h.advanceTo(due - 500);
        QVERIFY2(status() && status()->id == id, qPrintable(status() ? statusLine(*h.model) : u"none"_s));
        h.advanceTo(due + 500);
        QVERIFY(!status());
    }

    ModelHarness h;
    WebStandIn web{&h.clock};
    CatalogModule *module = nullptr;
    std::unique_ptr<AppleMusicCatalog> catalog;
    qint64 statusSetAt = 0; // virtual time of the last change of the status
};

// A catalogue library song the player took in with a playlist.
bool isNewToModel(const GuruModel &g, const QString &id) { return !g.h.model->tracks().contains(id); }

} // namespace

// Tests of a play or a search build a new GuruModel for each row, so no list, library or status
// carries over from one to the next.
class TestGuruModel : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so the variable is set before any model is built.
    void initTestCase() { qputenv(SecretStore::suffixVariable, "-gurumodel"); }

    // The number of added songs is known only after the play, so a line may hold %1 for the test
    // to fill in: 3 added songs give "Music added 3 songs to your library".
    void playOutcome_data()
    {
        QTest::addColumn<bool>("playerAdds");
        QTest::addColumn<bool>("checkFails");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing added") << false << false << u"success: Guru Discover"_s;
        QTest::newRow("songs added") << true << false << u"warning: Music added %1 songs to your library"_s;
        // The list plays; only the look at the library failed.
        QTest::newRow("check fails") << true << true << u"warning: Guru Discover"_s;
    }

    void playOutcome()
    {
        QFETCH(bool, playerAdds);
        QFETCH(bool, checkFails);
        QFETCH(QString, line);
        GuruModel g;
        g.discover();
        g.h.inPlayer([playerAdds](PlayerModel &player) { player.setAddsPlaylistSongs(playerAdds); });
        if (checkFails)
            g.h.failScriptsContaining(u"set found to {}"_s);
        // Counted before the play starts, since the songs reach the player only while
        // waitWhileGuru moves time on.
        const qsizetype before = g.librarySongs();

        g.h.model->guruDiscoverPlay();
        // The status is checked before time moves, so the call itself must post it and not a later
        // step of the play.
        QCOMPARE(statusLine(*g.h.model), u"guru: Guru Discover"_s);
        QCOMPARE(g.status()->detail, u"Preparing the list…"_s);
        QVERIFY(g.status()->started);
        g.waitWhileGuru();

        const QString summary = u"Playing "_s + QString::number(g.engine().list().size()) + u" songs"_s;
        const qsizetype added = g.librarySongs() - before;
        // Also holds in the row where the check fails: the songs did arrive there, and only the
        // app's look at them failed.
        QCOMPARE(added > 0, playerAdds);
        QCOMPARE(statusLine(*g.h.model), line.contains(u"%1"_s) ? line.arg(added) : line);
        QVERIFY(g.h.model->engine()->isReviewList());
        // Each outcome stays up for its own time: plain success 6 s, a failed check 15 s, and
        // added songs until the user decides.
        if (!playerAdds) {
            QCOMPARE(g.status()->detail, summary + u" after this song"_s);
            g.clearsAfter(6);
        } else if (!checkFails) {
            QCOMPARE(g.status()->detail,
                     u"Add & Delete Playlist Songs is on (Music › Settings › Advanced). "_s + summary + u'.');
            QCOMPARE(g.status()->addedToLibrary.size(), added);
            for (const QString &id : g.status()->addedToLibrary)
                QVERIFY(isNewToModel(g, id));
            // It waits for the user.
            g.h.advanceSeconds(120);
            QCOMPARE(statusLine(*g.h.model), line.contains(u"%1"_s) ? line.arg(added) : line);
        } else {
            // Without a successful check the app can't tell which songs are new, so the status
            // must not offer any for removal.
            QVERIFY(g.status()->detail->startsWith(summary + u" after this song. Couldn't check"_s));
            QVERIFY(g.status()->addedToLibrary.isEmpty());
            g.clearsAfter(15);
        }
    }

    void playFails()
    {
        GuruModel g;
        g.discover();
        // Set after the discovery, so that the failure meets the play. One failed request must be
        // enough to end it with an error.
        g.module->failNext(u"playlist"_s, 1);
        g.h.model->guruDiscoverPlay();
        g.waitWhileGuru();
        QCOMPARE(statusLine(*g.h.model), u"error: Guru Discover couldn't play"_s);
        // A missing detail counts as empty, so it fails the check too.
        QVERIFY(!g.status()->detail.value_or(QString()).isEmpty());
        g.clearsAfter(15);
    }

    // Keep and Remove of what a play added, also once another status replaced the outcome.
    void keepOrRemove_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("deleteFails");
        QTest::newRow("remove") << u"remove"_s << false << false;
        QTest::newRow("remove after another status") << u"remove"_s << true << false;
        QTest::newRow("removal fails") << u"remove"_s << false << true;
        QTest::newRow("keep") << u"keep"_s << false << false;
    }

    // Remove works from the list the model keeps, not from the shown status. The order is play,
    // optional replacement, then Keep or Remove; Keep returns early because the steps after it are
    // about removal only.
    void keepOrRemove()
    {
        QFETCH(QString, action);
        QFETCH(bool, replaced);
        QFETCH(bool, deleteFails);
        GuruModel g;
        g.discover();
        g.h.inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(true); });
        const qsizetype before = g.librarySongs();
        g.h.model->guruDiscoverPlay();
        g.waitWhileGuru();
        const QStringList added = g.status()->addedToLibrary;
        QVERIFY(!added.isEmpty());
        QCOMPARE(g.h.model->guruAddedSongs(), added);
        if (replaced) {
            g.h.model->flash(u"Saved"_s);
            // Five seconds are enough for the notice to clear, so no status at all is left when
            // Remove is called.
            g.h.advanceSeconds(5);
            QVERIFY(!g.status());
        }
        // Set only now, so that the play before it runs undisturbed.
        if (deleteFails)
            g.h.failScriptsContaining(u"delete (every track"_s);

        if (action == u"keep"_s) {
            g.h.model->keepAddedSongs();
            QVERIFY(!g.status());
            QVERIFY(g.h.model->guruAddedSongs().isEmpty());
            // Nothing is offered any more: Remove under a plain notice does nothing.
            g.h.model->flash(u"Saved"_s);
            g.h.model->removeAddedSongs();
            QCOMPARE(statusLine(*g.h.model), u"success: Saved"_s);
            // Neither Keep nor the Remove after it may take songs out of the player.
            QCOMPARE(g.librarySongs(), before + added.size());
            return;
        }
        g.h.model->removeAddedSongs();
        const QString n = QString::number(added.size());
        // "songs" also for one song.
        QCOMPARE(statusLine(*g.h.model), u"working: Removing "_s + n + u" songs from your library…"_s);
        // While the removal runs, the status no longer offers the songs.
        QVERIFY(g.status()->addedToLibrary.isEmpty());
        // Asks for a status that is there and no longer working, as the outcome has to be shown; a
        // status that merely vanished would not end the wait.
        g.waitFor([&g] { return g.status() && g.status()->kind != AppStatus::Kind::working; });
        if (deleteFails) {
            QCOMPARE(statusLine(*g.h.model), u"error: Couldn't remove them"_s);
            // A failed removal leaves all the songs in place, not just some of them.
            QCOMPARE(g.librarySongs(), before + added.size());
            g.clearsAfter(12);
            return;
        }
        QCOMPARE(statusLine(*g.h.model), u"success: Removed "_s + n + u" songs from your library"_s);
        QCOMPARE(g.librarySongs(), before);
        QVERIFY(g.h.model->guruAddedSongs().isEmpty());
        g.clearsAfter(5);
    }

    void guruMe()
    {
        GuruModel g;
        const Track seed = g.h.track(0);
        g.h.model->guruPlay(seed);
        QCOMPARE(statusLine(*g.h.model), u"guru: Guru Me"_s);
        QCOMPARE(g.status()->detail, u"Finding songs like "_s + seed.title + u"…"_s);
        // A second Guru Me while the first searches changes nothing.
        QVERIFY(g.engine().isWorking());
        // A copy, because status() returns a reference to the model's live status, which would
        // otherwise be compared with itself.
        const AppStatus shown = *g.status();
        g.h.model->guruPlay(g.h.track(1));
        QCOMPARE(*g.status(), shown);
        // It plays what it found.
        g.waitFor([&g] { return g.status() && g.status()->title != u"Guru Me"_s; });
        // Two waits, one for each stage: the title changes when the search hands over to the play,
        // and the guru status ends with the play's outcome.
        g.waitWhileGuru();
        // The seed is still the first song, so the second call didn't replace it.
        QCOMPARE(g.engine().seeds().first().trackID, seed.id);
        QCOMPARE(statusLine(*g.h.model), u"success: Guru Discover"_s);
        QVERIFY(g.status()->detail->endsWith(u" songs after this song"_s));
    }

    // In the hostile row the override and the escape character are dropped and the line break
    // becomes a space. The "[2J" after the escape is ordinary text and stays.
    void guruMeFindsNothing_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << u"Unheard Tune"_s << u"Unheard Tune"_s;
        // The status is one line: a title holding a break, an override and an escape reads
        // in order on that line.
        QTest::newRow("hostile") << u"\u202EUnheard\nTune\x1b[2J"_s << u"Unheard Tune[2J"_s;
    }

    void guruMeFindsNothing()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        GuruModel g;
        // A song the catalogue does not know, and no Last.fm key.
        Track seed = g.h.track(0);
        seed.id = u"FFFF000000000001"_s;
        seed.title = title;
        seed.artist = u"Nobody Known"_s;
        g.h.model->guruPlay(seed);
        // The cleaned title must appear in the progress as well as in the outcome, since both are
        // built from the seed.
        QCOMPARE(g.status()->detail, u"Finding songs like "_s + shown + u"…"_s);
        g.waitWhileGuru();
        QCOMPARE(statusLine(*g.h.model), u"warning: Nothing found like "_s + shown);
        // The engine's own explanation comes first, put on one line; the fixed hint stands in when
        // the engine has none.
        QCOMPARE(g.status()->detail, ShownName::oneLine(g.engine().status().value_or(u"Try other Guru settings"_s)));
        QVERIFY(!g.status()->detail->contains(u'\n'));
        g.clearsAfter(10);
    }

    // A count of seconds is cut only when it ends the text, together with the space before it, if
    // there is one. In "Waiting… 12 s left" a word follows the count, so the text stays whole.
    void progressText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("countdown") << u"Waiting for Music… 12 s"_s << u"Waiting for Music…"_s;
        QTest::newRow("no space") << u"Waiting…3 s"_s << u"Waiting…"_s;
        QTest::newRow("plain") << u"Looking around Tide – Ada…"_s << u"Looking around Tide – Ada…"_s;
        QTest::newRow("count not at the end") << u"Waiting… 12 s left"_s << u"Waiting… 12 s left"_s;
    }

    // Progress edits the detail of the status already shown and never posts one. The unchanged ID
    // shows that it is still the same status.
    void progressText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ModelHarness h;
        h.model->showGuruProgress(text);
        QVERIFY(!h.model->status()); // nothing shown: nothing to edit
        h.model->flash(u"Saved"_s);
        const QUuid id = h.model->status()->id;
        h.model->showGuruProgress(text);
        QCOMPARE(h.model->status()->detail, shown);
        QCOMPARE(h.model->status()->id, id);
    }
};

QTEST_GUILESS_MAIN(TestGuruModel)
#include "tst_gurumodel.moc"
