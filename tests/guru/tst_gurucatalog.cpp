// The engine over the real catalogue client, against the web stand-in's catalogue.
#include "../catalog/catalogfixture.h"
#include "gurubench.h"

#include "catalogdiscoversource.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Runs one discovery from seed to list with CatalogDiscoverSource between the engine and the
// catalogue client.
class TestGuruCatalog : public QObject
{
    Q_OBJECT
private slots:
    void discoverOverTheCatalogue()
    {
        // Declared first so that it outlives the source, which is given a bare pointer to its
        // catalogue.
        CatalogFixture web(CatalogFixture::library(120));
        GuruBench b;
        CatalogDiscoverSource source(web.catalog.get());
        // Takes the place of the bench's own catalogue and has to be set before the run.
        b.engine.setCatalog(&source);
        // Without a Last.fm key, the finds come from the catalogue and the library.
        b.similar.reply.noKey = true;
        // The host's library must match the one behind the web fixture, so both use the same call.
        const QJsonArray tracks = CatalogFixture::library(120).value(u"tracks"_s).toArray();
        for (const QJsonValue &value : tracks) {
            const QJsonObject o = value.toObject();
            Track t;
            t.id = o.value(u"persistentID"_s).toString();
            t.title = o.value(u"name"_s).toString();
            t.artist = o.value(u"artist"_s).toString();
            t.album = o.value(u"album"_s).toString();
            t.duration = o.value(u"duration"_s).toDouble();
            t.year = o.value(u"year"_s).toInt();
            b.host.add(t);
        }
        // The seed has no catalogue ID yet: the engine finds it by a search.
        const Track seed = b.host.library.value(u"00000000000000A1"_s);
        b.engine.setSeeds({seed});
        QVERIFY(!b.engine.seeds().first().catalogID);
        b.run(b.engine.discover(true));
        // The ID found by the search must be the catalogue twin of this library song.
        QCOMPARE(b.engine.seedCatalogIDs().value(u"Harbour Lights – The Night Owls"_s), web.twin(seed.id));
        QVERIFY(!b.engine.pool().isEmpty());
        QVERIFY(!b.engine.list().isEmpty());
        bool apple = false;
        for (const DiscoverCandidate &c : b.engine.pool()) {
            apple = apple || c.sources.contains(DiscoverSource::appleSimilar);
            // An entry is either known from the library alone or carries a real catalogue ID.
            QVERIFY(c.isLibraryOnly() || GuruDiscover::isCatalogID(c.id()));
        }
        QVERIFY(apple);
        QVERIFY(b.engine.status()->contains(u" found"_s));
    }
};

QTEST_GUILESS_MAIN(TestGuruCatalog)
#include "tst_gurucatalog.moc"
