/*
 * Tests how catalogue IDs are found for a library's tracks and kept in a JSON file. FinderFixture
 * turns the fixture's web songs into tracks, hands them to a finder and notes its phase changes
 * and log lines, so that a test can see which stages a run went through. A run without search
 * takes the songs the web library already links to the catalogue; a run with search also looks for
 * the rest. Runs in one test share a store, so a later run starts from the records an earlier one
 * left.
 */
#include "catalogerror.h"
#include "catalogfixture.h"
#include "songidfinder.h"
#include "songidstore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The finder over the fixture's library, with a store in a temporary folder.
struct FinderFixture : CatalogFixture
{
    explicit FinderFixture(int extra = 40)
        : CatalogFixture(CatalogFixture::library(extra))
    {
        // This callback and those below capture this, so the fixture has to stay at the address
        // where it was built.
        store.setFolder([this] { return folder.path(); });
        for (qsizetype i = 0; i < webLibrary.songs.size(); ++i) {
            const WebSong &w = webLibrary.songs.at(i);
            Track t;
            t.id = w.persistentID;
            t.title = w.name;
            t.artist = w.artist;
            t.album = w.album;
            t.duration = w.duration;
            // Ratings go 0, 20, 40, 60, 80, 100 and then start over: i = 6 gives 120 % 120 = 0.
            t.rating = (i * 20) % 120;
            tracks.insert(t.id, t);
        }
        finder.setLibrary([this] { return tracks; }, [this](const QString &line) { log.append(line); });
        // The handler runs directly when the signal is sent, so phase() still gives the phase just
        // entered. Reading it after the run would show only the last one.
        QObject::connect(&finder, &SongIDFinder::phaseChanged, [this] { phases.append(finder.phase()); });
    }

    void runFinder(bool search) { run(finder.run(store, search, false)); }

    [[nodiscard]] int count(SongIDRecord::Source source, bool detailed) const
    {
        // source is optional, and a record without one equals no value, so it is counted for
        // neither source.
        return int(std::ranges::count_if(store.records(), [&](const SongIDRecord &r) {
            return r.source == source && r.hasDetails() == detailed;
        }));
    }
    [[nodiscard]] bool passed(SongIDFinder::Phase::Kind kind) const
    {
        return std::ranges::any_of(phases, [kind](const auto &p) { return p.kind == kind; });
    }

    QTemporaryDir folder;
    SongIDStore store;
    // The base class is built before the members, so catalog and clock exist when the finder takes
    // them.
    SongIDFinder finder{catalog.get(), &clock};
    QHash<QString, Track> tracks;
    QStringList log;
    QList<SongIDFinder::Phase> phases;
};

} // namespace

class TstSongIDFinder : public QObject
{
    Q_OBJECT

private slots:
    void storeFileRoundTripAndDamage()
    {
        QTemporaryDir dir;
        SongIDStore store;
        store.setFolder([&dir]() -> QString { return dir.path() + u"/Tavorin"_s; }); // missing folders are made
        SongIDRecord record;
        record.catalogID = u"123"_s;
        record.checkedAt = QDateTime(QDate(2026, 1, 1), QTime(1, 2, 3), Qt::UTC);
        store.setRecord(record, u"00000000000000A1"_s);
        QVERIFY(store.save());
        // A separate store on the same folder has only the file to read from, so equal records
        // show that saving and loading both work.
        SongIDStore again;
        again.setFolder([&dir]() -> QString { return dir.path() + u"/Tavorin"_s; });
        QVERIFY(again.load());
        QCOMPARE(again.records(), store.records());

        // A damaged record costs itself; the file as it was is kept aside before any save.
        QFile file(store.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first entry is sound. "B" has a number where notFound needs a true or false, and no
        // checkedAt, so it alone is dropped.
        file.write(R"({"00000000000000A1":{"notFound":false,"checkedAt":"2026-01-01T01:02:03Z"},"B":{"notFound":1}})");
        file.close();
        SongIDStore damaged;
        damaged.setFolder([&dir]() -> QString { return dir.path() + u"/Tavorin"_s; });
        // The expected warning has to be registered before the call that logs it, and the test
        // fails if it never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"kept aside"_s));
        QVERIFY(damaged.load());
        QCOMPARE(damaged.records().keys(), QStringList{u"00000000000000A1"_s});
        QVERIFY(damaged.save());
        const QStringList aside = QDir(dir.path() + u"/Tavorin"_s).entryList({u"song-ids.unreadable-*.json"_s});
        QCOMPARE(aside.size(), 1);

        // A write that fails is logged and leaves the file as it was.
        SongIDStore blocked;
        blocked.setFolder([&dir]() -> QString { return dir.path() + u"/Tavorin/song-ids.json"_s; }); // a file, not a folder
        blocked.setRecord(record, u"X"_s);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Song IDs not saved"_s));
        QVERIFY(!blocked.save());
    }

    void linksThenDetails()
    {
        FinderFixture f;
        f.runFinder(false);
        QCOMPARE(f.finder.phase().kind, SongIDFinder::Phase::Kind::idle);
        QVERIFY(f.passed(SongIDFinder::Phase::Kind::readingLibrary));
        QVERIFY(f.passed(SongIDFinder::Phase::Kind::fetchingDetails));
        QVERIFY(!f.passed(SongIDFinder::Phase::Kind::searching));
        const int linked = f.count(SongIDRecord::Source::library, true);
        // The upper bound matters too: some tracks must have no link, or a run with search would
        // have nothing left to find.
        QVERIFY(linked > 0 && linked < f.tracks.size());
        QVERIFY(f.log.contains(u"Song IDs: %1 %2 matched by Apple"_s.arg(linked).arg(linked == 1 ? u"song"_s : u"songs"_s)));
        QVERIFY(f.finder.lastRun()->startsWith(u"Done "_s));
        QVERIFY(f.finder.lastRun()->endsWith(u" s)"_s));
        for (auto it = f.store.records().cbegin(); it != f.store.records().cend(); ++it) {
            QCOMPARE(*it->catalogID, f.twin(it.key()));
            QCOMPARE(it->confidence, std::optional(MatchConfidence::sure));
            QCOMPARE(*it->matchedTitle, f.tracks.value(it.key()).title);
        }
        // A second run leaves library records with details alone: no details fetched again.
        f.module->clearRequests();
        f.runFinder(false);
        QVERIFY(f.requests(u"catalog/us/songs"_s).isEmpty());
    }

    void searchFindsTheRest()
    {
        FinderFixture f;
        f.runFinder(true);
        QVERIFY(f.passed(SongIDFinder::Phase::Kind::searching));
        // With search on, each track ends up with a record, whether it came from a library link or
        // from a search.
        QCOMPARE(f.store.records().size(), f.tracks.size());
        for (auto it = f.store.records().cbegin(); it != f.store.records().cend(); ++it) {
            if (it->source != SongIDRecord::Source::search)
                continue;
            QVERIFY(!it->notFound);
            QCOMPARE(*it->catalogID, f.twin(it.key())); // the twin, not a live take or remaster
        }
        QVERIFY(f.count(SongIDRecord::Source::search, true) > 0);
    }

    void detailFailuresAreCountedAndSearched()
    {
        FinderFixture f;
        // Three linked songs whose catalogue IDs the catalogue refuses.
        QSet<QString> refused;
        // The set drops repeated IDs, so the loop goes on until it has three different ones, which
        // is the 3 expected in the summary.
        for (const auto &entry : f.module->data().library()) {
            if (!entry.catalogID.isEmpty() && refused.size() < 3)
                refused.insert(entry.catalogID);
        }
        f.module->refuseSongIDs(refused);
        f.runFinder(false);
        const QString summary = *f.finder.lastRun();
        QVERIFY2(summary.contains(u"; 3 without details ("_s), qPrintable(summary));
        QVERIFY(summary.endsWith(u")"_s));
        // A refused song still gets a record, with a matchedTitle that is present but empty. That
        // differs from having no title at all, hence the test for both.
        const int empty = int(std::ranges::count_if(f.store.records(), [](const SongIDRecord &r) {
            return r.matchedTitle && r.matchedTitle->isEmpty();
        }));
        QCOMPARE(empty, 3);
        f.module->refuseSongIDs({});
        f.runFinder(true); // now they are searched
        QVERIFY(std::ranges::none_of(f.store.records(), [](const SongIDRecord &r) {
            return r.matchedTitle && r.matchedTitle->isEmpty();
        }));
    }

    void pauseDuringDetails()
    {
        // The library must be large enough for the details phase to report 500 done. The handler
        // waits for exactly that number, so progress steps that skip 500 would never trigger the
        // pause.
        FinderFixture f(1200);
        const auto pause = QObject::connect(&f.finder, &SongIDFinder::phaseChanged, [&f] {
            if (f.finder.phase().kind == SongIDFinder::Phase::Kind::fetchingDetails && f.finder.phase().done == 500)
                f.finder.setPauseRequested(true);
        });
        f.runFinder(true);
        QObject::disconnect(pause);
        QVERIFY(f.finder.lastRun()->startsWith(u"Paused "_s));
        // Search was asked for, yet the pause during details ends the run before that phase
        // begins.
        QVERIFY(!f.passed(SongIDFinder::Phase::Kind::searching));
        QVERIFY(f.finder.pauseRequested());
        // Resuming is a new run: it clears the request and does what is left.
        f.phases.clear();
        f.runFinder(true);
        QVERIFY(!f.finder.pauseRequested());
        QVERIFY(f.finder.lastRun()->startsWith(u"Done "_s));
        QCOMPARE(f.store.records().size(), f.tracks.size());
    }

    void searchFailuresInARow_data()
    {
        QTest::addColumn<int>("failingQueries");
        QTest::addColumn<bool>("failed");
        // A song whose search fails uses up two queries, so 8 failures cover four songs and 10
        // cover five. Five failed songs in a row end the run as failed; a success after four lets
        // it go on.
        QTest::newRow("four songs, then a success") << 8 << false;
        QTest::newRow("five songs") << 10 << true;
    }
    void searchFailuresInARow()
    {
        QFETCH(int, failingQueries);
        QFETCH(bool, failed);
        FinderFixture f(200);
        f.runFinder(false);
        // More than five songs must still be without a record, or the failing queries could not
        // all be used up in a row.
        QVERIFY(f.tracks.size() - f.store.records().size() > 5);
        f.module->failNext(u"search"_s, failingQueries);
        f.runFinder(true);
        QCOMPARE(f.finder.phase().kind == SongIDFinder::Phase::Kind::failed, failed);
        if (failed)
            QVERIFY(f.log.last().startsWith(u"Song IDs failed: "_s));
    }

    void runGuards()
    {
        FinderFixture f;
        f.catalog->setTokens(std::nullopt);
        f.runFinder(false);
        QCOMPARE(f.finder.phase().kind, SongIDFinder::Phase::Kind::failed);
        QCOMPARE(f.finder.phase().message, SongIDFinder::noPermissionText);
        QVERIFY(f.store.records().isEmpty());
        QVERIFY(!f.finder.lastRun());
        f.catalog->setTokens(AppleMusicCatalog::Tokens{u"d"_s, u"u"_s});
        // This run is started but not yet waited for, so the second call below meets a finder that
        // is already busy.
        auto first = f.finder.run(f.store, false, false);
        f.finder.setPauseRequested(true);
        f.run(f.finder.run(f.store, true, false)); // returns at once, changes nothing
        // A run that really starts clears the pause request, so finding it still set shows that
        // the second call did nothing.
        QVERIFY(f.finder.pauseRequested());
        // The request is withdrawn by hand so that the first run can finish as idle instead of
        // pausing.
        f.finder.setPauseRequested(false);
        f.run(std::move(first));
        QCOMPARE(f.finder.phase().kind, SongIDFinder::Phase::Kind::idle);
    }

    void searchRecordChoices()
    {
        FinderFixture f;
        const Track song = f.tracks.value(u"00000000000000A2"_s);
        const SongIDRecord found = f.run(f.finder.searchRecord(song));
        QCOMPARE(*found.catalogID, f.twin(song.id));
        QVERIFY(*found.confidence >= MatchConfidence::likely);
        QCOMPARE(f.requests(u"search"_s).size(), 1); // no second query
        // The copy keeps the album and duration; only title and artist change, which is enough for
        // no match to be found.
        Track unknown = song;
        unknown.title = u"Nothing Like This"_s;
        unknown.artist = u"Nobody"_s;
        const SongIDRecord none = f.run(f.finder.searchRecord(unknown));
        QVERIFY(none.notFound);
        QCOMPARE(none.source, std::optional(SongIDRecord::Source::search));
        QVERIFY(!none.confidence && !none.catalogID);
        // The count runs on from above: one query for the song that was found, plus two for the
        // unknown one, makes 3.
        QCOMPARE(f.requests(u"search"_s).size(), 3);
        // Both queries fail, and the error is thrown instead of a notFound record being returned,
        // so a failed request can't pass for a song the catalogue lacks.
        f.module->failNext(u"search"_s, 2);
        QVERIFY_THROWS_EXCEPTION(CatalogError, f.run(f.finder.searchRecord(song)));
    }

    void rematchKeepsTheOldIdentityOnFailure()
    {
        FinderFixture f;
        const Track song = f.tracks.value(u"00000000000000A1"_s);
        SongIDRecord old;
        old.catalogID = u"777"_s;
        old.source = SongIDRecord::Source::search;
        old.checkedAt = f.clock.now();
        f.store.setRecord(old, song.id);
        // Only the next library request fails, so the first rematch is the one that breaks and the
        // second can succeed.
        f.module->failNext(u"library"_s, 1);
        f.run(f.finder.rematch(song, f.store));
        QCOMPARE(f.store.record(song.id), std::optional(old));
        QVERIFY(f.log.last().startsWith(u"Song IDs: re-match failed for Harbour Lights: "_s));
        f.run(f.finder.rematch(song, f.store));
        const auto record = f.store.record(song.id);
        QVERIFY(record && record->hasDetails());
        // The ID is now the twin's and no longer 777, so a rematch that succeeds replaces the old
        // record.
        QCOMPARE(*record->catalogID, f.twin(song.id));
    }
};

QTEST_GUILESS_MAIN(TstSongIDFinder)
#include "tst_songidfinder.moc"
