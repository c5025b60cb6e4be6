#include "../model/modelharness.h"
#include "artworkcache.h"
#include "artworkmodule.h"
#include "serviceendpoints.h"
#include "webstandin.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>

// Covers read from the player or downloaded from their recorded address.
class TestArtworkCache : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<WebStandIn> web;
    ArtworkModule *artwork = nullptr;
    std::unique_ptr<ModelHarness> h;

    QUrl cover(const QString &name) const { return web->baseUrl().resolved(QUrl(QStringLiteral("artwork/") + name)); }
    // Waits (real time: downloads) until the cache has no look-up left to finish.
    void settleDownloads(ArtworkCache &cache, const QString &id)
    {
        QElapsedTimer timer;
        timer.start();
        // The loop ends early only when a cover arrives. A test that expects none spends the full
        // 1500 ms here, and a timeout is not reported, so callers must check imageData()
        // themselves.
        while (!cache.imageData(id) && timer.elapsed() < 1500) {
            h->settle();
            QThread::msleep(10);
        }
        h->settle();
    }

private slots:
    void init()
    {
        web = std::make_unique<WebStandIn>();
        artwork = new ArtworkModule;
        web->addModule(artwork);
        QVERIFY(web->listen() != 0);
        // Set before the harness is built, so the model can see the address from its start.
        qputenv(ServiceEndpoints::standInVariable, web->baseUrl().toString().toUtf8());
        QList<ModelSong> songs;
        for (int i = 0; i < 3; ++i) {
            ModelSong song;
            song.title = QStringLiteral("Song %1").arg(i);
            song.album = i < 2 ? QStringLiteral("Shared Album") : QString();
            songs.append(song);
        }
        h = std::make_unique<ModelHarness>(songs);
        h->load();
    }
    void cleanup()
    {
        h.reset();
        web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    void albumsShareOneDownloadedThumbnail()
    {
        ArtworkCache &cache = *h->model->artworkCache();
        const Track first = h->track(0);
        const Track second = h->track(1);
        QCOMPARE(ArtworkCache::key(first), ArtworkCache::key(second));
        cache.setRemoteURL(cover(QStringLiteral("7/600x400bb.png")), first.id);
        cache.request(first);
        cache.request(second); // the same album: nothing more is started
        settleDownloads(cache, first.id);
        QCOMPARE(artwork->requests().size(), 1);
        // The address was recorded under the first song only; the second finds the picture through
        // the shared key.
        const auto data = cache.imageData(second.id);
        QVERIFY(data);
        QImage thumbnail;
        QVERIFY(thumbnail.loadFromData(*data));
        QCOMPARE(thumbnail.size(), QSize(ArtworkCache::thumbnailSize, ArtworkCache::thumbnailSize));
        // A song without an album is its own key; an empty album artist gives way to the artist.
        Track alone;
        alone.id = QStringLiteral("00000000000000AA");
        alone.artist = QStringLiteral("Mara");
        QCOMPARE(ArtworkCache::key(alone), QStringLiteral("track:00000000000000AA"));
        alone.album = QStringLiteral("Night Songs");
        QCOMPARE(ArtworkCache::key(alone), QStringLiteral("mara|night songs"));
    }

    void anAddressSetLaterReleasesTheKey()
    {
        ArtworkCache &cache = *h->model->artworkCache();
        const Track song = h->track(2);
        cache.request(song); // the player has no cover, no address yet
        h->settle();
        // A look-up that found nothing still leaves its key marked as requested. Recording an
        // address has to clear that mark, or the next request() would start nothing.
        QVERIFY(cache.wasRequested(song.id));
        QVERIFY(!cache.imageData(song.id));
        cache.setRemoteURL(cover(QStringLiteral("9/100x100bb.png")), song.id);
        QVERIFY(!cache.wasRequested(song.id));
        cache.request(song);
        settleDownloads(cache, song.id);
        QVERIFY(cache.imageData(song.id));
    }

    void unsafeOrUnusableDownloadsGiveNoCover_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("failure"); // -1: none
        QTest::newRow("plain http elsewhere") << QStringLiteral("http://192.0.2.1/a.png") << -1;
        QTest::newRow("a file") << QStringLiteral("file:///etc/hostname") << -1;
        QTest::newRow("not an image") << QString() << int(ArtworkModule::Failure::notAnImage);
        QTest::newRow("over the size cap") << QString() << int(ArtworkModule::Failure::huge);
    }
    void unsafeOrUnusableDownloadsGiveNoCover()
    {
        QFETCH(QString, address);
        QFETCH(int, failure);
        ArtworkCache &cache = *h->model->artworkCache();
        const Track song = h->track(2);
        if (failure >= 0)
            artwork->setFailure(ArtworkModule::Failure(failure), -1);
        cache.setRemoteURL(address.isEmpty() ? cover(QStringLiteral("3/100x100bb.png")) : QUrl(address), song.id);
        cache.request(song);
        settleDownloads(cache, song.id);
        QVERIFY(!cache.imageData(song.id));
        // An unreachable host would leave the cover empty as well, so the refusal itself is
        // checked here, apart from any download.
        QVERIFY(!ArtworkCache::isDownloadable(QUrl(QStringLiteral("http://192.0.2.1/a.png"))));
        QVERIFY(ArtworkCache::isDownloadable(QUrl(QStringLiteral("https://is1-ssl.example/a.png"))));
    }

    void thumbnailsTakeTheCentredSquare()
    {
        QImage wide(600, 400, QImage::Format_RGB32);
        wide.fill(Qt::red);
        // Blue fills x from 100 to 499, exactly the centred 400 by 400 square. Scaled to 80, each
        // thumbnail pixel covers 5 source pixels, so column 1 comes from about x = 105. Squeezing
        // the full width instead would take it from about x = 8, which is red.
        for (int x = 100; x < 500; ++x)
            for (int y = 0; y < 400; ++y)
                wide.setPixel(x, y, qRgb(0, 0, 255));
        const QImage thumbnail = ArtworkCache::makeThumbnail(wide);
        QCOMPARE(thumbnail.size(), QSize(80, 80));
        QCOMPARE(QColor(thumbnail.pixel(1, 40)), QColor(Qt::blue)); // the red sides are cut off
        QCOMPARE(QColor(thumbnail.pixel(78, 40)), QColor(Qt::blue));
        QVERIFY(!ArtworkCache::makeImage("not an image"));
    }
};

QTEST_MAIN(TestArtworkCache)
#include "tst_artworkcache.moc"
