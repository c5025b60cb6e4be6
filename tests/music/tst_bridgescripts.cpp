// Every script the app sends to the player, built as the bridge builds it, run against the
// in-process stand-in: what each returns and what it leaves behind in the player.

#include "bridgescripts.h"
#include "clock.h"
#include "musicstandin.h"
#include "standinlibrary.h"

#include <QTest>

using D = AppleEventDescriptor;
namespace BS = BridgeScripts;
namespace Lib = StandInLibrary;

namespace {

D t(const QString &text) { return D::text(text); }
// Reads the literal as UTF-8, so that expected texts can be written without QStringLiteral.
D t(const char *text) { return D::text(QString::fromUtf8(text)); }
D i(qint32 value) { return D::integer(value); }
D r(double value) { return D::real(value); }
D b(bool value) { return D::boolean(value); }
// Taking the literal as an array of five characters makes a code that is not four characters long
// fail to compile.
D e(const char (&code)[5]) { return D::enumerated(fourCharCodeOf(code)); }
D date(const QDateTime &value) { return D::date(value); }
D missing() { return D::missingValue(); }
D list(QList<D> items = {}) { return D::list(std::move(items)); }
// The default descriptor is what rows expect of a script that answers nothing; missing() is for
// scripts that answer a missing value.
D none() { return D(); }

// Empty strings stay in the list as empty texts, which is how a column shows a song without a
// comment.
D texts(const QStringList &items)
{
    QList<D> list;
    for (const QString &item : items)
        list.append(D::text(item));
    return D::list(list);
}

D booleans(std::initializer_list<bool> items)
{
    QList<D> list;
    for (const bool item : items)
        list.append(D::boolean(item));
    return D::list(list);
}

// The one-line form of tell covers a single statement. Rows that need a second one append a line
// break and write it out, with its own tell if it addresses the player.
const QString tell = QStringLiteral("tell application \"Music\" to ");

// Playback starts at the playlist's first song, the streamed one, so rows that use this as setup
// expect its ID and its 180 seconds.
QString playDiscover() { return tell + QStringLiteral("play user playlist \"Tavorin Discover\" of source 1"); }

// The names of all user playlists, in the player's order.
QString playlistNames() { return tell + QStringLiteral("return name of every user playlist of source 1"); }

// Counts library items, so the streamed song is left out until a script duplicates it into the
// library.
QString libraryCount() { return tell + QStringLiteral("return count of tracks of library playlist 1 of source 1"); }

// Rows use this as their probe when a song is loaded, to check state, song and position in one
// reply.
QString playerSummary()
{
    return tell + QStringLiteral("return {player state as text, persistent ID of current track, player position}");
}

} // namespace

// Runs the bridge's scripts against a player model held in the test process. Most cases are rows
// of scripts_data, which scripts() plays through as setup, script, reply and probe. The other
// tests cover what one row cannot express: the column layout of the big read, the search for the
// newest song, the volume over time during a fade, and the numbers of failing scripts. Each case
// has its own Fixture, so a script that deletes or renames songs cannot affect the next one.
class TestBridgeScripts : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        VirtualClock clock;
        MusicStandIn standIn{&clock};
        Fixture() { Lib::fill(standIn.model()); }

        ScriptResult run(const QString &script) { return standIn.runScript(script); }
    };

    // Builds the failure text for QVERIFY2. It has to handle a value as well as an error, because
    // errors() fails when a script unexpectedly succeeds and then prints that reply.
    static QByteArray describe(const ScriptResult &result)
    {
        if (!result)
            return QStringLiteral("error %1: %2").arg(result.error().number).arg(result.error().message).toUtf8();
        QString text;
        QDebug(&text) << *result;
        return text.toUtf8();
    }

private slots:
    // setup: scripts run first, each must succeed. script: the bridge's script and its
    // reply. probe: a script run afterwards and its reply (skipped when empty).
    void scripts_data()
    {
        // scripts() fetches these columns by name, and row below streams its values in this order,
        // so a new column has to be added in all three places.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("script");
        QTest::addColumn<D>("expected");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<D>("probed");

        // Leaving out the last two arguments gives an empty probe, which makes scripts() skip the
        // second comparison.
        const auto row = [](const char *name, const QStringList &setup, const QString &script, const D &expected,
                            const QString &probe = {}, const D &probed = {}) {
            QTest::newRow(name) << setup << script << expected << probe << probed;
        };

        // ---- Library reader
        row("live states of every item", {}, BS::liveStates(),
            list({texts({Lib::blueMonday, Lib::ceremony, Lib::heartOfGlass, Lib::atomic, Lib::video, Lib::shortOne}),
                  list({i(80), i(60), i(0), i(0), i(0), i(0)}),
                  list({e("kRtU"), e("kRtC"), e("kRtU"), e("kRtU"), e("kRtU"), e("kRtU")}),
                  booleans({true, false, false, false, false, false}),
                  booleans({false, false, true, false, false, false}),
                  texts({QStringLiteral("Great [tags: +Pop; ~Synthpop;]"), {}, {}, {}, {}, {}})}));
        // With nothing playing the reply is an empty list, not the -1728 error that
        // currentNameAndArtist gives in errors_data.
        row("live state while stopped", {}, BS::currentLiveState(), list());
        // The playing song is not in the library, so this shows that its state is read without a
        // library lookup succeeding. The order is that of the liveStates columns: ID, rating,
        // rating kind, favourite, dislike, comment.
        row("live state of the playing song", {playDiscover()}, BS::currentLiveState(),
            list({t(Lib::streamed), i(0), e("kRtU"), b(false), b(false), t("")}));

        // ---- Music writer: song fields
        row("comment read", {}, BS::readComment(Lib::blueMonday), t("Great [tags: +Pop; ~Synthpop;]"));
        // The library's IDs are in upper case; a lower-case one must find the same song.
        row("comment read, lower-case ID", {}, BS::readComment(Lib::blueMonday.toLower()),
            t("Great [tags: +Pop; ~Synthpop;]"));
        {
            // Holds a quote, backslashes, a line break and a tab, which must reach the script's
            // text literal in a form that reads back unchanged. A quote that ended the literal
            // early would break the script or shorten the comment.
            const QString awkward = QStringLiteral("say \"hi\" \\ C:\\dir\\\nnext line\ttab [tags: +Rock;]");
            row("comment write round-trips quotes, backslashes, line breaks", {},
                BS::writeComment(Lib::ceremony, awkward), t(awkward), BS::readComment(Lib::ceremony), t(awkward));
        }
        // 300 characters go in and 255 come out, both in the reply and in a later read. The write
        // therefore answers what the player stored, not what it was asked to store.
        row("comment write keeps 255 UTF-16 units", {}, BS::writeComment(Lib::ceremony, QString(300, u'x')),
            t(QString(255, u'x')), BS::readComment(Lib::ceremony), t(QString(255, u'x')));
        // A cleared comment reads as empty text, not as a missing value.
        row("comment cleared", {}, BS::writeComment(Lib::blueMonday, {}), t(""));
        // Ceremony starts with a computed rating of 60, kind kRtC. Setting a rating must also turn
        // the kind into kRtU, which the probe checks.
        row("rating write", {}, BS::setRating(Lib::ceremony, 100), i(100),
            tell + QStringLiteral("return rating kind of track id 102 of library playlist 1 of source 1"), e("kRtU"));
        // Blue Monday starts at 80, so the reply 0 shows that the rating was really taken away.
        row("rating write of unrated", {}, BS::setRating(Lib::blueMonday, 0), i(0));
        row("favourite on", {}, BS::setFavoriteFlags(Lib::ceremony, true, false), booleans({true, false}));
        // Heart of Glass starts out disliked. The reply lists favourite first and dislike second,
        // the same order as the arguments.
        row("favourite on clears a dislike", {}, BS::setFavoriteFlags(Lib::heartOfGlass, true, false),
            booleans({true, false}));
        // The two flags cannot both hold: asked for both, the script leaves {false, true}, even
        // though this song began as a favourite.
        row("dislike wins over favourite", {}, BS::setFavoriteFlags(Lib::blueMonday, true, true),
            booleans({false, true}));
        row("both off", {}, BS::setFavoriteFlags(Lib::heartOfGlass, false, false), booleans({false, false}));

        // ---- Music writer: library and playlists
        row("find by name and artist", {},
            BS::findPersistentID(QStringLiteral("blue monday"), QStringLiteral("NEW ORDER")), t(Lib::blueMonday));
        // A search without a result answers empty text, so callers do not have to handle an error
        // for it.
        row("find without a match", {}, BS::findPersistentID(QStringLiteral("Nothing"), QStringLiteral("Nobody")),
            t(""));
        // The text is escaped twice, once for C++ and once for the script, and ends up as Say "Hi"
        // \o/. The search must escape the same characters to find it.
        row("find with a quote in the name",
            {tell
             + QStringLiteral(
                 "set name of track id 106 of library playlist 1 of source 1 to \"Say \\\"Hi\\\" \\\\o/\"")},
            BS::findPersistentID(QStringLiteral("Say \"Hi\" \\o/"), QStringLiteral("Tester")), t(Lib::shortOne));
        // Renaming 104 gives it the same name, artist and date added as 103. With no newer one to
        // choose, the song that comes first in the library is expected.
        row("find among songs added at the same moment",
            {tell + QStringLiteral("set name of track id 104 of library playlist 1 of source 1 to \"Heart of Glass\"")},
            BS::findPersistentID(QStringLiteral("Heart of Glass"), QStringLiteral("Blondie")), t(Lib::heartOfGlass));
        // Works for a song outside the library, since it asks the player for the current track.
        row("name and artist of the playing song", {playDiscover()}, BS::currentNameAndArtist(),
            texts({QStringLiteral("Streamed Song"), QStringLiteral("Someone New")}));
        // Duplicating the current track raises the library from 6 to 7 items; the probe also looks
        // the copy up by its artist.
        row("add the playing song to the library", {playDiscover()}, BS::duplicateCurrentTrack(), none(),
            tell
                + QStringLiteral(
                    "return {count of tracks of library playlist 1 of source 1, "
                    "name of (every track of library playlist 1 of source 1 whose artist is \"Someone New\")}"),
            list({i(7), texts({QStringLiteral("Streamed Song")})}));
        // The unknown ID in the middle must not stop the script, and the lower-case one after it
        // must still match. Two of the six songs go and the others keep their order.
        row("delete by persistent ID, unknown IDs skipped", {},
            BS::deleteTracks({Lib::blueMonday, QStringLiteral("FFFFFFFFFFFFFFFF"), Lib::video.toLower()}), none(),
            tell + QStringLiteral("return persistent ID of every track of library playlist 1 of source 1"),
            texts({Lib::ceremony, Lib::heartOfGlass, Lib::atomic, Lib::shortOne}));
        // Guards against a column being kept from an earlier read within one script. The counts go
        // from 6 IDs to 5 names after the delete, and the artists read last must include the one
        // just added.
        row("reads after a delete and an add in the same script", {playDiscover()},
            BS::lines(
                {QStringLiteral("tell application \"Music\""),
                 QStringLiteral("    set firstIDs to persistent ID of every track of library playlist 1 of source 1"),
                 QStringLiteral(
                     "    delete (every track of library playlist 1 of source 1 whose persistent ID is \"%1\")")
                     .arg(Lib::blueMonday),
                 QStringLiteral("    set namesNow to name of every track of library playlist 1 of source 1"),
                 QStringLiteral("    duplicate current track to source 1"),
                 QStringLiteral("    return {count of firstIDs, count of namesNow, artist of every track of library "
                                "playlist 1 of source 1}"),
                 QStringLiteral("end tell")}),
            list({i(6), i(5),
                  texts({QStringLiteral("New Order"), QStringLiteral("Blondie"), QStringLiteral("Blondie"),
                         QStringLiteral("The Buggles"), QStringLiteral("Tester"), QStringLiteral("Someone New")})}));
        // Atomic was the second song of the playlist, so only the streamed one is left there once
        // it is deleted from the library.
        row("delete also empties playlists", {}, BS::deleteTracks({Lib::atomic}), none(),
            tell
                + QStringLiteral(
                    "return persistent ID of every track of user playlist \"Tavorin Discover\" of source 1"),
            texts({Lib::streamed}));
        // 999 is unknown and 0 is no track, so both are skipped. The repeated 103 is kept twice
        // and in place, and the reply counts the songs that were added, 3 of the 5 asked for.
        row("fill makes the playlist", {},
            BS::fillPlaylist(QStringLiteral("Tavorin – Unavailable"), {103, 999, 0, 101, 103}), i(3),
            tell
                + QStringLiteral(
                    "return persistent ID of every track of user playlist \"Tavorin – Unavailable\" of source 1"),
            texts({Lib::heartOfGlass, Lib::blueMonday, Lib::heartOfGlass}));
        // The second fill must reuse the playlist of that name. A script that made a new one would
        // give a count of 2, and one that only added songs would list more than Atomic.
        row("fill replaces the songs and keeps the playlist",
            {BS::fillPlaylist(QStringLiteral("Tavorin – No Vibe Result"), {101, 102, 103})},
            BS::fillPlaylist(QStringLiteral("Tavorin – No Vibe Result"), {104}), i(1),
            tell
                + QStringLiteral(
                    "return {count of (every user playlist of source 1 whose name is \"Tavorin – No Vibe Result\"), "
                    "name of every track of user playlist \"Tavorin – No Vibe Result\" of source 1}"),
            list({i(1), texts({QStringLiteral("Atomic")})}));
        // Neither 0 nor -3 names a track, yet the playlist is still created, empty, and the reply
        // is 0.
        row("fill with nothing", {}, BS::fillPlaylist(QStringLiteral("Empty"), {0, -3}), i(0), playlistNames(),
            texts({QStringLiteral("Tavorin Discover"), QStringLiteral("Empty")}));

        // ---- Song metadata
        row("song details", {}, BS::songDetails(Lib::blueMonday),
            list({t("Blue Monday"),
                  t("New Order"),
                  t("Power, Corruption & Lies"),
                  t("New Order"),
                  t(""),
                  t("Synthpop"),
                  i(1983),
                  i(3),
                  i(0),
                  i(1),
                  i(0),
                  i(0),
                  b(true),
                  b(false),
                  t("Great [tags: +Pop; ~Synthpop;]"),
                  r(448.5),
                  i(80),
                  e("kRtU"),
                  i(7),
                  date(Lib::utc(2024, 5, 1)),
                  i(0),
                  date(Lib::utc(2020, 1, 2, 3, 4, 5)),
                  t(""),
                  i(0),
                  i(0),
                  e("kMat")}));
        // Atomic has no play date, skip date or cloud status in the library's setup. Such values
        // read as missing, not as zero or empty text.
        row("missing dates and status", {},
            BS::lines({QStringLiteral("tell application \"Music\""),
                       QStringLiteral("    set t to ") + BS::trackSpecifier(Lib::atomic),
                       QStringLiteral("    return {played date of t, skipped date of t, cloud status of t}"),
                       QStringLiteral("end tell")}),
            list({missing(), missing(), missing()}));
        // The statements refer to the song as t, a name that songStatements has to provide in the
        // script around them. The probe reads nine of the properties back by track id, in a
        // different script, to show that they were stored.
        row("song statements", {},
            BS::songStatements(Lib::ceremony,
                               {QStringLiteral("set name of t to ") + BS::quoted(QStringLiteral("Ceremony \"Live\"")),
                                QStringLiteral("set album artist of t to \"Joy Division\""),
                                QStringLiteral("set composer of t to \"Curtis\""),
                                QStringLiteral("set year of t to 1980"), QStringLiteral("set track number of t to 1"),
                                QStringLiteral("set track count of t to 2"),
                                QStringLiteral("set disc number of t to 1"), QStringLiteral("set disc count of t to 1"),
                                QStringLiteral("set bpm of t to 0"), QStringLiteral("set favorited of t to true"),
                                QStringLiteral("set disliked of t to false"),
                                QStringLiteral("set comment of t to ") + BS::quoted(QStringLiteral("Studio take"))}),
            t("Studio take"), // a script answers the value of its last statement
            tell
                + QStringLiteral("tell track id 102 of library playlist 1 of source 1 to return {name, album artist, "
                                 "composer, year, track number, track count, disc count, favorited, comment}"),
            list({t("Ceremony \"Live\""), t("Joy Division"), t("Curtis"), i(1980), i(1), i(2), i(1), b(true),
                  t("Studio take")}));

        // ---- Transport
        row("position while stopped", {}, BS::position(), list({i(0), i(0), b(false)}));
        // The delay moves the virtual clock, so the position is exactly 1.5 and can be compared
        // without a tolerance. The reply holds position, duration and whether the player is
        // playing.
        row("position while playing", {playDiscover() + QStringLiteral("\ndelay 1.5")}, BS::position(),
            list({r(1.5), r(180.0), b(true)}));
        // The pause comes in a second script after 2 seconds of playing; the position stays at 2.0
        // and the flag turns false.
        row("position while paused", {playDiscover() + QStringLiteral("\ndelay 2"), tell + QStringLiteral("pause")}, BS::position(),
            list({r(2.0), r(180.0), b(false)}));
        row("artwork by persistent ID", {}, BS::artworkByPersistentID(Lib::atomic), D::data(Lib::cover));
        // A song without artwork and a song that does not exist both answer a missing value, so
        // the caller cannot tell them apart by the reply.
        row("artwork of a song without one", {}, BS::artworkByPersistentID(Lib::blueMonday), missing());
        row("artwork of an unknown persistent ID", {}, BS::artworkByPersistentID(QStringLiteral("0123456789ABCDEF")),
            missing());
        row("artwork by track id", {}, BS::artworkByDatabaseID(104), D::data(Lib::cover));
        row("artwork of an unknown track id", {}, BS::artworkByDatabaseID(812), missing());
        // Track 201 exists in the model but is not a library item, so the lookup by track id does
        // not reach it.
        row("artwork of a song only in a playlist", {}, BS::artworkByDatabaseID(201), missing());
        // Play-pause has to start playback even when no song was loaded. The probe asks for the
        // state alone and leaves open which song was picked.
        row("play-pause from stopped plays", {}, BS::playPause(), none(),
            tell + QStringLiteral("return player state as text"), t("playing"));
        // No delay was run, so no virtual time has passed and the position is still 0.0.
        row("play-pause pauses", {playDiscover()}, BS::playPause(), none(), playerSummary(),
            list({t("paused"), t(Lib::streamed), r(0.0)}));
        // The playlist holds 201 and then 104, so the step from the streamed song leads to Atomic.
        row("next track", {playDiscover()}, BS::nextTrack(), none(), playerSummary(),
            list({t("playing"), t(Lib::atomic), r(0.0)}));
        // The second setup step moves on to Atomic first, so that there is a song to go back to.
        row("previous track", {playDiscover(), BS::nextTrack()}, BS::previousTrack(), none(), playerSummary(),
            list({t("playing"), t(Lib::streamed), r(0.0)}));
        row("seek", {playDiscover()}, BS::seek(61.5), r(61.5), playerSummary(),
            list({t("playing"), t(Lib::streamed), r(61.5)}));
        // The song has played for 3 seconds when the seek comes, so the reply 0.0 shows both that
        // it moved and that -3 was limited to the start.
        row("seek below zero", {playDiscover() + QStringLiteral("\ndelay 3")}, BS::seek(-3), r(0.0), playerSummary(),
            list({t("playing"), t(Lib::streamed), r(0.0)}));
        // The difference is 101, the track id of Blue Monday; with a track id given, the
        // persistent ID may be empty.
        row("reveal by track id", {}, BS::reveal(812 - 711, {}), none());
        // A track id of 0 makes the script fall back on the persistent ID.
        row("reveal by persistent ID", {}, BS::reveal(0, Lib::atomic), none());

        // ---- Twin playlists
        row("ensure twins", {}, BS::ensureTwins(), none(), playlistNames(),
            texts({QStringLiteral("Tavorin Discover"), QStringLiteral("Tavorin 1"), QStringLiteral("Tavorin 2")}));
        // Running it a second time must neither add another pair nor empty a twin. Twins are
        // counted from 0 in the calls, so fillTwin(0, …) fills "Tavorin 1" and the count stays at
        // 1.
        row("ensure twins leaves existing ones alone", {BS::ensureTwins(), BS::fillTwin(0, {{Lib::atomic, 104, {}}})},
            BS::ensureTwins(), none(),
            tell + QStringLiteral("return {name of every user playlist of source 1, count of tracks of ")
                + BS::twinReference(0) + u'}',
            list({texts({QStringLiteral("Tavorin Discover"), QStringLiteral("Tavorin 1"), QStringLiteral("Tavorin 2")}),
                  i(1)}));
        // Each entry gives a persistent ID, a track id (0 if unknown) and the playlist to take the
        // song from, if any. The rows cover a library song with both IDs, one with the persistent
        // ID alone, one reachable only through a playlist, and a library song that also names a
        // playlist. The twin must keep this order.
        row("fill a twin three ways", {BS::ensureTwins()},
            BS::fillTwin(1,
                         {{Lib::shortOne, 106, {}},
                          {Lib::blueMonday, 0, {}},
                          {Lib::streamed, 201, QStringLiteral("Tavorin Discover")},
                          {Lib::atomic, 104, QStringLiteral("Tavorin Discover")}}),
            none(), BS::twinPersistentIDs(1), texts({Lib::shortOne, Lib::blueMonday, Lib::streamed, Lib::atomic}));
        // Filling replaces the contents, so an empty request leaves an empty twin. Reading it then
        // answers an empty list, not an error.
        row("fill a twin with nothing empties it", {BS::ensureTwins(), BS::fillTwin(0, {{Lib::atomic, 104, {}}})},
            BS::fillTwin(0, {}), none(), BS::twinPersistentIDs(0), list());
        // Four entries fail in different ways: a deleted song by track id and by persistent ID, an
        // unknown ID in an existing playlist, and a song whose named playlist is gone. Atomic is
        // still in the library, yet it is not copied from there. The last entry must arrive all
        // the same, so one failure does not end the fill.
        row("fill skips what cannot be copied", {BS::ensureTwins(), BS::deleteTracks({Lib::ceremony})},
            BS::fillTwin(0,
                         {{Lib::blueMonday, 101, {}},
                          {Lib::ceremony, 102, {}},
                          {Lib::ceremony, 0, {}},
                          {QStringLiteral("0123456789ABCDEF"), 0, QStringLiteral("Tavorin Discover")},
                          {Lib::atomic, 0, QStringLiteral("Gone Playlist")},
                          {Lib::heartOfGlass, 103, {}}}),
            none(), BS::twinPersistentIDs(0), texts({Lib::blueMonday, Lib::heartOfGlass}));
        // The first value is the number of the twin that is playing, counted from 1, with 0 for
        // none.
        row("twin state while stopped", {BS::ensureTwins()}, BS::twinState(),
            list({i(0), t(""), i(0), i(0), t("stopped"), b(false)}));
        // Shuffle is turned on after playTwin because that script turns it off. playTwin(1) is
        // reported as 2, since the call counts from 0 and the reply from 1.
        row("twin state while a twin plays",
            {BS::ensureTwins(), BS::fillTwin(1, {{Lib::atomic, 104, {}}, {Lib::blueMonday, 101, {}}}),
             BS::playTwin(1) + QStringLiteral("\ntell application \"Music\" to set shuffle enabled to true")},
            BS::twinState(), list({i(2), t(Lib::atomic), r(0.5), r(280.0), t("playing"), b(true)}));
        // A song played from the library still gives its ID, times and state, but the twin number
        // is 0.
        row("twin state while the library plays",
            {BS::ensureTwins(), tell + QStringLiteral("play track id 102 of library playlist 1 of source 1")},
            BS::twinState(), list({i(0), t(Lib::ceremony), r(0.0), r(263.1), t("playing"), b(false)}));
        // The second twin is playing, but with the first one deleted the number falls back to 0
        // while the rest of the reply is still filled in.
        row("twin state without twin 1 stops comparing",
            {BS::ensureTwins(), BS::fillTwin(1, {{Lib::atomic, 104, {}}}), BS::playTwin(1),
             tell + QStringLiteral("delete user playlist \"Tavorin 1\" of source 1")},
            BS::twinState(), list({i(0), t(Lib::atomic), r(0.5), r(280.0), t("playing"), b(false)}));
        // The reply is the shuffle setting after the change, so false confirms that it is off
        // before the song order matters.
        row("play a twin turns shuffle off",
            {BS::ensureTwins(), BS::fillTwin(0, {{Lib::ceremony, 102, {}}}),
             tell + QStringLiteral("set shuffle enabled to true")},
            BS::playTwin(0), b(false),
            tell + QStringLiteral("return {shuffle enabled, name of current playlist, player position}"),
            list({b(false), t("Tavorin 1"), r(0.5)}));
        // Answers one Boolean for each name asked about, in the order of the question and not that
        // of the player. The quoted name makes sure that such text does not break the script.
        row("existing playlists", {BS::ensureTwins()},
            BS::existingPlaylists(
                {QStringLiteral("Tavorin 2"), QStringLiteral("Nope \"quoted\""), QStringLiteral("Tavorin Discover")}),
            booleans({false, true, true}));
        // This row and the next one fix the limit: 4 counts as low and is raised to 65, while 5 is
        // left as it is. The reply says whether the volume was changed.
        row("volume restored when low", {tell + QStringLiteral("set sound volume to 4")}, BS::restoreVolumeIfLow(65),
            b(true), tell + QStringLiteral("return sound volume"), i(65));
        row("volume left alone at 5", {tell + QStringLiteral("set sound volume to 5")}, BS::restoreVolumeIfLow(65),
            b(false), tell + QStringLiteral("return sound volume"), i(5));

        // ---- Sound check
        row("sound check while stopped", {}, BS::soundCheckProbe(),
            list({t("stopped"), t(""), missing(), missing(), i(100), b(false), texts({QStringLiteral("Computer")}),
                  b(true)}));
        // While playing, the third and fourth values are 0.0 and 1.2, where the stopped player in
        // the row above gives missing values for both. The sixth value follows the mute setting
        // made in the setup.
        row("sound check while playing", {playDiscover(), tell + QStringLiteral("set mute to true")},
            BS::soundCheckProbe(),
            list({t("playing"), t("Streamed Song"), r(0.0), r(1.2), i(100), b(true),
                  texts({QStringLiteral("Computer")}), b(true)}));
        // Starts muted and at volume 2, so the probe can show that both were put right and that
        // playback goes on. The second setup step holds two statements, each with its own tell.
        row("sound check fix",
            {playDiscover(),
             tell + QStringLiteral("set mute to true\ntell application \"Music\" to set sound volume to 2")},
            BS::soundCheckFix(true, 65, true, true), none(),
            tell
                + QStringLiteral("return {mute, sound volume, player state as text, name of every AirPlay device whose "
                                 "selected is true}"),
            list({b(false), i(65), t("playing"), texts({QStringLiteral("Computer")})}));
        // With every flag false and no volume given the script still has to run without an error,
        // even on a stopped player.
        row("sound check fix with nothing to do", {}, BS::soundCheckFix(false, std::nullopt, false, false), none());

        // ---- Now playing, backup
        row("now playing while stopped", {}, BS::nowPlaying(), list());
        // A paused song is still reported, with its state as the last value. Atomic has no album,
        // which gives the empty text before it.
        row("now playing while paused", {playDiscover(), BS::nextTrack(), tell + QStringLiteral("pause")},
            BS::nowPlaying(),
            texts({Lib::atomic, QStringLiteral("Atomic"), QStringLiteral("Blondie"), QString(),
                   QStringLiteral("paused")}));
        // The columns are parallel: position n in each of the eight lists belongs to the same
        // song. After ID, name and artist they follow the liveStates order.
        row("backup read", {}, BS::backupRead(),
            list({texts({Lib::blueMonday, Lib::ceremony, Lib::heartOfGlass, Lib::atomic, Lib::video, Lib::shortOne}),
                  texts({QStringLiteral("Blue Monday"), QStringLiteral("Ceremony"), QStringLiteral("Heart of Glass"),
                         QStringLiteral("Atomic"), QStringLiteral("Video Killed the Radio Star"),
                         QStringLiteral("Short One")}),
                  texts({QStringLiteral("New Order"), QStringLiteral("New Order"), QStringLiteral("Blondie"),
                         QStringLiteral("Blondie"), QStringLiteral("The Buggles"), QStringLiteral("Tester")}),
                  list({i(80), i(60), i(0), i(0), i(0), i(0)}),
                  list({e("kRtU"), e("kRtC"), e("kRtU"), e("kRtU"), e("kRtU"), e("kRtU")}),
                  booleans({true, false, false, false, false, false}),
                  booleans({false, false, true, false, false, false}),
                  texts({QStringLiteral("Great [tags: +Pop; ~Synthpop;]"), {}, {}, {}, {}, {}})}));

        // ---- Guru Discover
        row("library check", {},
            BS::guruIDsInLibrary({Lib::atomic, Lib::streamed, QStringLiteral("FFFFFFFFFFFFFFFF"), Lib::atomic}),
            texts({Lib::atomic, Lib::atomic}));
        // Reads the playlist's own entries, so the streamed song is included although the library
        // does not have it. Neither song has an album, hence the two empty texts.
        row("discover playlist read", {}, BS::guruPlaylistTracks(QStringLiteral("Tavorin Discover")),
            list({texts({Lib::streamed, Lib::atomic}),
                  texts({QStringLiteral("Streamed Song"), QStringLiteral("Atomic")}),
                  texts({QStringLiteral("Someone New"), QStringLiteral("Blondie")}), texts({QString(), QString()}),
                  list({r(180.0), r(280.0)})}));
        // A playlist that does not exist gives one empty list, not five empty columns.
        row("discover playlist read of a missing playlist", {}, BS::guruPlaylistTracks(QStringLiteral("Nope")), list());
        row("discover playlist count", {}, BS::guruPlaylistCount(QStringLiteral("Tavorin Discover")), i(2));
        // The count of a missing playlist is 0, the same as for an empty one.
        row("discover playlist count of a missing playlist", {}, BS::guruPlaylistCount(QStringLiteral("Nope")), i(0));
        // The playlist named in the argument takes over the plain name "Tavorin Discover". The
        // former holder of that name and the 09:00 one are gone afterwards, while "Other" stays.
        row("discover tidy",
            {tell + QStringLiteral("make new user playlist with properties {name:\"Tavorin Discover 10:15\"}"),
             tell + QStringLiteral("make new user playlist with properties {name:\"Tavorin Discover 09:00\"}"),
             tell + QStringLiteral("make new user playlist with properties {name:\"Other\"}")},
            BS::guruTidy(QStringLiteral("Tavorin Discover 10:15")), t("Tavorin Discover"), playlistNames(),
            texts({QStringLiteral("Tavorin Discover"), QStringLiteral("Other")}));
        // Playlists are matched by how their names begin, so "Tavorin Nextdoor" goes together with
        // the 10:00 one. Only the name passed in is kept, and "Tavorin Discover" does not match.
        row("play next tidy",
            {tell + QStringLiteral("make new user playlist with properties {name:\"Tavorin Next 10:00\"}"),
             tell + QStringLiteral("make new user playlist with properties {name:\"Tavorin Next 11:00\"}"),
             tell + QStringLiteral("make new user playlist with properties {name:\"Tavorin Nextdoor\"}")},
            BS::guruNextTidy({QStringLiteral("Tavorin Next 11:00")}), none(), playlistNames(),
            texts({QStringLiteral("Tavorin Discover"), QStringLiteral("Tavorin Next 11:00")}));
        // An empty list of names to keep is valid and removes every match.
        row("play next tidy keeping nothing",
            {tell + QStringLiteral("make new user playlist with properties {name:\"Tavorin Next 10:00\"}")},
            BS::guruNextTidy({}), none(), playlistNames(), texts({QStringLiteral("Tavorin Discover")}));
        // The reply tells the caller whether something was playing, and so whether there is
        // anything to resume; the next row has false for a stopped player.
        row("preview pause while playing", {playDiscover()}, BS::previewPause(), b(true),
            tell + QStringLiteral("return player state as text"), t("paused"));
        row("preview pause while stopped", {}, BS::previewPause(), b(false));
        // Resuming must continue with the same song at the same position, not start the playlist
        // again.
        row("preview resume", {playDiscover(), BS::previewPause()}, BS::previewResume(), none(), playerSummary(),
            list({t("playing"), t(Lib::streamed), r(0.0)}));

        // ---- Album info
        row("album edit", {},
            BS::albumChanges({{101, Lib::blueMonday}, {0, Lib::ceremony}}, QStringLiteral("Best \"Of\""), std::nullopt,
                             1984),
            i(1984),
            tell
                + QStringLiteral("tell library playlist 1 of source 1 to return {album of every track whose artist is "
                                 "\"New Order\", "
                                 "year of every track whose artist is \"New Order\", genre of track id 101}"),
            list({texts({QStringLiteral("Best \"Of\""), QStringLiteral("Best \"Of\"")}), list({i(1984), i(1984)}),
                  t("Synthpop")}));
        // An absent value leaves that property alone, while a year of 0 is a value and is written.
        // The reply 0 is the year after the edit, and the album stays empty because none was
        // passed.
        row("album edit removing the year", {},
            BS::albumChanges({{104, Lib::atomic}}, std::nullopt, QStringLiteral("New Wave"), 0), i(0),
            tell + QStringLiteral("tell track id 104 of library playlist 1 of source 1 to return {year, genre, album}"),
            list({i(0), t("New Wave"), t("")}));
    }

    // Plays one row: the setup steps, then the script whose reply is compared, then the probe that
    // reads what the script left in the player. All of them run in the same Fixture, so later
    // scripts see what earlier ones changed.
    void scripts()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, script);
        QFETCH(D, expected);
        QFETCH(QString, probe);
        QFETCH(D, probed);

        Fixture f;
        // A failing setup step ends the test here with the script in the message. Otherwise the
        // main script would run against the wrong state and give a misleading difference.
        for (const QString &step : std::as_const(setup)) {
            const ScriptResult result = f.run(step);
            QVERIFY2(result.has_value(), QByteArray(describe(result) + "\nin setup:\n" + step.toUtf8()).constData());
        }
        const ScriptResult result = f.run(script);
        QVERIFY2(result.has_value(), describe(result).constData());
        QCOMPARE(*result, expected);
        // For a row without a probe the reply alone is checked.
        if (!probe.isEmpty()) {
            const ScriptResult after = f.run(probe);
            QVERIFY2(after.has_value(), describe(after).constData());
            QCOMPARE(*after, probed);
        }
    }

    // The full library read: 23 parallel columns, one row per library item (a song only
    // reachable through a playlist is not one), every value in the type its reader expects.
    void libraryReadOf23Columns()
    {
        Fixture f;
        const ScriptResult result = f.run(BS::libraryRead());
        QVERIFY2(result.has_value(), describe(result).constData());
        QCOMPARE(result->numberOfItems(), 23);
        // All columns must be equally long, because a song is put together from the same index in
        // each. A single skipped value would shift every song after it.
        for (qsizetype column = 1; column <= 23; ++column)
            QCOMPARE(result->descriptorAtIndex(column)->numberOfItems(), 6);
        // Turns the columns back into one song. Both indexes count from 1: the outer picks the
        // column, the inner one the song.
        const auto row = [&](qsizetype index) {
            QList<D> values;
            for (qsizetype column = 1; column <= 23; ++column)
                values.append(*result->descriptorAtIndex(column)->descriptorAtIndex(index));
            return list(values);
        };
        // Blue Monday has nearly every property set, so most columns are checked with a real
        // value; its skip date is the one that is missing.
        QCOMPARE(row(1),
                 list({t(Lib::blueMonday),
                       t("Blue Monday"),
                       t("New Order"),
                       t("New Order"),
                       t("Power, Corruption & Lies"),
                       t("Synthpop"),
                       i(1983),
                       i(80),
                       e("kRtU"),
                       t("Great [tags: +Pop; ~Synthpop;]"),
                       date(Lib::utc(2020, 1, 2, 3, 4, 5)),
                       i(1),
                       i(3),
                       r(448.5),
                       b(true),
                       e("kMat"),
                       e("kMdS"),
                       i(101),
                       b(true),
                       b(false),
                       b(false),
                       date(Lib::utc(2024, 5, 1)),
                       missing()}));
        // The third song covers what the first leaves out: disliked, a compilation, another cloud
        // status, a skip date, and empty or zero values for text and numbers that were not set.
        QCOMPARE(row(3),
                 list({t(Lib::heartOfGlass),
                       t("Heart of Glass"),
                       t("Blondie"),
                       t(""),
                       t(""),
                       t(""),
                       i(0),
                       i(0),
                       e("kRtU"),
                       t(""),
                       date(Lib::utc(2020, 1, 2, 3, 4, 5)),
                       i(0),
                       i(0),
                       r(250.0),
                       b(true),
                       e("kErr"),
                       e("kMdS"),
                       i(103),
                       b(false),
                       b(true),
                       b(true),
                       date(Lib::utc(2024, 5, 1)),
                       date(Lib::utc(2024, 6, 1))}));
        // These check values that neither of the two rows above contains: a computed rating kind
        // in column 9, a missing cloud status in column 16 and the music video's kind in column
        // 17.
        QCOMPARE(*result->descriptorAtIndex(9)->descriptorAtIndex(2), e("kRtC"));
        QCOMPARE(*result->descriptorAtIndex(16)->descriptorAtIndex(4), missing());
        QCOMPARE(*result->descriptorAtIndex(17)->descriptorAtIndex(5), e("kVdV"));
        QCOMPARE(*result->descriptorAtIndex(18), list({i(101), i(102), i(103), i(104), i(105), i(106)}));

        // An empty library gives 23 empty columns.
        QVERIFY(f.run(tell + QStringLiteral("delete every track of library playlist 1 of source 1")));
        const ScriptResult empty = f.run(BS::libraryRead());
        QVERIFY2(empty.has_value(), describe(empty).constData());
        // The reader relies on the number of columns, so the reply must be 23 empty lists and not
        // one. The parentheses matter here: this constructor makes 23 copies of the one value.
        QCOMPARE(*empty, list(QList<D>(23, list())));
    }

    // The read of one song by its persistent ID: the same 23 columns, filtered.
    void whoseReadByPersistentID_data()
    {
        QTest::addColumn<QString>("argument");
        // The ID the reply should contain, in its stored form; empty means that no song is
        // expected.
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("mediaKind");
        QTest::newRow("upper case") << Lib::ceremony << Lib::ceremony << QStringLiteral("kMdS");
        QTest::newRow("lower case") << Lib::atomic.toLower() << Lib::atomic << QStringLiteral("kMdS");
        // Without its blanks and dashes this is A000000000000003, so the script has to clean the
        // argument before comparing.
        QTest::newRow("spaces and dashes")
            << QStringLiteral(" A000-0000 0000-0003 ") << Lib::heartOfGlass << QStringLiteral("kMdS");
        QTest::newRow("a music video") << Lib::video << Lib::video << QStringLiteral("kVdV");
        QTest::newRow("unknown") << QStringLiteral("0123456789ABCDEF") << QString() << QString();
        QTest::newRow("only in a playlist") << Lib::streamed << QString() << QString();
        // Nothing in this text is a hexadecimal digit. The read must still succeed and find no
        // song, instead of failing or returning the whole library.
        QTest::newRow("no digits at all") << QStringLiteral("xyz") << QString() << QString();
    }
    void whoseReadByPersistentID()
    {
        QFETCH(QString, argument);
        QFETCH(QString, found);
        QFETCH(QString, mediaKind);
        Fixture f;
        const ScriptResult result = f.run(BS::trackByPersistentID(argument));
        QVERIFY2(result.has_value(), describe(result).constData());
        QCOMPARE(result->numberOfItems(), 23);
        // Without a match the 23 columns are still there, each with no items.
        const qsizetype rows = found.isEmpty() ? 0 : 1;
        for (qsizetype column = 1; column <= 23; ++column)
            QCOMPARE(result->descriptorAtIndex(column)->numberOfItems(), rows);
        // The item checks need this guard, since an empty column has no first item to dereference.
        if (rows == 1) {
            QCOMPARE(*result->descriptorAtIndex(1)->descriptorAtIndex(1), t(found));
            QCOMPARE(*result->descriptorAtIndex(17)->descriptorAtIndex(1), D::enumerated(D::fourCharCode(mediaKind)));
        }
    }

    // Of two songs with the same name and artist the one added last is found.
    void findPicksTheNewest()
    {
        Fixture f;
        QVERIFY(f.run(playDiscover()));
        QVERIFY(f.run(BS::duplicateCurrentTrack()));
        // Moves the clock on by a minute so that the second copy gets a later date added. Without
        // it the two would tie, and a tie goes to the earlier song.
        f.clock.advance(60'000);
        QVERIFY(f.run(BS::duplicateCurrentTrack()));
        // New songs are added at the end of the library, so its last track is the copy made
        // second.
        const ScriptResult newest
            = f.run(tell + QStringLiteral("return persistent ID of last track of library playlist 1 of source 1"));
        QVERIFY2(newest.has_value(), describe(newest).constData());
        // Six songs at the start plus two copies make 8. If the script fails, value_or gives an
        // empty descriptor, which makes the comparison fail instead of reading a result that is
        // not there.
        QCOMPARE(f.run(libraryCount()).value_or(D()), i(8));
        const ScriptResult found
            = f.run(BS::findPersistentID(QStringLiteral("Streamed Song"), QStringLiteral("Someone New")));
        QVERIFY2(found.has_value(), describe(found).constData());
        QCOMPARE(*found, *newest);
        // The library copy has a persistent ID of its own, different from that of the playlist
        // entry it was made from.
        QVERIFY(found->stringValue() != Lib::streamed);
    }

    // The fade-and-switch script in virtual time: the volume at every delay, what the
    // script answers, and how long it held the player.
    void switchWithFade_data()
    {
        QTest::addColumn<int>("startVolume");
        // Takes effect only when the starting volume is below 5; the other rows pass 80 and must
        // never reach it.
        QTest::addColumn<int>("remembered");
        QTest::addColumn<double>("fade");
        QTest::addColumn<QString>("twin"); // "songs", "one second" or "missing"
        QTest::addColumn<QList<int>>("volumes");
        QTest::addColumn<D>("expected");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<qint64>("elapsedMs");
        // Ten equal steps down from 70, 7 apart, ending in silence.
        const QList<int> fadeOut{63, 56, 49, 42, 35, 28, 21, 14, 7, 0};
        // Two readings at silence while the twins are exchanged, then five steps of 14 up to 70
        // and one more reading at the full volume.
        const QList<int> fadeIn{0, 0, 14, 28, 42, 56, 70, 70};
        // The fade out takes the 2000 ms asked for and the rest of the script 1600 ms, together
        // 3600. The reply begins with the volume found and the volume restored.
        QTest::newRow("fade of 2 s") << 70 << 80 << 2.0 << QStringLiteral("songs") << fadeOut + fadeIn
                                     << list({i(70), i(70), b(true), b(false)}) << 0 << qint64(3600);
        // A volume of 3 is taken as turned down by accident: the fade starts from 70, so its first
        // reading is 63, and ends at 70. The reply still gives the 3 that was found.
        QTest::newRow("near silence climbs to the remembered volume")
            << 3 << 70 << 2.0 << QStringLiteral("songs") << fadeOut + fadeIn << list({i(3), i(70), b(true), b(false)})
            << 0 << qint64(3600);
        // No steps down are heard and no time is spent on them, which leaves the 1600 ms of the
        // remaining script.
        QTest::newRow("fade of 0 drops at once") << 70 << 80 << 0.0 << QStringLiteral("songs") << fadeIn
                                                 << list({i(70), i(70), b(true), b(false)}) << 0 << qint64(1600);
        // Steps are computed from 33 and rounded one by one, so errors do not add up: 29.7 gives
        // 30, 26.4 gives 26, 16.5 gives 16. Going up in fifths, 6.6 gives 7. The time is 500 +
        // 1600 ms.
        QTest::newRow("odd volume rounds each step")
            << 33 << 80 << 0.5 << QStringLiteral("songs")
            << QList<int>{30, 26, 23, 20, 16, 13, 10, 7, 3, 0, 0, 0, 7, 13, 20, 26, 33, 33}
            << list({i(33), i(33), b(true), b(false)}) << 0 << qint64(2100);
        // The song lasts 1 second and is over before the fade in is. The script then starts the
        // twin again, which costs one more reading and 500 ms, and the last value of the reply
        // turns true.
        QTest::newRow("restart when the twin ended")
            << 70 << 80 << 2.0 << QStringLiteral("one second") << fadeOut + fadeIn + QList<int>{70}
            << list({i(70), i(70), b(true), b(true)}) << 0 << qint64(4100);
        // The fade out has already reached 0 when the twin turns out to be missing. The script
        // must bring the volume back to 70 before it reports the error, or the player would stay
        // silent.
        QTest::newRow("missing twin fails after the volume is back")
            << 70 << 80 << 2.0 << QStringLiteral("missing") << fadeOut + QList<int>{0, 70} << D() << -1728
            << qint64(2450);
    }
    // Sets up the old playback and the twin to switch to, records the volume whenever virtual time
    // moves, runs the switch, and then compares the recording, the time taken and the reply. The
    // recording is connected after the setup, so that only the switch itself is heard.
    void switchWithFade()
    {
        QFETCH(int, startVolume);
        QFETCH(int, remembered);
        QFETCH(double, fade);
        QFETCH(QString, twin);
        QFETCH(QList<int>, volumes);
        QFETCH(D, expected);
        QFETCH(int, errorNumber);
        QFETCH(qint64, elapsedMs);

        Fixture f;
        QVERIFY(f.run(BS::ensureTwins()));
        if (twin == u"one second") {
            // Added straight to the model, because the shared library has no song this short; its
            // shortest lasts 2 seconds.
            MusicTrack oneSecond = Lib::song(QStringLiteral("C000000000000001"), 301, QStringLiteral("Blip"),
                                             QStringLiteral("Tester"), 1.0);
            f.standIn.model().addTrack(oneSecond);
            QVERIFY(f.run(BS::fillTwin(1, {{oneSecond.persistentID, 301, {}}})));
        } else if (twin == u"songs") {
            QVERIFY(f.run(BS::fillTwin(1, {{Lib::atomic, 104, {}}, {Lib::blueMonday, 101, {}}})));
        } else {
            // The call uses index 1 for the second twin, whose playlist is "Tavorin 2".
            QVERIFY(f.run(tell + QStringLiteral("delete user playlist \"Tavorin 2\" of source 1")));
        }
        QVERIFY(f.run(playDiscover()));
        // Shuffle is turned on so that the check at the end can show that the switch turned it
        // off.
        QVERIFY(f.run(tell + QStringLiteral("set shuffle enabled to true")));
        QVERIFY(f.run(tell + QStringLiteral("set sound volume to %1").arg(startVolume)));

        QList<int> heard;
        const qint64 start = f.clock.monotonicMs();
        qint64 last = start;
        // The clock reports each advance, and the volume at that moment is what was heard up to
        // there. Reports that repeat the same time are ignored, as they would put extra readings
        // in the list.
        connect(&f.clock, &Clock::advanced, this, [&](qint64 now) {
            if (now == last)
                return;
            last = now;
            heard.append(f.standIn.withModel([](PlayerModel &m) { return m.soundVolume(); }));
        });
        const ScriptResult result = f.run(BS::switchTwin(1, fade, remembered));
        // Comes before the check for an error, so the row with the missing twin has its volumes
        // and time compared too.
        QCOMPARE(heard, volumes);
        QCOMPARE(f.clock.monotonicMs() - start, elapsedMs);
        if (errorNumber != 0) {
            QVERIFY(!result);
            QCOMPARE(result.error().number, errorNumber);
            // The same limit as in restoreVolumeIfLow applies: below 5 the remembered volume comes
            // back, otherwise the one at the start.
            QCOMPARE(f.run(tell + QStringLiteral("return sound volume")).value_or(D()),
                     i(startVolume < 5 ? remembered : startVolume));
            return;
        }
        QVERIFY2(result.has_value(), describe(result).constData());
        QCOMPARE(*result, expected);
        const ScriptResult state = f.run(BS::twinState());
        QVERIFY2(state.has_value(), describe(state).constData());
        // The reply's twin number counts from 1, so 2 stands for the index 1 that was switched to.
        QCOMPARE(*state->descriptorAtIndex(1), i(2));
        QCOMPARE(*state->descriptorAtIndex(6), b(false));
    }

    // Failures carry the player's numbers, so that the app's messages are the real ones.
    void errors_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("number");
        QTest::newRow("song details of an unknown song")
            << BS::songDetails(QStringLiteral("0123456789ABCDEF")) << -1728;
        QTest::newRow("comment of an unknown song") << BS::readComment(QStringLiteral("0123456789ABCDEF")) << -1728;
        QTest::newRow("rating of an unknown song") << BS::setRating(QStringLiteral("0123456789ABCDEF"), 60) << -1728;
        QTest::newRow("reveal of an unknown track id") << BS::reveal(999, {}) << -1728;
        QTest::newRow("playing song while stopped") << BS::currentNameAndArtist() << -1728;
        QTest::newRow("adding the playing song while stopped") << BS::duplicateCurrentTrack() << -1728;
        // No row here runs ensureTwins first, so this and the next two scripts meet a library
        // without twins.
        QTest::newRow("fill of a missing twin") << BS::fillTwin(0, {{Lib::atomic, 104, {}}}) << -1728;
        QTest::newRow("songs of a missing twin") << BS::twinPersistentIDs(1) << -1728;
        QTest::newRow("playing a missing twin") << BS::playTwin(0) << -1728;
        QTest::newRow("renaming a missing playlist") << BS::guruTidy(QStringLiteral("Tavorin Discover 12:00")) << -1728;
        // 101 exists and 999 does not, so the script changes one song before it fails. errors()
        // checks that this first change is kept.
        QTest::newRow("album edit stops at an unknown song")
            << BS::albumChanges({{101, Lib::blueMonday}, {999, {}}}, QStringLiteral("X"), std::nullopt, std::nullopt)
            << -1728;
        QTest::newRow("a read-only property")
            << BS::songStatements(Lib::atomic, {QStringLiteral("set persistent ID of t to \"0000000000000000\"")})
            << -10006;
        // The text cannot be turned into a number, which gives a different error from writing to a
        // property that cannot be changed.
        QTest::newRow("a number that is not one")
            << BS::songStatements(Lib::atomic, {QStringLiteral("set rating of t to \"lots\"")}) << -1700;
        // Without its last 8 characters the script is incomplete, and the failure is one of
        // syntax, not of a missing object.
        QTest::newRow("a script cut short") << BS::switchTwin(0, 2.0, 80).chopped(8) << -2741;
        QTest::newRow("an unbalanced quote") << BS::readComment(QStringLiteral("A000000000000001\"")) << -2741;
    }
    // Runs one script that has to fail in a fresh library and checks its number. The message must
    // not be empty either, since the app shows it.
    void errors()
    {
        QFETCH(QString, script);
        QFETCH(int, number);
        Fixture f;
        const ScriptResult result = f.run(script);
        QVERIFY2(!result.has_value(), describe(result).constData());
        QCOMPARE(result.error().number, number);
        QVERIFY(!result.error().message.isEmpty());
        // The album edit changed the songs before the one that failed.
        if (QByteArray(QTest::currentDataTag()).startsWith("album edit"))
            QCOMPARE(f.run(tell + QStringLiteral("return album of track id 101 of library playlist 1 of source 1"))
                         .value_or(D()),
                     t("X"));
    }

    void automationRefused()
    {
        Fixture f;
        f.standIn.setAutomationAllowed(false);
        const ScriptResult result = f.run(BS::nowPlaying());
        QVERIFY(!result);
        QCOMPARE(result.error().number, -1743);
        f.standIn.setAutomationAllowed(true);
        QVERIFY(f.run(BS::nowPlaying()));
    }
};

// Runs the tests with a core application and no GUI, so they need no display.
QTEST_GUILESS_MAIN(TestBridgeScripts)
#include "tst_bridgescripts.moc"
