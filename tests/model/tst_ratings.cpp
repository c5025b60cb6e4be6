// Star ratings, favourite and dislike: the model changes first, the player is written and
// read back, undo and redo alternate, and a write the player refuses is taken back.

#include "modelharness.h"

namespace {

// Drives the model's rating and flag setters over a four-song library and checks that the model,
// the player and the undo stack agree. A setter changes h.track() at once and h.song() follows
// once h.settle() has run the scripts, so a check before settle() sees the model alone and one
// after it sees how the write ended. Ratings count 20 for a star. Songs 0, 1 and 2 start with a
// rating of the user's, a computed one and a dislike, and the tests pick a song by the starting
// state they need.
QList<ModelSong> songs()
{
    QList<ModelSong> list = ModelHarness::defaultSongs(4);
    list[0].rating = 60;        // three stars
    list[1].rating = 80;
    list[1].ratingComputed = true; // only the album's rating
    list[2].disliked = true;
    return list;
}

} // namespace

class TstRatings : public QObject
{
    Q_OBJECT

private slots:
    void starClicksUndoAndRedo()
    {
        ModelHarness h(songs());
        h.load();
        const QString id = ModelHarness::idOf(0);
        h.model->setRating(Stars::three, id); // the stars it has: clears the rating
        QCOMPARE(h.track(0).rating, 0);
        h.settle();
        QCOMPARE(h.song(0).rating, 0);
        h.model->setRating(Stars::four, id);
        QCOMPARE(h.track(0).stars(), Stars::four); // at once
        // The write is still under way, so this check has to come before settle().
        QCOMPARE(h.model->saveState(), AppModel::SaveState::saving());
        h.settle();
        QCOMPARE(h.song(0).rating, 80);
        QCOMPARE(h.model->saveState(), AppModel::SaveState::saved());
        QCOMPARE(h.model->engine()->byID().value(id).rating, 80);

        QUndoStack *undo = h.model->undoManager();
        QCOMPARE(undo->undoText(), QStringLiteral("Rating"));
        undo->undo();
        h.settle();
        QCOMPARE(h.song(0).rating, 0);
        undo->undo();
        h.settle();
        QCOMPARE(h.song(0).rating, 60);
        // Both redos run without settling in between, from 60 to 0 and from 0 to 80, so the later
        // write has to be the one that stands.
        undo->redo();
        undo->redo();
        h.settle();
        QCOMPARE(h.song(0).rating, 80);
        QCOMPARE(h.track(0).rating, 80);
    }

    void computedRatings()
    {
        ModelHarness h(songs());
        h.load();
        const QString id = ModelHarness::idOf(1);
        // The computed 80 shows as no stars, yet asking for unrated below is a real change: it
        // stores 0 and drops the computed mark.
        QCOMPARE(h.track(1).stars(), Stars::unrated);
        h.model->setRating(Stars::unrated, id); // writes 0 and makes the rating the user's
        h.settle();
        QCOMPARE(h.song(1).rating, 0);
        QVERIFY(!h.track(1).ratingIsComputed);
        // Undoing brings the computed rating back in the model; the player keeps no rating
        // of the user's own.
        h.model->undoManager()->undo();
        h.settle();
        QCOMPARE(h.track(1).rating, 80);
        QVERIFY(h.track(1).ratingIsComputed);
        QCOMPARE(h.song(1).rating, 0);
        // Four stars is 80, the same number as the computed rating, so the player's flag is what
        // shows that the rating is now the user's.
        h.model->setRating(Stars::four, id);
        h.settle();
        QCOMPARE(h.song(1).rating, 80);
        QVERIFY(!h.song(1).ratingComputed);
    }

    // Choosing three stars for a song that has three leaves 60 and adds no undo step, where
    // setRating() with the same stars clears the rating.
    void menuCommandHasNoToggle()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setSelectedID(ModelHarness::idOf(0));
        // The count is read without a harness, so the checks compare with this earlier value
        // instead of a fixed number.
        const int uses = ModelHarness::uses(FeatureID::starRating);
        h.model->setRatingOfSelection(Stars::three);
        QCOMPARE(h.model->undoManager()->count(), 0);
        QCOMPARE(h.track(0).rating, 60);
        h.model->rateSelection(5);
        h.settle();
        QCOMPARE(h.song(0).rating, 100);
        QCOMPARE(ModelHarness::uses(FeatureID::starRating), uses + 2);
        h.model->setSelectedID(std::nullopt);
        h.model->setRatingOfSelection(Stars::one); // nothing shown: counted all the same
        QCOMPARE(ModelHarness::uses(FeatureID::starRating), uses + 3);
    }

    void aRefusedRatingIsTakenBack()
    {
        ModelHarness h(songs());
        h.load();
        // Set after load(), so the library is read normally and it is the rating write that fails.
        h.failScriptsContaining(QStringLiteral("set rating of t"));
        h.model->setRating(Stars::five, ModelHarness::idOf(0));
        QCOMPARE(h.track(0).rating, 100);
        h.settle();
        QCOMPARE(h.track(0).rating, 60);
        QCOMPARE(h.model->engine()->byID().value(ModelHarness::idOf(0)).rating, 60);
        QCOMPARE(h.model->saveState().kind, AppModel::SaveState::Kind::failed);
        QCOMPARE(h.model->status()->title, QStringLiteral("Not saved"));
    }

    void favouriteAndDislike_data()
    {
        QTest::addColumn<int>("song");
        QTest::addColumn<bool>("favourite");
        QTest::addColumn<bool>("dislike");
        QTest::addColumn<QString>("action");
        QTest::newRow("favourite a disliked song") << 2 << true << false << "Favourite";
        QTest::newRow("dislike") << 0 << false << true << "Dislike";
        // The undo text is Dislike when that flag is being set; clearing it goes under Favourite,
        // even with favourite false.
        QTest::newRow("remove a dislike") << 2 << false << false << "Favourite";
    }
    void favouriteAndDislike()
    {
        QFETCH(int, song);
        QFETCH(bool, favourite);
        QFETCH(bool, dislike);
        QFETCH(QString, action);
        ModelHarness h(songs());
        h.load();
        // Read from the player before the change, because this is the state undo has to bring
        // back: for song 2, disliked again.
        const MusicTrack before = h.song(song);
        h.model->setFavourite(favourite, dislike, ModelHarness::idOf(song));
        QCOMPARE(h.track(song).favorited, favourite);
        QCOMPARE(h.track(song).disliked, dislike);
        h.settle();
        QCOMPARE(h.song(song).favorited, favourite);
        QCOMPARE(h.song(song).disliked, dislike);
        QCOMPARE(h.model->saveState(), AppModel::SaveState::saved());
        QCOMPARE(h.model->undoManager()->undoText(), action);
        h.model->undoManager()->undo();
        h.settle();
        QCOMPARE(h.song(song).favorited, before.favorited);
        QCOMPARE(h.song(song).disliked, before.disliked);
    }

    // Song 2 is already disliked, so the flags match what it holds. The use is counted and the
    // song enters recentWrites, but no undo step is added and no script sets the flag.
    void repeatingTheFlagsWritesNothing()
    {
        ModelHarness h(songs());
        h.load();
        const int uses = ModelHarness::uses(FeatureID::favouriteDislike);
        h.model->setFavourite(false, true, ModelHarness::idOf(2));
        QCOMPARE(ModelHarness::uses(FeatureID::favouriteDislike), uses + 1);
        QVERIFY(h.model->recentWrites().contains(ModelHarness::idOf(2)));
        QCOMPARE(h.model->undoManager()->count(), 0);
        QCOMPARE(h.scriptsContaining(QStringLiteral("set disliked of t")), 0);
    }

    // Asked for both flags, the player ends with false and true. The model takes over that pair,
    // and the status names it instead of the pair asked for.
    void whatThePlayerKeepsWins()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setFavourite(true, true, ModelHarness::idOf(0)); // the player keeps dislike only
        h.settle();
        QVERIFY(!h.track(0).favorited);
        QVERIFY(h.track(0).disliked);
        QCOMPARE(h.model->status()->title, QStringLiteral("Not saved"));
        QCOMPARE(h.model->status()->detail, QStringLiteral("Music didn't keep the change (favourite false, dislike true)."));
    }

    void aRefusedFavouriteIsTakenBack()
    {
        ModelHarness h(songs());
        h.load();
        // Refusing the favourite half fails the whole change: both flags end false, as they were
        // before.
        h.failScriptsContaining(QStringLiteral("set favorited of t"));
        h.model->setFavourite(true, false, ModelHarness::idOf(0));
        QVERIFY(h.track(0).favorited);
        h.settle();
        QVERIFY(!h.track(0).favorited);
        QVERIFY(!h.track(0).disliked);
        QCOMPARE(h.model->saveState().kind, AppModel::SaveState::Kind::failed);
    }

    // No ID and an ID the library lacks are both ignored, so the save state stays idle and never
    // gets as far as saving.
    void songsOutsideTheLibraryAreNotRated()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setRating(Stars::two, std::nullopt);
        h.model->setRating(Stars::two, QStringLiteral("ABCDEF0123456789"));
        h.model->setFavourite(true, false, QStringLiteral("ABCDEF0123456789"));
        QCOMPARE(h.model->undoManager()->count(), 0);
        QCOMPARE(h.model->saveState(), AppModel::SaveState::idle());
    }

    void crowdStarMapHoldsOnlyScoredSongs()
    {
        ModelHarness h(songs());
        h.load();
        QVERIFY(h.model->crowdStarMap().isEmpty()); // no crowd data yet
        // 1.2 gives two stars where rounding to the nearest would give one, and 9.0 still gives
        // five.
        QCOMPARE(CrowdModel::stars(1.2), Stars::two);
        QCOMPARE(CrowdModel::stars(3.5), Stars::four);
        QCOMPARE(CrowdModel::stars(9.0), Stars::five);
    }
};

QTEST_MAIN(TstRatings)
#include "tst_ratings.moc"
