// Add to Library of a streamed song, both roads: the player's own add, and the
// catalogue's web API with the cloud's delay before the copy reaches the player.
#include "../model/modelharness.h"
#include "applemusiccatalog.h"
#include "catalogmodule.h"
#include "serviceendpoints.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

const QString streamedID = u"ABCDEF0123456789"_s;

class AddFixture
{
public:
    explicit AddFixture(const QList<ModelSong> &songs = ModelHarness::defaultSongs(8))
        : h(songs)
    {
        // The catalogue knows the streamed song (its twin) besides the library's.
        QJsonArray tracks{QJsonObject{{u"persistentID"_s, u"00000000000000F1"_s}, {u"name"_s, u"Night Drive"_s},
                                      {u"artist"_s, u"Cy Vale"_s}, {u"album"_s, u"Roads"_s},
                                      {u"duration"_s, 400.0}, {u"mediaKind"_s, u"kMdS"_s}}};
        library = WebLibrary::fromJson({{u"tracks"_s, tracks}});
        module = new CatalogModule(library, &h.clock);
        module->setCloudDelivery([this](const QJsonObject &arrival) { h.standIn->arriveFromCloud(arrival); });
        standIn.addModule(module);
        standIn.listen();
        catalog = std::make_unique<AppleMusicCatalog>(ServiceEndpoints::forStandIn(standIn.baseUrl()).catalog(),
                                                      nullptr, &h.clock);
        catalog->setTokens(AppleMusicCatalog::Tokens{u"d"_s, u"u"_s});
        AppleMusicCatalog::setShared(catalog.get());
        // The streamed song plays from a playlist; the library does not hold it.
        h.inPlayer([](PlayerModel &player) {
            MusicTrack stream;
            stream.persistentID = streamedID;
            stream.name = u"Night Drive"_s;
            stream.artist = u"Cy Vale"_s;
            stream.album = u"Roads"_s;
            stream.duration = 500'000; // plays on however far the start moves the clock
            stream.inLibrary = false;
            const qint64 id = player.addTrack(stream).databaseID;
            player.playPlaylist(player.addPlaylist(u"Radio"_s, {id}).id);
        });
        h.run(h.model->start());
        h.run(h.model->nowPlayingChanged(
            NowPlayingInfo{streamedID, u"Night Drive"_s, u"Cy Vale"_s, u"Roads"_s, u"Playing"_s}));
    }
    ~AddFixture() { AppleMusicCatalog::setShared(nullptr); }

    // Lets the catalogue requests that the start and the new song set off end.
    // A request may start a moment after the last one ended (a check that first reads the
    // keyring on a pool thread, say): quiet means nothing out for a while, not just now.
    void drain()
    {
        QElapsedTimer quiet;
        quiet.start();
        for (int step = 0; step < 1000 && quiet.elapsed() < 300; ++step) {
            h.settle();
            if (catalog->requestsInFlight() > 0 || QThreadPool::globalInstance()->activeThreadCount() > 0)
                quiet.restart();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        h.settle();
    }

    // Lets the add run to its end; virtual time moves only while no request is out.
    void finishAdd()
    {
        for (int step = 0; step < 100000; ++step) {
            h.settle();
            if (catalog->requestsInFlight() > 0) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                continue;
            }
            if (h.model->addState().kind != AppModel::AddState::Kind::adding
                || h.model->libraryCopy().contains(streamedID))
                return;
            if (!h.clock.advanceToNextSleeper())
                QThread::usleep(200);
        }
        QFAIL("the add never ended");
    }

    [[nodiscard]] QList<WebRequest> requestsOf(const QString &part) const
    {
        QList<WebRequest> seen;
        for (const WebRequest &r : module->requests()) {
            if (r.path.contains(part))
                seen.append(r);
        }
        return seen;
    }

    [[nodiscard]] bool logged(const QString &text) const
    {
        return std::ranges::any_of(h.model->engine()->log(), [&text](const QString &l) { return l.contains(text); });
    }

    ModelHarness h;
    WebLibrary library;
    WebStandIn standIn;
    CatalogModule *module = nullptr;
    std::unique_ptr<AppleMusicCatalog> catalog;
};

} // namespace

class TstAddToLibrary : public QObject
{
    Q_OBJECT

private slots:
    void byThePlayersOwnAdd()
    {
        AddFixture f;
        QVERIFY(f.h.model->isStreamed(*f.h.model->nowPlaying()));
        f.h.model->addToLibrary(false);
        f.finishAdd();
        const QString copy = f.h.model->libraryCopy().value(streamedID);
        QVERIFY(!copy.isEmpty() && copy != streamedID);
        QVERIFY(f.h.model->tracks().contains(copy));
        QCOMPARE(f.h.model->nowPlaying()->id, copy);
        QVERIFY(f.logged(u"added by Music"_s));
        // The add has ended: the copy plays, and nothing says it is still being added.
        f.h.settle();
        QCOMPARE(f.h.model->addState().kind, AppModel::AddState::Kind::idle);
        // The catalogue was not asked to add anything (the launch pass may have read its links).
        QVERIFY(std::ranges::none_of(f.module->requests(), [](const WebRequest &r) { return r.method == "POST"; }));
    }

    void throughTheCatalogueWithTheCloudsDelay()
    {
        AddFixture f;
        f.h.failScriptsContaining(u"duplicate current track"_s);
        const qint64 start = f.h.clock.monotonicMs();
        f.h.model->addToLibrary(false);
        f.finishAdd();
        const QString copy = f.h.model->libraryCopy().value(streamedID);
        QVERIFY2(!copy.isEmpty(), qPrintable(f.h.model->engine()->log().join(u'\n')));
        QVERIFY(f.logged(u"Music's add failed"_s));
        QVERIFY(f.logged(u"Apple Music API accepted catalogue ID "_s + f.module->data().twinOf(u"00000000000000F1"_s)));
        // The copy came with the cloud, not before.
        QVERIFY(f.h.clock.monotonicMs() - start >= CatalogModule::defaultCloudDelayMs);
        QCOMPARE(f.h.model->nowPlaying()->id, copy);
        // The add has ended: the copy plays, and nothing says it is still being added.
        f.h.settle();
        QCOMPARE(f.h.model->addState().kind, AppModel::AddState::Kind::idle);
    }

    void anOlderCopyIsNoSuccess()
    {
        // The library already holds the song: the add brings no new copy and says so.
        QList<ModelSong> songs = ModelHarness::defaultSongs(4);
        ModelSong old;
        old.title = u"Night Drive"_s;
        old.artist = u"Cy Vale"_s;
        old.album = u"Roads"_s;
        old.duration = 400;
        songs.append(old);
        AddFixture f(songs);
        f.h.model->addToLibrary(false);
        QVERIFY(f.h.model->addVersionsWarning()); // first the warning about the version it has
        f.h.failScriptsContaining(u"duplicate current track"_s);
        f.h.model->addToLibrary(true);
        f.finishAdd();
        QVERIFY(!f.h.model->libraryCopy().contains(streamedID));
        QCOMPARE(f.h.model->addState().kind, AppModel::AddState::Kind::failed);
        QVERIFY(f.h.model->addState().message.contains(u"hasn't appeared"_s));
    }

    void withoutAccessTheCatalogueRoadSaysSo()
    {
        AddFixture f;
        f.drain();
        f.catalog->setTokens(std::nullopt);
        f.module->clearRequests();
        f.h.failScriptsContaining(u"duplicate current track"_s);
        f.h.model->addToLibrary(false);
        f.finishAdd();
        QCOMPARE(f.h.model->addState().kind, AppModel::AddState::Kind::failed);
        QVERIFY(f.h.model->addState().message.startsWith(u"Tavorin isn't allowed to use Apple Music"_s));
        QStringList asked;
        for (const WebRequest &r : f.module->requests())
            asked << r.path;
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(u", "_s)));
    }
};

QTEST_MAIN(TstAddToLibrary)
#include "tst_addtolibrary.moc"
