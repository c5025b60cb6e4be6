// The rules of the now-playing column and the this-song panel that their helpers
// compute: texts, counts, states and menus, as tables, on the app model where they read it.
#include "claudestripview.h"
#include "columnfixture.h"
#include "crowdrowsview.h"
#include "desktopopener.h"
#include "failuretext.h"
#include "genresuggestion.h"
#include "librarysearchmodel.h"
#include "nowplayingview.h"
#include "scenes.h"
#include "sharesong.h"
#include "songactions.h"
#include "songnamesmodel.h"
#include "thissongview.h"
#include "upnextview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

QStringList texts(const QVariantList &menu)
{
    QStringList result;
    for (const QVariant &entry : menu) {
        const QVariantMap item = entry.toMap();
        const QString action = item.value(QStringLiteral("action")).toString();
        result << (action == QLatin1String("-") ? QStringLiteral("-")
                                                : item.value(QStringLiteral("text")).toString()
                                                      + (item.value(QStringLiteral("enabled")).toBool() ? QString() : QStringLiteral(" (off)")));
    }
    return result;
}

Track song(const QString &album, std::optional<int> year, const QString &genre, const QString &comment = {})
{
    Track t;
    t.album = album;
    t.year = year;
    t.genre = genre;
    t.comment = comment;
    return t;
}

} // namespace

class TestColumnHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_base = std::make_unique<UiModelFixture>(400);
        QVERIFY(m_base->load());
        m_songs = std::make_unique<ColumnFixture>(*m_base);
    }
    void init() { m_songs->reset(); }
    void cleanupTestCase()
    {
        m_songs.reset();
        m_base.reset();
    }

    void detailsLine_data()
    {
        QTest::addColumn<Track>("track");
        QTest::addColumn<QString>("line");
        QTest::newRow("all three") << song(QStringLiteral("Night Drive"), 1984, QStringLiteral("Synthpop"))
                                   << QStringLiteral("Night Drive · 1984 · Synthpop");
        QTest::newRow("album alone") << song(QStringLiteral("Night Drive"), std::nullopt, QString())
                                     << QStringLiteral("Night Drive");
        QTest::newRow("year and genre") << song(QString(), 2001, QStringLiteral("Pop")) << QStringLiteral("2001 · Pop");
        QTest::newRow("nothing") << song(QString(), std::nullopt, QString()) << QString();
    }
    void detailsLine()
    {
        QFETCH(Track, track);
        QFETCH(QString, line);
        QCOMPARE(NowPlayingView::detailsLine(track), line);
    }

    void summary_data()
    {
        QTest::addColumn<int>("songs");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << 0.0 << QStringLiteral("0 songs · 0 min");
        QTest::newRow("five songs") << 5 << 1075.0 << QStringLiteral("5 songs · 17 min");
        QTest::newRow("hours") << 100 << 23950.0 << QStringLiteral("100 songs · 6 h 39 min");
        QTest::newRow("exactly an hour") << 12 << 3600.0 << QStringLiteral("12 songs · 1 h 0 min");
        QTest::newRow("under a minute") << 1 << 59.9 << QStringLiteral("1 song · 0 min");
        QTest::newRow("one song") << 1 << 200.0 << QStringLiteral("1 song · 3 min");
    }
    void summary()
    {
        QFETCH(int, songs);
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(UpNextView::summaryText(songs, seconds), text);
    }

    void banner_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("standingBy");
        QTest::addColumn<bool>("switchPending");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tone");
        QTest::newRow("none") << false << false << false << false << QString() << QString() << QString();
        QTest::newRow("waiting wins over on hold") << true << true << false << false
                                                   << QStringLiteral("Your list starts when this song ends")
                                                   << QStringLiteral("Start Now") << QStringLiteral("orange");
        QTest::newRow("on hold") << false << true << true << true
                                 << QStringLiteral("On hold: Music is playing from elsewhere (a station, album or "
                                                   "playlist). Skips stay there.")
                                 << QStringLiteral("Take Over") << QStringLiteral("orange");
        QTest::newRow("switch pending without edits") << false << false << true << false
                                                      << QStringLiteral("Your edits start after this song") << QString()
                                                      << QStringLiteral("orange");
        QTest::newRow("switch pending and edited") << false << false << true << true
                                                   << QStringLiteral("Your edits start after this song")
                                                   << QStringLiteral("Play now") << QStringLiteral("orange");
        QTest::newRow("edited") << false << false << false << true
                                << QStringLiteral("Edited · Music follows your list") << QStringLiteral("Play now")
                                << QStringLiteral("grey");
    }
    void banner()
    {
        QFETCH(bool, waiting);
        QFETCH(bool, standingBy);
        QFETCH(bool, switchPending);
        QFETCH(bool, edited);
        QFETCH(QString, text);
        QFETCH(QString, button);
        QFETCH(QString, tone);
        const QVariantMap b = UpNextView::bannerFor(waiting, standingBy, switchPending, edited);
        QCOMPARE(b.value(QStringLiteral("text")).toString(), text);
        QCOMPARE(b.value(QStringLiteral("button")).toString(), button);
        QCOMPARE(b.value(QStringLiteral("tone")).toString(), tone);
    }

    void hint_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("standingBy");
        QTest::addColumn<int>("matches");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("offer");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("no matches") << true << false << 0 << QString() << false << QStringLiteral("No songs match your filters.")
                                    << QStringLiteral("lists them).");
        QTest::newRow("running with matches") << true << false << 9 << QString() << false
                                              << QStringLiteral("Press Start to fill") << QStringLiteral("filters.");
        QTest::newRow("standing by") << false << true << 9 << QString() << false
                                     << QStringLiteral("Music is playing something else.") << QStringLiteral("selection.");
        QTest::newRow("resume") << false << false << 9 << QString() << true
                                << QStringLiteral("Press Resume to carry on with the 42 songs you had queued at ")
                                << QStringLiteral(". Right-click it › Start Fresh for a new list.");
        QTest::newRow("resume with label") << false << false << 9 << QStringLiteral("Late Night") << true
                                           << QStringLiteral("Press Resume to carry on with the 42 songs")
                                           << QStringLiteral(" (Late Night). Right-click it › Start Fresh for a new list.");
    }
    void hint()
    {
        QFETCH(bool, running);
        QFETCH(bool, standingBy);
        QFETCH(int, matches);
        QFETCH(QString, label);
        QFETCH(bool, offer);
        QFETCH(QString, start);
        QFETCH(QString, end);
        std::optional<QueueEngine::ResumeOffer> resume;
        if (offer)
            resume = QueueEngine::ResumeOffer{42, QDateTime::currentDateTime(),
                                              label.isEmpty() ? std::nullopt : std::optional<QString>(label)};
        const QString text = UpNextView::hintFor(running, standingBy, matches, resume);
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QVERIFY2(text.endsWith(end), qPrintable(text));
    }

    void badge_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");
        QTest::newRow("rated wins over crowd") << 80 << 3.46 << QStringLiteral("★★★★") << QStringLiteral("stars");
        QTest::newRow("crowd score") << 0 << 3.46 << QStringLiteral("Crowd 3.5") << QStringLiteral("crowd");
        QTest::newRow("unrated") << 0 << -1.0 << QStringLiteral("Unrated") << QStringLiteral("none");
    }
    void badge()
    {
        QFETCH(int, rating);
        QFETCH(double, score);
        QFETCH(QString, text);
        QFETCH(QString, tone);
        Track t;
        t.rating = rating;
        const QVariantMap b = UpNextView::badge(t, score < 0 ? std::nullopt : std::optional<double>(score));
        QCOMPARE(b.value(QStringLiteral("text")).toString(), text);
        QCOMPARE(b.value(QStringLiteral("tone")).toString(), tone);
    }

    void actionBarTexts()
    {
        QCOMPARE(NowPlayingView::versionsLabel(1, false), QStringLiteral("1 version"));
        QCOMPARE(NowPlayingView::versionsLabel(3, false), QStringLiteral("3 versions"));
        QCOMPARE(NowPlayingView::versionsLabel(1, true), QStringLiteral("1 in library"));
        const QString asPlay = QStringLiteral(" · as songs play: on");
        QCOMPARE(NowPlayingView::pillHelp(QStringLiteral("Look Up Vibes with Claude"), asPlay, true, false),
                 QStringLiteral("Look Up Vibes with Claude · as songs play: on · add the song to your library first"));
        QCOMPARE(NowPlayingView::pillHelp(QStringLiteral("Find Original Year on MusicBrainz"),
                                          QStringLiteral(" · this song has no Year"), true, true),
                 QStringLiteral("Find Original Year on MusicBrainz · this song has no Year"));
    }

    // The this-song panel's versions pill: none for one version (library or stream), the
    // count of versions for a library song, "in your library" for a streamed one.
    void thisSongVersionsPill_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<QString>("text");
        QTest::newRow("one library version") << 1 << false << "";
        QTest::newRow("one version of a stream") << 1 << true << "";
        QTest::newRow("none") << 0 << true << "";
        QTest::newRow("three versions") << 3 << false << "3 versions";
        QTest::newRow("stream with three") << 3 << true << "3 in your library";
    }
    void thisSongVersionsPill()
    {
        QFETCH(int, count);
        QFETCH(bool, streamed);
        QTEST(ThisSongView::versionsLabel(count, streamed), "text");
    }

    void yearLine_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("released");
        QTest::newRow("earlier marker") << QStringLiteral("[rel: 1983]") << 2011 << 1983 << QStringLiteral("Released 2011 · first released");
        QTest::newRow("same year") << QStringLiteral("[rel: 1983]") << 1983 << 0 << QStringLiteral("Released 1983 · first released");
        QTest::newRow("later marker") << QStringLiteral("[rel: 1983]") << 1975 << 0 << QStringLiteral("Released 1975 · first released");
        QTest::newRow("no Year") << QStringLiteral("[rel: 1983]") << 0 << 1983 << QStringLiteral("Released – · first released");
        QTest::newRow("no marker") << QStringLiteral("great song") << 2011 << 0 << QStringLiteral("Released 2011 · first released");
    }
    void yearLine()
    {
        QFETCH(QString, comment);
        QFETCH(int, year);
        QFETCH(int, line);
        QFETCH(QString, released);
        const Track t = song(QString(), year > 0 ? std::optional<int>(year) : std::nullopt, QString(), comment);
        QCOMPARE(ThisSongView::lineYear(t).value_or(0), line);
        QCOMPARE(ThisSongView::releasedText(t), released);
    }

    void genreSuggestion_data()
    {
        QTest::addColumn<bool>("hasFit");
        QTest::addColumn<QString>("fitGenre");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<int>("basis");
        QTest::addColumn<QString>("songGenre");
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("sureness");
        QTest::addColumn<bool>("weak");
        QTest::addColumn<QString>("changeHelp");
        QTest::addColumn<QString>("addHelp");
        QTest::newRow("no fit") << false << QString() << 0.0 << 0 << QStringLiteral("Rock") << true
                                << QStringLiteral("none") << QString() << false << QString() << QString();
        QTest::newRow("agrees") << true << QStringLiteral("Rock") << 1.0 << 2 << QStringLiteral("Rock") << true
                                << QStringLiteral("agrees") << QString() << false << QString() << QString();
        QTest::newRow("case differs") << true << QStringLiteral("Rock") << 1.0 << 2 << QStringLiteral("rock") << true
                                      << QStringLiteral("suggest") << QStringLiteral("(100%)") << false
                                      << QStringLiteral("Set this song's genre to Rock, replacing rock (Ctrl+Z undoes)")
                                      << QStringLiteral("Keep rock and also tag the song Rock (Ctrl+Z undoes)");
        QTest::newRow("weak, no genre") << true << QStringLiteral("Indie") << 0.45 << 2 << QString() << false
                                        << QStringLiteral("suggest") << QStringLiteral("(weak match, 45%)") << true
                                        << QStringLiteral("Set this song's genre to Indie, replacing none (Ctrl+Z undoes)")
                                        << QStringLiteral("Keep no genre and also tag the song Indie (Ctrl+Z undoes)");
        QTest::newRow("half is not weak") << true << QStringLiteral("Indie") << 0.5 << 1 << QStringLiteral("Pop") << true
                                          << QStringLiteral("suggest") << QStringLiteral("(50%)") << false
                                          << QStringLiteral("Set this song's genre to Indie, replacing Pop (Ctrl+Z undoes)")
                                          << QStringLiteral("Keep Pop and also tag the song Indie (Ctrl+Z undoes)");
    }
    void genreSuggestion()
    {
        QFETCH(bool, hasFit);
        QFETCH(QString, fitGenre);
        QFETCH(double, confidence);
        QFETCH(int, basis);
        QFETCH(QString, songGenre);
        QFETCH(bool, canAdd);
        QFETCH(QString, ending);
        QFETCH(QString, sureness);
        QFETCH(bool, weak);
        QFETCH(QString, changeHelp);
        QFETCH(QString, addHelp);
        std::optional<GenreMapping::Fit> fit;
        if (hasFit)
            fit = GenreMapping::Fit{fitGenre, confidence, GenreMapping::Basis(basis)};
        const QVariantMap row = GenreSuggestion::describe(QStringLiteral("Alternative"), fit, songGenre, canAdd);
        QCOMPARE(row.value(QStringLiteral("ending")).toString(), ending);
        QCOMPARE(row.value(QStringLiteral("sureness")).toString(), sureness);
        QCOMPARE(row.value(QStringLiteral("weak")).toBool(), weak);
        QCOMPARE(row.value(QStringLiteral("changeHelp")).toString(), changeHelp);
        if (ending == QLatin1String("suggest")) {
            QCOMPARE(row.value(QStringLiteral("showAdd")).toBool(), canAdd);
            QCOMPARE(row.value(QStringLiteral("addHelp")).toString(), addHelp);
        }
        if (basis == 1 && ending == QLatin1String("suggest"))
            QCOMPARE(row.value(QStringLiteral("surenessHelp")).toString(),
                     QStringLiteral("How sure: learned from your songs that Apple calls Alternative"));
    }

    void crowdRow_data()
    {
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<bool>("inFlight");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("isOn");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        QTest::newRow("fetching wins over data") << true << true << QString() << false << false << false << true
                                                 << QStringLiteral("fetching") << QStringLiteral("Fetching from Last.fm…") << QString();
        QTest::newRow("data") << true << false << QString() << true << false << false << true
                              << QStringLiteral("data") << QString() << QString();
        QTest::newRow("no key wins over a failure") << false << false << QStringLiteral("timeout") << true << false << false << false
                                                    << QStringLiteral("empty") << QStringLiteral("Crowd ratings need a Last.fm key")
                                                    << QStringLiteral("Add Key…");
        QTest::newRow("failure wins over checked") << true << false << QStringLiteral("timeout") << true << false << false << false
                                                   << QStringLiteral("empty") << QStringLiteral("Fetch failed: timeout")
                                                   << QStringLiteral("Try Again");
        QTest::newRow("a failure shows no address or key")
            << true << false << QStringLiteral("Error transferring https://ws.example/2.0/?method=track.getInfo&api_key=abc123 - server replied: Forbidden")
            << false << false << false << false << QStringLiteral("empty")
            << QStringLiteral("Fetch failed: Error transferring - server replied: Forbidden") << QStringLiteral("Try Again");
        QTest::newRow("nothing at Last.fm") << true << false << QString() << true << false << false << false
                                            << QStringLiteral("empty") << QStringLiteral("Last.fm has no data for this song")
                                            << QStringLiteral("Try Again");
        QTest::newRow("fetches next") << true << false << QString() << false << true << true << false
                                      << QStringLiteral("empty") << QStringLiteral("Fetches next") << QString();
        QTest::newRow("off: not fetched") << true << false << QString() << false << false << true << false
                                          << QStringLiteral("empty") << QStringLiteral("No crowd data yet") << QStringLiteral("Fetch Now");
    }
    void crowdRow()
    {
        QFETCH(bool, hasKey);
        QFETCH(bool, inFlight);
        QFETCH(QString, failure);
        QFETCH(bool, checked);
        QFETCH(bool, isOn);
        QFETCH(bool, queued);
        QFETCH(bool, hasData);
        QFETCH(QString, row);
        QFETCH(QString, message);
        QFETCH(QString, button);
        CrowdRowsView::Inputs in;
        in.hasKey = hasKey;
        in.inFlight = inFlight;
        if (!failure.isEmpty())
            in.failure = failure;
        in.lastfmChecked = checked;
        in.isOn = isOn;
        in.queuedOrPlaying = queued;
        in.hasData = hasData;
        const QVariantMap state = CrowdRowsView::choose(in);
        QCOMPARE(state.value(QStringLiteral("row")).toString(), row);
        QCOMPARE(state.value(QStringLiteral("message")).toString(), message);
        QCOMPARE(state.value(QStringLiteral("button")).toString(), button);
    }

    void stripStatus_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("no key") << QStringLiteral("nokey") << QStringLiteral("Vibe suggestions need a Claude key")
                                << QStringList{QStringLiteral("Add Key…")};
        QTest::newRow("unknown after a web search wins over a failure")
            << QStringLiteral("web,failure")
            << QStringLiteral("Claude found nothing on this song, even on the web. Tag its vibes yourself.") << QStringList{};
        QTest::newRow("artist only") << QStringLiteral("artist")
                                     << QStringLiteral("Claude knows the artist but not this song")
                                     << QStringList{QStringLiteral("Search the Web")};
        QTest::newRow("unknown, web search off") << QStringLiteral("unknown,weboff")
                                                 << QStringLiteral("Claude doesn't know this song; web search is off")
                                                 << QStringList{QStringLiteral("Settings…")};
        QTest::newRow("failure wins over pause") << QStringLiteral("failure,on,paused")
                                                 << QStringLiteral("Lookup failed: Monthly cap reached ($5.00 of $5.00). Raise it in Settings › Vibe Lookup.")
                                                 << QStringList{QStringLiteral("Try Again")};
        QTest::newRow("paused while on") << QStringLiteral("on,paused")
                                         << QStringLiteral("Paused: Monthly cap reached ($5.00 of $5.00). Raise it in Settings › Vibe Lookup.")
                                         << QStringList{QStringLiteral("Settings…"), QStringLiteral("Resume")};
        QTest::newRow("paused while off shows nothing of it") << QStringLiteral("paused")
                                                               << QStringLiteral("Vibe suggestions off · 🪄 turns them on as songs play")
                                                               << QStringList{QStringLiteral("Look Up This Song")};
        QTest::newRow("summary today") << QStringLiteral("known") << QStringLiteral("SUMMARY")
                                       << QStringList{QStringLiteral("Look Up Again")};
        QTest::newRow("summary with the offer") << QStringLiteral("known,offered") << QStringLiteral("SUMMARY")
                                                << QStringList{QStringLiteral("Look Up as Songs Play")};
        QTest::newRow("queued") << QStringLiteral("on,queued") << QStringLiteral("Claude looks this song up next") << QStringList{};
        QTest::newRow("has vibes") << QStringLiteral("on,hasVibes") << QStringLiteral("Has vibes already, so Claude skipped it")
                                   << QStringList{QStringLiteral("Look Up Anyway")};
        QTest::newRow("under four") << QStringLiteral("on,underFour") << QStringLiteral("Under 4★, so Claude skipped it")
                                    << QStringList{QStringLiteral("Look Up Anyway")};
        QTest::newRow("not looked up") << QStringLiteral("on") << QStringLiteral("Not looked up yet")
                                       << QStringList{QStringLiteral("Look Up Now")};
        QTest::newRow("off") << QStringLiteral("queued") << QStringLiteral("Vibe suggestions off · 🪄 turns them on as songs play")
                             << QStringList{QStringLiteral("Look Up This Song")};
    }
    void stripStatus()
    {
        QFETCH(QString, setup);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        const QStringList s = setup.split(QLatin1Char(','));
        ClaudeStripView::Inputs in;
        in.today = QDate(2026, 12, 13);
        in.hasKey = !s.contains(QStringLiteral("nokey"));
        in.on = s.contains(QStringLiteral("on"));
        in.webSearchOff = s.contains(QStringLiteral("weboff"));
        const QString cap = QStringLiteral("Monthly cap reached ($5.00 of $5.00). Raise it in Settings › Vibe Lookup.");
        if (s.contains(QStringLiteral("failure")))
            in.failure = cap;
        if (s.contains(QStringLiteral("paused")))
            in.paused = cap;
        in.offered = s.contains(QStringLiteral("offered"));
        in.queued = s.contains(QStringLiteral("queued"));
        in.skipReason = s.contains(QStringLiteral("hasVibes")) ? QStringLiteral("hasVibes")
                      : s.contains(QStringLiteral("underFour")) ? QStringLiteral("underFour") : QString();
        in.summary = QStringLiteral("SUMMARY");
        for (const QString &knows : {QStringLiteral("web"), QStringLiteral("artist"), QStringLiteral("unknown"), QStringLiteral("known")}) {
            if (s.contains(knows)) {
                in.hasRecord = true;
                in.last = ClaudeStripView::LastLookup{in.today, knows == QLatin1String("web"),
                                                      knows == QLatin1String("artist") ? QStringLiteral("artist_only")
                                                      : knows == QLatin1String("known") ? QStringLiteral("song") : QStringLiteral("no")};
            }
        }
        const QVariantMap line = ClaudeStripView::status(in);
        QCOMPARE(line.value(QStringLiteral("text")).toString(), text);
        QStringList shown;
        for (const QVariant &b : line.value(QStringLiteral("buttons")).toList())
            shown << b.toMap().value(QStringLiteral("text")).toString();
        QCOMPARE(shown, buttons);
    }

    void stripSummaryDate()
    {
        ClaudeStripView::Inputs in;
        in.today = QDate(2026, 12, 13);
        in.hasRecord = true;
        in.summary = QStringLiteral("Claude knows this song · nothing to add to your vibes");
        in.last = ClaudeStripView::LastLookup{QDate(2026, 11, 2), false, QStringLiteral("song")};
        const QString text = ClaudeStripView::status(in).value(QStringLiteral("text")).toString();
        QVERIFY2(text.startsWith(in.summary + QStringLiteral(" · 2 ")), qPrintable(text));
    }

    void stripSummary_data()
    {
        QTest::addColumn<QStringList>("statuses"); // per suggestion: status or the name state of a pending one
        QTest::addColumn<QString>("counts");
        QTest::newRow("two accepted, one rejected") << QStringList{QStringLiteral("accepted"), QStringLiteral("accepted"), QStringLiteral("rejected")}
                                                    << QStringLiteral(" · you added 2, rejected 1");
        QTest::newRow("pending taken or left") << QStringList{QStringLiteral("has"), QStringLiteral("untagged"), QStringLiteral("autoAdded")}
                                               << QStringLiteral(" · you added 2, skipped 1");
        QTest::newRow("pending marked is-not is turned down, not added")
            << QStringList{QStringLiteral("isNot"), QStringLiteral("accepted")} << QStringLiteral(" · you added 1, rejected 1");
        QTest::newRow("skipped") << QStringList{QStringLiteral("skipped")} << QStringLiteral(" · skipped 1");
    }
    void stripSummary()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QString, counts);
        QList<VibeSuggestion> suggestions;
        QHash<QString, QString> states;
        QStringList names;
        for (qsizetype i = 0; i < statuses.size(); ++i) {
            const QString name = QStringLiteral("Vibe%1").arg(i);
            names << name;
            VibeSuggestion s;
            s.name = name;
            s.status = SuggestionStatus::pending;
            const QString st = statuses.at(i);
            if (st == QLatin1String("accepted"))
                s.status = SuggestionStatus::accepted;
            else if (st == QLatin1String("autoAdded"))
                s.status = SuggestionStatus::autoAdded;
            else if (st == QLatin1String("rejected"))
                s.status = SuggestionStatus::rejected;
            else if (st == QLatin1String("skipped"))
                s.status = SuggestionStatus::skipped;
            else
                states.insert(name, st);
            suggestions << s;
        }
        const QString text = ClaudeStripView::summary(suggestions, [&states](const QString &name) {
            return states.value(name, QStringLiteral("untagged"));
        });
        QCOMPARE(text, QStringLiteral("Claude suggested ") + names.join(QStringLiteral(", ")) + counts);
        QCOMPARE(ClaudeStripView::summary({}, [](const QString &) { return QString(); }),
                 QStringLiteral("Claude knows this song · nothing to add to your vibes"));
    }

    void failureTexts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Last.fm is not answering") << QStringLiteral("Last.fm is not answering");
        QTest::newRow("address with key") << QStringLiteral("Error downloading https://api.example.com/v1?key=SECRET42 - Not Found")
                                          << QStringLiteral("Error downloading - Not Found");
        QTest::newRow("key outside an address") << QStringLiteral("Bad request (api_key=SECRET42)") << QStringLiteral("Bad request");
        QTest::newRow("header key") << QStringLiteral("Rejected x-api-key: sk-ant-SECRET") << QStringLiteral("Rejected");
        QTest::newRow("only an address") << QStringLiteral("http://127.0.0.1:9999/x?token=1") << QStringLiteral("Error");
    }
    void failureTexts()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        const QString text = FailureText::clean(message);
        QCOMPARE(text, shown);
        QVERIFY(!text.contains(QStringLiteral("SECRET")));
    }

    // The tip of a pill whose name can't be written as a tag names the rule it breaks.
    void untaggableHelp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("help");
        const QString forbidden = QStringLiteral("Contains + ~ ; [ or ], so it can't be written as a tag");
        QTest::newRow("a plus") << QStringLiteral("R+B") << forbidden;
        QTest::newRow("a bracket") << QStringLiteral("[Live]") << forbidden;
        QTest::newRow("a null character") << QStringLiteral("Velvet") + QChar(0) + QStringLiteral("Haze")
                                          << QStringLiteral("Names can't hold the null character (U+0000)");
        QTest::newRow("half a surrogate pair") << QStringLiteral("Pop") + QChar(0xD83C)
                                               << QStringLiteral("Names can't hold a broken character (half of a surrogate pair)");
        QTest::newRow("an accent first") << QStringLiteral("\u0301Pop")
                                         << QStringLiteral("Names can't start with a mark that joins the character before "
                                                           "it, such as an accent or a joiner");
        QTest::newRow("only hyphens") << QStringLiteral("- -") << QStringLiteral("Names can't be empty or contain + ~ ; [ ]");
        QTest::newRow("a name that can be a tag") << QStringLiteral("Synthpop") << QString();
    }
    void untaggableHelp()
    {
        QFETCH(QString, name);
        QTEST(SongNamesModel::untaggableHelp(name), "help");
    }

    // The tip of a name Claude suggested gives Claude's reason, and reads as sentences
    // whatever the reason is like.
    void claudeHelp_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("help");
        QTest::newRow("a sentence") << QStringLiteral("Bright synths and a driving beat.")
                                    << QStringLiteral("Suggested by Claude: Bright synths and a driving beat. Click to make it your tag.");
        QTest::newRow("a phrase gets its full stop")
            << QStringLiteral("Bright synths and a driving beat")
            << QStringLiteral("Suggested by Claude: Bright synths and a driving beat. Click to make it your tag.");
        QTest::newRow("a question") << QStringLiteral("Who could sit still?")
                                    << QStringLiteral("Suggested by Claude: Who could sit still? Click to make it your tag.");
        QTest::newRow("a stop inside closing quotes")
            << QStringLiteral("Its chorus says “dance.”")
            << QStringLiteral("Suggested by Claude: Its chorus says “dance.” Click to make it your tag.");
        QTest::newRow("line breaks and spaces around") << QStringLiteral("  Soft\nand slow \n")
                                                       << QStringLiteral("Suggested by Claude: Soft and slow. Click to make it your tag.");
        QTest::newRow("no reason") << QString() << QStringLiteral("Suggested by Claude. Click to make it your tag.");
        QTest::newRow("only spaces") << QStringLiteral(" \t ") << QStringLiteral("Suggested by Claude. Click to make it your tag.");
    }
    void claudeHelp()
    {
        QFETCH(QString, reason);
        QTEST(SongNamesModel::claudeHelp(reason), "help");
    }

    void mailAddress()
    {
        const QUrl url = ShareSong::mailAddress(QStringLiteral("Rock & Roll?"), QStringLiteral("A=B"),
                                                QUrl(QStringLiteral("https://music.example/song/1")));
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Rock & Roll? — A=B"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QStringLiteral("Rock & Roll? — A=B\nhttps://music.example/song/1"));
        QCOMPARE(ShareSong::text(QStringLiteral("T"), QStringLiteral("A"), QUrl()), QStringLiteral("T — A"));
    }

    // Sharing again and again hands over the same whole text each time: the link the model
    // looked up for the song is read after its look-up (once freed before it was read: a
    // copy without it, then a damaged heap; the sanitized build reports it at the first).
    void shareHandsOverTheWholeTextEveryTime_data()
    {
        QTest::addColumn<bool>("byMail");
        QTest::addColumn<int>("times");
        QTest::newRow("copy") << false << 50;
        QTest::newRow("mail") << true << 10;
    }
    void shareHandsOverTheWholeTextEveryTime()
    {
        QFETCH(bool, byMail);
        QFETCH(int, times);
        QList<QUrl> mails;
        DesktopOpener::setLauncher([&mails](const QUrl &url) {
            mails << url;
            return true;
        });
        const auto restore = qScopeGuard([] { DesktopOpener::setLauncher({}); });
        const Track track = m_songs->track(0);
        ShareSong share;
        share.setAppModel(&m_songs->model());
        share.setSongID(track.id);
        QSignalSpy shared(&share, &ShareSong::shared);
        for (int i = 0; i < times; ++i) {
            byMail ? share.email() : share.copy();
            QTRY_COMPARE(shared.size(), i + 1);
            QVERIFY(!share.busy());
            const std::optional<QUrl> link = m_songs->model().shareLinks().value(track.id);
            const QString expected = ShareSong::text(track.title, track.artist, link.value_or(QUrl()));
            QCOMPARE(shared.at(i).at(0).toString(), expected);
            if (byMail)
                QCOMPARE(mails.value(i), ShareSong::mailAddress(track.title, track.artist, link.value_or(QUrl())));
            else
                QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        }
    }

    // The menus and the crowd proposal on the model's songs.
    void rowMenus()
    {
        m_songs->play(0);
        m_songs->queue(1, 3);
        UpNextView view;
        view.setAppModel(&m_songs->model());
        view.refresh();
        const QStringList first = texts(view.rowMenu(m_songs->songID(1)));
        QVERIFY(first.contains(QStringLiteral("Play Next (off)")));
        QVERIFY(first.contains(QStringLiteral("Remove from Queue")));
        QVERIFY(!first.contains(QStringLiteral("Skip")));
        QVERIFY(texts(view.rowMenu(m_songs->songID(2))).contains(QStringLiteral("Play Next")));
        const QStringList playing = texts(view.playingMenu());
        QCOMPARE(playing.mid(0, 7), (QStringList{QStringLiteral("Get Song Info"), QStringLiteral("Get Album Info"),
                                                 QStringLiteral("Open in Apple Music"), QStringLiteral("Copy Apple Music Link"),
                                                 QStringLiteral("-"), QStringLiteral("Skip"), QStringLiteral("1★ & Skip")}));
        QVERIFY(playing.contains(QStringLiteral("Find Original Year")));
        QCOMPARE(first.mid(0, 3), playing.mid(0, 3));
        QVERIFY(!playing.contains(QStringLiteral("Play Next")));
        QCOMPARE(view.rows()->at(0).value(QStringLiteral("isFirst")).toBool(), true);
        QCOMPARE(view.rows()->at(1).value(QStringLiteral("isFirst")).toBool(), false);

        m_songs->playStreamed();
        view.refresh();
        const QStringList streamed = texts(view.playingMenu());
        QVERIFY(streamed.first().startsWith(QStringLiteral("Add to Library")));
        QVERIFY(!streamed.contains(QStringLiteral("1★ & Skip")));
        QVERIFY(!streamed.contains(QStringLiteral("Fetch Crowd Rating & Tags")));
        QVERIFY(!streamed.contains(QStringLiteral("Get Song Info (off)")));
        // Greyed until the Guru Discover window exists.
        QVERIFY(streamed.contains(QStringLiteral("Guru Discover…")
                                  + (Scenes::has(QStringLiteral("guruDiscover")) ? QString() : QStringLiteral(" (off)"))));
    }

    void crowdProposal()
    {
        QCOMPARE(SongActions::acceptCrowdText(Stars::three), QStringLiteral("Accept Crowd Rating (★★★)"));
        // Without crowd scores nothing is proposed.
        QVERIFY(!SongActions::crowdStars(m_songs->model(), m_songs->songID(0)));
        QVERIFY(!SongActions::crowdStars(m_songs->model(), QStringLiteral("ABCDEF0123456789")));
    }

    // Edits reach the engine; a selected song that leaves Up Next is no longer shown.
    void editsAndSelection()
    {
        m_songs->play(0);
        m_songs->queue(1, 4);
        UpNextView view;
        view.setAppModel(&m_songs->model());
        view.refresh();
        const QStringList before = m_songs->upNextIDs();
        view.moveRow(0, 2);
        QCOMPARE(m_songs->upNextIDs().mid(0, 3), (QStringList{before.at(1), before.at(2), before.at(0)}));
        view.moveRow(2, 0);
        QCOMPARE(m_songs->upNextIDs().mid(0, 3), before.mid(0, 3));
        view.playNext(before.at(3));
        QCOMPARE(m_songs->upNextIDs().first(), before.at(3));

        view.select(before.at(1));
        QCOMPARE(m_songs->model().selectedID().value_or(QString()), before.at(1));
        QVERIFY(m_songs->model().isShowingOtherSong());
        view.remove(before.at(1));
        QTRY_VERIFY(!m_songs->model().selectedID());
        QVERIFY(!m_songs->upNextIDs().contains(before.at(1)));
    }

    // The covers' placeholder text in the column and in the this-song panel: the album,
    // else the artist, as the rows and the mini player draw it.
    void coverPlaceholder()
    {
        NowPlayingView now;
        now.setAppModel(&m_songs->model());
        ThisSongView panel;
        panel.setAppModel(&m_songs->model());
        m_songs->playStreamedWithoutAlbum();
        now.refresh();
        panel.refresh();
        QTRY_COMPARE(now.placeholder(), QStringLiteral("Mara Quell"));
        QTRY_COMPARE(panel.placeholder(), QStringLiteral("Mara Quell"));
        m_songs->playStreamed();
        now.refresh();
        panel.refresh();
        QTRY_COMPARE(now.placeholder(), QStringLiteral("Open Water"));
        QTRY_COMPARE(panel.placeholder(), QStringLiteral("Open Water"));
    }

    void nothingPlaying()
    {
        m_songs->stop();
        NowPlayingView now;
        now.setAppModel(&m_songs->model());
        now.refresh();
        QTRY_VERIFY(!now.hasSong());
        QCOMPARE(now.placeholder(), QStringLiteral("Tavorin"));
        QVERIFY(!now.stars().isValid());
        const QStringList menu = texts(now.coverMenu());
        QCOMPARE(menu.first(), QStringLiteral("Get Song Info (off)"));
        QVERIFY(menu.contains(QStringLiteral("Open in Apple Music (off)")));
        // The look-ups stay enabled: without a song they only count their use.
        for (const char *lookUp : {"Look Up Vibes with Claude", "Look Up Vibes for Album", "Fetch Crowd Rating & Tags",
                                   "Fetch Crowd Rating & Tags for Album", "Find Original Year",
                                   "Find Original Years for Album"})
            QVERIFY2(menu.contains(QLatin1String(lookUp)), lookUp);
        ThisSongView panel;
        panel.setAppModel(&m_songs->model());
        panel.refresh();
        QCOMPARE(panel.title(), QStringLiteral("Nothing playing"));
        QCOMPARE(panel.tagBlock(), QStringLiteral("(no tags)"));
        QCOMPARE(panel.counter(), QStringLiteral("9/255"));
        QVERIFY(!panel.pillsEnabled());
    }

    void guruStyle_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("style");
        QTest::newRow("orb") << QStringLiteral("orb") << QStringLiteral("orb");
        QTest::newRow("jewel") << QStringLiteral("jewel") << QStringLiteral("jewel");
        QTest::newRow("capital Orb") << QStringLiteral("Orb") << QStringLiteral("aurora");
        QTest::newRow("empty") << QString() << QStringLiteral("aurora");
    }
    void guruStyle()
    {
        QFETCH(QString, stored);
        QFETCH(QString, style);
        QSettings().setValue(QStringLiteral("guruStarStyle"), stored);
        NowPlayingView now;
        QCOMPARE(now.guruStyle(), style);
    }

    // The library search's Play Next, by the row's button and by its menu: off until the
    // queue runs; then a song not yet queued goes right after the playing song and a
    // queued one moves there, the rest of Up Next keeping its order.
    void searchPlayNext_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<bool>("queued");
        QTest::newRow("button, song not queued") << false << false;
        QTest::newRow("menu, song not queued") << true << false;
        QTest::newRow("button, queued song") << false << true;
        QTest::newRow("menu, queued song") << true << true;
    }
    void searchPlayNext()
    {
        QFETCH(bool, byMenu);
        QFETCH(bool, queued);
        AppModel &model = m_songs->model();
        LibrarySearchModel search;
        search.setAppModel(&model);
        search.refresh();
        const auto playNextItem = [&search](const QString &id) {
            for (const QVariant &entry : search.rowMenu(id)) {
                if (entry.toMap().value(QStringLiteral("action")) == QLatin1String("playNext"))
                    return entry.toMap();
            }
            return QVariantMap();
        };
        if (model.engine()->status().kind != QueueEngine::StatusKind::running) {
            const QStringList idle = m_songs->upNextIDs();
            QVERIFY(!search.canPlayNext());
            QVERIFY(!playNextItem(m_songs->songID(7)).value(QStringLiteral("enabled")).toBool());
            search.playNext(m_songs->songID(7));
            search.run(QStringLiteral("playNext"), m_songs->songID(7));
            QCOMPARE(m_songs->upNextIDs(), idle);
            QVERIFY(m_songs->startQueue());
        }
        QTRY_VERIFY(search.canPlayNext());
        const QStringList before = m_songs->upNextIDs();
        QVERIFY(before.size() > 5);
        QString id = before.at(4);
        for (int i = 0; !queued && i < model.trackCount(); ++i) {
            const QString candidate = m_songs->songID(i);
            if (!before.contains(candidate) && model.engine()->current()->id != candidate
                && model.tracks().value(candidate).isPlayable && model.tracks().value(candidate).isEnabled) {
                id = candidate;
                break;
            }
        }
        QVERIFY(playNextItem(id).value(QStringLiteral("enabled")).toBool());
        if (byMenu)
            QCOMPARE(search.run(QStringLiteral("playNext"), id), QString());
        else
            search.playNext(id);
        QStringList expected = before;
        expected.removeAll(id);
        expected.prepend(id);
        QCOMPARE(m_songs->upNextIDs(), expected);
    }

private:
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<ColumnFixture> m_songs;
};

QTEST_MAIN(TestColumnHelpers)
#include "tst_columnhelpers.moc"
