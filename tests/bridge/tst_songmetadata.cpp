/*
 * Checks that a song's details are read, displayed and saved correctly, by running the load and
 * save tasks against a fixture and comparing the scripts it recorded and the track it stored.
 * richSong() and richEdit() describe one song from two ends, as stored values and as the texts of
 * an edit, so a test can load the first and expect the second. Tests of plain decoding skip the
 * fixture and hand a built reply to detailsFromReply(). Save tests change a copy of the original
 * edit and pass both, because the difference between the two decides what gets written.
 */
#include "awaittask.h"
#include "musicwriter.h"
#include "songmetadata.h"
#include "standinfixture.h"

#include <QLocale>
#include <QTest>

#include <functional>

using SongMetadata::SaveError;
using SongMetadata::SongDetails;
using SongMetadata::SongEdit;
using D = AppleEventDescriptor;

namespace {

// Sixteen hexadecimal digits, letters included, so that loadsEveryField() can ask for the same
// song in lower case.
const QString songID = QStringLiteral("0123456789ABCDEF");
// This is 24 UTF-16 code units long, and the lengths in commentLimit_data() are worked out from
// that. A block of another length would move the limit rows.
const QString block = QStringLiteral("[tags: +Pop; ~Synthpop;]");

// Has to agree with richEdit() field by field. A value changed here but not there breaks
// loadsEveryField(), and makes the tests that save a changed richEdit() describe a song other than
// the stored one.
MusicTrack richSong()
{
    MusicTrack t = StandInFixture::song(songID, QStringLiteral("Blue Monday"), QStringLiteral("New Order"));
    t.albumArtist = QStringLiteral("New Order");
    t.album = QStringLiteral("Power, Corruption & Lies");
    t.composer = QStringLiteral("Gilbert, Hook, Morris, Sumner");
    t.genre = QStringLiteral("Synthpop");
    t.year = 1983;
    t.trackNumber = 3;
    t.trackCount = 8;
    t.discNumber = 1;
    t.discCount = 1;
    t.bpm = 130;
    t.favorited = true;
    // The space before the block is a separator only: after loading, the text reads "Great live
    // take" without it.
    t.comment = QStringLiteral("Great live take ") + block;
    // 245.9 seconds is 4 minutes and 5.9 seconds. The fraction is there to show that the length is
    // cut to 4:05 and not rounded to 4:06.
    t.duration = 245.9;
    t.rating = 60;
    t.ratingComputed = true;
    t.playedCount = 12;
    // Given in UTC, so it names the same instant on machines in different time zones; dateText()
    // turns it into local time for the comparison.
    t.playedDate = QDateTime(QDate(2025, 5, 3), QTime(20, 15), Qt::UTC);
    t.skippedCount = 2;
    t.kind = QStringLiteral("MPEG audio file");
    t.bitRate = 256;
    t.sampleRate = 44100;
    t.cloudStatus = fourCharCodeOf("kMat");
    return t;
}

// Numbers are texts here, since an edit holds what the user typed. The disliked flag keeps its
// default, which must be false for the comparison with the loaded song to hold.
SongEdit richEdit()
{
    SongEdit e;
    e.title = QStringLiteral("Blue Monday");
    e.artist = QStringLiteral("New Order");
    e.album = QStringLiteral("Power, Corruption & Lies");
    e.albumArtist = QStringLiteral("New Order");
    e.composer = QStringLiteral("Gilbert, Hook, Morris, Sumner");
    e.genre = QStringLiteral("Synthpop");
    e.year = QStringLiteral("1983");
    e.trackNumber = QStringLiteral("3");
    e.trackCount = QStringLiteral("8");
    e.discNumber = QStringLiteral("1");
    e.discCount = QStringLiteral("1");
    e.bpm = QStringLiteral("130");
    e.favorited = true;
    e.commentText = QStringLiteral("Great live take");
    return e;
}

// Formats with the default locale and the machine's time zone, so initTestCase() has to set the
// locale before a test uses this.
QString dateText(const QDateTime &date)
{
    return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
}

// A load reply of 26 plain items, with some positions (from 1) replaced.
D replyWith(const QList<std::pair<int, D>> &changes)
{
    // Starting from missing values lets a row name just the positions it is about, and doubles as
    // the test data for the "missing" rows.
    QList<D> items(26, D::missingValue());
    // Positions 1 to 6 are the texts from name to genre. editableFields() expects "x" in the
    // matching six fields, so the two places must change together.
    for (int i = 0; i < 6; ++i)
        items[i] = D::text(QStringLiteral("x"));
    // Index 22 is position 23, the kind. Because it is filled in, a row about a missing kind has
    // to put the missing value back itself.
    items[22] = D::text(QStringLiteral("AAC audio file"));
    // Positions count from 1 as in the script's list, the QList from 0: {17, 60} lands in
    // items[16], the rating. A position outside 1 to 26 would index past the list, and with a
    // repeated position the last one wins.
    for (const auto &[position, value] : changes)
        items[position - 1] = value;
    return D::list(items);
}

// Returns the value of the first fact with this label.
QString factOf(const SongDetails &details, const QString &label)
{
    for (const auto &[name, value] : details.facts) {
        if (name == label)
            return value;
    }
    // A visible text instead of an empty one, because an empty value is a valid result: the row
    // for rating 9 expects "". A misspelt label therefore cannot pass as an empty fact.
    return QStringLiteral("<no such fact>");
}

using Edit = std::function<void(SongEdit &)>;

// The statements script for the given statements, as the player receives it.
QString statementsScript(const QStringList &statements)
{
    // Must match the sent script to the character, including four spaces of indentation and no
    // line break after "end tell".
    QString script = QStringLiteral("tell application \"Music\"\n    set t to ")
        + MusicWriter::trackSpecifier(songID);
    for (const QString &statement : statements)
        script += QStringLiteral("\n    ") + statement;
    return script + QStringLiteral("\nend tell");
}

} // namespace

// Stands outside the anonymous namespace because the macro specialises a Qt template, which has to
// happen at global scope.
Q_DECLARE_METATYPE(Edit)

class TestSongMetadata : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests. Fixing the locale keeps the short date format
    // independent of the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void loadsEveryField()
    {
        StandInFixture f;
        const MusicTrack song = richSong();
        f.addSong(song);
        // The song was added under the upper-case ID, so finding it shows that the case of the
        // digits does not matter. The script carries the ID as it was passed, which is why the
        // expected specifier below is lower case too.
        const SongDetails details = awaitTask(SongMetadata::load(songID.toLower()));
        QCOMPARE(details.edit, richEdit());
        QCOMPARE(details.tagBlock, block);
        // Compared as a list, so the order of the facts counts as well as their texts. The date
        // added is taken from the song because richSong() leaves the fixture's value in place.
        const QList<std::pair<QString, QString>> facts{
            {QStringLiteral("Length"), QStringLiteral("4:05")},
            {QStringLiteral("Rating"), QStringLiteral("★★★ (from album rating)")},
            {QStringLiteral("Plays"), QStringLiteral("12")},
            {QStringLiteral("Last played"), dateText(song.playedDate)},
            {QStringLiteral("Skips"), QStringLiteral("2")},
            {QStringLiteral("Date added"), dateText(song.dateAdded)},
            {QStringLiteral("Kind"), QStringLiteral("MPEG audio file")},
            {QStringLiteral("Quality"), QStringLiteral("256 kbps · 44 kHz")},
            {QStringLiteral("iCloud status"), QStringLiteral("Matched")},
        };
        QCOMPARE(details.facts, facts);
        // The order of the properties is the contract between the script and the decoding: name is
        // position 1, comment 15, rating 17 and cloud status 26. Adding or moving one means
        // changing detailsFromReply(), replyWith() and the positions used in the data rows as
        // well.
        QCOMPARE(f.scripts(),
                 QStringList{QStringLiteral("tell application \"Music\"\n    set t to ")
                             + MusicWriter::trackSpecifier(songID.toLower())
                             + QStringLiteral("\n    return {name of t, artist of t, album of t, album artist of t, "
                                              "composer of t, genre of t, year of t, track number of t, track count of t, "
                                              "disc number of t, disc count of t, bpm of t, favorited of t, disliked of t, "
                                              "comment of t, duration of t, rating of t, rating kind of t, played count of t, "
                                              "played date of t, skipped count of t, date added of t, kind of t, "
                                              "bit rate of t, sample rate of t, cloud status of t}\nend tell")});
    }

    void loadFailures()
    {
        StandInFixture f;
        f.addSong(richSong());

        bool badID = false;
        try {
            // The length is right, but G is not a hexadecimal digit. The ID is refused before
            // anything is sent, as the empty script list then confirms.
            awaitTask(SongMetadata::load(QStringLiteral("0123456789ABCDEG")));
        } catch (const MusicWriter::WriteError &error) {
            badID = error.kind() == MusicWriter::WriteError::Kind::badID;
        }
        QVERIFY(badID);
        QVERIFY(f.scripts().isEmpty());

        bool noSong = false;
        try {
            // A well-formed ID that no song has. It passes the ID check, so the failure comes from
            // the player: -1728 is AppleScript's error for an object that cannot be found.
            awaitTask(SongMetadata::load(QStringLiteral("1111111111111111")));
        } catch (const AppleScriptError &error) {
            noSong = error.kind() == AppleScriptError::Kind::failed && error.code() == -1728;
        }
        QVERIFY(noSong);

        // Replaces the replies from here on with a list of 25 items, one short of the 26 asked
        // for. Missing values are accepted elsewhere, so it is the length that makes this reply
        // unusable.
        f.recorder->setReplyFilter([](const QString &, ScriptResult) -> ScriptResult {
            return D::list(QList<D>(25, D::missingValue()));
        });
        QString detail;
        try {
            awaitTask(SongMetadata::load(songID));
        } catch (const AppleScriptError &error) {
            detail = error.description();
        }
        QCOMPARE(detail, QStringLiteral("Unexpected reply from Music: song details"));
    }

    // Rows change a few positions of the standard reply and name the one fact to look at. A row
    // that passes {} tests what a missing value is shown as.
    void facts_data()
    {
        QTest::addColumn<D>("reply");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // The two enumerators for position 18, the rating kind. The computed one adds "(from album
        // rating)" when there are stars to show; the user one adds nothing.
        const D computed = D::enumerated(fourCharCodeOf("kRtC"));
        const D user = D::enumerated(fourCharCodeOf("kRtU"));
        QTest::newRow("rating 60") << replyWith({{17, D::integer(60)}, {18, user}}) << "Rating" << "★★★";
        QTest::newRow("rating 60, computed") << replyWith({{17, D::integer(60)}, {18, computed}})
                                             << "Rating" << "★★★ (from album rating)";
        // One star stands for 20 points, so 10 / 20 = 0.5 gives one star and, in the next row, 50
        // / 20 = 2.5 gives three.
        QTest::newRow("rating 10 rounds half up") << replyWith({{17, D::integer(10)}}) << "Rating" << "★";
        QTest::newRow("rating 50 rounds half up") << replyWith({{17, D::integer(50)}}) << "Rating" << "★★★";
        QTest::newRow("rating 0") << replyWith({{17, D::integer(0)}}) << "Rating" << "None";
        QTest::newRow("rating missing") << replyWith({}) << "Rating" << "None";
        // 9 / 20 = 0.45 rounds to no stars. The rating is not 0, so the text is empty instead of
        // "None", and the suffix is left out although the rating is computed.
        QTest::newRow("rating 9: no stars, no suffix") << replyWith({{17, D::integer(9)}, {18, computed}})
                                                       << "Rating" << "";
        // 245.9 is cut to 245 seconds, which is 4 * 60 + 5.
        QTest::newRow("length drops the fraction") << replyWith({{16, D::real(245.9)}}) << "Length" << "4:05";
        QTest::newRow("length missing") << replyWith({}) << "Length" << "0:00";
        // Infinity cannot be converted to whole seconds, so it has to be caught before the
        // conversion and is shown like a missing length.
        QTest::newRow("length not finite") << replyWith({{16, D::real(qInf())}}) << "Length" << "0:00";
        // With one of the two rates missing, the other stands alone, without the dot that joins
        // them in "256 kbps · 44 kHz".
        QTest::newRow("bit rate only") << replyWith({{24, D::integer(320)}}) << "Quality" << "320 kbps";
        QTest::newRow("sample rate only") << replyWith({{25, D::integer(48000)}}) << "Quality" << "48 kHz";
        // A bit rate of 0 counts as unknown, just like the missing sample rate beside it, so
        // neither part is left and the dash appears.
        QTest::newRow("no quality") << replyWith({{24, D::integer(0)}}) << "Quality" << "—";
        QTest::newRow("kind missing") << replyWith({{23, D::missingValue()}}) << "Kind" << "—";
        QTest::newRow("kind empty") << replyWith({{23, D::text(QString())}}) << "Kind" << "—";
        QTest::newRow("cloud status Apple Music") << replyWith({{26, D::enumerated(fourCharCodeOf("kSub"))}})
                                                  << "iCloud status" << "Apple Music";
        // A code without a known name falls back to the dash, so an unfamiliar status neither
        // fails the load nor shows its raw code.
        QTest::newRow("cloud status outside the table") << replyWith({{26, D::enumerated(fourCharCodeOf("kZzz"))}})
                                                        << "iCloud status" << "—";
        QTest::newRow("cloud status missing") << replyWith({}) << "iCloud status" << "—";
        QTest::newRow("never played") << replyWith({}) << "Last played" << "—";
        QTest::newRow("play count missing") << replyWith({}) << "Plays" << "0";
    }
    // Calls the decoder directly; no fixture or script is involved, so a failure here lies in the
    // decoding or the formatting.
    void facts()
    {
        QFETCH(D, reply);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QCOMPARE(factOf(SongMetadata::detailsFromReply(reply), label), shown);
    }

    // The expect function does not change the input. It adjusts the edit that the standard reply
    // would give, so a row states only its difference from that.
    void editableFields_data()
    {
        QTest::addColumn<D>("reply");
        QTest::addColumn<Edit>("expect");
        QTest::newRow("missing texts are empty")
            << replyWith({{1, D::missingValue()}, {5, D::missingValue()}})
            << Edit([](SongEdit &e) { e.title.clear(); e.composer.clear(); });
        // Year 0 and track number -2 become empty texts and the absent numbers do too; only the
        // track count of 12 survives.
        QTest::newRow("numbers: 0, negative and missing are empty")
            << replyWith({{7, D::integer(0)}, {8, D::integer(-2)}, {9, D::integer(12)}})
            << Edit([](SongEdit &e) { e.trackCount = QStringLiteral("12"); });
        QTest::newRow("flags: missing reads false")
            << replyWith({{13, D::missingValue()}, {14, D::boolean(true)}})
            << Edit([](SongEdit &e) { e.disliked = true; });
    }
    void editableFields()
    {
        QFETCH(D, reply);
        QFETCH(Edit, expect);
        SongEdit expected;
        // Mirrors the texts that replyWith() puts into positions 1 to 6. The other fields stay at
        // their defaults, which is how missing values are expected to read.
        for (QString *text : {&expected.title, &expected.artist, &expected.album, &expected.albumArtist,
                              &expected.composer, &expected.genre})
            *text = QStringLiteral("x");
        expect(expected);
        QCOMPARE(SongMetadata::detailsFromReply(reply).edit, expected);
    }

    // The tag block is taken out of the editable comment; everything else stays in it.
    void commentSplit_data()
    {
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("commentText");
        QTest::addColumn<QString>("tagBlock");
        QTest::newRow("text and block") << "Great live take " + block << "Great live take" << block;
        // Only the block is cut out. The space on either side of it stays, which leaves two spaces
        // in the middle.
        QTest::newRow("block in the middle") << "Great " + block + " take" << "Great  take" << block;
        QTest::newRow("block alone") << block << "" << block;
        // Without a block the text is passed on exactly, leading spaces and trailing tab included.
        // Trimming it would make an untouched comment look changed.
        QTest::newRow("no block: unchanged") << "  Just text\t" << "  Just text\t" << "";
        QTest::newRow("release marker stays in the text")
            << "Take " + block + " [rel: 1983]" << "Take  [rel: 1983]" << block;
        // Removing the block leaves "Line one" and its line break. A space in that place would be
        // trimmed, a line break is not.
        QTest::newRow("line breaks are not trimmed") << "Line one\n" + block << "Line one\n" << block;
        // A block with no entries is still taken out of the text, but the tag block is reported as
        // empty.
        QTest::newRow("block without entries") << "Note [tags: ]" << "Note" << "";
        // Without the closing bracket it is not a block, so the user keeps it as ordinary text.
        QTest::newRow("unfinished block is text") << "Nice [tags: +Pop;" << "Nice [tags: +Pop;" << "";
        QTest::newRow("missing Comments") << QString() << "" << "";
    }
    void commentSplit()
    {
        QFETCH(QString, comments);
        QFETCH(QString, commentText);
        QFETCH(QString, tagBlock);
        // Tests for null, not for empty: the null QString of the last row stands for a missing
        // value, while an empty but non-null text would be sent as text.
        const SongDetails details = SongMetadata::detailsFromReply(
            replyWith({{15, comments.isNull() ? D::missingValue() : D::text(comments)}}));
        QCOMPARE(details.edit.commentText, commentText);
        QCOMPARE(details.tagBlock, tagBlock);
    }

    // Rows hold a change, the exact statements it should cause, and a check on the stored track.
    // The statements show that nothing else is written; the check shows that the player understood
    // them.
    void saveWritesOnlyChanges_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<std::function<bool(const MusicTrack &)>>("stored");
        using Check = std::function<bool(const MusicTrack &)>;
        QTest::newRow("only the favourite")
            << Edit([](SongEdit &e) { e.favorited = false; })
            << QStringList{"set favorited of t to false"}
            << Check([](const MusicTrack &t) { return !t.favorited && !t.disliked; });
        QTest::newRow("a dislike leaves the favourite alone")
            << Edit([](SongEdit &e) { e.disliked = true; })
            << QStringList{"set disliked of t to true"}
            << Check([](const MusicTrack &t) { return t.disliked; });
        QTest::newRow("year with spaces around")
            << Edit([](SongEdit &e) { e.year = QStringLiteral(" 1984 "); })
            << QStringList{"set year of t to 1984"}
            << Check([](const MusicTrack &t) { return t.year == 1984; });
        // The reverse of loading, where 0 reads as empty: clearing the field writes 0.
        QTest::newRow("empty year writes 0")
            << Edit([](SongEdit &e) { e.year.clear(); })
            << QStringList{"set year of t to 0"}
            << Check([](const MusicTrack &t) { return t.year == 0; });
        // The number is parsed and written afresh, so "+7" loses its sign and becomes 7, while -5
        // is kept.
        QTest::newRow("signed numbers")
            << Edit([](SongEdit &e) { e.year = QStringLiteral("-5"); e.bpm = QStringLiteral("+7"); })
            << QStringList{"set year of t to -5", "set bpm of t to 7"}
            << Check([](const MusicTrack &t) { return t.bpm == 7; });
        // Quotes and backslashes gain a backslash in the script, whereas the line break goes in as
        // it is. The trailing space has to survive, as trimming applies to numbers and comments
        // but not to these texts.
        QTest::newRow("texts are quoted and kept untrimmed")
            << Edit([](SongEdit &e) {
                   e.title = QStringLiteral("Blue \"Monday\" \\ '88 ");
                   e.albumArtist = QStringLiteral("Various\nArtists");
               })
            << QStringList{"set name of t to \"Blue \\\"Monday\\\" \\\\ '88 \"",
                           "set album artist of t to \"Various\nArtists\""}
            << Check([](const MusicTrack &t) {
                   return t.name == QStringLiteral("Blue \"Monday\" \\ '88 ")
                       && t.albumArtist == QStringLiteral("Various\nArtists");
               });
        // The lambda sets the fields in a different order from the expected statements, which
        // shows that the order is fixed by the save and not by the edit. The comment statement
        // carries the tag block again, although the edit holds only the text.
        QTest::newRow("fields in order, the comment last")
            << Edit([](SongEdit &e) {
                   e.commentText = QStringLiteral("Studio take");
                   e.disliked = true;
                   e.discCount = QStringLiteral("2");
                   e.genre = QStringLiteral("New Wave");
               })
            << QStringList{"set genre of t to \"New Wave\"", "set disc count of t to 2",
                           "set disliked of t to true", "set comment of t to \"Studio take " + block + "\""}
            << Check([](const MusicTrack &t) {
                   return t.genre == QStringLiteral("New Wave") && t.discCount == 2
                       && t.comment == QStringLiteral("Studio take ") + block;
               });
    }
    void saveWritesOnlyChanges()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, statements);
        QFETCH(std::function<bool(const MusicTrack &)>, stored);
        StandInFixture f;
        f.addSong(richSong());
        const SongEdit original = awaitTask(SongMetadata::load(songID)).edit;
        f.recorder->clear();
        SongEdit edited = original;
        edit(edited);
        awaitTask(SongMetadata::save(edited, original, songID));
        // Looks at the last script because a changed comment sends two: first a read of the
        // current block, then the write.
        QCOMPARE(f.scripts().last(), statementsScript(statements));
        QVERIFY(stored(f.stored(songID)));
    }

    // The empty optional means that no comment was written. Not even the read of the tag block is
    // sent when the two edits are equal.
    void saveWithoutChangesSendsNothing()
    {
        StandInFixture f;
        f.addSong(richSong());
        QVERIFY(!awaitTask(SongMetadata::save(richEdit(), richEdit(), songID)));
        QVERIFY(f.scripts().isEmpty());
    }

    void notANumber_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("label");
        QTest::newRow("letters after the year") << Edit([](SongEdit &e) { e.year = QStringLiteral("1984a"); }) << "Year";
        QTest::newRow("a fraction") << Edit([](SongEdit &e) { e.bpm = QStringLiteral("120.5"); }) << "BPM";
        // Spaces around a number are accepted, as in " 1984 ", but a line break makes it invalid.
        QTest::newRow("a line break is not trimmed")
            << Edit([](SongEdit &e) { e.trackNumber = QStringLiteral("3\n"); }) << "Track";
        // This is 2^63, one more than the largest signed 64-bit number.
        QTest::newRow("beyond 64 bits")
            << Edit([](SongEdit &e) { e.discNumber = QStringLiteral("9223372036854775808"); }) << "Disc";
        QTest::newRow("a sign alone") << Edit([](SongEdit &e) { e.trackCount = QStringLiteral("-"); }) << "Track count";
        QTest::newRow("non-ASCII digits") << Edit([](SongEdit &e) { e.discCount = QStringLiteral("١٢"); }) << "Disc count";
        // BPM is set first in the lambda, yet Year is reported: the check follows the order of the
        // fields. The changed comment shows that the check comes before the read of the tag block,
        // since no script may be sent.
        QTest::newRow("the first invalid field is reported")
            << Edit([](SongEdit &e) {
                   e.bpm = QStringLiteral("fast");
                   e.year = QStringLiteral("MCMLXXXIV");
                   e.commentText = QStringLiteral("changed");
               })
            << "Year";
    }
    void notANumber()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, label);
        StandInFixture f;
        f.addSong(richSong());
        SongEdit edited = richEdit();
        edit(edited);
        // Copied out of the handler so that it can be examined afterwards. If nothing was thrown
        // it stays empty, and the QVERIFY below stops the test before it is dereferenced.
        std::optional<SaveError> error;
        try {
            awaitTask(SongMetadata::save(edited, richEdit(), songID));
        } catch (const SaveError &e) {
            error = e;
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), SaveError::Kind::notANumber);
        QCOMPARE(error->description(), label + QStringLiteral(" must be a whole number (or empty)."));
        QVERIFY(f.scripts().isEmpty());
    }

    void badIDSendsNothing()
    {
        StandInFixture f;
        SongEdit edited = richEdit();
        // A real change is needed, because a save without changes has nothing to send in any case
        // and would not show what stopped it.
        edited.commentText = QStringLiteral("changed");
        bool badID = false;
        try {
            // Seventeen hexadecimal digits: each one is valid, but there is one too many.
            awaitTask(SongMetadata::save(edited, richEdit(), QStringLiteral("0123456789ABCDEF0")));
        } catch (const MusicWriter::WriteError &error) {
            badID = error.kind() == MusicWriter::WriteError::Kind::badID;
        }
        QVERIFY(badID);
        QVERIFY(f.scripts().isEmpty());
    }

    // The stored comment becomes the trimmed text, one space and the block. Rows give the comment
    // before, the text typed, and the comment expected after.
    void commentSave_data()
    {
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("written");
        QTest::newRow("new text, same block") << "Great live take " + block << "Studio take"
                                              << "Studio take " + block;
        QTest::newRow("text is trimmed") << "Great live take " + block << "\t Studio take  "
                                         << "Studio take " + block;
        // With no text the joining space goes as well, so the comment does not start with a blank.
        QTest::newRow("cleared: the block alone") << "Great live take " + block << "" << block;
        // The result is a present but empty text, unlike the absent result of a save that did not
        // touch the comment.
        QTest::newRow("cleared without a block: empty") << "Great live take" << "" << "";
        QTest::newRow("quotes and backslashes") << block << "say \"hi\" \\o/" << "say \"hi\" \\o/ " + block;
        // The marker stays where it is in the text, and the block, which stood before it, moves to
        // the end.
        QTest::newRow("release marker in the text is kept")
            << "Take " + block + " [rel: 1983]" << "Take two [rel: 1983]" << "Take two [rel: 1983] " + block;
    }
    void commentSave()
    {
        QFETCH(QString, comments);
        QFETCH(QString, edited);
        QFETCH(QString, written);
        StandInFixture f;
        MusicTrack song = richSong();
        song.comment = comments;
        f.addSong(song);
        const SongEdit original = awaitTask(SongMetadata::load(songID)).edit;
        f.recorder->clear();
        SongEdit edit = original;
        edit.commentText = edited;
        // The save returns the whole comment it wrote, block included, so a caller can learn the
        // stored value without loading again.
        QCOMPARE(awaitTask(SongMetadata::save(edit, original, songID)), std::optional(written));
        QCOMPARE(f.stored(songID).comment, written);
        QCOMPARE(f.scripts().size(), 2); // the read of the block, then the write
    }

    // Shows that the block is read at the moment of saving. A save that reused the one from the
    // load would bring back ~Synthpop and lose +Disco.
    void tagsWrittenMeanwhileSurvive()
    {
        StandInFixture f;
        f.addSong(richSong());
        const SongEdit original = awaitTask(SongMetadata::load(songID)).edit;
        const QList<TagEntry> tags{TagEntry(QStringLiteral("Pop"), TagMark::has),
                                   TagEntry(QStringLiteral("Disco"), TagMark::has)};
        // Happens between load and save, so the original edit is now older than the stored
        // comment.
        awaitTask(MusicWriter::setTags(tags, songID));
        SongEdit edit = original;
        edit.commentText = QStringLiteral("Studio take");
        const auto written = awaitTask(SongMetadata::save(edit, original, songID));
        QCOMPARE(written, std::optional(QStringLiteral("Studio take [tags: +Pop; +Disco;]")));
        QCOMPARE(f.stored(songID).comment, *written);
    }

    void commentLimit_data()
    {
        QTest::addColumn<int>("textLength");
        QTest::addColumn<bool>("fits");
        // The text, one space and the block of 24 code units.
        QTest::newRow("255 code units are written") << 230 << true;
        // 231 + 1 + 24 = 256, one over the limit, while 230 + 1 + 24 = 255 just fits.
        QTest::newRow("256 code units are refused") << 231 << false;
    }
    void commentLimit()
    {
        QFETCH(int, textLength);
        QFETCH(bool, fits);
        StandInFixture f;
        MusicTrack song = richSong();
        f.addSong(song);
        SongEdit edit = richEdit();
        edit.commentText = QString(textLength, QLatin1Char('x'));
        std::optional<SaveError> error;
        try {
            awaitTask(SongMetadata::save(edit, richEdit(), songID));
        } catch (const SaveError &e) {
            error = e;
        }
        // Checks that an error is present exactly when one is expected, so the else branch below
        // can dereference it.
        QCOMPARE(!error, fits);
        if (fits) {
            QCOMPARE(f.stored(songID).comment.size(), 255);
            QCOMPARE(f.scripts().size(), 2);
        } else {
            QCOMPARE(error->kind(), SaveError::Kind::commentTooLong);
            QCOMPARE(error->length(), 256);
            QCOMPARE(error->description(), QStringLiteral("Comments would be 256 characters; Music allows 255."));
            QCOMPARE(f.scripts().size(), 1); // the read only
            // The refusal comes after the block was read, since its length is part of the sum, and
            // before anything is written.
            QCOMPARE(f.stored(songID).comment, song.comment);
        }
    }
};

// Runs on a QCoreApplication, without a display.
QTEST_GUILESS_MAIN(TestSongMetadata)
#include "tst_songmetadata.moc"
