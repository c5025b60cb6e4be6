#include "awaittask.h"
#include "musicwriter.h"
#include "standinfixture.h"
#include "releasemarker.h"
#include "tagblock.h"
#include "textrules.h"

#include <QTest>

#include <functional>

using MusicWriter::WriteError;

namespace {

// Holds letters as well as digits, so songID.toLower() is a different string that is still a valid
// ID.
const QString songID = QStringLiteral("0123456789ABCDEF");

// Gives n as 16 upper-case hexadecimal digits padded with zeros: 252 becomes 00000000000000FC. For
// the small numbers used here the result starts with 0, which the counting in
// deleteTracksInBatches relies on.
QString idNumber(int n)
{
    return QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0')).toUpper();
}

// Runs the operation and returns the WriteError it throws.
std::optional<WriteError> writeErrorOf(const std::function<void()> &operation)
{
    // Only WriteError is caught. An AppleScriptError passes straight through, so tests that expect
    // one have their own try block. The operation's result is dropped; a test that needs it as
    // well assigns it to a captured variable, as favoriteReplyShapes does.
    try {
        operation();
    } catch (const WriteError &error) {
        return error;
    }
    // An empty optional means the operation finished without throwing.
    return std::nullopt;
}

// A player that keeps only the first `keep` characters of any Comments written.
RecordingHost::ReplyFilter shortensComments(StandInFixture &f, qsizetype keep)
{
    // Holds the fixture by reference, so f must outlive the filter, and a song with songID must be
    // in the library before the filter runs.
    return [&f, keep](const QString &source, ScriptResult result) -> ScriptResult {
        // Other scripts, such as the read that comes before the write, keep their real result.
        if (!source.contains(QStringLiteral("set comment of t to ")))
            return result;
        // The result is read without checking for an error, so the filter suits only tests in
        // which the write script itself succeeds.
        const QString kept = stringOrEmpty(*result).left(keep);
        // Shortens the stored comment as well as the reply, so the model and what is read back
        // agree, as they would in a player that really cut the text.
        f.standIn->withModel([&](PlayerModel &model) { model.libraryTrack(songID)->comment = kept; });
        return AppleEventDescriptor::text(kept);
    };
}

// A player whose reply to scripts containing `marker` is `reply`.
RecordingHost::ReplyFilter answers(const QString &marker, AppleEventDescriptor reply)
{
    return [marker, reply](const QString &source, ScriptResult result) -> ScriptResult {
        return source.contains(marker) ? ScriptResult(reply) : result;
    };
}

using Operation = std::function<void(const QString &id)>;

} // namespace

// Lets Operation be a test data column for addColumn and QFETCH. The macro has to stand outside
// any namespace and after the alias it names.
Q_DECLARE_METATYPE(Operation)

class TestMusicWriter : public QObject
{
    Q_OBJECT

private slots:
    // Valid means exactly 16 hexadecimal digits in either case; the rows step just outside that
    // rule in length and in character set.
    void persistentIDForm_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("16 upper-case digits") << songID << true;
        QTest::newRow("16 lower-case digits") << songID.toLower() << true;
        QTest::newRow("15 characters") << songID.left(15) << false;
        QTest::newRow("17 characters") << songID + "0" << false;
        QTest::newRow("a G among 16") << "0123456789ABCDEG" << false;
        // U+FF11 is the full-width digit one. Unicode counts it as a digit, so a check with
        // QChar::isDigit() would accept it; only ASCII digits may pass.
        QTest::newRow("full-width digits") << QString(16, QChar(0xFF11)) << false;
        QTest::newRow("a quote") << "0123456789ABCD\"E" << false;
        QTest::newRow("empty") << "" << false;
    }
    void persistentIDForm()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QCOMPARE(MusicWriter::isPersistentID(value), valid);
        // trackSpecifier throws directly instead of returning a task, so no awaitTask is needed.
        // It must agree with isPersistentID on every row.
        const auto error = writeErrorOf([&] { (void)MusicWriter::trackSpecifier(value); });
        QCOMPARE(!error.has_value(), valid);
        if (valid) {
            // The ID goes into the specifier as it was given: the lower-case row expects
            // lower-case digits here.
            QCOMPARE(MusicWriter::trackSpecifier(value),
                     "(first track of library playlist 1 of source 1 whose persistent ID is \""
                         + value + "\")");
        } else {
            QCOMPARE(error->kind(), WriteError::Kind::badID);
            QCOMPARE(error->description(), "Not a Music persistent ID: " + value);
        }
    }

    // Every operation that takes persistent IDs refuses a bad one before any script.
    void badIDSendsNoScript_data()
    {
        // Each row wraps one call so that the test can hand them all the same bad ID. A new
        // operation that takes persistent IDs needs a row here.
        QTest::addColumn<Operation>("operation");
        QTest::newRow("setTags") << Operation([](const QString &id) {
            awaitTask(MusicWriter::setTags({TagEntry(QStringLiteral("Pop"), TagMark::has)}, id));
        });
        QTest::newRow("setReleaseYear") << Operation([](const QString &id) {
            awaitTask(MusicWriter::setReleaseYear(1983, id));
        });
        QTest::newRow("setRating") << Operation([](const QString &id) {
            awaitTask(MusicWriter::setRating(Stars::three, id));
        });
        QTest::newRow("setFavoriteFlags") << Operation([](const QString &id) {
            awaitTask(MusicWriter::setFavoriteFlags(true, false, id));
        });
        // The good ID comes first, so this row shows that the whole list is checked before the
        // first delete is sent.
        QTest::newRow("deleteTracks, one bad among good") << Operation([](const QString &id) {
            awaitTask(MusicWriter::deleteTracks({songID, id}));
        });
    }
    void badIDSendsNoScript()
    {
        QFETCH(Operation, operation);
        StandInFixture f;
        f.addSong(StandInFixture::song(songID, QStringLiteral("Song")));
        // Starts with 16 valid digits, so a check of the beginning alone would accept it. The
        // quote after them would close the string in the specifier and turn the rest into a
        // condition.
        const QString bad = QStringLiteral("0123456789ABCDEF\") or (name is \"x");
        const auto error = writeErrorOf([&] { operation(bad); });
        QVERIFY(error);
        QCOMPARE(error->kind(), WriteError::Kind::badID);
        // The error carries the whole refused text, not a shortened or upper-cased form.
        QCOMPARE(error->value(), bad);
        QVERIFY(f.scripts().isEmpty());
        QVERIFY(!f.stored(songID).persistentID.isEmpty()); // nothing deleted
    }

    // Comments that setTags accepts. The quotes, backslashes and line break have to survive being
    // written into a script and read back unchanged.
    void setTags_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::newRow("plain comment") << "Great live take";
        QTest::newRow("no comment") << "";
        QTest::newRow("quotes and backslashes") << "He said \"no\" \\ she said \\\"yes\\\"";
        QTest::newRow("existing block is replaced") << "Great [tags: ~Rock;] take";
        QTest::newRow("line break kept") << "first line\nsecond line";
    }
    void setTags()
    {
        QFETCH(QString, comment);
        StandInFixture f;
        MusicTrack song = StandInFixture::song(songID, QStringLiteral("Song"));
        song.comment = comment;
        f.addSong(song);
        const QList<TagEntry> entries{TagEntry(QStringLiteral("Pop"), TagMark::has),
                                      TagEntry(QStringLiteral("Synthpop"), TagMark::isNot)};
        // The expected text comes from TagBlock::write itself, so this test covers the transport
        // and not the block format. The result is dereferenced unchecked, so a comment that can't
        // take the tags belongs in refusedTagWrites_data.
        const QString expected = *TagBlock::write(entries, comment);

        // The song is stored under the upper-case ID and addressed in lower case, so the match
        // must ignore case.
        const QString stored = awaitTask(MusicWriter::setTags(entries, songID.toLower()));
        QCOMPARE(stored, expected);
        QCOMPARE(f.stored(songID).comment, expected);
        // One script reads the current comment and one writes the new text.
        QCOMPARE(f.scripts().size(), 2);

        // The same tags again: only the read is sent.
        f.recorder->clear();
        QCOMPARE(awaitTask(MusicWriter::setTags(entries, songID)), expected);
        QCOMPARE(f.scripts().size(), 1);
    }

    // Comments that make TagBlock refuse the write. The kind travels as an int column and is cast
    // back for the comparison.
    void refusedTagWrites_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("description");
        // The block [tags: +Pop;] has 13 characters, and a space joins it to the comment: 250 + 1
        // + 13 = 264, which is 9 over the limit of 255.
        QTest::newRow("over-long comments")
            << QString(250, QLatin1Char('x')) << int(TagWriteError::Kind::tooLong)
            << "Comments would be 264 characters; Music allows 255. Remove a tag or shorten the comment.";
        // The block has no closing bracket, so where it ends can't be told and it can't be
        // replaced.
        QTest::newRow("unfinished block")
            << "Nice [tags: +Pop;" << int(TagWriteError::Kind::malformedExistingBlock)
            << "This song's Comments has an unfinished [tags: block. Fix it in Music (Get Info → Comments) first.";
    }
    void refusedTagWrites()
    {
        QFETCH(QString, comment);
        QFETCH(int, kind);
        QFETCH(QString, description);
        StandInFixture f;
        MusicTrack song = StandInFixture::song(songID, QStringLiteral("Song"));
        song.comment = comment;
        f.addSong(song);
        const auto error = writeErrorOf([&] {
            awaitTask(MusicWriter::setTags({TagEntry(QStringLiteral("Pop"), TagMark::has)}, songID));
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), WriteError::Kind::tags);
        QCOMPARE(int(error->tagError().kind), kind);
        QCOMPARE(error->description(), description);
        QCOMPARE(f.scripts().size(), 1); // the read only
        // A refused write leaves the comment exactly as it was, unfinished block included.
        QCOMPARE(f.stored(songID).comment, comment);
    }

    // Builds the error directly and checks only its wording; no player or script takes part.
    void invalidTagName()
    {
        const WriteError error = WriteError::tags(TagWriteError::invalidName(QStringLiteral("Bad;Name")));
        QCOMPARE(error.description(), QStringLiteral("Bad;Name can't be written as a tag."));
    }

    // The song has no comment, so setTags sends [tags: +Pop;]. The filter keeps four characters,
    // [tag, and the reply no longer matches what was sent. The error has to name both texts.
    void commentsNotKept()
    {
        StandInFixture f;
        f.addSong(StandInFixture::song(songID, QStringLiteral("Song")));
        f.recorder->setReplyFilter(shortensComments(f, 4));
        const auto error = writeErrorOf([&] {
            awaitTask(MusicWriter::setTags({TagEntry(QStringLiteral("Pop"), TagMark::has)}, songID));
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), WriteError::Kind::notStored);
        QCOMPARE(error->expected(), QStringLiteral("[tags: +Pop;]"));
        QCOMPARE(error->got(), QStringLiteral("[tag"));
        QCOMPARE(error->description(),
                 QStringLiteral("Music didn't store the change (expected [tags: +Pop;], read back [tag)."));
    }

    void canonicallyEqualCommentsAreKept()
    {
        // The player hands back the decomposed form of what it was sent: the same text.
        StandInFixture f;
        f.addSong(StandInFixture::song(songID, QStringLiteral("Song")));
        f.recorder->setReplyFilter([](const QString &source, ScriptResult result) -> ScriptResult {
            if (!source.contains(QStringLiteral("set comment of t to ")))
                return result;
            // In form D the é of Café becomes an e followed by a combining accent, so the reply is
            // one character longer than the text that was sent. A plain string comparison in
            // setTags would report notStored.
            return AppleEventDescriptor::text(stringOrEmpty(*result).normalized(QString::NormalizationForm_D));
        });
        const QString stored = awaitTask(MusicWriter::setTags({TagEntry(QStringLiteral("Café"), TagMark::has)}, songID));
        // Compared by canonical equality because the returned text may be in the decomposed form,
        // which == treats as different.
        QVERIFY(TextRules::canonicallyEqual(stored, QStringLiteral("[tags: +Café;]")));
    }

    // Setting a year and then clearing it has to give back the original comment exactly, with no
    // stray space left by the marker. The second call works on the comment that the first one
    // stored.
    void setReleaseYear()
    {
        StandInFixture f;
        MusicTrack song = StandInFixture::song(songID, QStringLiteral("Song"));
        song.comment = QStringLiteral("Great take");
        f.addSong(song);
        const QString withYear = *ReleaseMarker::write(1983, song.comment);
        QCOMPARE(awaitTask(MusicWriter::setReleaseYear(1983, songID)), withYear);
        QCOMPARE(f.stored(songID).comment, withYear);
        QCOMPARE(awaitTask(MusicWriter::setReleaseYear(std::nullopt, songID)), QStringLiteral("Great take"));
    }

    // A year marker is subject to the same limit as tags: 250 characters leave room for only five
    // more. The error therefore has the tags kind too, and only the read is sent.
    void releaseYearTooLong()
    {
        StandInFixture f;
        MusicTrack song = StandInFixture::song(songID, QStringLiteral("Song"));
        song.comment = QString(250, QLatin1Char('x'));
        f.addSong(song);
        const auto error = writeErrorOf([&] { awaitTask(MusicWriter::setReleaseYear(1983, songID)); });
        QVERIFY(error);
        QCOMPARE(error->kind(), WriteError::Kind::tags);
        QCOMPARE(error->tagError().kind, TagWriteError::Kind::tooLong);
        QCOMPARE(f.scripts().size(), 1);
        QCOMPARE(f.stored(songID).comment, song.comment);
    }

    // Each star is worth 20 on the player's scale, so three stars are sent as 60 and five as 100.
    // Unrated is sent as 0.
    void setRating_data()
    {
        QTest::addColumn<int>("stars");
        QTest::addColumn<int>("sent");
        QTest::newRow("unrated") << 0 << 0;
        QTest::newRow("one star") << 1 << 20;
        QTest::newRow("three stars") << 3 << 60;
        QTest::newRow("five stars") << 5 << 100;
    }
    void setRating()
    {
        QFETCH(int, stars);
        QFETCH(int, sent);
        StandInFixture f;
        MusicTrack song = StandInFixture::song(songID, QStringLiteral("Song"));
        // None of the rows expects 40, so a write that never reached the song can't pass by
        // chance.
        song.rating = 40;
        song.ratingComputed = true;
        f.addSong(song);
        QCOMPARE(awaitTask(MusicWriter::setRating(Stars(stars), songID)), sent);
        QCOMPARE(f.stored(songID).rating, sent);
        // The line break after the number makes the match exact; without it a wrong 200 would pass
        // for 20.
        QVERIFY(f.scripts().first().contains(QStringLiteral("\n    set rating of t to ") + QString::number(sent) + "\n"));
    }

    void ratingNotKept()
    {
        StandInFixture f;
        f.addSong(StandInFixture::song(songID, QStringLiteral("Song")));
        // Three stars ask for 60 but the reply says 40, which setRating has to report as a change
        // that wasn't stored. The filter stays in place for the unrated call at the end, which
        // returns that 40 without an error.
        f.recorder->setReplyFilter(answers(QStringLiteral("set rating"), AppleEventDescriptor::integer(40)));
        const auto error = writeErrorOf([&] { awaitTask(MusicWriter::setRating(Stars::three, songID)); });
        QVERIFY(error);
        QCOMPARE(error->kind(), WriteError::Kind::notStored);
        QCOMPARE(error->expected(), QStringLiteral("60"));
        QCOMPARE(error->got(), QStringLiteral("40"));
        // Unrated accepts whatever the player reports.
        QCOMPARE(awaitTask(MusicWriter::setRating(Stars::unrated, songID)), 40);
    }

    // The columns give the flags before the call, the flags asked for, the flags read back, and
    // the two statements in the order they are sent, split by a bar. When one flag is turned on,
    // the other is turned off first.
    void favoriteFlags_data()
    {
        QTest::addColumn<bool>("wasFavorite");
        QTest::addColumn<bool>("wasDisliked");
        QTest::addColumn<bool>("favorited");
        QTest::addColumn<bool>("disliked");
        QTest::addColumn<bool>("readFavorite");
        QTest::addColumn<bool>("readDisliked");
        QTest::addColumn<QString>("statements");
        QTest::newRow("favourite") << false << true << true << false << true << false
                                   << "set disliked of t to false|set favorited of t to true";
        QTest::newRow("neither") << true << false << false << false << false << false
                                 << "set disliked of t to false|set favorited of t to false";
        QTest::newRow("dislike turns favourite off") << true << false << false << true << false << true
                                                     << "set favorited of t to false|set disliked of t to true";
        // Both flags can't be on together. When both are asked for, the call behaves as if only
        // disliked had been, so favorited reads back false.
        QTest::newRow("both asked: dislike wins") << false << false << true << true << false << true
                                                  << "set favorited of t to false|set disliked of t to true";
    }
    void favoriteFlags()
    {
        QFETCH(bool, wasFavorite);
        QFETCH(bool, wasDisliked);
        QFETCH(bool, favorited);
        QFETCH(bool, disliked);
        QFETCH(bool, readFavorite);
        QFETCH(bool, readDisliked);
        QFETCH(QString, statements);
        StandInFixture f;
        MusicTrack song = StandInFixture::song(songID, QStringLiteral("Song"));
        song.favorited = wasFavorite;
        song.disliked = wasDisliked;
        f.addSong(song);
        const auto read = awaitTask(MusicWriter::setFavoriteFlags(favorited, disliked, songID));
        QCOMPARE(read, std::pair(readFavorite, readDisliked));
        QCOMPARE(f.stored(songID).favorited, readFavorite);
        QCOMPARE(f.stored(songID).disliked, readDisliked);
        const QStringList sent = statements.split(QLatin1Char('|'));
        // The whole script is compared, so a change to its spacing, its statement order or its
        // closing return line fails here.
        QCOMPARE(f.scripts().first(),
                 "tell application \"Music\"\n    set t to " + MusicWriter::trackSpecifier(songID)
                     + "\n    " + sent[0] + "\n    " + sent[1]
                     + "\n    return {favorited of t, disliked of t}\nend tell");
    }

    // The reply has to be a list of exactly two items. The contents aren't held against the
    // request: the first row asks for favorited, is told missing value, and still succeeds with
    // false.
    void favoriteReplyShapes_data()
    {
        using D = AppleEventDescriptor;
        QTest::addColumn<D>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("readFavorite");
        QTest::newRow("missing value reads false") << D::list({D::missingValue(), D::boolean(true)}) << true << false;
        QTest::newRow("one item") << D::list({D::boolean(true)}) << false << false;
        QTest::newRow("three items") << D::list({D::boolean(true), D::boolean(false), D::boolean(false)}) << false << false;
    }
    void favoriteReplyShapes()
    {
        QFETCH(AppleEventDescriptor, reply);
        QFETCH(bool, ok);
        QFETCH(bool, readFavorite);
        StandInFixture f;
        f.addSong(StandInFixture::song(songID, QStringLiteral("Song")));
        // The script both sets and returns favorited of t, so this marker matches it and the
        // prepared reply replaces the real one.
        f.recorder->setReplyFilter(answers(QStringLiteral("favorited of t"), reply));
        // Stays empty if the call throws, which keeps a refused reply apart from one that reads
        // false.
        std::optional<std::pair<bool, bool>> read;
        const auto error = writeErrorOf([&] { read = awaitTask(MusicWriter::setFavoriteFlags(true, false, songID)); });
        QCOMPARE(read.has_value(), ok);
        if (ok) {
            QCOMPARE(read->first, readFavorite);
        } else {
            QVERIFY(error);
            QCOMPARE(error->description(),
                     QStringLiteral("Music didn't store the change (expected favourite flags, read back nothing)."));
        }
    }

    // Three songs share a name and an artist, and the one added last by date must win. It is
    // neither first nor last in the order of adding, so picking by position would fail. The name
    // has quotes and a backslash, so the search must also escape its text.
    void findPersistentID()
    {
        StandInFixture f;
        MusicTrack older = StandInFixture::song(QStringLiteral("1000000000000001"), QStringLiteral("Say \"Hi\" \\o/"));
        MusicTrack newer = older;
        newer.persistentID = QStringLiteral("1000000000000002");
        newer.dateAdded = older.dateAdded.addDays(1);
        MusicTrack oldest = older;
        oldest.persistentID = QStringLiteral("1000000000000003");
        oldest.dateAdded = older.dateAdded.addDays(-1);
        f.addSong(older);
        f.addSong(newer);
        f.addSong(oldest);
        const qint64 start = f.clock.monotonicMs();
        // Allows 20 attempts with 3.0 seconds between them. The first one finds the song, so one
        // script is sent and the clock doesn't move.
        const auto found = awaitTask(MusicWriter::findPersistentID(older.name, older.artist, 20, 3.0, &f.clock), f.clock);
        QCOMPARE(found, std::optional(newer.persistentID));
        QCOMPARE(f.scripts().size(), 1);
        QCOMPARE(f.clock.monotonicMs(), start);
    }

    void findPersistentIDTimesOut()
    {
        StandInFixture f;
        f.addSong(StandInFixture::song(songID, QStringLiteral("Song")));
        const qint64 start = f.clock.monotonicMs();
        const auto found = awaitTask(MusicWriter::findPersistentID(QStringLiteral("Other"), QStringLiteral("Artist"), 15, 1.0, &f.clock), f.clock);
        QVERIFY(!found);
        QCOMPARE(f.scripts().size(), 15);
        // Fifteen attempts at 1.0 second each come to 15000 ms, so there is a wait after the last
        // failed attempt as well.
        QCOMPARE(f.clock.monotonicMs() - start, 15000);
    }

    void findPersistentIDStopsAtAnError()
    {
        StandInFixture f;
        int attempts = 0;
        f.recorder->setReplyFilter([&attempts](const QString &, ScriptResult result) -> ScriptResult {
            // The first two attempts pass through and find nothing in the empty library; the third
            // fails. Not finding a song is a reason to try again, but a script error ends the
            // search at once.
            if (++attempts == 3)
                return std::unexpected(ScriptError{-600, QStringLiteral("Music got an error: Application isn't running.")});
            return result;
        });
        bool failed = false;
        try {
            awaitTask(MusicWriter::findPersistentID(QStringLiteral("Other"), QStringLiteral("Artist"), 15, 1.0, &f.clock), f.clock);
        } catch (const AppleScriptError &error) {
            failed = error.code() == -600;
        }
        QVERIFY(failed);
        // Three scripts rather than 15 show that the error wasn't retried.
        QCOMPARE(f.scripts().size(), 3);
    }

    void addCurrentTrackToLibrary()
    {
        StandInFixture f;
        QVERIFY(!awaitTask(MusicWriter::addCurrentTrackToLibrary(&f.clock), f.clock));
        QCOMPARE(f.scripts().size(), 1); // no duplicate command while nothing plays

        MusicTrack streamed = StandInFixture::song(songID, QStringLiteral("Streamed"));
        streamed.inLibrary = false;
        // addSong returns the model's numeric ID, which playlists use; it is separate from the
        // persistent ID that scripts use.
        const qint64 id = f.addSong(streamed);
        // The song is outside the library, so it is played from a playlist that contains it.
        f.standIn->withModel([&](PlayerModel &model) {
            const qint64 playlist = model.addPlaylist(QStringLiteral("Discover"), {id}).id;
            QVERIFY(model.playPlaylist(playlist));
        });
        const auto added = awaitTask(MusicWriter::addCurrentTrackToLibrary(&f.clock), f.clock);
        QVERIFY(added);
        // The library copy gets a persistent ID of its own, so a caller must go on with the
        // returned ID and not with that of the streamed song.
        QVERIFY(*added != songID);
        QCOMPARE(f.stored(*added).name, QStringLiteral("Streamed"));
    }

    // Only the player's "no current track" means nothing plays; other failures reach the caller.
    void addCurrentTrackPassesOtherErrors()
    {
        StandInFixture f;
        f.standIn->setAutomationAllowed(false);
        bool refused = false;
        try {
            awaitTask(MusicWriter::addCurrentTrackToLibrary(&f.clock), f.clock);
        } catch (const AppleScriptError &error) {
            refused = error.kind() == AppleScriptError::Kind::notAuthorised;
        }
        QVERIFY(refused);
        // The refused script is still recorded, and nothing is sent after it.
        QCOMPARE(f.scripts().size(), 1);
    }

    void deleteTracksInBatches()
    {
        StandInFixture f;
        QStringList ids;
        // Adds 252 songs but lists only the first 250, so the two left over show that nothing
        // outside the list is deleted.
        for (int i = 1; i <= 252; ++i) {
            const QString id = idNumber(i);
            f.addSong(StandInFixture::song(id, QStringLiteral("Song %1").arg(i)));
            if (i <= 250)
                ids.append(id);
        }
        ids.append(idNumber(999)); // matches nothing: skipped
        awaitTask(MusicWriter::deleteTracks(ids));
        const QStringList scripts = f.scripts();
        QCOMPARE(scripts.size(), 3);
        // An opening quote followed by 0 occurs once for each ID, so the count is the batch size.
        // The 251 IDs are split into 100, 100 and 51.
        QCOMPARE(scripts[0].count(QStringLiteral("\"0")), 100);
        QCOMPARE(scripts[2].count(QStringLiteral("\"0")), 51);
        QVERIFY(scripts[0].startsWith(QStringLiteral("tell application \"Music\"\n    repeat with pid in {\"0000000000000001\", \"0000000000000002\", ")));
        // The try stands inside the repeat, so an ID whose delete fails doesn't stop the ones
        // after it.
        QVERIFY(scripts[0].endsWith(QStringLiteral("}\n        try\n            delete (every track of library playlist 1 of source 1 whose persistent ID is (pid as text))\n        end try\n    end repeat\nend tell")));
        const auto left = f.standIn->withModel([](PlayerModel &model) { return model.libraryTrackCount(); });
        QCOMPARE(left, 2);

        f.recorder->clear();
        awaitTask(MusicWriter::deleteTracks({}));
        QVERIFY(f.scripts().isEmpty());
    }

    void fillPlaylist()
    {
        StandInFixture f;
        QList<qint64> old;
        QList<qint64> fresh;
        // Songs 1 to 40 fill the playlist beforehand and songs 41 to 48 are the new contents, so
        // any old entry that remains shows up in the comparison.
        for (int i = 1; i <= 48; ++i) {
            const qint64 id = f.addSong(StandInFixture::song(idNumber(i), QStringLiteral("Song %1").arg(i)));
            (i <= 40 ? old : fresh).append(id);
        }
        const QString name = QStringLiteral("Tavorin – Unavailable");
        f.standIn->withModel([&](PlayerModel &model) { model.addPlaylist(name, old); });
        // The last two IDs belong to no song. They are left out of the count, which is 8 and not
        // 10, and they don't stop the others from being added.
        const QList<qint64> ids = fresh + QList<qint64>{900001, 900002};
        QCOMPARE(awaitTask(MusicWriter::fillPlaylist(name, ids)), 8);
        const auto entries = f.standIn->withModel([&](PlayerModel &model) {
            return model.playlistTrackIDs(model.playlistByName(name)->id);
        });
        // Compares the order too: the old 40 entries are gone and the new ones stand as listed.
        QCOMPARE(entries, fresh);
        // Zero and negative IDs count as no tracks and cause no error.
        QCOMPARE(awaitTask(MusicWriter::fillPlaylist(name, {0, -3})), 0);
    }

    void fillPlaylistQuotesItsName()
    {
        StandInFixture f;
        const qint64 id = f.addSong(StandInFixture::song(songID, QStringLiteral("Song")));
        // Would end the literal and inject a statement if spliced unquoted.
        const QString name = QStringLiteral("Mix \" of source 1\ndelete every track of library playlist 1\n-- \\");
        QCOMPARE(awaitTask(MusicWriter::fillPlaylist(name, {id})), 1);
        const auto names = f.standIn->withModel([](PlayerModel &model) {
            QStringList list;
            for (const UserPlaylist &p : model.playlists())
                list.append(p.name);
            return std::pair(list, model.libraryTrackCount());
        });
        // The name has to arrive character for character, with its quote, line breaks and final
        // backslash.
        QVERIFY(names.first.contains(name));
        // Had the second line of the name run as a statement, the library would be empty.
        QCOMPARE(names.second, 1);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMusicWriter)
#include "tst_musicwriter.moc"
