// Album play actions and song shortcuts on the engine and the stand-in: play an album,
// the rest of an album next, one star and skip, the Apple Music link and crowd scores.

#include "hooksfixture.h"

using namespace HooksFixture;

namespace {

// Songs 0-3 are the album "Blue" in that order; 4 has no album title; 5-11 fill the
// filter matches.
QList<AlbumSong> library()
{
    // The tracks are numbered 1 to 4 in index order, so the expected lists can be written as
    // rising indexes.
    QList<AlbumSong> songs{
        albumSong(0, QStringLiteral("One"), QStringLiteral("Blue"), QStringLiteral("A"), {}, 1, 1),
        albumSong(1, QStringLiteral("Two"), QStringLiteral("Blue"), QStringLiteral("A"), {}, 1, 2),
        albumSong(2, QStringLiteral("Three"), QStringLiteral("Blue"), QStringLiteral("A"), {}, 1, 3),
        albumSong(3, QStringLiteral("Four"), QStringLiteral("Blue"), QStringLiteral("A"), {}, 1, 4),
        albumSong(4, QStringLiteral("Loose"), QString(), QStringLiteral("B")),
    };
    // Adds songs 5 to 11, seven in all, on another album by another artist, so none of them can be
    // taken for a part of "Blue".
    for (int i = 5; i < 12; ++i)
        songs.append(albumSong(i, QStringLiteral("Filler %1").arg(i), QStringLiteral("Other"), QStringLiteral("C"), {}, 1, i));
    return songs;
}

// Starts the queue and lets it settle until a song plays. Tests that need a running queue call
// this before they read the playing song or Up Next.
void startQueue(ModelHarness &h)
{
    QueueEngine *engine = h.model->engine();
    engine->runChained([engine] { return engine->start({}, false); });
    h.settle();
    QCOMPARE(engine->status().kind, QueueEngine::StatusKind::running);
}

QString playingID(ModelHarness &h)
{
    // The ID is copied out inside the callback, so no pointer to a track of the player leaves it.
    // The result is an empty string if nothing is playing.
    return h.standIn->withModel([](PlayerModel &player) {
        const MusicTrack *track = player.currentTrack();
        return track ? track->persistentID : QString();
    });
}

} // namespace

class TstAlbumPlay : public QObject
{
    Q_OBJECT

private slots:
    void playAlbum_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("song");
        QTest::addColumn<QString>("flashed");
        QTest::addColumn<QStringList>("playsFirst");
        // The action is called on song 2, the third of the album, but the whole album is queued
        // from song 0 on.
        QTest::newRow("queue idle: starts with the album")
            << false << 2 << QStringLiteral("Starting with Blue (4 songs), then your filters") << idsAt({0, 1, 2, 3});
        QTest::newRow("queue running: the album next")
            << true << 2 << QStringLiteral("Album next: Blue (4 songs)") << idsAt({0, 1, 2, 3});
        // Song 4 has no album title, so it counts as an album of one. The message uses the song's
        // own title and the singular "1 song".
        QTest::newRow("no album title: the song by its title")
            << true << 4 << QStringLiteral("Album next: Loose (1 song)") << idsAt({4});
    }
    void playAlbum()
    {
        QFETCH(bool, running);
        QFETCH(int, song);
        QFETCH(QString, flashed);
        QFETCH(QStringList, playsFirst);
        const auto h = loadedWith(library());
        if (running)
            startQueue(*h);
        const int uses = ModelHarness::uses(FeatureID::playNext);
        h->model->playAlbum(ModelHarness::idOf(song));
        // Checked before settle(), because the message has to appear at once and not after the
        // queue has done its work.
        QCOMPARE(statusLine(*h->model), QStringLiteral("success: ") + flashed);
        h->settle();
        QCOMPARE(ModelHarness::uses(FeatureID::playNext), uses + 1);
        // Up Next doesn't contain the song that plays now. If the queue was idle, the album's
        // first song is already playing and has to be put back in front for the comparison.
        QStringList next = idsOf(h->model->engine()->upcoming());
        if (!running)
            next.prepend(playingID(*h)); // the album's first song plays now
        // Compares the head of the list alone, as songs from the filters may follow the album.
        QCOMPARE(next.mid(0, playsFirst.size()), playsFirst);
    }

    void playAlbumWithoutASongOnlyCountsTheUse()
    {
        const auto h = loadedWith(library());
        const int uses = ModelHarness::uses(FeatureID::playNext);
        // Neither no song nor an unknown ID may start the queue or show a message, yet both calls
        // are counted.
        h->model->playAlbum(std::nullopt);
        h->model->playAlbum(QStringLiteral("FFFFFFFFFFFFFFFF"));
        h->settle();
        QCOMPARE(ModelHarness::uses(FeatureID::playNext), uses + 2);
        QCOMPARE(statusLine(*h->model), QStringLiteral("none"));
        QCOMPARE(h->model->engine()->status().kind, QueueEngine::StatusKind::idle);
    }

    void restOfAlbum_data()
    {
        QTest::addColumn<int>("song");
        QTest::addColumn<QString>("flashed");
        QTest::addColumn<QStringList>("next");
        // Song 1 is the second of four, so the songs 2 and 3 remain and song 1 itself is not
        // queued again.
        QTest::newRow("songs after it") << 1 << QStringLiteral("Rest of Blue next (2 songs)") << idsAt({2, 3});
        QTest::newRow("the last song") << 3 << QStringLiteral("This is the last song of Blue") << QStringList();
        QTest::newRow("alone, no album title") << 4 << QStringLiteral("This is the last song of Loose") << QStringList();
    }
    void restOfAlbum()
    {
        QFETCH(int, song);
        QFETCH(QString, flashed);
        QFETCH(QStringList, next);
        const auto h = loadedWith(library());
        startQueue(*h);
        const QStringList before = idsOf(h->model->engine()->upcoming());
        h->model->playRestOfAlbumNext(ModelHarness::idOf(song));
        QCOMPARE(statusLine(*h->model), QStringLiteral("success: ") + flashed);
        // Read without settle() in between: the songs must be in Up Next when the call returns.
        const QStringList after = idsOf(h->model->engine()->upcoming());
        if (next.isEmpty())
            QCOMPARE(after, before); // Up Next untouched
        else
            QCOMPARE(after.mid(0, next.size()), next);
    }

    void oneStarAndSkip_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<bool>("writes");
        // A star is worth 20, so 60 is three stars and 20 is one.
        QTest::newRow("three stars: written") << 60 << false << true;
        // The value is already one star, but it is computed from the album rating. It has to be
        // written to become the user's own.
        QTest::newRow("one star from the album: written as the user's") << 20 << true << true;
        QTest::newRow("already one star: only skips") << 20 << false << false;
    }
    void oneStarAndSkip()
    {
        QFETCH(int, rating);
        QFETCH(bool, computed);
        QFETCH(bool, writes);
        QList<ModelSong> songs = ModelHarness::defaultSongs(8);
        // All songs get the same rating, since the test learns which one plays after the queue has
        // started.
        for (ModelSong &song : songs) {
            song.rating = rating;
            song.ratingComputed = computed;
        }
        ModelHarness h(songs);
        h.load();
        startQueue(h);
        const QString playing = playingID(h);
        const int uses = ModelHarness::uses(FeatureID::starRating);
        h.model->rateOneStarAndSkip(playing);
        h.settle();
        QCOMPARE(ModelHarness::uses(FeatureID::starRating), uses + 1);
        // One script if the rating had to be written, none otherwise. The undo stack follows the
        // same rule, so a plain skip leaves nothing to undo.
        QCOMPARE(h.scriptsContaining(QStringLiteral("set rating of t")), writes ? 1 : 0);
        QCOMPARE(h.model->tracks().value(playing).stars(), Stars::one);
        QCOMPARE(h.model->undoManager()->count(), writes ? 1 : 0);
        if (writes)
            QCOMPARE(h.model->undoManager()->undoText(), QStringLiteral("Rating"));
        QVERIFY(playingID(h) != playing); // skipped
    }

    void oneStarAndSkipOfAStreamedSongOnlySkips()
    {
        ModelHarness h;
        h.load();
        startQueue(h);
        const QString playing = playingID(h);
        // An ID outside the library has no track to rate, but the song that is playing is skipped
        // all the same.
        h.model->rateOneStarAndSkip(QStringLiteral("FFFFFFFFFFFFFFFF"));
        h.settle();
        QCOMPARE(h.scriptsContaining(QStringLiteral("set rating of t")), 0);
        QVERIFY(playingID(h) != playing);
    }

    void aSongWithoutALinkIsNotInAppleMusic()
    {
        ModelHarness h;
        h.load();
        const Track song = h.track(3);
        h.run(h.model->copyShareLink(song));
        QCOMPARE(statusLine(*h.model), QStringLiteral("success: Song 3 isn't in Apple Music"));
        // The missing link is remembered, so the next copy asks no one.
        QVERIFY(h.model->shareLinks().contains(song.id));
        QCOMPARE(h.model->shareLinks().value(song.id), std::optional<QUrl>());
    }

    void noCrowdDataNoCrowdScore()
    {
        ModelHarness h;
        h.load();
        // No data is not a score of 0: the optional is empty, and the variant form is invalid.
        QCOMPARE(h.model->crowdScore(ModelHarness::idOf(0)), std::optional<double>());
        QVERIFY(!h.model->crowdScoreOf(ModelHarness::idOf(0)).isValid());
    }
};

QTEST_MAIN(TstAlbumPlay)
#include "tst_albumplay.moc"
