// The words and numbers of the Discover window as tables: the seed line and top bar, the
// controls' labels, what fits in the results, the card parts, the footer's rules, the
// library notice, the save sheet's name rules and summary, and the breakdown.
#include "guru/discovertexts.h"

#include "serviceendpoints.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a seed for one table row. A seed without trackID stands for a song taken from the
// catalogue, and one without a year leaves the year out of the seed line, so rows pass these two
// only when the case depends on them.
GuruDiscover::Seed seed(const QString &title, const QString &artist, std::optional<int> year = std::nullopt,
                        std::optional<QString> trackID = std::nullopt)
{
    GuruDiscover::Seed s;
    s.title = title;
    s.artist = artist;
    s.year = year;
    s.trackID = std::move(trackID);
    return s;
}

// Builds a candidate whose title follows from its ID, so ID 1 gives "Song 1". Leaving out duration
// means the length is unknown, and leaving out libraryID means the song isn't owned; several tests
// below rest on that difference.
DiscoverCandidate pick(const QString &id, const QString &artist, std::optional<double> duration = std::nullopt,
                       std::optional<QString> libraryID = std::nullopt)
{
    CatalogCandidate song;
    song.id = id;
    song.title = u"Song "_s + id;
    song.artist = artist;
    song.duration = duration;
    // The source, the 0.5 and the reason "found" are the same for all picks. A test that looks at
    // reasons has to clear or replace them first, as cardParts does.
    DiscoverCandidate c(song, DiscoverSource::appleSimilar, 0.5, std::nullopt, u"found"_s);
    c.libraryID = std::move(libraryID);
    return c;
}

} // namespace

// QtTest runs each private slot as a test. A slot with a twin ending in _data runs once for each
// row of the twin's table, and QFETCH finds a column by its name and exact type, so a renamed or
// retyped column must change in both places. QCOMPARE and QVERIFY leave the function at the first
// failure, so later checks in that slot are then not reached.
class TestDiscoverTexts : public QObject
{
    Q_OBJECT
private slots:
    void seedLine_data()
    {
        // The cells must have exactly the column's type. QList{seed(...)} deduces
        // QList<GuruDiscover::Seed> from its element, while the row with no seeds has nothing to
        // deduce from and names the type in full.
        QTest::addColumn<QList<GuruDiscover::Seed>>("seeds");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("line");
        QTest::newRow("no seeds") << QList<GuruDiscover::Seed>() << u"Pick a song to start"_s
                                  << u"Right-click a song › Guru Discover…, or Use Playing Song."_s;
        QTest::newRow("one with a year") << QList{seed(u"Song"_s, u"Artist"_s, 1983)} << u"More like Song"_s
                                         << u"Artist · 1983"_s;
        // The first seed alone gives the headline and the artist, and the others are only counted:
        // three seeds give "+ 2 more". The second seed's 1990 must not show up in place of the
        // year the first one lacks.
        QTest::newRow("three, first without a year")
            << QList{seed(u"A"_s, u"Artist"_s), seed(u"B"_s, u"X"_s, 1990), seed(u"C"_s, u"Y"_s)} << u"More like A"_s
            << u"Artist + 2 more"_s;
        // The separator stays in front of the year even when the artist is empty, so the line
        // starts with a space and a dot.
        QTest::newRow("empty artist still shown") << QList{seed(u"S"_s, QString(), 2001)} << u"More like S"_s
                                                  << u" · 2001"_s;
    }
    void seedLine()
    {
        QFETCH(QList<GuruDiscover::Seed>, seeds);
        QFETCH(QString, headline);
        QFETCH(QString, line);
        QCOMPARE(DiscoverTexts::headline(seeds), headline);
        QCOMPARE(DiscoverTexts::seedLine(seeds), line);
    }

    void familiarity()
    {
        QCOMPARE(DiscoverTexts::familiarityDescription(DiscoverOptions::Familiarity::familiar),
                 u"Your songs and new ones by artists you know"_s);
        QCOMPARE(DiscoverTexts::familiarityDescription(DiscoverOptions::Familiarity::fresh),
                 u"From Apple Music, new artists only"_s);
    }

    void playingButton_data()
    {
        QTest::addColumn<std::optional<QString>>("playing");
        QTest::addColumn<QList<GuruDiscover::Seed>>("seeds");
        QTest::addColumn<bool>("shows");
        const QString a = u"00000000000000AA"_s;
        const QString b = u"00000000000000BB"_s;
        QTest::newRow("nothing playing") << std::optional<QString>() << QList<GuruDiscover::Seed>() << false;
        QTest::newRow("playing, no seeds") << std::optional(a) << QList<GuruDiscover::Seed>() << true;
        // The button would offer a song that already leads the seeds, so it hides. The match is
        // between the playing ID and the first seed's trackID.
        QTest::newRow("playing is the first seed") << std::optional(a) << QList{seed(u"A"_s, u"x"_s, {}, a)} << false;
        // This seed has no trackID, so it can't match the playing song even though the title
        // might, and the button shows.
        QTest::newRow("first seed from the catalogue") << std::optional(a) << QList{seed(u"A"_s, u"x"_s)} << true;
        // Only the first seed counts: the playing song is already among the seeds here, but in
        // second place, so the button still shows.
        QTest::newRow("playing the second seed")
            << std::optional(b) << QList{seed(u"A"_s, u"x"_s, {}, a), seed(u"B"_s, u"y"_s, {}, b)} << true;
    }
    void playingButton()
    {
        QFETCH(std::optional<QString>, playing);
        QFETCH(QList<GuruDiscover::Seed>, seeds);
        QFETCH(bool, shows);
        QCOMPARE(DiscoverTexts::showsPlayingButton(playing, seeds), shows);
    }

    void topBarVariant_data()
    {
        // A higher variant keeps more of the bar: 4 has everything, and each step down drops one
        // more part, in the order transport, title, playing button.
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("playingShown");
        QTest::addColumn<int>("variant");
        // Lights 60, badge 32, title 150, playing button 190.
        QTest::newRow("room for everything") << 1200.0 << true << 4;
        QTest::newRow("transport goes first") << 700.0 << true << 3;
        // With the widths used below, lights, badge, title and button add up to 432, which is over
        // 350. Without the title they need 282, so the button can stay at 350 but not at 250 in
        // the next row.
        QTest::newRow("then the title") << 350.0 << true << 2;
        QTest::newRow("then the playing button") << 250.0 << true << 1;
        // At 600 without the button the transport still fits, while at 700 with the 190 wide
        // button it had to go. The button's width may only be counted when it is shown.
        QTest::newRow("no playing button: transport fits earlier") << 600.0 << false << 4;
    }
    void topBarVariant()
    {
        QFETCH(double, width);
        QFETCH(bool, playingShown);
        QFETCH(int, variant);
        QCOMPARE(DiscoverTexts::topBarVariant(width, 60, 32, 150, 190, playingShown), variant);
    }

    void controlLabels_data()
    {
        // The labels are worked out while the table is built. That lets one table cover functions
        // with different arguments, and the test itself only compares two strings.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stars none") << DiscoverTexts::starsLabel(std::nullopt) << u"Any ★"_s;
        // Zero stars and no minimum read the same, so a control may hold either for "no limit".
        QTest::newRow("stars 0") << DiscoverTexts::starsLabel(0) << u"Any ★"_s;
        QTest::newRow("stars 3") << DiscoverTexts::starsLabel(3) << u"3★+"_s;
        QTest::newRow("era none") << DiscoverTexts::eraLabel(std::nullopt) << u"Any era"_s;
        QTest::newRow("era 10") << DiscoverTexts::eraLabel(10) << u"± 10 yrs"_s;
        // The first number is what fits in the window and the second is the fixed choice. When
        // filling, 40 is shown and 25 is ignored; in the next row the 50 is shown and the 40 is
        // ignored.
        QTest::newRow("length filled") << DiscoverTexts::lengthLabel(true, 40, 25) << u"Fill window (40)"_s;
        QTest::newRow("length fixed") << DiscoverTexts::lengthLabel(false, 40, 50) << u"50 songs"_s;
        // The count is held between 10 and 100: an unmeasured window with 0 reads 10, 140 reads
        // 100, and 36 passes through unchanged.
        QTest::newRow("fill, unmeasured") << DiscoverTexts::fillChoice(0) << u"Fill window (10)"_s;
        QTest::newRow("fill, too many") << DiscoverTexts::fillChoice(140) << u"Fill window (100)"_s;
        QTest::newRow("fill, fits") << DiscoverTexts::fillChoice(36) << u"Fill window (36)"_s;
    }
    void controlLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(label, expected);
    }

    void fitCount_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("count");
        // A size that has no area yet gives 0 rather than the minimum of one, so "not measured"
        // stays distinct from "very small". The fill label above turns that 0 into 10.
        QTest::newRow("unmeasured") << QSizeF(0, 0) << true << 0;
        QTest::newRow("no height") << QSizeF(1000, 0) << false << 0;
        QTest::newRow("1000x600 grid: 5 columns, 2 rows") << QSizeF(1000, 600) << true << 10;
        QTest::newRow("1000x600 list: 8 rows") << QSizeF(1000, 600) << false << 8;
        QTest::newRow("300x400 grid: one 230-point card") << QSizeF(300, 400) << true << 1;
        // One column remains at 350 points, and the 900 points of height hold two cards, hence 2.
        // Width limits the columns and height the rows, each on its own.
        QTest::newRow("narrower than two columns") << QSizeF(350, 900) << true << 2;
        // Once there is any real size, at least one row counts as fitting, even when 20 points are
        // less than a row needs.
        QTest::newRow("tiny list still one row") << QSizeF(200, 20) << false << 1;
    }
    void fitCount()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, grid);
        QFETCH(int, count);
        // The last two arguments are the same for all rows, so the expected counts depend only on
        // the size and the layout. Changing either number means working out the table again.
        QCOMPARE(DiscoverTexts::fitCount(size, grid, 92, 64), count);
    }

    void resultsState_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("working");
        QTest::addColumn<bool>("foundNothing");
        QTest::addColumn<bool>("hasSeed");
        QTest::addColumn<QString>("state");
        // The states are tried in order: a list first, then a running search, then an empty
        // result, and the intro when nothing else applies. Keeping the list in front means results
        // stay on screen while a new search runs.
        QTest::newRow("a list wins over a running search") << true << true << false << true << u"list"_s;
        QTest::newRow("first search") << false << true << false << true << u"working"_s;
        QTest::newRow("nothing found") << false << false << true << true << u"nothingFound"_s;
        // An empty result is only reported while there is a seed it belongs to. With the seed
        // gone, the view falls back to the intro.
        QTest::newRow("nothing found without a seed") << false << false << true << false << u"intro"_s;
        QTest::newRow("seed not searched yet") << false << false << false << true << u"intro"_s;
    }
    void resultsState()
    {
        QFETCH(bool, listed);
        QFETCH(bool, working);
        QFETCH(bool, foundNothing);
        QFETCH(bool, hasSeed);
        QFETCH(QString, state);
        QCOMPARE(DiscoverTexts::resultsState(listed, working, foundNothing, hasSeed), state);
    }

    void cardParts()
    {
        // One candidate is changed step by step through this test, so the order of the lines
        // matters: each expectation depends on the fields set or cleared above it.
        DiscoverCandidate c = pick(u"1"_s, u"Artist"_s);
        c.reasons.clear();
        QCOMPARE(DiscoverTexts::contextLine(c), QString());
        c.song.releaseYear = 1999;
        QCOMPARE(DiscoverTexts::contextLine(c), u"1999"_s);
        // Only the first reason reaches the context line. "Another" is there to show that later
        // ones are left out.
        c.reasons = {u"Similar to X"_s, u"Another"_s};
        QCOMPARE(DiscoverTexts::contextLine(c), u"1999 · Similar to X"_s);
        QCOMPARE(DiscoverTexts::rowDetail(c), u"Artist · 1999"_s);
        c.song.album = u"Album"_s;
        // With the year cleared, the album takes the place after the artist that the year had in
        // the check above.
        c.song.releaseYear.reset();
        QCOMPARE(DiscoverTexts::rowDetail(c), u"Artist · Album"_s);
        QCOMPARE(DiscoverTexts::ownedMark(c), QString());
        // Setting libraryID is what makes the card count as owned. The stars are added to the mark
        // only once libraryStars has a value.
        c.libraryID = u"00000000000000AA"_s;
        QCOMPARE(DiscoverTexts::ownedMark(c), u"In library"_s);
        c.libraryStars = 4;
        QCOMPARE(DiscoverTexts::ownedMark(c), u"In library · 4★"_s);
        // A rating of 0 means unrated here: the help then invites rating and tagging instead of
        // naming a number of stars.
        QCOMPARE(DiscoverTexts::libraryBadgeHelp(0), u"In your library: plays from your library, so you can rate and tag it"_s);
        QCOMPARE(DiscoverTexts::libraryBadgeHelp(4), u"In your library · your rating 4★: plays from your library"_s);
        QCOMPARE(DiscoverTexts::meterText(0.4), u"40%"_s);
        // The percentage is cut down, not rounded: 0.999 gives 99%, so a score just short of full
        // never reads as 100%.
        QCOMPARE(DiscoverTexts::meterText(0.999), u"99%"_s);
        QCOMPARE(DiscoverTexts::badgeHelp(DiscoverSource::seedArtist), u"Found by Artist"_s);
        // Only the start is compared, because the Last.fm help goes on after these words.
        QVERIFY(DiscoverTexts::badgeHelp(DiscoverSource::lastfm).startsWith(u"Found by Last.fm: click to open this song on "_s));
    }

    // Only an all-digit catalogue ID makes an https link to the web catalogue.
    void appleMusicLink_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link");
        QTest::newRow("catalogue ID") << u"1440857781"_s << u"https://music.apple.com/song/1440857781"_s;
        // A song known only from the library carries an ID with the lib: prefix. It has no page in
        // the web catalogue, so no link is made.
        QTest::newRow("library-only song") << u"lib:00000000000000AA"_s << QString();
        QTest::newRow("path in the ID") << u"123/../../evil"_s << QString();
        QTest::newRow("scheme in the ID") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("query in the ID") << u"12?x=1"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void appleMusicLink()
    {
        QFETCH(QString, id);
        QFETCH(QString, link);
        const auto url = DiscoverTexts::appleMusicLink(id);
        // The function returns an optional URL. A refused ID has no value and is compared as an
        // empty string, which is what the table holds for those rows.
        QCOMPARE(url ? url->toString() : QString(), link);
    }

    // Covers and clips come only from https, or from the loopback stand-in the app runs on.
    void mediaAddress_data()
    {
        QTest::addColumn<QString>("standIn");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << QString() << u"https://audio.example/p/1.m4a"_s << true;
        QTest::newRow("plain http") << QString() << u"http://audio.example/p/1.m4a"_s << false;
        // The address is the same as in the next row. What decides between them is whether the
        // environment variable names that server.
        QTest::newRow("loopback without a stand-in") << QString() << u"http://127.0.0.1:8080/catalog/preview/1.m4a"_s << false;
        QTest::newRow("the stand-in") << u"http://127.0.0.1:8080/"_s << u"http://127.0.0.1:8080/catalog/preview/1.m4a"_s << true;
        // The host matches but the port doesn't. Being on the loopback is not enough: the address
        // has to belong to the very server that was set.
        QTest::newRow("another loopback port") << u"http://127.0.0.1:8080/"_s << u"http://127.0.0.1:9999/x.m4a"_s << false;
        QTest::newRow("a file") << u"http://127.0.0.1:8080/"_s << u"file:///etc/passwd"_s << false;
        QTest::newRow("no scheme") << QString() << u"audio.example/p.m4a"_s << false;
    }
    void mediaAddress()
    {
        QFETCH(QString, standIn);
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        // The variable belongs to the whole process, so each row puts it into a known state before
        // the call. That also covers an earlier row that failed at its QCOMPARE and left before
        // its own cleanup. An empty cell removes the variable instead of setting it to an empty
        // value.
        if (standIn.isEmpty())
            qunsetenv(ServiceEndpoints::standInVariable);
        else
            qputenv(ServiceEndpoints::standInVariable, standIn.toUtf8());
        QCOMPARE(DiscoverTexts::mediaAddress(address).has_value(), allowed);
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    void footerRules()
    {
        // Only the trailing seconds go, and the text up to the ellipsis stays. That gives the same
        // text for each tick of the countdown, and a message without one comes back unchanged, as
        // the next check shows.
        QCOMPARE(DiscoverTexts::withoutCountdown(u"Waiting for iCloud to bring the playlist to Music… 12 s"_s),
                 u"Waiting for iCloud to bring the playlist to Music…"_s);
        QCOMPARE(DiscoverTexts::withoutCountdown(u"Saving the playlist…"_s), u"Saving the playlist…"_s);
        // The first list holds a song with a library ID, and the second adds one without. The
        // rules below differ exactly on that second song.
        const QList<DiscoverCandidate> owned{pick(u"1"_s, u"A"_s, {}, u"00000000000000AA"_s)};
        const QList<DiscoverCandidate> mixed{owned.first(), pick(u"2"_s, u"B"_s)};
        // The first argument has three states: unknown, yes and no. Only a definite no combined
        // with at least one song outside the library asks for Apple Music, so nothing is demanded
        // while the answer is still pending.
        QVERIFY(!DiscoverTexts::needsAppleMusic(std::nullopt, mixed)); // not known yet
        QVERIFY(!DiscoverTexts::needsAppleMusic(true, mixed));
        QVERIFY(!DiscoverTexts::needsAppleMusic(false, owned));
        QVERIFY(DiscoverTexts::needsAppleMusic(false, mixed));
        const QSet<QString> library{u"00000000000000AA"_s};
        QVERIFY(!DiscoverTexts::reachesBeyondLibrary(owned, library));
        // A library ID on the candidate isn't enough by itself; it must still be in the current
        // set of library IDs. An ID that is no longer there counts as outside.
        QVERIFY(DiscoverTexts::reachesBeyondLibrary(owned, {})); // the song left the library
        QVERIFY(DiscoverTexts::reachesBeyondLibrary(mixed, library));
        // With no songs at all the answer is yes, not no. Code that relies on this rule must not
        // assume that an empty list stays within the library.
        QVERIFY(DiscoverTexts::reachesBeyondLibrary({}, library));
        QCOMPARE(DiscoverTexts::noticeTitle(1), u"Music added 1 song to your library"_s);
        QCOMPARE(DiscoverTexts::noticeTitle(3), u"Music added 3 songs to your library"_s);
        QCOMPARE(DiscoverTexts::confirmTitle(3), u"Remove 3 songs from your library?"_s);
        QCOMPARE(DiscoverTexts::confirmTitle(1), u"Remove 1 song from your library?"_s);
    }

    void summaryLine_data()
    {
        // The two lists run side by side, one entry for each song, so they must have the same
        // length in a row.
        QTest::addColumn<QList<double>>("durations"); // -1: unknown
        QTest::addColumn<QStringList>("artists");
        QTest::addColumn<QString>("summary");
        QTest::newRow("59 min") << QList<double>{3540} << QStringList{u"A"_s} << u"1 song · 59 min · 1 artist"_s;
        // 3000 and 600 seconds make 3600, exactly an hour. The minutes are kept as "0 min", and 59
        // minutes in the row above has no hour part.
        QTest::newRow("1 h 0 min") << QList<double>{3000, 600} << QStringList{u"A"_s, u"B"_s} << u"2 songs · 1 h 0 min · 2 artists"_s;
        QTest::newRow("1 h 1 min") << QList<double>{3660} << QStringList{u"A"_s} << u"1 song · 1 h 1 min · 1 artist"_s;
        QTest::newRow("2 h 5 min") << QList<double>{7500} << QStringList{u"A"_s} << u"1 song · 2 h 5 min · 1 artist"_s;
        // A known length under a minute shows as 0 min, while the next row has no length at all
        // and drops that part of the line. Zero and unknown are not the same.
        QTest::newRow("30 s") << QList<double>{30} << QStringList{u"A"_s} << u"1 song · 0 min · 1 artist"_s;
        // "A" and "a" count as one artist, so three songs give two artists.
        QTest::newRow("no durations, case-folded artists")
            << QList<double>{-1, -1, -1} << QStringList{u"A"_s, u"a"_s, u"B"_s} << u"3 songs · 2 artists"_s;
        QTest::newRow("nothing savable") << QList<double>{} << QStringList{} << u"0 songs · 0 artists"_s;
    }
    void summaryLine()
    {
        QFETCH(QList<double>, durations);
        QFETCH(QStringList, artists);
        QFETCH(QString, summary);
        QList<DiscoverCandidate> items;
        // The loop follows the artists and reads the duration at the same index. A negative
        // duration becomes an empty optional, which is how a candidate says its length is unknown.
        for (qsizetype i = 0; i < artists.size(); ++i)
            items.append(pick(QString::number(i + 1), artists.at(i),
                              durations.at(i) < 0 ? std::nullopt : std::optional(durations.at(i))));
        QCOMPARE(DiscoverTexts::summaryLine(items), summary);
    }

    void artistLine_data()
    {
        QTest::addColumn<QStringList>("artists");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("case differs: first form kept") << QStringList{u"abba"_s, u"ABBA"_s, u"Abba"_s} << u"abba"_s;
        QTest::newRow("four") << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s} << u"A, B, C, D"_s;
        // Up to four names are written out; from the fifth on, the rest are only counted. Seven
        // names therefore give four and "and 3 more".
        QTest::newRow("five") << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s} << u"A, B, C, D and 1 more"_s;
        QTest::newRow("seven") << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s}
                               << u"A, B, C, D and 3 more"_s;
    }
    void artistLine()
    {
        QFETCH(QStringList, artists);
        QFETCH(QString, line);
        QList<DiscoverCandidate> items;
        for (const QString &artist : artists)
            items.append(pick(QString::number(items.size() + 1), artist));
        QCOMPARE(DiscoverTexts::artistLine(items), line);
    }

    void savable()
    {
        // Neither song has a libraryID set, so the choice rests on the catalogue ID: the one with
        // the lib: prefix is dropped and the other stays.
        const QList<DiscoverCandidate> items{pick(u"lib:00000000000000AA"_s, u"A"_s), pick(u"2"_s, u"B"_s)};
        QCOMPARE(DiscoverTexts::savable(items).size(), 1);
        QCOMPARE(DiscoverTexts::savable(items).first().song.id, u"2"_s);
    }

    // A name must hold something besides spaces and line breaks, and no control characters.
    void nameProblem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QString>("problem");
        const QString blank = u"Type a name for the playlist."_s;
        const QString control = u"A playlist name can't hold line breaks, tabs or other control characters."_s;
        const QString broken = u"The name holds a broken character (half of an emoji or other symbol): delete it and type it again."_s;
        QTest::newRow("default name") << u"Discover – Song"_s << true << QString();
        QTest::newRow("default name of no seed") << u"Discover – "_s << true << QString();
        QTest::newRow("empty") << QString() << false << blank;
        QTest::newRow("spaces") << u"   "_s << false << blank;
        // A name made only of line breaks gets the blank message, not the one about control
        // characters. The blank check has to come first, or the user would be told about
        // characters in a name that looks empty.
        QTest::newRow("line breaks only") << u"\n\n"_s << false << blank;
        QTest::newRow("spaces and line breaks") << u" \n \r\n "_s << false << blank;
        QTest::newRow("no-break spaces") << u"\u00A0\u2003"_s << false << blank;
        QTest::newRow("a line break inside") << u"Road\nTrip"_s << false << control;
        QTest::newRow("a tab") << u"Road\tTrip"_s << false << control;
        QTest::newRow("an escape character") << u"Road\u001BTrip"_s << false << control;
        // The next line character and the two separators below lie outside the ASCII controls, so
        // a check for codes under 32 alone would let them through.
        QTest::newRow("a next line character") << u"Road\u0085Trip"_s << false << control;
        QTest::newRow("a line separator") << u"Road\u2028Trip"_s << false << control;
        QTest::newRow("a paragraph separator") << u"Road\u2029Trip"_s << false << control;
        QTest::newRow("quotes are fine") << u"He said \"go\" & left"_s << true << QString();
        QTest::newRow("a character beyond 16 bits") << u"Road 🎸 Trip"_s << true << QString();
        // Half of a surrogate pair can't be written as an escape in a literal, so it is added as a
        // QChar. The two halves used in these rows together make the guitar of the row above.
        QTest::newRow("a lone high surrogate") << QString(u"Road "_s + QChar(0xD83C) + u" Trip"_s) << false << broken;
        QTest::newRow("a lone low surrogate") << QString(u"Road "_s + QChar(0xDFB8)) << false << broken;
        QTest::newRow("a high surrogate at the end") << QString(u"Road"_s + QChar(0xD83C)) << false << broken;
        // A high surrogate followed by a complete pair: the first is followed by another high one,
        // so it is alone. Counting halves is not enough; each high one needs a low one right after
        // it.
        QTest::newRow("two high surrogates") << QString(QChar(0xD83C) + QString(u"🎸"_s)) << false << broken;
    }
    void nameProblem()
    {
        QFETCH(QString, name);
        QFETCH(bool, saves);
        QFETCH(QString, problem);
        QCOMPARE(DiscoverTexts::nameProblem(name), problem);
        QCOMPARE(DiscoverTexts::nameProblem(name).isEmpty(), saves);
    }

    // A name from a web service is drawn on one line as its characters read: line breaks and
    // tabs become a space, other control characters and the marks that reorder or embed a
    // direction go, half of a surrogate pair shows as the replacement character; letters,
    // joiners and right-to-left scripts stay as they are.
    void shownName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << u"Mara Vey"_s << u"Mara Vey"_s;
        QTest::newRow("right-to-left override") << u"\u202EMara Vey"_s << u"Mara Vey"_s;
        // The override and the escape character vanish and the line break becomes a space. What
        // followed the escape is ordinary text and stays, so "[31m" is still readable.
        QTest::newRow("override, line break and escape")
            << u"\u202EMara\nVey \u001B[31mred\u202C"_s << u"Mara Vey [31mred"_s;
        QTest::newRow("embeddings and isolates")
            << u"\u202AA\u202BB\u202DC\u2066D\u2067E\u2068F\u2069"_s << u"ABCDEF"_s;
        // Two line break characters give one space, because runs of blanks are drawn together
        // after the replacement. The next row does the same with three characters.
        QTest::newRow("carriage return and line feed") << u"Road\r\nTrip"_s << u"Road Trip"_s;
        QTest::newRow("tabs and vertical space") << u"Road\t\u000B\u000CTrip"_s << u"Road Trip"_s;
        QTest::newRow("next line, line and paragraph separators") << u"A\u0085B\u2028C\u2029D"_s << u"A B C D"_s;
        // The nul is inside the literal, and the _s suffix keeps the full length, so the text
        // after it is really tested. These controls leave no space behind, unlike the line breaks
        // and tabs above.
        QTest::newRow("nul, bell, delete and a C1 control") << u"A\u0000B\u0007C\u007FD\u009BE"_s << u"ABCDE"_s;
        QTest::newRow("blank around and inside") << u"  Mara \n\n  Vey  "_s << u"Mara Vey"_s;
        // The line break turns into a space, which is then trimmed at the edge, so nothing
        // remains. Callers can get an empty name from one that wasn't empty.
        QTest::newRow("only controls") << u"\u202E\n\u001B"_s << QString();
        QTest::newRow("a lone high surrogate") << QString(u"A"_s + QChar(0xD83C) + u"B"_s) << u"A\uFFFDB"_s;
        QTest::newRow("a lone low surrogate at the end") << QString(u"A"_s + QChar(0xDFB8)) << u"A\uFFFD"_s;
        QTest::newRow("an emoji sequence with joiners") << u"Band 👩‍🎤 ❤️"_s << u"Band 👩‍🎤 ❤️"_s;
        QTest::newRow("a right-to-left script") << u"فيروز"_s << u"فيروز"_s;
        // The plain left-to-right and right-to-left marks are kept: they don't open a stretch of
        // text that needs closing, as the embeddings, overrides and isolates do.
        QTest::newRow("direction marks stay") << u"A\u200FB\u200EC"_s << u"A\u200FB\u200EC"_s;
    }
    void shownName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(DiscoverTexts::shownName(name), shown);
    }

    // The texts built from names show them cleaned as well.
    void namesInTextsAreShownNames()
    {
        const QString hostile = u"\u202EMara\nVey"_s;
        QCOMPARE(DiscoverTexts::headline({seed(hostile, u"A"_s)}), u"More like Mara Vey"_s);
        QCOMPARE(DiscoverTexts::seedLine({seed(u"T"_s, hostile, 2001)}), u"Mara Vey · 2001"_s);
        // Each seed reads "title – artist" and seeds are joined by a plus. The title and the
        // artist are cleaned separately, before they are put together.
        QCOMPARE(DiscoverTexts::seedsDescription({seed(hostile, u"A\u202C"_s), seed(u"T\t2"_s, hostile)}),
                 u"Mara Vey – A + T 2 – Mara Vey"_s);
        DiscoverCandidate c = pick(u"1"_s, hostile);
        c.song.album = u"Live\u001B"_s;
        c.reasons = {u"Like\n"_s + hostile};
        QCOMPARE(DiscoverTexts::rowDetail(c), u"Mara Vey · Live"_s);
        QCOMPARE(DiscoverTexts::contextLine(c), u"Like Mara Vey"_s);
        // The two artists differ as stored but look the same once cleaned, so they are listed
        // once. Comparing the raw names would print "Mara Vey" twice.
        QCOMPARE(DiscoverTexts::artistLine({c, pick(u"2"_s, u"Mara Vey"_s)}), u"Mara Vey"_s);
    }

    void limitName()
    {
        const QString hundred(100, u'x');
        QCOMPARE(DiscoverTexts::limitName(hundred), hundred);
        QCOMPARE(DiscoverTexts::limitName(hundred + u'y'), hundred);
        QCOMPARE(DiscoverTexts::limitName(QString(150, u'z')).size(), 100);
        // Characters as the user sees them: a flag is one, not four code units.
        const QString flags = (u"🇳🇱"_s).repeated(101);
        // 101 flags are 404 code units, and the 100 kept are 400. A limit counted in code units
        // would keep only 25 flags.
        QCOMPARE(DiscoverTexts::limitName(flags), (u"🇳🇱"_s).repeated(100));
    }

    // A second save from one seed is offered a name of its own.
    void defaultName()
    {
        QCOMPARE(DiscoverTexts::defaultName(u"Song"_s, {}), u"Discover – Song"_s);
        QCOMPARE(DiscoverTexts::defaultName(QString(), {}), u"Discover – "_s);
        // The first save has no number, and the next free name starts at (2). When that is saved
        // as well, the search goes on to (3).
        QCOMPARE(DiscoverTexts::defaultName(u"Song"_s, {u"Discover – Song"_s}), u"Discover – Song (2)"_s);
        QCOMPARE(DiscoverTexts::defaultName(u"Song"_s, {u"Discover – Song"_s, u"Discover – Song (2)"_s}),
                 u"Discover – Song (3)"_s);
    }

    // A title too long for a number beside it is cut, by whole characters, so the number
    // stays and the name offered is one not saved yet, within the 100 characters.
    void defaultNameOfLongTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("expected");
        // "Discover – " is 11 characters, so a title of 89 fills the limit of 100 exactly. The
        // other lengths in this table follow from that.
        const QString x89(89, u'x');
        const QString first = u"Discover – "_s + x89; // 100 characters
        QTest::newRow("fits whole") << x89 << QStringList() << first;
        QTest::newRow("longer than a name") << x89 + u"yyy"_s << QStringList() << first;
        // The ending " (2)" takes 4 characters, so the title is cut to 85: 11 + 85 + 4 = 100.
        // Cutting the finished name instead would lose the number and offer the taken name again.
        QTest::newRow("second save") << x89 << QStringList{first} << u"Discover – "_s + QString(85, u'x') + u" (2)"_s;
        // Names are compared without regard to letter case, so the upper-case form of the first
        // name counts as taken.
        QTest::newRow("taken in other letter case") << x89 << QStringList{first.toUpper()}
                                                    << u"Discover – "_s + QString(85, u'x') + u" (2)"_s;
        QStringList upToNine{first};
        // Fills the list with the names numbered 2 to 9, so that the next one has two digits. Its
        // ending is 5 characters long and the title shrinks to 84, which shows that the cut is
        // worked out anew for each number.
        for (int n = 2; n <= 9; ++n)
            upToNine << u"Discover – "_s + QString(85, u'x') + u" ("_s + QString::number(n) + u')';
        QTest::newRow("tenth save") << x89 << upToNine << u"Discover – "_s + QString(84, u'x') + u" (10)"_s;
        const QString flags = (u"🇳🇱"_s).repeated(89);
        QTest::newRow("a flag at the cut") << flags << QStringList{u"Discover – "_s + flags}
                                           << u"Discover – "_s + (u"🇳🇱"_s).repeated(85) + u" (2)"_s;
        const QString emoji = u"x😀"_s.repeated(45);
        // The title has 90 characters as seen, one too many, so the saved name is limited first in
        // the same way as a real one. For the number, 85 characters remain: 42 pairs and one x,
        // with no emoji split.
        QTest::newRow("an emoji at the cut") << emoji << QStringList{DiscoverTexts::limitName(u"Discover – "_s + emoji)}
                                             << u"Discover – "_s + u"x😀"_s.repeated(42) + u"x (2)"_s;
        const QString spaced = QString(80, u'x') + u"     yyyyyyyyyy"_s;
        // A cut at 85 would end in the five spaces after the 80 x. They are removed before the
        // number is added, so the name has a single space there and is shorter than the limit.
        QTest::newRow("no space before the number") << spaced << QStringList{u"Discover – "_s + spaced.left(89)}
                                                    << u"Discover – "_s + QString(80, u'x') + u" (2)"_s;
    }
    void defaultNameOfLongTitle()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, saved);
        QFETCH(QString, expected);
        const QString name = DiscoverTexts::defaultName(title, saved);
        QCOMPARE(name, expected);
        // Besides the exact text, each offered name must pass the other rules of the sheet:
        // limiting must leave it unchanged, nameProblem must accept it, and it must begin with
        // what freeNamePrefix gives for the same title.
        QCOMPARE(DiscoverTexts::limitName(name), name);
        QVERIFY(DiscoverTexts::nameProblem(name).isEmpty());
        QVERIFY(name.startsWith(DiscoverTexts::freeNamePrefix(title)));
    }

    void leftOutText_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("disliked");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("hint");
        QTest::newRow("owned") << u"owned"_s << QStringList() << u"All new leaves out songs you already have."_s
                               << u"Mix or Familiar includes them"_s;
        // The test passes no era limit for any row, so the sentence falls back to 0 years.
        QTest::newRow("era without a limit") << u"era"_s << QStringList()
                                             << u"Released more than ± 0 years from the seed."_s << u"Any era brings them back"_s;
        // The key carries the minimum itself, here 3★, while the explanation is worded without the
        // number.
        QTest::newRow("below the stars minimum") << u"below 3★"_s << QStringList()
                                                 << u"Your own songs under the Stars minimum."_s << u"Any ★ brings them back"_s;
        QTest::newRow("disliked, no names") << u"disliked artist"_s << QStringList()
                                            << u"Artists whose songs you rated 2★ or lower on average (at least two rated songs)."_s
                                            << u"Untick them in Settings › Library, or rate a song of theirs higher"_s;
        // The artists go on a line of their own below the explanation, joined by commas. With an
        // empty list there is no extra line, as in the row above.
        QTest::newRow("disliked, named") << u"disliked artist"_s << QStringList{u"X"_s, u"Y"_s}
                                         << u"Artists whose songs you rated 2★ or lower on average (at least two rated songs).\nX, Y"_s
                                         << u"Untick them in Settings › Library, or rate a song of theirs higher"_s;
        QTest::newRow("seed has no hint") << u"seed"_s << QStringList() << u"The seed song itself."_s << QString();
        // A reason that isn't recognised gives empty texts instead of an error, so a new key shows
        // no explanation until one is written for it.
        QTest::newRow("unknown key") << u"something new"_s << QStringList() << QString() << QString();
    }
    void leftOutText()
    {
        QFETCH(QString, reason);
        QFETCH(QStringList, disliked);
        QFETCH(QString, explanation);
        QFETCH(QString, hint);
        const auto text = DiscoverTexts::leftOutText(reason, std::nullopt, disliked);
        QCOMPARE(text.explanation, explanation);
        // The hint is optional, and a missing one is compared as an empty string, which is what
        // the rows without a hint hold.
        QCOMPARE(text.hint.value_or(QString()), hint);
    }

    void breakdownLines()
    {
        GuruDiscover::Breakdown b;
        b.shown = 25;
        b.shownNew = 21;
        b.shownOwned = 4;
        // New and owned songs add up to the 25 shown, but the sources add up to 33, because one
        // song can be found by several. The counts by source must not be treated as parts of the
        // total.
        b.shownBySource = {{DiscoverSource::appleSimilar, 20}, {DiscoverSource::lastfm, 9}, {DiscoverSource::library, 4}};
        b.waiting = 40;
        QCOMPARE(DiscoverTexts::shownSummary(b),
                 u"21 new · 4 yours · Apple 20 · Last.fm 9 · Yours 4\n40 more waiting for New Picks"_s);
        // With nothing waiting, the second line changes from a count to advice. Only the end is
        // compared, as the first line was already checked in full above.
        b.waiting = 0;
        QVERIFY(DiscoverTexts::shownSummary(b).endsWith(u"\nNone left for New Picks: Search Further looks wider"_s));
        QCOMPARE(DiscoverTexts::foundDetail({{DiscoverSource::appleSimilar, 31}, {DiscoverSource::lastfm, 18}}),
                 u"Apple 31 · Last.fm 18"_s);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. Tests added here can't use
// widgets, fonts or pixmaps.
QTEST_GUILESS_MAIN(TestDiscoverTexts)
#include "tst_discovertexts.moc"
