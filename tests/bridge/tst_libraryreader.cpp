#include "awaittask.h"
#include "libraryreader.h"
#include "musiccodes.h"
#include "standinfixture.h"

#include <QTest>

#include <functional>

using LibraryReader::LiveState;

namespace {

// Persistent IDs are 16 hexadecimal digits. The letters in this one let the lookup test check that
// case is ignored.
const QString firstID = QStringLiteral("0123456789ABCDEF");
const QString secondID = QStringLiteral("FEDCBA9876543210");
const QString videoID = QStringLiteral("00000000000000AA");

// All dates fall in May 2025 and in UTC, so comparisons don't depend on the time zone of the
// machine.
const QDateTime day(int d, int hour = 12)
{
    return QDateTime(QDate(2025, 5, d), QTime(hour, 0), Qt::UTC);
}

// A song with every column set to something other than its default.
MusicTrack richSong()
{
    MusicTrack t = StandInFixture::song(firstID, QStringLiteral("Blue Monday"), QStringLiteral("New Order"));
    t.albumArtist = QStringLiteral("New Order");
    t.album = QStringLiteral("Power, Corruption & Lies");
    t.genre = QStringLiteral("Synthpop");
    t.year = 1983;
    t.rating = 80;
    t.comment = QStringLiteral("Great \"live\" take [tags: +Pop; ~Rock;]");
    t.dateAdded = day(1);
    t.discNumber = 1;
    t.trackNumber = 3;
    t.duration = 448.5;
    t.cloudStatus = fourCharCodeOf("kMat");
    t.favorited = true;
    t.compilation = true;
    // Played on the 3rd and skipped on the 2nd, so the later date, the 3rd, is the one expected as
    // last heard. The date rows below depend on this order.
    t.playedDate = day(3);
    t.skippedDate = day(2);
    t.databaseID = 501;
    return t;
}

// The hand-written counterpart of richSong(): change the two together, or the tests that compare
// against this baseline fail. It isn't computed from the song, so a conversion mistake can't slip
// into both sides.
Track expectedRichTrack()
{
    return Track::make(firstID, QStringLiteral("Blue Monday"), QStringLiteral("New Order"),
                       QStringLiteral("New Order"), QStringLiteral("Power, Corruption & Lies"),
                       QStringLiteral("Synthpop"), 1983, 80, false,
                       QStringLiteral("Great \"live\" take [tags: +Pop; ~Rock;]"), day(1), 1, 3,
                       448.5, true, true, 501, true, false, true, day(3));
}

using D = AppleEventDescriptor;

// A reply of `count` columns, each holding `rows` missing values.
D columns(int count, int rows)
{
    QList<D> column(rows, D::missingValue());
    return D::list(QList<D>(count, D::list(column)));
}

// Returns the description only for an error of kind unexpectedResult. No error, or an
// AppleScriptError of another kind, gives the fallback text, which matches no expected
// description.
QString unexpectedDetail(const std::function<void()> &convert)
{
    try {
        convert();
    } catch (const AppleScriptError &error) {
        if (error.kind() == AppleScriptError::Kind::unexpectedResult)
            return error.description();
    }
    return QStringLiteral("no unexpectedResult");
}

// A plain song, a video, then the rich song.
void addSongsAroundVideo(StandInFixture &f)
{
        f.addSong(StandInFixture::song(secondID, QStringLiteral("Second")));
        MusicTrack video = StandInFixture::song(videoID, QStringLiteral("A video"));
        // The media kind is what sets the video apart from the songs around it. Sitting in the
        // middle, it also shows that skipping a row doesn't shift the values of the row after it.
        video.mediaKind = fourCharCodeOf("kVdM");
        f.addSong(video);
        f.addSong(richSong());
}

} // namespace

using Mutation = std::function<void(MusicTrack &)>;
using Expectation = std::function<void(Track &)>;
// Lets the two function types serve as columns of a test table. The declaration has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Mutation)
Q_DECLARE_METATYPE(Expectation)

class TestLibraryReader : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryColumn()
    {
        StandInFixture f;
        f.addSong(richSong());
        const QList<Track> tracks = awaitTask(LibraryReader::tracks());
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(tracks.first(), expectedRichTrack());
        // A single script fetches the library, and the reader publishes that same text through
        // librarySource().
        QCOMPARE(f.scripts(), QStringList{LibraryReader::librarySource()});
        QVERIFY(LibraryReader::librarySource().startsWith(QStringLiteral(
            "tell application \"Music\" to tell library playlist 1 of source 1 to return "
            "{persistent ID of every track, name of every track, artist of every track, "
            "album artist of every track, ")));
    }

    // Each row pairs a change to the song with the matching change to the expected track. Fields
    // that a row doesn't touch must still equal the baseline, so an unwanted side effect fails as
    // well.
    void rowRules_data()
    {
        QTest::addColumn<Mutation>("mutate");
        QTest::addColumn<Expectation>("expect");
        QTest::newRow("year 0 gives no year")
            << Mutation([](MusicTrack &t) { t.year = 0; })
            << Expectation([](Track &t) { t.year.reset(); });
        QTest::newRow("computed rating keeps the value")
            << Mutation([](MusicTrack &t) { t.ratingComputed = true; })
            << Expectation([](Track &t) { t.ratingIsComputed = true; });
        // The skip on the 9th is later than the play on the 3rd, so it becomes the last heard
        // date.
        QTest::newRow("skipped after played: skip date")
            << Mutation([](MusicTrack &t) { t.skippedDate = day(9); })
            << Expectation([](Track &t) { t.lastHeard = day(9); });
        // Without a played date the skip on the 2nd is used; a missing date must not count as the
        // later one.
        QTest::newRow("only skipped")
            << Mutation([](MusicTrack &t) { t.playedDate = {}; })
            << Expectation([](Track &t) { t.lastHeard = day(2); });
        QTest::newRow("never heard")
            << Mutation([](MusicTrack &t) { t.playedDate = {}; t.skippedDate = {}; })
            << Expectation([](Track &t) { t.lastHeard.reset(); });
        // The lambdas run only after this loop has ended, so they copy the pointer. It stays valid
        // because it points to a string literal.
        for (const char *code : {"kErr", "kRem", "kRev"}) {
            QTest::addRow("cloud status %s is not playable", code)
                << Mutation([code](MusicTrack &t) { t.cloudStatus = AppleEventDescriptor::fourCharCode(QLatin1String(code)); })
                << Expectation([](Track &t) { t.isPlayable = false; });
        }
        // The expectation changes nothing because the baseline is already playable: the status
        // cleared here must give the same result as the one set there.
        QTest::newRow("missing cloud status is playable")
            << Mutation([](MusicTrack &t) { t.cloudStatus = 0; })
            << Expectation([](Track &) {});
        QTest::newRow("disabled")
            << Mutation([](MusicTrack &t) { t.enabled = false; })
            << Expectation([](Track &t) { t.isEnabled = false; });
        QTest::newRow("missing texts read as empty")
            << Mutation([](MusicTrack &t) { t.comment.clear(); t.albumArtist.clear(); })
            << Expectation([](Track &t) { t.comment.clear(); t.albumArtist.clear(); });
    }
    void rowRules()
    {
        QFETCH(Mutation, mutate);
        QFETCH(Expectation, expect);
        StandInFixture f;
        MusicTrack song = richSong();
        mutate(song);
        f.addSong(song);
        Track expected = expectedRichTrack();
        expect(expected);
        const QList<Track> tracks = awaitTask(LibraryReader::tracks());
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(tracks.first(), expected);
    }

    void onlySongsAreTracks()
    {
        StandInFixture f;
        addSongsAroundVideo(f);

        const QList<Track> tracks = awaitTask(LibraryReader::tracks());
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks[0].id, secondID);
        QCOMPARE(tracks[1].id, firstID);
        // The media kind rule also holds for a lookup by ID: the video exists in the library, yet
        // no track comes back.
        QVERIFY(!awaitTask(LibraryReader::track(videoID)));

        const QHash<QString, LiveState> states = awaitTask(LibraryReader::liveStates());
        // Live states are not filtered by media kind, so the video counts here: three states
        // against two tracks.
        QCOMPARE(states.size(), 3);
        QVERIFY(states.contains(videoID));
        QCOMPARE(states.value(firstID),
                 (LiveState{80, false, true, false,
                            QStringLiteral("Great \"live\" take [tags: +Pop; ~Rock;]")}));
    }

    // Over the session bus the reply comes as bytes, decoded row by row as it is read:
    // every column, skipped rows and missing values read as from the reply itself.
    void readsTheSerialFormAsTheReply()
    {
        StandInFixture f;
        addSongsAroundVideo(f);
        // A song with an empty name and its status, year, dates and comment cleared, so the
        // serialized form also has to carry gaps in a row that is kept.
        MusicTrack bare = StandInFixture::song(QStringLiteral("00000000000000BB"), QString());
        bare.cloudStatus = 0;
        bare.year = 0;
        bare.playedDate = {};
        bare.skippedDate = {};
        bare.comment.clear();
        f.addSong(bare);

        // These reads must come before the filter is set, since they are the reference that the
        // decoded replies are compared with. Three tracks are expected from four items, the video
        // being left out.
        const QList<Track> tracks = awaitTask(LibraryReader::tracks());
        const QHash<QString, LiveState> states = awaitTask(LibraryReader::liveStates());
        QCOMPARE(tracks.size(), 3);
        // Passes a failed result on untouched, as there is no descriptor to serialize. Other
        // replies are turned into bytes and back before the reader sees them.
        f.recorder->setReplyFilter([](const QString &, ScriptResult result) -> ScriptResult {
            if (!result)
                return result;
            return *AppleEventDescriptor::deserialize(result->serialize());
        });
        QCOMPARE(awaitTask(LibraryReader::tracks()), tracks);
        QCOMPARE(awaitTask(LibraryReader::liveStates()), states);
    }

    void emptyLibrary()
    {
        StandInFixture f;
        QVERIFY(awaitTask(LibraryReader::tracks()).isEmpty());
        QVERIFY(awaitTask(LibraryReader::liveStates()).isEmpty());
    }

    // The last column tells two kinds of "not found" apart: a well-formed ID is looked up and may
    // match nothing, while a malformed argument is refused before a script is sent.
    void trackByPersistentID_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("scriptSent");
        QTest::newRow("exact") << firstID << true << true;
        QTest::newRow("lower case") << firstID.toLower() << true << true;
        QTest::newRow("spaces and dashes are dropped") << "0123-4567 89AB-CDEF" << true << true;
        QTest::newRow("no such song") << QStringLiteral("1111111111111111") << false << true;
        QTest::newRow("no hexadecimal digits") << "--- ---" << false << false;
        QTest::newRow("15 digits") << firstID.left(15) << false << false;
        // The argument begins with a valid ID, so cutting it to 16 characters would wrongly find
        // the song. Dropping the characters that aren't hexadecimal wouldn't help either: the "a"
        // and "e" of "name" would leave 18 digits.
        QTest::newRow("script text is never spliced")
            << firstID + "\" or name is \"x" << false << false;
    }
    void trackByPersistentID()
    {
        QFETCH(QString, argument);
        QFETCH(bool, found);
        QFETCH(bool, scriptSent);
        StandInFixture f;
        f.addSong(richSong());
        const std::optional<Track> track = awaitTask(LibraryReader::track(argument));
        QCOMPARE(track.has_value(), found);
        if (found)
            QCOMPARE(*track, expectedRichTrack());
        // Counting scripts proves that a refused argument never reached the player, which the
        // empty result alone can't show.
        QCOMPARE(f.scripts().size(), scriptSent ? 1 : 0);
    }

    void wrongShapes_data()
    {
        QTest::addColumn<D>("reply");
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("description");
        const QString prefix = QStringLiteral("Unexpected reply from Music: ");
        // The values are 0 and 1 in this order, and wrongShapes() tests for 0, so keep tracks
        // first. They are cast because the table column holds an int.
        enum { tracks, liveStates };
        QTest::newRow("22 columns") << columns(22, 2) << int(tracks)
                                    << prefix + "22 columns, expected 23";
        QTest::newRow("not a list") << D::text("x") << int(tracks) << prefix + "0 columns, expected 23";
        // All 23 columns are there, with two rows each except the last, which has one. The count
        // is right, so the message must be the one about differing lengths.
        QList<D> uneven(23, D::list({D::missingValue(), D::missingValue()}));
        uneven[22] = D::list({D::missingValue()});
        QTest::newRow("columns differ") << D::list(uneven) << int(tracks)
                                        << prefix + "columns differ in length (library changed during read?)";
        QTest::newRow("live states: 5 columns") << columns(5, 1) << int(liveStates)
                                                << prefix + "live state columns don't line up";
        // Six columns is the right number for live states; the empty one at index 3 makes the
        // lengths differ.
        QList<D> unevenLive(6, D::list({D::missingValue()}));
        unevenLive[3] = D::list({});
        QTest::newRow("live states: columns differ") << D::list(unevenLive) << int(liveStates)
                                                     << prefix + "live state columns don't line up";
    }
    void wrongShapes()
    {
        QFETCH(D, reply);
        QFETCH(int, read);
        QFETCH(QString, description);
        // Runs each malformed reply both as built and after a round trip through bytes, as both
        // forms must report the same description.
        for (const D &form : {reply, *D::deserialize(reply.serialize())}) {
            QCOMPARE(unexpectedDetail([&] {
                         if (read == 0)
                             (void)LibraryReader::tracksFromReply(form);
                         else
                             (void)LibraryReader::liveStatesFromReply(form);
                     }),
                     description);
        }
    }

    void missingValuesNeverFail()
    {
        const QList<Track> tracks = LibraryReader::tracksFromReply(columns(23, 1));
        QVERIFY(tracks.isEmpty()); // a missing media kind is not a song
        // The same all-missing row, but with the media kind in column 16 set to song. Now the row
        // is kept and each gap has to fall back to a default instead of raising an error.
        QList<D> row(23, D::list({D::missingValue()}));
        row[16] = D::list({D::enumerated(MusicCodes::mediaSong)});
        const QList<Track> one = LibraryReader::tracksFromReply(D::list(row));
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first(), Track::make({}, {}, {}, {}, {}, {}, std::nullopt, 0, false, {},
                                          std::nullopt, 0, 0, 0.0, false, true, 0, false,
                                          false, false, std::nullopt));
    }

    void currentLiveState()
    {
        StandInFixture f;
        // Keeps the ID that addSong() returns, because starting playback in the model takes that
        // number and not the persistent ID.
        const qint64 id = f.addSong(richSong());
        // With nothing playing the read gives no value and no error.
        QVERIFY(!awaitTask(LibraryReader::currentLiveState()));

        f.standIn->withModel([&](PlayerModel &model) {
            // A failed check inside the lambda leaves only the lambda, not the test; the check on
            // the value read below then stops the test.
            QVERIFY(model.playPlaylist(model.libraryPlaylistID(), id));
        });
        const auto playing = awaitTask(LibraryReader::currentLiveState());
        QVERIFY(playing);
        QCOMPARE(playing->first, firstID);
        QCOMPARE(playing->second,
                 (LiveState{80, false, true, false,
                            QStringLiteral("Great \"live\" take [tags: +Pop; ~Rock;]")}));
        // An empty list is the reply that stands for no current track, unlike the malformed lists
        // above, which raise an error.
        QCOMPARE(LibraryReader::currentLiveStateFromReply(D::list({})), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestLibraryReader)
#include "tst_libraryreader.moc"
