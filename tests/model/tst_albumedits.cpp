// The album of a song, the genre names, and the Album Info, Genre and Song Info edits:
// written to the stand-in, stored in the model, undone and redone, and their failures.

#include "hooksfixture.h"

#include "musicwriter.h"

#include <QSignalSpy>

using namespace HooksFixture;

namespace {

// The error text a script made to fail by failScriptsContaining ends with. Tests of undo and of
// setGenre expect it in the save state behind the prefix "failed: ".
const QString failure = QStringLiteral("Music returned error -1728: Can't get the playlist.");

// Songs 0-2 and 7-8 are one album (the key of album artist or artist, and album title,
// ignoring case); 3 is the same title by someone else; 4 and 5 are a compilation of that
// title; 6 has no album title.
QList<AlbumSong> albumLibrary()
{
    // The arguments after the index are title, album, artist, album artist, disc, track and the
    // compilation flag. Song 7 belongs to A's album through its album artist although its artist
    // is Guest. Song 5 has album artist A too, so the flag alone keeps it out of that album.
    return {
        albumSong(0, QStringLiteral("Zed"), QStringLiteral("Blue"), QStringLiteral("A"), {}, 1, 2),
        albumSong(1, QStringLiteral("alpha"), QStringLiteral("Blue"), QStringLiteral("A"), {}, 1, 2),
        albumSong(2, QStringLiteral("Opener"), QStringLiteral("blue"), QStringLiteral("a"), {}, 1, 1),
        albumSong(3, QStringLiteral("Other"), QStringLiteral("Blue"), QStringLiteral("B"), {}, 1, 1),
        albumSong(4, QStringLiteral("Comp one"), QStringLiteral("Blue"), QStringLiteral("C"), {}, 1, 1, true),
        albumSong(5, QStringLiteral("Comp two"), QStringLiteral("BLUE"), QStringLiteral("D"), QStringLiteral("A"), 0, 0, true),
        albumSong(6, QStringLiteral("Loose"), QString(), QStringLiteral("A")),
        albumSong(7, QStringLiteral("Intro"), QStringLiteral("Blue"), QStringLiteral("Guest"), QStringLiteral("A"), 0, 0),
        albumSong(8, QStringLiteral("Disc two"), QStringLiteral("Blue"), QStringLiteral("A"), {}, 2, 1),
    };
}

} // namespace

class TstAlbumEdits : public QObject
{
    Q_OBJECT

private slots:
    void albumGathering_data()
    {
        QTest::addColumn<QString>("songID");
        QTest::addColumn<QStringList>("album");
        // An unknown ID gives an empty list, not a list holding that ID.
        QTest::newRow("not in the library") << QStringLiteral("FFFFFFFFFFFFFFFF") << QStringList();
        QTest::newRow("no album title: the song alone") << ModelHarness::idOf(6) << idsAt({6});
        // Disc and track first (0 before 1), then titles in plain order: Zed before alpha.
        QTest::newRow("album key, compilations left out") << ModelHarness::idOf(0) << idsAt({7, 2, 0, 1, 8});
        // Songs 0 and 3 share the title "Blue" and differ in the artist, A against B, so song 3
        // forms an album by itself.
        QTest::newRow("another artist's album of that title") << ModelHarness::idOf(3) << idsAt({3});
        // "Blue" and "BLUE" match without regard to case, and the artists C and D play no part.
        // Song 5 comes first because its disc and track are 0 and song 4 has 1 and 1.
        QTest::newRow("compilation: its title, whatever the artists") << ModelHarness::idOf(4) << idsAt({5, 4});
    }
    void albumGathering()
    {
        QFETCH(QString, songID);
        QFETCH(QStringList, album);
        const auto h = loadedWith(albumLibrary());
        // The lists are compared in order, so this checks the sorting as well as the membership.
        QCOMPARE(idsOf(h->model->songsInAlbumOf(songID)), album);
    }

    void genreNamesFollowThePalette()
    {
        ModelHarness h;
        h.load();
        const QStringList genres = h.model->genreNames();
        QVERIFY(genres.contains(QStringLiteral("Pop")));
        QVERIFY(genres.contains(QStringLiteral("Rock")));
        for (const QString &name : genres) {
            // The search stops at the first palette entry of that name, whatever its kind, so a
            // genre name must not be hidden behind an entry of another kind.
            const auto in = std::find_if(h.model->names().cbegin(), h.model->names().cend(),
                                         [&name](const PaletteName &each) { return each.name == name; });
            // The test for cend() has to stand first: a name that is missing from the palette
            // leaves no entry whose kind could be read.
            QVERIFY(in != h.model->names().cend() && in->kind == PaletteName::Kind::genre);
        }
    }

    void albumScriptAddressesAndQuotes_data()
    {
        QTest::addColumn<AlbumChanges>("changes");
        QTest::addColumn<qint64>("databaseID");
        QTest::addColumn<QString>("script");
        // Year 0 is a value to write, unlike a field left unset: the unset album artist and genre
        // get no line at all. In the script text a quote becomes \" and a backslash becomes \\,
        // which the C++ literal below has to escape once more.
        QTest::newRow("album and year, by database ID")
            << AlbumChanges{.album = QStringLiteral("Say \"Hi\" \\ now"), .year = 0} << qint64(1234)
            << QStringLiteral("tell application \"Music\"\n"
                              "    set t to track id 1234 of library playlist 1 of source 1\n"
                              "        set album of t to \"Say \\\"Hi\\\" \\\\ now\"\n"
                              "        set year of t to 0\n"
                              "end tell");
        // Database ID 0 means there is none, so the track is looked up by persistent ID. The genre
        // is set to an empty string, which is written as "" to clear it, where an unset genre
        // would be left out.
        QTest::newRow("every field, by persistent ID")
            << AlbumChanges{.album = QStringLiteral("A"), .albumArtist = QStringLiteral("B"), .genre = QString(), .year = 1999} << qint64(0)
            << QStringLiteral("tell application \"Music\"\n"
                              "    set t to (first track of library playlist 1 of source 1 whose persistent ID is "
                              "\"0123456789ABCDEF\")\n"
                              "        set album of t to \"A\"\n"
                              "        set album artist of t to \"B\"\n"
                              "        set genre of t to \"\"\n"
                              "        set year of t to 1999\n"
                              "end tell");
        // With no field set the script is empty, not a tell block without content, even though a
        // song is given.
        QTest::newRow("nothing to write") << AlbumChanges{} << qint64(5) << QString();
    }
    void albumScriptAddressesAndQuotes()
    {
        QFETCH(AlbumChanges, changes);
        QFETCH(qint64, databaseID);
        QFETCH(QString, script);
        Track song;
        song.id = QStringLiteral("0123456789ABCDEF");
        song.databaseID = databaseID;
        QCOMPARE(changes.script({song}), script);
        // Without songs there is nothing to address, so the result is empty whatever the changes
        // are.
        QCOMPARE(changes.script({}), QString());
    }

    void albumScriptRefusesAnIDThatIsNoPersistentID()
    {
        Track song;
        // The first quote in this ID would end the string literal in the script, and the rest
        // would run as script code. Building the script must therefore throw before such text
        // exists.
        song.id = QStringLiteral("\" & (do shell script \"x\") & \"");
        QVERIFY_THROWS_EXCEPTION(MusicWriter::WriteError, (void)AlbumChanges{.album = QStringLiteral("A")}.script({song}));
    }

    void albumInfoIsWrittenStoredAndUndone()
    {
        const auto h = loadedWith(albumLibrary());
        AppModel &model = *h->model;
        // The IDs are collected before the edit and passed on as a fixed list, here 7, 2, 0, 1, 8.
        // The compilation songs 4 and 5 are not among them.
        const QStringList album = idsOf(model.songsInAlbumOf(ModelHarness::idOf(0)));
        const int uses = ModelHarness::uses(FeatureID::albumInfo);
        // The album artist stays unset, so the edit covers three fields: album, genre and year.
        h->run(model.applyAlbumChanges(album, AlbumChanges{.album = QStringLiteral("Green"), .genre = QStringLiteral("Jazz"), .year = 0}));
        // One edit is one use, although it writes five songs.
        QCOMPARE(ModelHarness::uses(FeatureID::albumInfo), uses + 1);
        for (const int index : {0, 1, 2, 7, 8}) {
            QCOMPARE(h->song(index).album, QStringLiteral("Green"));
            QCOMPARE(h->song(index).year, 0);
            QCOMPARE(h->track(index).album, QStringLiteral("Green"));
            // The player holds year 0 for "no year", while the model stores that as an empty
            // optional. Both forms are checked for the same edit.
            QCOMPARE(h->track(index).year, std::nullopt);
            QCOMPARE(h->track(index).genre, QStringLiteral("Jazz"));
        }
        QCOMPARE(h->track(3).album, QStringLiteral("Blue")); // not of the album
        QVERIFY(model.genreNames().contains(QStringLiteral("Jazz"))); // the palette was rebuilt
        // The five songs share a single undo step, so one undo brings the whole album back.
        QCOMPARE(model.undoManager()->count(), 1);
        QCOMPARE(model.undoManager()->undoText(), QStringLiteral("Album Info"));

        // The undo writes to the player again, so settle() has to run before the values are read.
        model.undoManager()->undo();
        h->settle();
        QCOMPARE(saveStateLine(model), QStringLiteral("saved"));
        QCOMPARE(h->song(2).album, QStringLiteral("blue")); // each song's own earlier value
        QCOMPARE(h->track(2).album, QStringLiteral("blue"));
        // The edit had set the year to 0, so the undo must have kept the earlier 2001 for the song
        // and not merely cleared the field.
        QCOMPARE(h->song(0).year, 2001);
        QCOMPARE(h->track(0).year, std::optional<int>(2001));
        QCOMPARE(h->track(0).genre, QStringLiteral("Pop"));
        // Jazz came from this edit alone, so the palette has to be rebuilt after the undo too, or
        // the name would linger.
        QVERIFY(!model.genreNames().contains(QStringLiteral("Jazz")));

        model.undoManager()->redo();
        h->settle();
        QCOMPARE(h->song(2).album, QStringLiteral("Green"));
        QCOMPARE(h->track(2).album, QStringLiteral("Green"));
        // The redo repeats the year 0 as well, which the model again stores as no year.
        QCOMPARE(h->track(2).year, std::nullopt);
    }

    void albumInfoFailureChangesNothing()
    {
        const auto h = loadedWith(albumLibrary());
        AppModel &model = *h->model;
        // Matches the album line of the script by a part of its text, so the write fails in the
        // player and not in the model.
        h->failScriptsContaining(QStringLiteral("set album of t"));
        // The failure reaches the caller as an exception out of run(). The model must not have
        // stored "Green" by then, nor registered an undo step for a change that never happened.
        QVERIFY_THROWS_EXCEPTION(AppleScriptError, h->run(model.applyAlbumChanges(
                                                         idsAt({0, 1}), AlbumChanges{.album = QStringLiteral("Green")})));
        QCOMPARE(h->track(0).album, QStringLiteral("Blue"));
        QCOMPARE(model.undoManager()->count(), 0);
    }

    void emptyAlbumInfoOnlyCountsTheUse()
    {
        const auto h = loadedWith(albumLibrary());
        const int uses = ModelHarness::uses(FeatureID::albumInfo);
        // The number of scripts is taken after the load, so a difference further down can come
        // from the edit alone.
        const int scripts = h->scriptsContaining(QString());
        // AlbumChanges without a field still counts as a use of the feature, but it runs no script
        // and leaves no undo step.
        h->run(h->model->applyAlbumChanges(idsAt({0}), AlbumChanges{}));
        QCOMPARE(ModelHarness::uses(FeatureID::albumInfo), uses + 1);
        QCOMPARE(h->scriptsContaining(QString()), scripts);
        QCOMPARE(h->model->undoManager()->count(), 0);
    }

    void albumInfoOfSongsOutsideTheLibraryWritesNothing()
    {
        const auto h = loadedWith(albumLibrary());
        AppModel &model = *h->model;
        const int scripts = h->scriptsContaining(QString());
        h->run(model.applyAlbumChanges({QStringLiteral("FFFFFFFFFFFFFFFF")}, AlbumChanges{.album = QStringLiteral("Green")}));
        QCOMPARE(h->scriptsContaining(QString()), scripts);
        // Unlike empty changes, a change with a field set registers its step even if none of the
        // IDs is in the library. Undoing that step has no song to write and must still end in the
        // state "saved".
        QCOMPARE(model.undoManager()->count(), 1);
        model.undoManager()->undo();
        h->settle();
        QCOMPARE(saveStateLine(model), QStringLiteral("saved"));
    }

    void failedAlbumUndoStopsAndSaysSo()
    {
        const auto h = loadedWith(albumLibrary());
        AppModel &model = *h->model;
        h->run(model.applyAlbumChanges(idsAt({0, 1}), AlbumChanges{.album = QStringLiteral("Green")}));
        // Set up after the edit, so that writing "Green" succeeds. The text includes the old
        // title, so it matches the write back to "Blue" that the undo makes.
        h->failScriptsContaining(QStringLiteral("set album of t to \"Blue\""));
        model.undoManager()->undo();
        h->settle();
        QCOMPARE(saveStateLine(model), QStringLiteral("failed: ") + failure);
        // A failed undo shows in two places: the save state carries the error text, and the status
        // line shows "Not saved".
        QCOMPARE(statusLine(model), QStringLiteral("error: Not saved"));
        // Song 0 keeps the new title in the model because the player refused the old one. Model
        // and player still agree.
        QCOMPARE(h->track(0).album, QStringLiteral("Green"));
        QCOMPARE(h->track(1).album, QStringLiteral("Green")); // not reached
    }

    void genreIsWrittenThenStoredWithUndo()
    {
        ModelHarness h;
        h.load();
        AppModel &model = *h.model;
        model.setSelectedID(ModelHarness::idOf(0));
        const int uses = ModelHarness::uses(FeatureID::adoptGenre);
        model.setGenre(QStringLiteral("Jazz"), ModelHarness::idOf(0));
        // Checked before settle(): the call returns while the write is still open, which is the
        // moment when the state is "saving" and the model keeps its old value.
        QCOMPARE(saveStateLine(model), QStringLiteral("saving"));
        QCOMPARE(h.track(0).genre, QStringLiteral("Pop")); // not before the player has it
        h.settle();
        QCOMPARE(saveStateLine(model), QStringLiteral("saved"));
        QCOMPARE(h.song(0).genre, QStringLiteral("Jazz"));
        QCOMPARE(h.track(0).genre, QStringLiteral("Jazz"));
        QVERIFY(model.genreNames().contains(QStringLiteral("Jazz")));
        QCOMPARE(model.undoManager()->undoText(), QStringLiteral("Genre"));

        model.undoManager()->undo();
        h.settle();
        QCOMPARE(h.song(0).genre, QStringLiteral("Pop"));
        QCOMPARE(h.track(0).genre, QStringLiteral("Pop"));
        model.undoManager()->redo();
        h.settle();
        QCOMPARE(h.track(0).genre, QStringLiteral("Jazz"));
        QCOMPARE(ModelHarness::uses(FeatureID::adoptGenre), uses + 3); // the undo and redo count too
        // The undo and the redo count as uses but must not push steps of their own, so the stack
        // still holds the one step.
        QCOMPARE(model.undoManager()->count(), 1);
    }

    void sameGenreOrUnknownSongOnlyCountsTheUse()
    {
        ModelHarness h;
        h.load();
        const int uses = ModelHarness::uses(FeatureID::adoptGenre);
        const int scripts = h.scriptsContaining(QString());
        // Song 0 is already Pop, so there is nothing to change. The next call names a song the
        // library doesn't have. Both are counted, and neither starts a save, so the state is still
        // "idle" at the end.
        h.model->setGenre(QStringLiteral("Pop"), ModelHarness::idOf(0));
        h.model->setGenre(QStringLiteral("Jazz"), QStringLiteral("FFFFFFFFFFFFFFFF"));
        h.settle();
        QCOMPARE(ModelHarness::uses(FeatureID::adoptGenre), uses + 2);
        QCOMPARE(h.scriptsContaining(QString()), scripts);
        QCOMPARE(saveStateLine(*h.model), QStringLiteral("idle"));
    }

    void refusedGenreKeepsTheOldOne()
    {
        ModelHarness h;
        h.load();
        h.failScriptsContaining(QStringLiteral("set genre of t"));
        h.model->setGenre(QStringLiteral("Jazz"), ModelHarness::idOf(0));
        h.settle();
        // setGenre gives the caller no task to wait for, so its failure is reported through the
        // save state and not as an exception.
        QCOMPARE(saveStateLine(*h.model), QStringLiteral("failed: ") + failure);
        QCOMPARE(h.track(0).genre, QStringLiteral("Pop"));
        QCOMPARE(h.model->undoManager()->count(), 0);
    }

    void songInfoNumbersAsTyped_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("trackNumber");
        QTest::addColumn<std::optional<int>>("storedYear");
        QTest::addColumn<qint64>("storedTrack");
        // The fields of the form are text. The model stores the year as an optional and the track
        // number as a plain number.
        QTest::newRow("year and track") << QStringLiteral("1984") << QStringLiteral("7") << std::optional<int>(1984)
                                        << qint64(7);
        // An empty year becomes an empty optional, while an empty track number becomes 0, as that
        // column has no other form for "none".
        QTest::newRow("empty year, empty track") << QString() << QString() << std::optional<int>() << qint64(0);
        // A typed year 0 is stored like an empty one, and the sign in "+3" is accepted, giving 3.
        QTest::newRow("year 0") << QStringLiteral("0") << QStringLiteral("+3") << std::optional<int>() << qint64(3);
    }
    void songInfoNumbersAsTyped()
    {
        QFETCH(QString, year);
        QFETCH(QString, trackNumber);
        QFETCH(std::optional<int>, storedYear);
        QFETCH(qint64, storedTrack);
        ModelHarness h;
        h.load();
        SongMetadata::SongEdit original = h.run(SongMetadata::load(ModelHarness::idOf(0))).edit;
        // The edit starts as a copy of what was loaded, so it differs from the original in just
        // the fields set below. saveSongInfo needs both of them.
        SongMetadata::SongEdit edited = original;
        edited.title = QStringLiteral("New title");
        edited.year = year;
        edited.trackNumber = trackNumber;
        h.run(h.model->saveSongInfo(edited, original, ModelHarness::idOf(0)));
        QCOMPARE(h.track(0).title, QStringLiteral("New title"));
        QCOMPARE(h.track(0).year, storedYear);
        QCOMPARE(h.track(0).trackNumber, storedTrack);
    }

    void songInfoUndoWritesTheStartingValuesBack()
    {
        ModelHarness h;
        h.load();
        AppModel &model = *h.model;
        // Kept unchanged for the whole test: these are the values the undo has to write back, here
        // the genre Rock and an empty comment.
        const SongMetadata::SongEdit original = h.run(SongMetadata::load(ModelHarness::idOf(1))).edit;
        SongMetadata::SongEdit edited = original;
        edited.genre = QStringLiteral("Jazz");
        edited.commentText = QStringLiteral("Live take");
        h.run(model.saveSongInfo(edited, original, ModelHarness::idOf(1)));
        QCOMPARE(h.track(1).genre, QStringLiteral("Jazz"));
        QCOMPARE(h.track(1).comment, QStringLiteral("Live take"));
        QVERIFY(model.genreNames().contains(QStringLiteral("Jazz")));
        QCOMPARE(model.undoManager()->undoText(), QStringLiteral("Song Info"));

        model.undoManager()->undo();
        h.settle();
        QCOMPARE(h.song(1).genre, QStringLiteral("Rock"));
        QCOMPARE(h.track(1).genre, QStringLiteral("Rock"));
        // The song had no comment before, so the undo has to write an empty one and not skip the
        // field.
        QCOMPARE(h.track(1).comment, QString());
        model.undoManager()->redo();
        h.settle();
        QCOMPARE(h.track(1).genre, QStringLiteral("Jazz"));
    }

    void songInfoFailures_data()
    {
        QTest::addColumn<bool>("inUndo");
        QTest::newRow("the save throws, nothing changes") << false;
        QTest::newRow("a failed undo is reported") << true;
    }
    void songInfoFailures()
    {
        QFETCH(bool, inUndo);
        ModelHarness h;
        h.load();
        AppModel &model = *h.model;
        const SongMetadata::SongEdit original = h.run(SongMetadata::load(ModelHarness::idOf(0))).edit;
        SongMetadata::SongEdit edited = original;
        edited.title = QStringLiteral("New title");
        // In the undo row the save has to succeed first. The failure is therefore set up after it
        // and hits the write of the old title.
        if (inUndo)
            h.run(model.saveSongInfo(edited, original, ModelHarness::idOf(0)));
        h.failScriptsContaining(QStringLiteral("set name of t"));
        if (inUndo) {
            model.undoManager()->undo();
            h.settle();
            // An undo has no caller that could catch an exception, so its failure ends up in the
            // save state, and the model keeps the title the player still has.
            QCOMPARE(saveStateLine(model), QStringLiteral("failed: ") + failure);
            QCOMPARE(h.track(0).title, QStringLiteral("New title"));
        } else {
            // A direct save throws to its caller instead, leaving the title as it was and the undo
            // stack empty.
            QVERIFY_THROWS_EXCEPTION(AppleScriptError,
                                     h.run(model.saveSongInfo(edited, original, ModelHarness::idOf(0))));
            QCOMPARE(h.track(0).title, QStringLiteral("Song 0"));
            QCOMPARE(model.undoManager()->count(), 0);
        }
    }

    void withoutAnUndoManagerNoStepIsRegistered()
    {
        ModelHarness h;
        h.load();
        // The stack is fetched before the model lets go of it, so that the test can still see
        // afterwards that nothing was pushed to it.
        QUndoStack *stack = h.model->undoManager();
        h.model->setUndoManager(nullptr);
        h.model->setGenre(QStringLiteral("Jazz"), ModelHarness::idOf(0));
        h.settle();
        QCOMPARE(h.track(0).genre, QStringLiteral("Jazz"));
        QCOMPARE(stack->count(), 0);
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so the moc output has to be included
// below it.
QTEST_MAIN(TstAlbumEdits)
#include "tst_albumedits.moc"
