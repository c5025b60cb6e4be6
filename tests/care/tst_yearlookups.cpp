// The app model's original-year look-ups on the Music stand-in and the MusicBrainz stand-in:
// an album run with its summary and year questions, one song, the candidates of a scope,
// and an album edit that fails part-way.

#include "../model/hooksfixture.h"
#include "musicbrainz.h"
#include "musicbrainzmodule.h"
#include "releasemarker.h"
#include "serviceendpoints.h"
#include "webstandin.h"

#include <QDeadlineTimer>

using namespace Qt::StringLiterals;
using namespace HooksFixture;
using Recording = MusicBrainzModule::Recording;

namespace {

// A model on albumSongs with the MusicBrainz stand-in on the model's clock.
struct YearsFixture
{
    std::unique_ptr<ModelHarness> h;
    std::unique_ptr<WebStandIn> web;
    MusicBrainzModule *module = new MusicBrainzModule;
    std::unique_ptr<MusicBrainz> client;

    explicit YearsFixture(const QList<AlbumSong> &songs)
        : h(loadedWith(songs))
        , web(std::make_unique<WebStandIn>(&h->clock))
    {
        web->addModule(module);
        if (web->listen() == 0)
            qFatal("the web stand-in cannot listen");
        client = std::make_unique<MusicBrainz>(ServiceEndpoints::forStandIn(web->baseUrl()).musicbrainz(), &h->clock);
        h->model->setYearClient(client.get());
    }

    void sure(const AlbumSong &song, int year)
    {
        module->setRecordings(song.title, song.artist, {{song.title, 100, QString::number(year), {}, {song.artist}},
                                                        {song.title, 95, QString::number(year), {}, {song.artist}}});
    }
    void medium(const AlbumSong &song, int year)
    {
        module->setRecordings(song.title, song.artist, {{song.title, 100, QString::number(year), {}, {song.artist}},
                                                        {song.title + u" (Edit)"_s, 95, QString::number(year + 1), {}, {song.artist}}});
    }
    // Until the fetcher's run is over and its progress task has summed it up. The stand-in
    // answers over a socket: while a request is on its way nothing is due on the model's
    // clock, so the run is waited for in real time too, not only for a number of steps (on
    // a busy machine a reply can take longer than any number of quick steps).
    void runBatch()
    {
        const QDeadlineTimer limit(60'000);
        while (h->model->yearFetcher()->state() == OriginalYearFetcher::State::running && !limit.hasExpired()) {
            h->advance(100);
            if (h->model->yearFetcher()->state() == OriginalYearFetcher::State::running)
                QTest::qWait(5);
        }
        QVERIFY2(h->model->yearFetcher()->state() != OriginalYearFetcher::State::running,
                 "the year look-ups did not end within a minute");
        h->advance(1000);
    }
};

QList<AlbumSong> albumSongs()
{
    QList<AlbumSong> songs{albumSong(0, u"Harbour Lights"_s, u"Night Songs (Remastered)"_s, u"The Owls"_s, {}, 1, 1),
                           albumSong(1, u"Blue Hour"_s, u"Night Songs (Remastered)"_s, u"The Owls"_s, {}, 1, 2),
                           albumSong(2, u"Paper Boats"_s, u"Night Songs (Remastered)"_s, u"The Owls"_s, {}, 1, 3),
                           albumSong(3, u"Alone"_s, u"Single"_s, u"Mara"_s),
                           albumSong(4, u"Greatest Day"_s, u"Other"_s, u"Mara"_s),
                           albumSong(5, u"Mixed"_s, u"Various"_s, u"Mara"_s, {}, 0, 0, true)};
    for (AlbumSong &song : songs)
        song.year = 2010;
    songs[3].year = 0;
    return songs;
}

} // namespace

class TestYearLookups : public QObject
{
    Q_OBJECT
private slots:
    void albumRunSavesAndAsks()
    {
        const QList<AlbumSong> songs = albumSongs();
        YearsFixture f(songs);
        f.sure(songs[0], 1969);
        f.medium(songs[1], 1971);
        f.h->model->findOriginalYearsInAlbumOf(ModelHarness::idOf(1));
        QCOMPARE(f.h->model->yearFetcher()->total(), 3);
        f.h->advance(1200);
        QVERIFY(statusLine(*f.h->model).startsWith(u"working: Looking up Night Songs (Remastered): "_s));
        f.runBatch();
        QCOMPARE(statusLine(*f.h->model), u"success: Night Songs (Remastered) done: 1 year saved, 1 to check"_s);
        // The earlier year went into Comments as a release marker, in the player and the model.
        QCOMPARE(ReleaseMarker::year(f.h->song(0).comment), 1969);
        QCOMPARE(ReleaseMarker::year(f.h->track(0).comment), 1969);
        QCOMPARE(f.h->model->yearFetcher()->items().first().savedTo, u"Comments"_s);
        const QList<AppModel::YearQuestion> questions = f.h->model->yearQuestions();
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first(), (AppModel::YearQuestion{ModelHarness::idOf(1), u"Blue Hour"_s, 1971, 2010,
                                                            MusicBrainz::Confidence::medium, 1972}));

        // Every song has its marker or was looked up: an album run again finds the marked one left out.
        f.h->model->findOriginalYearsInAlbumOf(ModelHarness::idOf(0));
        QCOMPARE(f.h->model->yearFetcher()->total(), 2);
        f.runBatch();
        QCOMPARE(f.h->model->yearQuestions(), questions); // asked again, still once
    }

    // A song looked up again, alone or with its album, is asked about once, with the newest
    // finding, in the place it had; other songs' questions stay as they were.
    void aSongLookedUpAgainIsAskedOnce()
    {
        const QList<AlbumSong> songs = albumSongs();
        YearsFixture f(songs);
        f.medium(songs[4], 1990);
        f.h->run(f.h->model->lookUpOriginalYear(ModelHarness::idOf(4)));
        f.medium(songs[1], 1971);
        f.h->run(f.h->model->lookUpOriginalYear(ModelHarness::idOf(1)));
        f.medium(songs[4], 1985);
        f.h->run(f.h->model->lookUpOriginalYear(ModelHarness::idOf(4)));
        f.h->run(f.h->model->lookUpOriginalYear(ModelHarness::idOf(4)));
        using Question = AppModel::YearQuestion;
        const Question greatestDay{ModelHarness::idOf(4), u"Greatest Day"_s, 1985, 2010, MusicBrainz::Confidence::medium, 1986};
        QCOMPARE(f.h->model->yearQuestions(),
                 (QList<Question>{greatestDay, {ModelHarness::idOf(1), u"Blue Hour"_s, 1971, 2010,
                                                MusicBrainz::Confidence::medium, 1972}}));

        // The album's run asks about Blue Hour again and about Paper Boats for the first time.
        f.medium(songs[1], 1970);
        f.medium(songs[2], 1972);
        f.h->model->findOriginalYearsInAlbumOf(ModelHarness::idOf(1));
        f.runBatch();
        QCOMPARE(f.h->model->yearQuestions(),
                 (QList<Question>{greatestDay,
                                  {ModelHarness::idOf(1), u"Blue Hour"_s, 1970, 2010, MusicBrainz::Confidence::medium, 1971},
                                  {ModelHarness::idOf(2), u"Paper Boats"_s, 1972, 2010, MusicBrainz::Confidence::medium, 1973}}));
    }

    void albumRunRefusedWhileOneRuns()
    {
        YearsFixture f(albumSongs());
        f.h->model->findOriginalYearsInAlbumOf(ModelHarness::idOf(0));
        f.h->model->findOriginalYearsInAlbumOf(ModelHarness::idOf(3));
        QCOMPARE(statusLine(*f.h->model),
                 u"working: A year lookup is already running (Library \u203a Find Original Years\u2026)"_s);
        QCOMPARE(f.h->model->yearFetcher()->total(), 3);
        f.runBatch();
    }

    void resumeWhenIdleSumsUpAtOnce()
    {
        YearsFixture f(albumSongs());
        f.h->model->resumeOriginalYears();
        f.h->settle();
        QCOMPARE(statusLine(*f.h->model), u"success: Original years done: 0 years saved"_s);
    }

    void candidatesOfAScope()
    {
        const QList<AlbumSong> songs = albumSongs();
        YearsFixture f(songs);
        // Remaster words in the album or title, and compilations, sorted by ID.
        QCOMPARE(idsOf(f.h->model->yearCandidates(AppModel::YearScope::likely)), idsAt({0, 1, 2, 4, 5}));
        QCOMPARE(f.h->model->yearCandidates(AppModel::YearScope::library).size(), 6);
        f.h->model->findOriginalYears(AppModel::YearScope::likely, 2);
        QCOMPARE(f.h->model->yearFetcher()->total(), 2);
        f.runBatch();
        QCOMPARE(idsOf(f.h->model->yearCandidates(AppModel::YearScope::likely)), idsAt({2, 4, 5}));
    }

    void oneSong_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("found");
        QTest::addColumn<bool>("sure");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("questions");
        QTest::newRow("no Year, sure: saved") << 3 << 1969 << true << u"success: Alone: first released 1969 \u00b7 saved to Year"_s << 0;
        QTest::newRow("same as Year") << 4 << 2010 << true << u"success: Greatest Day: first released 2010, same as its Year"_s << 0;
        QTest::newRow("later than Year: nothing") << 4 << 2012 << true
                                                  << u"success: Greatest Day: MusicBrainz dates it 2012, after its Year 2010; nothing changed"_s << 0;
        QTest::newRow("medium: a question, nothing said") << 4 << 1990 << false << QString() << 1;
    }
    void oneSong()
    {
        QFETCH(int, index);
        QFETCH(int, found);
        QFETCH(bool, sure);
        QFETCH(QString, status);
        QFETCH(int, questions);
        const QList<AlbumSong> songs = albumSongs();
        YearsFixture f(songs);
        if (sure)
            f.sure(songs[index], found);
        else
            f.medium(songs[index], found);
        f.h->run(f.h->model->lookUpOriginalYear(ModelHarness::idOf(index)));
        if (!status.isEmpty())
            QCOMPARE(statusLine(*f.h->model), status);
        QCOMPARE(f.h->model->yearQuestions().size(), questions);
        if (index == 3 && sure) {
            QCOMPARE(f.h->song(3).year, found);
            QCOMPARE(f.h->track(3).year, found);
        }
        QVERIFY(f.h->model->yearFetcher()->checked().isEmpty()); // the fetcher is not touched
    }

    void oneSongLookUpFails()
    {
        YearsFixture f(albumSongs());
        f.module->setFailure(MusicBrainzModule::Failure::serverError);
        f.h->run(f.h->model->lookUpOriginalYear(ModelHarness::idOf(0)));
        QCOMPARE(statusLine(*f.h->model),
                 u"success: MusicBrainz lookup failed: MusicBrainz answered with an error (HTTP 500). Try again later."_s);
    }

    // The player stops at the song it cannot change; the songs before it keep the new album,
    // and the model reads them back instead of showing the old values.
    void anAlbumEditFailingPartWayShowsWhatThePlayerHas()
    {
        const auto h = loadedWith(albumSongs());
        AppModel &model = *h->model;
        h->inPlayer([](PlayerModel &player) { player.deleteTrack(player.libraryTrack(ModelHarness::idOf(1))->databaseID); });
        QString error;
        try {
            h->run(model.applyAlbumChanges(idsAt({0, 1, 2}), AlbumChanges{.album = u"Green"_s, .genre = u"Jazz"_s}));
            QFAIL("the album edit must fail");
        } catch (const std::exception &caught) {
            error = QString::fromUtf8(caught.what());
        }
        // The error says how far the save came before the player's own reason.
        QVERIFY2(error.startsWith(u"Saved to 1 of 3 songs, then stopped: "_s), qPrintable(error));
        QVERIFY(error.size() > u"Saved to 1 of 3 songs, then stopped: "_s.size());
        QCOMPARE(h->song(0).album, u"Green"_s);
        QCOMPARE(h->track(0).album, u"Green"_s);
        QCOMPARE(h->track(0).genre, u"Jazz"_s);
        QVERIFY(model.genreNames().contains(u"Jazz"_s));
        QCOMPARE(h->track(2).album, u"Night Songs (Remastered)"_s); // after the failing song: untouched
        QCOMPARE(model.undoManager()->count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestYearLookups)
#include "tst_yearlookups.moc"
