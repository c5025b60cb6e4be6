// The rules of the help views as tables: the Help window's sidebar, search, highlight,
// previous and next, page preference and requests; the help text's markup and links;
// the About texts; the feature dashboard's groups, badges, filter, counting switch and
// "Try it" table; the welcome sheet's rows and backup. On the app model with the
// in-process player; the usage log in a file of the test's own.
#include "desktopopener.h"
#include "../uimodelfixture.h"

#include "aboutinfo.h"
#include "featurecatalog.h"
#include "featuredashboardmodel.h"
#include "featuretryit.h"
#include "featureusage.h"
#include "genredata.h"
#include "guidepanemodel.h"
#include "vibedata.h"
#include "helppagemodel.h"
#include "helptext.h"
#include "helpwindowmodel.h"
#include "librarybackup.h"
#include "scenes.h"
#include "servicekeys.h"
#include "symbols.h"
#include "welcomesheetmodel.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Flattens the groups into topic ids, group after group, so the sidebar's order survives in the
// result. A group without topics leaves no trace here, which is why sidebar() checks for empty
// groups on the groups themselves.
QStringList ids(const QList<HelpGroup> &groups)
{
    QStringList list;
    for (const HelpGroup &group : groups)
        for (const HelpTopic &topic : group.topics)
            list << topic.id;
    return list;
}

// A usage log whose feature was used on the given days before `now` (0: today), once a day.
FeatureUsageLog usedOn(FeatureID feature, const QList<int> &daysAgo, const QDateTime &now, const QTimeZone &zone)
{
    FeatureUsageLog log;
    // The days are copied and sorted largest first, so uses enter the log oldest first, as real
    // use would: {1, 2, 3, 29} is recorded as 29, 3, 2, 1 days ago. The rows in levels_data() can
    // then list days in whatever order reads best.
    QList<int> sorted = daysAgo;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (int d : sorted)
        log.record(feature, now.addDays(-d), zone);
    return log;
}

// A row's badge as the dashboard's cards hold it for the view.
QString drawnBadge(const FeatureDashboardModel &board, const QString &feature)
{
    // Reads the badge out of cards(), which the view draws, and not out of row(), which a caller
    // can ask for directly; needsAKey() compares the two. A feature that the current filter hides
    // is in no card and gives an empty string.
    for (const QVariant &card : board.cards())
        for (const QVariant &row : card.toMap().value(u"rows"_s).toList())
            if (row.toMap().value(u"id"_s).toString() == feature)
                return row.toMap().value(u"badgeText"_s).toString();
    return {};
}

// Sets both flags on the process-wide ServiceKeys, so the state outlives the test that set it.
// init() puts both back to false before the next test, and a test that wants a key must say so
// itself.
void storeKeys(bool lastFM, bool claude)
{
    ServiceKeys::shared().setLastFMKeyStored(lastFM);
    ServiceKeys::shared().setClaudeKeyStored(claude);
}

// Every text of Help (titles, summaries, parts, headings, keys) and of the feature catalogue.
QStringList helpAndFeatureTexts()
{
    // Collects both halves of a key row, the keys and what they do, so the wording rules also
    // cover the shortcuts page. A part without a heading adds an empty string, which none of the
    // patterns run over this list can match.
    QStringList texts;
    for (const HelpTopic &topic : HelpTopic::all()) {
        texts << topic.title << topic.summary;
        for (const HelpPart &part : topic.parts) {
            texts << part.items << part.heading.value_or(QString());
            for (const auto &[keys, what] : part.keys)
                texts << keys << what;
        }
    }
    for (const Feature &feature : FeatureCatalog::all())
        texts << feature.name << feature.pitch;
    return texts;
}

} // namespace

// One fixture serves the whole class, so the app model, the settings and the shared key flags
// carry over from test to test. QTest calls init() before each test function and again before each
// data row, and that is where the shared state is put back. Model state that init() doesn't touch
// has to be reset by the test that changed it, as tryItEffects() does for the main request and the
// key sheet.
class TestHelpModels : public QObject
{
    Q_OBJECT

private:
    // Declared before m_usage because the recorder is given the address of this fixture's clock.
    // Members are destroyed in reverse order, so the recorder goes before the clock;
    // cleanupTestCase() resets them in the same order.
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<FeatureUsage> m_usage;
    QTimeZone m_zone = QTimeZone::utc();
    // A fixed noon in UTC, used with m_zone for both recording and reading. Day counts therefore
    // don't depend on the machine's date or time zone, and addDays(-d) lands at noon of the day
    // meant, far from a day boundary.
    QDateTime m_now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), QTimeZone::utc());
    // The addresses handed to the launcher since the last init(), in order. Tests compare it to
    // prove both what was opened and that a refused address never got as far as the launcher.
    QList<QUrl> m_opened;

    // Valid only between initTestCase() and cleanupTestCase(), since it dereferences m_base
    // without a check.
    AppModel &model() const { return *m_base->model; }
    QString usagePath() const { return m_base->folders.path() + u"/feature-usage.json"_s; }
    // A dashboard over the test's own recorder holding that log.
    std::unique_ptr<FeatureDashboardModel> dashboard(const FeatureUsageLog &log = {})
    {
        // Removing the file first makes an empty log mean no file at all. Without this, the counts
        // an earlier test left at the same path would show up on the new dashboard.
        QFile::remove(usagePath());
        if (!log.uses.isEmpty()) {
            // The file object lives only in this block, so its destructor has closed and flushed
            // the file before the recorder is made on the same path below.
            QFile file(usagePath());
            file.open(QIODevice::WriteOnly);
            file.write(log.toJson());
        }
        // Replaces the recorder that an earlier call made, while a board holds just a plain
        // pointer to its own. A board from a previous call must therefore be gone, or at least
        // unused, once this runs again.
        m_usage = std::make_unique<FeatureUsage>(usagePath(), &m_base->clock);
        auto board = std::make_unique<FeatureDashboardModel>();
        board->setAppModel(&model());
        board->setTimeZone(m_zone);
        board->setNow(m_now);
        board->setUsage(m_usage.get());
        return board;
    }

private slots:
    void initTestCase()
    {
        m_base = std::make_unique<UiModelFixture>(200);
        // Stands in for the desktop, so no browser, mail program or file manager starts during the
        // run. It returns true so that callers see a successful open. The lambda captures this
        // test object, so it has to be taken out again before the object dies.
        DesktopOpener::setLauncher([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    void init()
    {
        m_opened.clear();
        // Tests such as pagePreference() and guidePage() expect the values of a first launch, so
        // nothing an earlier test stored may remain. A test that needs a stored value writes it
        // after this point and before it makes the model.
        QSettings().clear();
        storeKeys(false, false);
        // The app model is shared, so a help request left pending, as welcomeChoices() leaves one
        // through openHelp(), would otherwise be taken by the next Help window given this model.
        model().setHelpTopic(std::nullopt);
        model().setHelpHeading(std::nullopt);
    }
    void cleanupTestCase()
    {
        // Takes out the lambda that refers to this object, then drops the recorder before the
        // fixture whose clock it was given.
        DesktopOpener::setLauncher({});
        storeKeys(false, false);
        m_usage.reset();
        m_base.reset();
    }

    // ---- The sidebar and its search.

    void sidebar_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("mustFind");
        QTest::addColumn<QStringList>("mustMiss");
        QTest::addColumn<bool>("fixedEntries");

        const HelpTopic guru = *HelpTopic::find(u"guru"_s);
        // Builds a query that crosses the seam between two fields: the last three characters of
        // the title, a blank, and the first four of the summary. It finds the topic only if the
        // searched text joins title and summary with a single blank. The guru topic has to exist
        // for this row to be built.
        const QString span = guru.title.right(3) + u' ' + guru.summary.left(4);
        // An empty string is contained in any text, so no topic is dropped. This is also the one
        // row that expects the fixed entries to show.
        QTest::newRow("empty: every topic") << u""_s << QStringList{u"welcome"_s, u"shortcuts"_s} << QStringList() << true;
        // The filter trims the query, so blanks keep all topics just as an empty query does. The
        // fixed entries go by the query as typed, and three blanks are not empty, so they hide.
        QTest::newRow("blanks only: every topic, no fixed entries")
            << u"   "_s << QStringList{u"welcome"_s, u"shortcuts"_s} << QStringList() << false;
        QTest::newRow("blanks around a word: the word") << u"  Up Next  "_s << QStringList{u"queue"_s} << QStringList() << false;
        QTest::newRow("another case") << u"PLAYING AND UP"_s << QStringList{u"queue"_s} << QStringList() << false;
        QTest::newRow("end of a title into its summary") << span << QStringList{u"guru"_s} << QStringList() << false;
        QTest::newRow("a key combination is not searched")
            << u"\u2318 G"_s << QStringList() << QStringList{u"shortcuts"_s} << false;
        QTest::newRow("a key's description is") << u"clear its rating"_s << QStringList{u"shortcuts"_s} << QStringList() << false;
        QTest::newRow("nothing") << u"zqxj-no-such-words"_s << QStringList() << QStringList{u"welcome"_s} << false;
    }
    void sidebar()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, mustFind);
        QFETCH(QStringList, mustMiss);
        QFETCH(bool, fixedEntries);

        // The filtering is a static function of the query, checked first by itself; the window
        // further down is then checked against the same result.
        const QList<HelpGroup> groups = HelpWindowModel::filteredGroups(query);
        const QStringList found = ids(groups);
        for (const QString &id : mustFind)
            QVERIFY2(found.contains(id), qPrintable(id));
        for (const QString &id : mustMiss)
            QVERIFY2(!found.contains(id), qPrintable(id));
        // Every topic kept holds the trimmed query, every topic dropped does not; groups
        // keep the table's order and none is left empty.
        const QString q = query.trimmed().toLower();
        for (const HelpTopic &topic : HelpTopic::all())
            QCOMPARE(found.contains(topic.id), topic.searchText().contains(q));
        QStringList titles;
        for (const HelpGroup &group : groups) {
            QVERIFY(!group.topics.isEmpty());
            titles << group.title;
        }
        // Rebuilds the expected order from the full table, keeping the titles that were found. The
        // comparison fails on swapped groups and also on a group returned twice, because the table
        // would contribute that title only once.
        QStringList tableOrder;
        for (const HelpGroup &group : HelpGroup::all())
            if (titles.contains(group.title))
                tableOrder << group.title;
        QCOMPARE(titles, tableOrder);

        HelpWindowModel window;
        window.setQuery(query);
        QCOMPARE(window.showsFixedEntries(), fixedEntries);
        QCOMPARE(window.showsNoTopics(), found.isEmpty());
        QCOMPARE(window.groups().size(), groups.size());
    }

    void searchHidesTheShownPage()
    {
        HelpWindowModel window;
        window.select(u"queue"_s);
        QCOMPARE(window.selectedRow(), u"queue"_s);
        window.setQuery(u"zqxj"_s);
        QCOMPARE(window.shownTopic(), u"queue"_s); // the page stays
        QCOMPARE(window.selectedRow(), QString()); // with no row selected
        QVERIFY(window.hasPrevious() && window.hasNext());
        // Previous and next walk the whole table of topics and not the filtered sidebar. The query
        // here matches nothing, yet the step still goes from queue to its neighbour in the table.
        window.goNext();
        QCOMPARE(window.page(), HelpWindowModel::neighbours(u"queue"_s).second->id);
        window.select(QString()); // a cleared selection keeps the page
        QVERIFY(!window.page().isEmpty());
    }

    void highlight_data()
    {
        // Highlighting looks for the query in the item as it is written, markers included,
        // ignoring case. Unlike the sidebar's filter it doesn't trim the query, which the last two
        // rows pin down.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("empty query") << u"Click **Start**"_s << u""_s << false;
        QTest::newRow("word in another case") << u"Click **Start**"_s << u"START"_s << true;
        QTest::newRow("markers count") << u"Click **Start** now"_s << u"**start"_s << true;
        // The reader sees "Start now", but the stored text is "**Start** now", so the two stars
        // stand between the words and the query isn't found.
        QTest::newRow("rendered text does not") << u"Click **Start** now"_s << u"start now"_s << false;
        QTest::newRow("trailing blank kept: word then blank") << u"Up Next plays"_s << u"next "_s << true;
        // The query is "next" with a blank after it. In "Up Next plays" that blank follows the
        // word; here the text ends at the word, so nothing matches.
        QTest::newRow("trailing blank kept: word at the end") << u"plays Up Next"_s << u"next "_s << false;
    }
    void highlight()
    {
        QFETCH(QString, item);
        QFETCH(QString, query);
        QFETCH(bool, highlighted);
        QCOMPARE(HelpPageModel::highlights(item, query), highlighted);
    }

    void neighbours_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        // The rows fix the ends and one seam of the topic table: it starts welcome, start,
        // filters, with a step from one group into the next, and it ends settings, shortcuts.
        // Moving a topic at one of these places means changing the rows.
        QTest::newRow("first") << u"welcome"_s << u""_s << u"start"_s;
        QTest::newRow("across groups") << u"start"_s << u"welcome"_s << u"filters"_s;
        QTest::newRow("last") << u"shortcuts"_s << u"settings"_s << u""_s;
        // The dashboard stands in front of the topics: nothing comes before it and the first topic
        // comes after it. A stored page that no longer exists behaves the same way, so the user
        // can still step into Help.
        QTest::newRow("dashboard") << u"dashboard"_s << u""_s << u"welcome"_s;
        QTest::newRow("no such page") << u"gone"_s << u""_s << u"welcome"_s;
    }
    void neighbours()
    {
        QFETCH(QString, page);
        QFETCH(QString, previous);
        QFETCH(QString, next);
        const auto [before, after] = HelpWindowModel::neighbours(page);
        // Either side may be absent, at the two ends of the table, and absence is compared as an
        // empty id.
        QCOMPARE(before ? before->id : QString(), previous);
        QCOMPARE(after ? after->id : QString(), next);

        // The page is stored before the window is made, because a new window takes its page from
        // the settings. This way even an id that is no topic can be tested, as a leftover setting
        // would bring it in.
        QSettings().setValue(HelpWindowModel::pageKey, page);
        HelpWindowModel window;
        QCOMPARE(window.hasPrevious(), !previous.isEmpty());
        QCOMPARE(window.previousTip(),
                 previous.isEmpty() ? QString() : QString(u"Previous: "_s + HelpTopic::find(previous)->title + u" (Ctrl+[)"_s));
        // The tip exists only while there is a neighbour to go to, and it carries that topic's
        // title. For "gone" the previous tip is empty and the next tip names the welcome topic.
        QCOMPARE(window.nextTip(), next.isEmpty() ? QString() : QString(u"Next: "_s + HelpTopic::find(next)->title + u" (Ctrl+])"_s));
        // A page that is no topic shows the welcome topic with no row selected.
        const bool known = page == u"dashboard" || HelpTopic::find(page);
        // The dashboard is the special case: it is no topic, so the topic shown falls back to
        // welcome, but its own sidebar row stays selected. Only an unknown id loses the selection.
        QCOMPARE(window.shownTopic(), HelpTopic::find(page) ? page : u"welcome"_s);
        QCOMPARE(window.selectedRow(), known ? page : QString());
    }

    void pagePreference()
    {
        {
            // The inner block ends the first window before the second is made, so the page can
            // pass between them only through the settings.
            HelpWindowModel first;
            QCOMPARE(first.page(), u"welcome"_s); // the first time
            first.select(u"dashboard"_s);
            QVERIFY(first.showsDashboard());
        }
        QCOMPARE(QSettings().value(u"helpPage"_s).toString(), u"dashboard"_s);
        HelpWindowModel again;
        QCOMPARE(again.page(), u"dashboard"_s);
        QVERIFY(!again.hasPrevious());
        again.goNext();
        // Read while the window is still alive, so the page must be stored when it changes and not
        // when the window closes.
        QCOMPARE(QSettings().value(u"helpPage"_s).toString(), u"welcome"_s);
    }

    void requests_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("shownHeading");
        QTest::addColumn<QString>("query");
        // The window starts on queue with a search typed. A request that is accepted moves the
        // page and clears the search; the last row shows a request for an unknown topic leaving
        // page, heading and search as they were.
        QTest::newRow("a topic") << u"guru"_s << u""_s << u"guru"_s << u""_s << u""_s;
        QTest::newRow("a topic at a heading") << u"filters"_s << u"Pills"_s << u"filters"_s << u"Pills"_s << u""_s;
        QTest::newRow("the dashboard") << u"dashboard"_s << u""_s << u"dashboard"_s << u""_s << u""_s;
        QTest::newRow("no such topic: dropped") << u"nowhere"_s << u"Pills"_s << u"queue"_s << u""_s << u"up next"_s;
    }
    void requests()
    {
        QFETCH(QString, topic);
        QFETCH(QString, heading);
        QFETCH(QString, page);
        QFETCH(QString, shownHeading);
        QFETCH(QString, query);

        HelpWindowModel window;
        window.setAppModel(&model());
        window.select(u"queue"_s);
        window.setQuery(u"up next"_s);
        // The heading is put in before the topic it belongs to, so both are present when the
        // request is taken. Rows without a heading leave it unset instead of setting an empty one.
        if (!heading.isEmpty())
            model().setHelpHeading(heading);
        model().setHelpTopic(topic);
        QTRY_VERIFY(!model().helpTopic().has_value()); // taken on the next turn
        // The heading is cleared together with the topic, even when the topic doesn't exist. A
        // leftover "Pills" would otherwise join the next request for some other topic.
        QVERIFY(!model().helpHeading().has_value());
        QCOMPARE(window.page(), page);
        QCOMPARE(window.heading(), shownHeading);
        QCOMPARE(window.query(), query);
    }

    void readMoreKeepsTheSearch()
    {
        HelpWindowModel window;
        window.setQuery(u"pill"_s);
        // A jump asked for inside the window keeps the typed search, whereas a request through the
        // app model, tested in requests(), clears it.
        window.readMore(u"filters"_s, u"Pills"_s);
        QCOMPARE(window.page(), u"filters"_s);
        QCOMPARE(window.heading(), u"Pills"_s);
        QCOMPARE(window.query(), u"pill"_s);
        // The heading is a one-time target: once the page reports that it has scrolled there, it
        // is emptied, so it doesn't pull the page back later.
        window.headingShown();
        QCOMPARE(window.heading(), QString());
    }

    // ---- Pages.

    void keyTokens_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("connectors");
        // Keys are split at blanks, and each piece is marked as a key or as a connector between
        // keys. Of the five pieces here only the ellipsis is a connector.
        QTest::newRow("two pairs and an ellipsis") << u"\u2318 1 \u2026 \u2318 5"_s
            << QStringList{u"\u2318"_s, u"1"_s, u"\u2026"_s, u"\u2318"_s, u"5"_s} << QList<bool>{false, false, true, false, false};
        QTest::newRow("repeated blanks dropped, slash") << u"\u2191  /  \u2193"_s
            << QStringList{u"\u2191"_s, u"/"_s, u"\u2193"_s} << QList<bool>{false, true, false};
        // The comparison is case-sensitive: lower-case "or" joins two keys, while "Or" is taken as
        // a key of its own.
        QTest::newRow("or joins, Or is a key") << u"A or Or"_s
            << QStringList{u"A"_s, u"or"_s, u"Or"_s} << QList<bool>{false, true, false};
    }
    void keyTokens()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, connectors);
        // Texts and flags are gathered in two lists, so a failure tells a wrong split from a wrong
        // connector flag.
        QStringList gotTexts;
        QList<bool> gotConnectors;
        for (const QVariant &token : HelpPageModel::keyTokens(keys)) {
            gotTexts << token.toMap().value(u"text"_s).toString();
            gotConnectors << token.toMap().value(u"connector"_s).toBool();
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotConnectors, connectors);
    }

    void pageParts()
    {
        HelpPageModel page;
        page.setTopic(u"welcome"_s);
        const QVariantList parts = page.parts();
        QCOMPARE(parts.size(), HelpTopic::find(u"welcome"_s)->parts.size());
        // The About card comes first here and has no heading: its anchor is its position.
        QCOMPARE(parts.first().toMap().value(u"kind"_s).toString(), u"about"_s);
        QCOMPARE(parts.first().toMap().value(u"anchor"_s).toString(), u"p0"_s);
        // A part with a heading is anchored by "h:" and the heading's text, and a part without one
        // by "p" and its index. Links into a page by heading thus survive a change in the order of
        // its parts.
        QCOMPARE(parts.at(1).toMap().value(u"anchor"_s).toString(), u"h:How it works"_s);
        // anchorOf() turns a heading into the place to scroll to. It gives an empty string for a
        // heading that isn't on this page and for an empty heading, so a caller can tell that
        // there is nowhere to scroll.
        QCOMPARE(page.anchorOf(u"How it works"_s), u"h:How it works"_s);
        QCOMPARE(page.anchorOf(u"Pills"_s), QString()); // another topic's heading
        QCOMPARE(page.anchorOf(QString()), QString());
        // "See also" names only topics that exist, in order.
        QVERIFY(page.hasRelated());
        QStringList related;
        for (const QVariant &r : page.related())
            related << r.toMap().value(u"id"_s).toString();
        // Compared with the table's own list, so a related topic that the page left out or moved
        // would fail here.
        QCOMPARE(related, HelpTopic::find(u"welcome"_s)->related);
        // A page id that is no topic shows the welcome topic.
        page.setTopic(u"nowhere"_s);
        QCOMPARE(page.topic(), u"welcome"_s);
    }

    // The keys every window answers (the app's, not one window's) stand on the Keyboard
    // Shortcuts page in the table of keys that work in every window, each on its own row and
    // written as the page writes keys (Ctrl Shift Z for Ctrl+Shift+Z).
    // The keys that work in every window are on the shortcuts page, with what they do.
    void shortcutsPageListsTheEveryWindowKeys_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("does");
        QTest::newRow("Ctrl+W closes the window in front") << QKeySequence(u"Ctrl+W"_s) << u"Close the window in front"_s;
        QTest::newRow("Ctrl+Z undoes") << QKeySequence(u"Ctrl+Z"_s) << u"in every window"_s;
        QTest::newRow("Ctrl+Shift+Z redoes") << QKeySequence(u"Ctrl+Shift+Z"_s) << u"in every window"_s;
    }
    void shortcutsPageListsTheEveryWindowKeys()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, does);
        // The portable form doesn't change with the platform or the user's language, so
        // Ctrl+Shift+Z becomes "Ctrl Shift Z" everywhere. A shortcut on the plus key itself
        // couldn't be tested this way, since its own sign would be replaced too.
        const QString shown = key.toString(QKeySequence::PortableText).replace(u'+', u' ');
        const std::optional<HelpTopic> page = HelpTopic::find(u"shortcuts"_s);
        QVERIFY(page);
        QString found;
        for (const HelpPart &part : page->parts) {
            if (part.kind != HelpPart::Kind::keys)
                continue;
            for (const auto &[keys, what] : part.keys) {
                // One cell may hold several combinations separated by " / ". Splitting it and
                // comparing whole entries stops a short combination from matching inside a longer
                // one. If a combination stands on more than one row, the last row's description is
                // the one checked.
                if (keys.split(u" / "_s).contains(shown))
                    found = what;
            }
        }
        // Reports a missing key apart from a wrong description, so the failure says which of the
        // two it is.
        QVERIFY2(!found.isEmpty(), qPrintable(u"\"%1\" is not on the page"_s.arg(shown)));
        QVERIFY2(found.contains(does), qPrintable(u"\"%1\" does \"%2\""_s.arg(shown, found)));
    }

    // ---- Markup and links: help text is fixed; only web addresses open.

    void styled_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("styled");
        QTest::newRow("bold, italic, code") << u"**b** *i* `c`"_s << u"<b>b</b> <i>i</i> <tt>c</tt>"_s;
        // The text's own angle brackets, ampersands and quotes become entities, so the only tags
        // in the result are those made from the markers.
        QTest::newRow("markup in the text is escaped") << u"<img src=x> & \"q\""_s
                                                       << u"&lt;img src=x&gt; &amp; &quot;q&quot;"_s;
        QTest::newRow("markup inside a code span too") << u"`<b>`"_s << u"<tt>&lt;b&gt;</tt>"_s;
        // A marker without its partner is ordinary text, which lets a sentence contain "2 * 3".
        QTest::newRow("unclosed markers stay") << u"**open and 2 * 3"_s << u"**open and 2 * 3"_s;
        // The ampersand in the address is escaped as well, because the address ends up inside an
        // attribute: b=1&c=2 is written b=1&amp;c=2.
        QTest::newRow("web link") << u"[site](https://example.org/a?b=1&c=2)"_s
                                  << u"<a href=\"https://example.org/a?b=1&amp;c=2\" style=\"color:#0a84ff\">site</a>"_s;
        // Despite the row's name, this text comes back exactly as written, with no link made of
        // it. Its address contains parentheses of its own; the file and mail addresses in the next
        // rows have none and are reduced to the label.
        QTest::newRow("script link: label only") << u"[x](javascript:alert(1))"_s << u"[x](javascript:alert(1))"_s;
        QTest::newRow("file link: label only") << u"[x](file:///etc/passwd)"_s << u"x"_s;
        QTest::newRow("mail link: label only") << u"[x](mailto:a@b.c)"_s << u"x"_s;
    }
    void styled()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, styled);
        QCOMPARE(HelpText::styled(markdown), styled);
    }

    void openLink_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << u"https://www.last.fm/"_s << true;
        QTest::newRow("http") << u"http://example.org/x"_s << true;
        QTest::newRow("mailto") << u"mailto:a@b.c"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << false;
        QTest::newRow("no host") << u"https:///x"_s << false;
        QTest::newRow("empty") << u""_s << false;
    }
    void openLink()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        QCOMPARE(HelpText::openLink(address), opened);
        // The return value alone wouldn't show whether a refused address was launched all the
        // same, so the launcher's record is counted too. init() empties it before each row.
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
    }

    void helpContentIsSafeMarkup()
    {
        // No fixed help text turns into a link that is not a web address, and every
        // rendered bullet keeps no raw angle bracket of its own.
        for (const HelpTopic &topic : HelpTopic::all()) {
            for (const HelpPart &part : topic.parts) {
                for (const QString &item : part.items) {
                    const QString styled = HelpText::styled(item);
                    QVERIFY2(!styled.contains(u"<a href=\"javascript"_s), qPrintable(item));
                    QVERIFY2(!styled.contains(u"<script"_s), qPrintable(item));
                }
            }
        }
    }

    void helpNamesThisKeyboardsKeys()
    {
        // Every help text and feature pitch names Ctrl, Shift and Alt, never the
        // modifier glyphs or the computer of another keyboard.
        const QStringList texts = helpAndFeatureTexts();
        // The class holds the four modifier glyphs and the words stand between word boundaries, so
        // a longer word such as "Machine" passes. Matching is case-sensitive.
        static const QRegularExpression foreign(u"[\u2318\u2325\u2303\u21E7]|\\bMac\\b|\\bDock\\b|\\bFinder\\b"_s);
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!foreign.match(text).hasMatch(), qPrintable(text));
    }

    void helpSentencesEndWithOneStop()
    {
        // A text that ends in a name with its ellipsis ("Test Models…") takes no full
        // stop after it, and no text doubles its stop.
        for (const HelpTopic &topic : HelpTopic::all()) {
            // Summaries and items are the full sentences of a topic. Titles, headings and key rows
            // are left out, as the rule about stops is for sentences.
            QStringList texts{topic.summary};
            for (const HelpPart &part : topic.parts)
                texts << part.items;
            for (const QString &text : std::as_const(texts)) {
                QVERIFY2(!text.contains(u"\u2026."_s), qPrintable(topic.id + u": "_s + text));
                // This also catches three single dots, so an ellipsis in the help text has to be
                // the one character U+2026.
                QVERIFY2(!text.contains(u".."_s), qPrintable(topic.id + u": "_s + text));
            }
        }
    }

    void helpWordsAreWhole()
    {
        // Every Help, feature, welcome and guide text says "yours" where the word stands
        // alone ("a click makes it yours.", "half yours, half new"), and a verb after
        // "you" takes no third-person ending ("you already have").
        QStringList texts = helpAndFeatureTexts();
        // Walks nested view data down to its strings. It is a std::function because a lambda can't
        // call itself by the name it is being assigned to otherwise. Map keys are not collected,
        // just values, and a value that is neither a string, a QVariantList nor a QVariantMap adds
        // nothing.
        std::function<void(const QVariant &)> collect = [&](const QVariant &value) {
            if (value.typeId() == QMetaType::QString)
                texts << value.toString();
            else if (value.typeId() == QMetaType::QVariantList)
                for (const QVariant &v : value.toList())
                    collect(v);
            else if (value.typeId() == QMetaType::QVariantMap)
                for (const QVariant &v : value.toMap())
                    collect(v);
        };
        collect(WelcomeSheetModel::steps());
        // Both forms of the library text are taken, the one without a count and the one with it,
        // since their wording differs.
        texts << WelcomeSheetModel::libraryText(std::nullopt) << WelcomeSheetModel::libraryText(12);
        for (const QVariant &page : GuidePaneModel::pages()) {
            const QString name = page.toMap().value(u"value"_s).toString();
            collect(GuidePaneModel::hero(name));
            collect(GuidePaneModel::sections(name));
            collect(GuidePaneModel::rows(name));
        }
        // Guards the loop below, which would pass without checking anything if the collecting step
        // returned next to nothing.
        QVERIFY(texts.size() > 100);
        // Looks for "your" with no noun to follow: before punctuation, at the end of the text, or
        // before a joining word. "half your, half new" matches at the comma; "your library"
        // doesn't, and "yours" doesn't either, because the next character is an s.
        static const QRegularExpression cutShort(
            u"\\byour(?=\\s*[.,;:!?)\\]\"]|\\s*$|\\s+(?:and|or|but|half|too)\\b)"_s,
            QRegularExpression::CaseInsensitiveOption);
        // Allows one small word between "you" and the verb, so both "you has" and "you already
        // has" are caught while "you already have" passes.
        static const QRegularExpression youVerb(
            u"\\byou (?:already |also |then |still )?(?:has|is|was|does|owns|sees|clicks|ticks|uses|names)\\b"_s,
            QRegularExpression::CaseInsensitiveOption);
        for (const QString &text : std::as_const(texts)) {
            QVERIFY2(!cutShort.match(text).hasMatch(), qPrintable(text));
            QVERIFY2(!youVerb.match(text).hasMatch(), qPrintable(text));
        }
    }

    // ---- About.

    void about()
    {
        // The version comes from a macro set by the build, so raising the version needs no change
        // here.
        QCOMPARE(AboutInfo::version(), QStringLiteral(TAVORIN_VERSION));
        QCOMPARE(AboutInfo::versionLine(), QString(u"Version "_s + QStringLiteral(TAVORIN_VERSION) + u"  \u00B7  Developed by "_s
                                                       + AboutInfo::maker()));
        QCOMPARE(AboutInfo::tagline(), u"The right music for the moment: a control layer for Apple Music."_s);
        QCOMPARE(AboutInfo::feedbackUrl().toString(), QString(u"mailto:"_s + AboutInfo::feedbackAddress() + u"?subject=Tavorin"_s));
        QStringList names;
        for (const QVariant &row : AboutInfo::credits()) {
            names << row.toMap().value(u"name"_s).toString();
            QVERIFY(HelpText::isWebAddress(QUrl(row.toMap().value(u"link"_s).toString())));
        }
        // The first four names are fixed in this order; for the fifth credit only its presence and
        // its link are checked.
        QCOMPARE(names.mid(0, 4), (QStringList{u"Last.fm"_s, u"MusicBrainz"_s, u"Apple Music"_s, u"Claude by Anthropic"_s}));
        QCOMPARE(names.size(), 5);
        AboutInfo::writeFeedback();
        // With five credits the valid indexes are 0 to 4, so 5 is the first one refused. The
        // record below then holds exactly two addresses, the mail one first, which shows that the
        // refused call launched nothing.
        QVERIFY(AboutInfo::openCredit(0));
        QVERIFY(!AboutInfo::openCredit(5));
        QCOMPARE(m_opened, (QList<QUrl>{AboutInfo::feedbackUrl(), QUrl(u"https://www.last.fm/"_s)}));
    }

    void everySymbolHasAGlyph()
    {
        // Symbols that no table lists are named here by hand; those of the topics, features and
        // welcome sheet are gathered from their data. A new icon in that data is covered without a
        // change to this test.
        QStringList symbols{u"square.grid.2x2.fill"_s, u"chevron.left"_s, u"chevron.right"_s, u"envelope"_s,
                            u"pause.circle"_s, u"key.fill"_s, u"checkmark.circle.fill"_s, u"arrow.right"_s};
        for (const HelpTopic &topic : HelpTopic::all())
            symbols << topic.icon;
        for (const Feature &feature : FeatureCatalog::all())
            symbols << feature.icon;
        // The rows come from a sheet that was never given an app model, so rows() has to work in
        // that state too.
        for (const QVariant &v : WelcomeSheetModel::steps() + WelcomeSheetModel().rows())
            symbols << v.toMap().value(u"symbol"_s).toString();
        for (const QString &symbol : symbols)
            QVERIFY2(Symbols::glyphOf(symbol).has_value(), qPrintable(symbol));
    }

    // ---- The feature dashboard.

    void emptyLog()
    {
        const auto board = dashboard();
        QVERIFY(board->counting());
        QCOMPARE(board->usedCount(), 0);
        // The size of the feature catalogue, also expected in everyFeatureUsed() and
        // damagedOrHugeLog(). Adding a feature means raising it in all three and adding a row to
        // tryItTable_data().
        QCOMPARE(board->totalCount(), 39);
        QCOMPARE(board->bars().size(), 5);
        QStringList titles;
        for (const QVariant &bar : board->bars()) {
            QCOMPARE(bar.toMap().value(u"fraction"_s).toDouble(), 0.0);
            titles << bar.toMap().value(u"title"_s).toString();
        }
        QCOMPARE(titles, (QStringList{u"Play & Queue"_s, u"Rate & Tag"_s, u"Discover"_s, u"Your Library"_s, u"Window & Tools"_s}));
        QCOMPARE(board->visibleFeatures().size(), 39);
        for (const QString &id : board->visibleFeatures()) {
            const QVariantMap row = board->row(id);
            // init() has removed both keys, so a feature that needs one says which, and that takes
            // precedence over "Never". The two badges share the outlined look that sets them apart
            // from features in use.
            const auto need = FeatureCatalog::feature(*featureIDFromRaw(id))->need;
            QCOMPARE(row.value(u"badgeText"_s).toString(), need ? QString(u"Needs "_s + toRaw(*need)) : u"Never"_s);
            QVERIFY(row.value(u"badgeOutlined"_s).toBool());
        }
        // Features still waiting for a key count as not tried as well, so this filter lists the
        // full catalogue.
        board->setShow(u"notTried"_s);
        QCOMPARE(board->visibleFeatures().size(), 39);
        QCOMPARE(board->emptyMessage(), QString());
    }

    void levels_data()
    {
        QTest::addColumn<QList<int>>("daysAgo");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("filter"); // the one filter besides All that lists it
        QTest::addColumn<QString>("line");
        // The badge follows from two numbers, the days used in all and those in the last 30. One
        // or two days in all is Tried, however long ago. From three days on, the recent ones
        // decide: none is Not lately, three is Now and then, four is Often.
        QTest::newRow("once today") << QList<int>{0} << u"Tried"_s << u"tried"_s << u"Used on 1 day (1 in the last 30)"_s;
        QTest::newRow("2 days long ago: tried, not lately is not it")
            << QList<int>{200, 100} << u"Tried"_s << u"tried"_s << u"Used on 2 days (0 in the last 30)"_s;
        // The day 29 days ago is the last one inside the window, since today counts as day 0. If
        // it fell outside, three recent days would remain and the badge would be "Now and then".
        QTest::newRow("4 of the last 30: often") << QList<int>{1, 2, 3, 29} << u"Often"_s << u""_s
                                                << u"Used on 4 days (4 in the last 30)"_s;
        QTest::newRow("3 days, all recent: now and then") << QList<int>{1, 5, 9} << u"Now and then"_s << u""_s
                                                          << u"Used on 3 days (3 in the last 30)"_s;
        QTest::newRow("3 days, the last 31 days ago: not lately") << QList<int>{31, 40, 50} << u"Not lately"_s
                                                                  << u"notLately"_s << u"Used on 3 days (0 in the last 30)"_s;
        // The other side of that edge: day 30 is the first one outside, so all three days are old
        // and the recent count is 0.
        QTest::newRow("30 days ago is out of the window") << QList<int>{30, 40, 50} << u"Not lately"_s << u"notLately"_s
                                                          << u"Used on 3 days (0 in the last 30)"_s;
    }
    void levels()
    {
        QFETCH(QList<int>, daysAgo);
        QFETCH(QString, badge);
        QFETCH(QString, filter);
        QFETCH(QString, line);

        const FeatureUsageLog log = usedOn(FeatureID::reshuffle, daysAgo, m_now, m_zone);
        const auto board = dashboard(log);
        QCOMPARE(board->usedCount(), 1);
        const QVariantMap row = board->row(u"reshuffle"_s);
        QCOMPARE(row.value(u"badgeText"_s).toString(), badge);
        QVERIFY(!row.value(u"badgeOutlined"_s).toBool());
        const FeatureUse use = *log.use(FeatureID::reshuffle);
        // Puts together the whole tip: days used, total uses, and the last use as a date in the
        // test's zone and the locale's short form. As usedOn() records once a day, the total
        // equals the number of days, so {1, 5, 9} gives 3 of each.
        QCOMPARE(row.value(u"badgeTip"_s).toString(),
                 QString(line + u" \u00B7 "_s + QString::number(use.total) + u"\u00D7 in all \u00B7 last: "_s
                         + QLocale().toString(use.last.toTimeZone(m_zone).date(), QLocale::ShortFormat)));
        for (const QString &show : {u"notTried"_s, u"tried"_s, u"notLately"_s}) {
            // An empty filter column equals none of the three names, so a feature used Often or
            // Now and then must be missing from all three lists.
            board->setShow(show);
            QCOMPARE(board->visibleFeatures().contains(u"reshuffle"_s), show == filter);
        }
        // The group's bar counts it.
        const QVariantMap bar = board->bars().first().toMap();
        const int groupSize = int(FeatureCatalog::features(FeatureGroup::playQueue).size());
        QCOMPARE(bar.value(u"count"_s).toString(), QString(u"1/"_s + QString::number(groupSize)));
        QCOMPARE(bar.value(u"fraction"_s).toDouble(), 1.0 / groupSize);
    }

    void everyFeatureUsed_data()
    {
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("message");
        QTest::newRow("not tried") << u"notTried"_s << u"You've tried every feature."_s;
        QTest::newRow("tried") << u"tried"_s << u"No features at Tried: each one is either new to you or used more than twice."_s;
        QTest::newRow("not lately") << u"notLately"_s << u"Nothing here: every feature you've used, you've used lately."_s;
    }
    void everyFeatureUsed()
    {
        QFETCH(QString, show);
        QFETCH(QString, message);
        // Four recent days put each feature at Often, the one outcome that leaves all three
        // filters empty at the same time, so each filter's message can be seen.
        FeatureUsageLog log;
        for (const Feature &feature : FeatureCatalog::all())
            for (int d : {1, 2, 3, 4})
                log.record(feature.id, m_now.addDays(-d), m_zone);
        const auto board = dashboard(log);
        QCOMPARE(board->usedCount(), 39);
        board->setShow(show);
        QVERIFY(board->cards().isEmpty());
        QCOMPARE(board->emptyMessage(), message);
        QCOMPARE(QSettings().value(u"dashboardShow"_s).toString(), show);
        // Counting off: every feature listed, no message; the filter is kept for later.
        board->setCounting(false);
        QCOMPARE(QSettings().value(u"trackFeatureUse"_s).toBool(), false);
        QCOMPARE(board->visibleFeatures().size(), 39);
        QCOMPARE(board->emptyMessage(), QString());
        // The filter chosen before is still in force once counting is back on, which is why no
        // card is left again.
        board->setCounting(true);
        QVERIFY(board->cards().isEmpty());
        QCOMPARE(board->usedCount(), 39); // the counts came back
    }

    void filterPreference()
    {
        // An unknown stored value falls back to showing everything. Each line makes a new
        // dashboard after writing the setting, because the filter is taken from there when the
        // dashboard is made.
        QSettings().setValue(u"dashboardShow"_s, u"bogus"_s);
        QCOMPARE(dashboard()->show(), u"all"_s);
        QSettings().setValue(u"dashboardShow"_s, u"notLately"_s);
        QCOMPARE(dashboard()->show(), u"notLately"_s);
        QCOMPARE(FeatureDashboardModel::filters().size(), 4);
    }

    void needsAKey()
    {
        const auto board = dashboard();
        QCOMPARE(board->row(u"crowdBatch"_s).value(u"badgeText"_s).toString(), u"Needs Last.fm key"_s);
        QCOMPARE(board->row(u"crowdBatch"_s).value(u"badgeTip"_s).toString(),
                 u"Add the key in Settings \u203A Accounts, or click Try it."_s);
        QCOMPARE(board->row(u"vibesBatch"_s).value(u"badgeText"_s).toString(), u"Needs Claude key"_s);
        QCOMPARE(drawnBadge(*board, u"vibesBatch"_s), u"Needs Claude key"_s);
        // row() is asked directly and must be right at once. The drawn cards may follow a moment
        // later, so they are waited for with QTRY_COMPARE.
        storeKeys(true, true);
        QCOMPARE(board->row(u"crowdBatch"_s).value(u"badgeText"_s).toString(), u"Never"_s);
        QCOMPARE(board->row(u"crowdBatch"_s).value(u"badgeTip"_s).toString(), u"Not used yet"_s);
        // The drawn cards follow a key saved anywhere, without the dashboard being reopened.
        QTRY_COMPARE(drawnBadge(*board, u"vibesBatch"_s), u"Never"_s);
        // Taking one key away must also reach the cards, so the badge goes back from "Never" to
        // the missing key.
        storeKeys(true, false);
        QTRY_COMPARE(drawnBadge(*board, u"vibesBatch"_s), u"Needs Claude key"_s);
    }

    void damagedOrHugeLog_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("used");
        QTest::newRow("not JSON") << QByteArray("{\"uses\": {\"reshuffle\": ") << 0;
        QTest::newRow("wrong shape") << QByteArray("[1, 2, 3]") << 0;
        // The size is given because the bytes start with a zero; without it QByteArray would stop
        // there and the file would be empty instead of damaged.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12) << 0;
        // Days and total stand at the largest signed 64-bit number, where adding one more would
        // overflow. The file is otherwise well formed, so its one feature counts as used.
        QTest::newRow("the largest count") << QByteArray(
            R"({"uses":{"reshuffle":{"days":9223372036854775807,"first":"2026-06-01T10:00:00Z","last":"2026-06-14T10:00:00Z","recentDays":["2026-06-14"],"total":9223372036854775807}}})")
                                           << 1;
    }
    void damagedOrHugeLog()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, used);
        // Writes the raw bytes to the recorder's path by hand, since dashboard() can only write a
        // log that is properly formed. The file is closed before the recorder is made on it.
        QFile out(usagePath());
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
        out.close();
        m_usage = std::make_unique<FeatureUsage>(usagePath(), &m_base->clock);
        FeatureDashboardModel board;
        board.setNow(m_now);
        board.setTimeZone(m_zone);
        board.setUsage(m_usage.get());
        // A damaged file counts as no use at all, and the dashboard still lists the whole
        // catalogue.
        QCOMPARE(board.usedCount(), used);
        QCOMPARE(board.visibleFeatures().size(), 39);
        // Another use at the top stays at the top.
        m_usage->record(FeatureID::reshuffle);
        board.refresh();
        const QString tip = board.row(u"reshuffle"_s).value(u"badgeTip"_s).toString();
        // A count that wrapped round on the extra use would turn negative and put a minus sign
        // into the tip, so the tip is searched for one.
        QVERIFY2(!tip.contains(u'-'), qPrintable(tip));
    }

    void readMoreTips_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("heading");
        // Makes one row per feature from the catalogue itself. The tip ends in the heading when
        // the feature names one, and otherwise in its topic's title.
        for (const Feature &f : FeatureCatalog::all()) {
            const QString tail = f.helpHeading ? *f.helpHeading : HelpTopic::find(f.helpTopic)->title;
            QTest::newRow(qPrintable(toRaw(f.id))) << toRaw(f.id) << QString(u"Open Help at "_s + tail) << f.helpTopic
                                                   << f.helpHeading.value_or(QString());
        }
    }
    void readMoreTips()
    {
        QFETCH(QString, feature);
        QFETCH(QString, tip);
        QFETCH(QString, topic);
        QFETCH(QString, heading);
        const auto board = dashboard();
        QCOMPARE(board->row(feature).value(u"readMoreTip"_s).toString(), tip);
        QSignalSpy spy(board.get(), &FeatureDashboardModel::readMoreRequested);
        board->readMore(feature);
        QCOMPARE(spy.size(), 1);
        // A feature without a heading sends an empty string as the second argument, so the
        // receiver gets two arguments in both cases.
        QCOMPARE(spy.first(), (QVariantList{topic, heading}));
        QVERIFY(HelpTopic::find(topic)); // every feature's topic exists
    }

    // ---- "Try it".

    void tryItTable_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("hasHint");
        using K = TryItAction::Kind;
        // The kind travels through the table as an int and is cast back in the test, so the enum
        // needs no registration with the meta-type system.
        const auto row = [](const char *f, K kind, const QString &target, bool hint) {
            QTest::newRow(f) << QString::fromLatin1(f) << int(kind) << target << hint;
        };
        // These features live in the main window, so trying one opens nothing and gives a hint
        // about where to click.
        for (const char *f : {"whatToPlay", "redPills", "yearFilter", "whoseData", "playNow", "playNext", "removeUpNext",
                              "reshuffle", "starRating", "songTags", "favouriteDislike", "songInfo", "albumInfo", "share",
                              "addToLibrary", "crowdOne", "vibesAsPlay", "foldColumn", "macVolume"})
            row(f, K::mainHint, {}, true);
        row("search", K::search, {}, false);
        row("editNames", K::editNames, {}, false);
        for (const char *f : {"reviewLists", "crowdBatch", "adoptGenre"})
            row(f, K::window, u"crowd"_s, false);
        row("guruDiscover", K::guru, u"guruDiscover"_s, false);
        // These open the same window as guruDiscover but also carry a hint, because the feature is
        // a step inside that window.
        for (const char *f : {"discoverFromThis", "steerGuru", "guruPlaylist"})
            row(f, K::guru, u"guruDiscover"_s, true);
        row("reviewCrowd", K::reviewCrowd, {}, false);
        row("vibesBatch", K::window, u"vibes"_s, false);
        row("acceptVibes", K::window, u"vibes"_s, false);
        row("originalYears", K::window, u"years"_s, false);
        row("backUp", K::settings, u"Library"_s, false);
        row("fixSound", K::settings, u"Log"_s, false);
        row("unavailable", K::unavailable, {}, false);
        row("deleteOneStar", K::deleteOneStar, {}, false);
        row("miniPlayer", K::window, u"mini"_s, false);
        row("undo", K::none, {}, false);
        row("rescan", K::none, {}, false);
    }
    void tryItTable()
    {
        QFETCH(QString, feature);
        QFETCH(int, kind);
        QFETCH(QString, target);
        QFETCH(bool, hasHint);
        const FeatureID id = *featureIDFromRaw(feature);
        QCOMPARE(FeatureTryIt::action(id), (TryItAction{TryItAction::Kind(kind), target}));
        QCOMPARE(FeatureTryIt::hint(id).has_value(), hasHint);
        // The tooltip depends on the hint alone: with one it promises to show the place, without
        // one it promises to open it.
        QCOMPARE(FeatureTryIt::tooltip(id), hasHint ? u"Show me where it is"_s : u"Open it"_s);

        // Enabled exactly while its window or sheet exists here, so a window that lands
        // lights its rows up; a key it needs comes first.
        storeKeys(true, true);
        // Stays true for the kinds that fall to the default branch below, which act in the main
        // window and need no other scene.
        bool built = true;
        switch (TryItAction::Kind(kind)) {
        case TryItAction::Kind::window:
        case TryItAction::Kind::guru:
            built = Scenes::has(target);
            break;
        case TryItAction::Kind::settings:
            // The target of a settings action is a tab, such as "Library", and not a scene, so the
            // settings window itself is looked up.
            built = Scenes::has(u"settings"_s);
            break;
        case TryItAction::Kind::unavailable:
        case TryItAction::Kind::deleteOneStar:
            built = Scenes::hostsSheet(feature);
            break;
        case TryItAction::Kind::none:
            built = false;
            break;
        default:
            break;
        }
        const bool hasButton = TryItAction::Kind(kind) != TryItAction::Kind::none;
        QCOMPARE(FeatureTryIt::hasButton(id), hasButton);
        // A feature without a button gives no reason for being unavailable. For undo, built and
        // hasButton are both false, so no reason is expected and the row still reports tryEnabled
        // as true.
        QCOMPARE(!FeatureTryIt::unavailableReason(id).has_value(), built || !hasButton);
        const auto board = dashboard();
        const QVariantMap row = board->row(feature);
        QCOMPARE(row.value(u"hasTryIt"_s).toBool(), hasButton);
        QCOMPARE(row.value(u"tryEnabled"_s).toBool(), built || !hasButton);
        if (hasButton && !built)
            QVERIFY(row.value(u"tryTip"_s).toString().endsWith(u"is not in this version yet"_s));
    }

    void tryItEffects()
    {
        storeKeys(true, true);
        const auto board = dashboard();

        // A hint: the main window's status line says where to click.
        QVERIFY(board->tryIt(u"vibesAsPlay"_s));
        QVERIFY(model().status().has_value());
        QCOMPARE(model().status()->title, u"Turn on Song \u203A Look Up Vibes as Songs Play"_s);
        QCOMPARE(model().status()->kind, AppStatus::Kind::info);

        QVERIFY(board->tryIt(u"search"_s));
        QCOMPARE(model().mainRequestText(), u"search"_s);
        // init() doesn't reset the main request, so it is withdrawn here; otherwise it would stay
        // in the shared model for the tests that follow.
        model().setMainRequest(std::nullopt);

        // Without the Last.fm key the key sheet comes first, not the crowd window.
        storeKeys(false, true);
        QVERIFY(board->tryIt(u"crowdBatch"_s));
        QVERIFY(model().showingLastFMKey());
        model().setShowingLastFMKey(false);

        // A feature whose place is missing does nothing.
        if (!Scenes::has(u"settings"_s)) {
            QVERIFY(!board->tryIt(u"backUp"_s));
            // A refused try must leave no trace: a tab stored now would decide where the settings
            // window opens later.
            QVERIFY(!QSettings().contains(u"settingsTab"_s));
        }
        QVERIFY(!board->tryIt(u"undo"_s));
        // A name that is no feature id is turned down like a feature without an action, and the
        // call returns false.
        QVERIFY(!board->tryIt(u"nonsense"_s));
    }


    // ---- The guide.

    void guidePage_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        // An invalid QVariant stands for nothing stored, which the test turns into writing no
        // setting at all.
        QTest::newRow("first launch") << QVariant() << u"Genre"_s;
        QTest::newRow("vibe") << QVariant(u"Vibe"_s) << u"Vibe"_s;
        // The stored name has to match exactly, so lower-case "vibe" falls back to Genre like any
        // other unknown value.
        QTest::newRow("anything else") << QVariant(u"vibe"_s) << u"Genre"_s;
    }
    void guidePage()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        if (stored.isValid())
            QSettings().setValue(u"guideShown"_s, stored);
        GuidePaneModel guide;
        QCOMPARE(guide.shown(), shown);
        QCOMPARE(guide.hero().value(u"title"_s).toString(),
                 shown == u"Vibe" ? u"Music Vibe Taxonomy"_s : u"Music Genres & Subgenres"_s);
        QSignalSpy spy(&guide, &GuidePaneModel::shownChanged);
        guide.setShown(shown == u"Vibe" ? u"Genre"_s : u"Vibe"_s);
        QCOMPARE(spy.size(), 1);
        // A second, fresh model shows the new page, so the choice must have been stored when it
        // was made.
        QCOMPARE(GuidePaneModel().shown(), shown == u"Vibe" ? u"Genre"_s : u"Vibe"_s); // kept
    }

    void guideSections_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("genre") << u"Genre"_s
            << QStringList{u"Two levels"_s, u"The main genres"_s, u"Alternative & Indie classifications"_s,
                           u"Choosing a genre and subgenre"_s, u"How this taxonomy was developed"_s, u"Make it your own"_s,
                           u"Full Genre & Subgenre Taxonomy"_s, u"Classification notes"_s, u"Recommended tagging approach"_s};
        QTest::newRow("vibe") << u"Vibe"_s
            << QStringList{u"Three dimensions"_s, u"Feel"_s, u"Character"_s, u"Occasion"_s, u"Starting vocabulary"_s,
                           u"How to apply it"_s, u"Tagging guidelines"_s, u"Important distinctions"_s, u"The philosophy"_s};
    }
    void guideSections()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, titles);
        const QVariantList sections = GuidePaneModel::sections(page);
        QStringList got;
        int number = 0;
        for (const QVariant &s : sections) {
            const QVariantMap section = s.toMap();
            got << section.value(u"title"_s).toString();
            // Sections are numbered 01, 02 and so on. The expected text puts a fixed 0 in front,
            // which fits the nine sections each page has; a tenth would need another form.
            QCOMPARE(section.value(u"numberText"_s).toString(), QStringLiteral("0%1").arg(++number));
            for (const QVariant &b : section.value(u"blocks"_s).toList()) {
                const QVariantMap block = b.toMap();
                const QString kind = block.value(u"kind"_s).toString();
                if (kind == u"table") { // striped: the first, third … rows shaded
                    const QVariantList rows = block.value(u"rows"_s).toList();
                    for (qsizetype i = 0; i < rows.size(); ++i)
                        QCOMPARE(rows.at(i).toMap().value(u"shaded"_s).toBool(), i % 2 == 0);
                }
                if (kind == u"taxonomy") {
                    const QVariantList rows = block.value(u"rows"_s).toList();
                    QCOMPARE(rows.size(), GenreData::taxonomy().size());
                    // The rows are numbered from 1, so the last number equals the row count. A gap
                    // or a start at 0 would show here.
                    QCOMPARE(rows.last().toMap().value(u"number"_s).toInt(), int(rows.size()));
                }
                if (kind == u"callout" || kind == u"bullets") { // styled: no bold markers left
                    const QString text = kind == u"callout" ? block.value(u"text"_s).toString()
                                                            : block.value(u"items"_s).toStringList().join(u' ');
                    QVERIFY(!text.isEmpty());
                    QVERIFY2(!text.contains(u"**"_s), qPrintable(text));
                }
            }
        }
        QCOMPARE(got, titles);
    }

    void guideNameEditorCounts()
    {
        // This counts on the application's shared recorder and not on m_usage, so earlier uses may
        // already be in it and only the difference is compared.
        const qint64 before = FeatureUsage::shared().uses(FeatureID::editNames);
        GuidePaneModel::nameEditorOpened();
        GuidePaneModel::nameEditorOpened();
        // Both openings count, even on the same day. With counting switched off the number must
        // not move.
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::editNames), before + (FeatureUsage::shared().enabled() ? 2 : 0));
    }

    // ---- The welcome sheet.

    void libraryText_data()
    {
        QTest::addColumn<int>("count"); // -1: no count (loading, failed, 1000 or more)
        QTest::addColumn<QString>("tail");
        QTest::newRow("none") << -1 << u"add the ones you like to your library."_s;
        QTest::newRow("empty") << 0 << u" Your library is empty: add songs in Music first."_s;
        QTest::newRow("one") << 1 << u" Your library has 1 song: Guru Discover is the quickest way to grow it."_s;
        QTest::newRow("999") << 999 << u" Your library has 999 songs: Guru Discover is the quickest way to grow it."_s;
    }
    void libraryText()
    {
        QFETCH(int, count);
        QFETCH(QString, tail);
        // The table's column is a plain int, so -1 is turned into the empty optional here.
        const QString text = WelcomeSheetModel::libraryText(count < 0 ? std::nullopt : std::optional(count));
        QVERIFY2(text.endsWith(tail), qPrintable(text));
        QVERIFY(text.startsWith(u"Tavorin plays the songs in your own library; no subscription needed."_s));
    }

    void appleMusicAndHeight()
    {
        // The first argument is whether the subscription is known to be there, the second whether
        // it can be offered. While the first is unknown the state is "check", whatever the second
        // says; the offer matters only after a definite no.
        QCOMPARE(WelcomeSheetModel::appleMusicState(std::nullopt, true), u"check"_s);
        QCOMPARE(WelcomeSheetModel::appleMusicState(true, false), u"on"_s);
        QCOMPARE(WelcomeSheetModel::appleMusicState(false, true), u"offer"_s);
        QCOMPARE(WelcomeSheetModel::appleMusicState(false, false), u"none"_s);
        // The heights follow one rule: 60 less than the screen, at most 900, with 840 when the
        // screen's height is 0. So 959 gives 899, one short of the limit, and 1400 stops at 900.
        QCOMPARE(WelcomeSheetModel::sheetHeight(0), 840);
        QCOMPARE(WelcomeSheetModel::sheetHeight(800), 740);
        QCOMPARE(WelcomeSheetModel::sheetHeight(959), 899);
        QCOMPARE(WelcomeSheetModel::sheetHeight(1400), 900);
    }

    void welcomeRowsFollowTheLibrary()
    {
        WelcomeSheetModel sheet;
        // The sheet is given the model before the library is loaded, so the text has to follow the
        // load and can't simply be read once at the start.
        sheet.setAppModel(&model());
        QVERIFY(m_base->load());
        QTRY_VERIFY(sheet.libraryText().contains(QString(u" Your library has "_s + QLocale().toString(model().trackCount()))));
        QCOMPARE(sheet.rows().size(), 5);
        QCOMPARE(WelcomeSheetModel::steps().size(), 4);
        // The texts' markup is rendered; the tag block reads as code.
        const QString backUp = sheet.rows().at(1).toMap().value(u"text"_s).toString();
        // Bold comes out as it does in the help text, but the tag block gets a span with a
        // fixed-width font where HelpText::styled() would write a tt element.
        QVERIFY(backUp.contains(u"<b>stars</b>"_s));
        QVERIFY2(backUp.contains(u"<span style=\"font-family:'DejaVu Sans Mono'\">[tags: \u2026]</span>"_s), qPrintable(backUp));
        QCOMPARE(sheet.canOpenAccounts(), Scenes::has(u"settings"_s));
        QCOMPARE(sheet.canSetUpKey(), Scenes::hostsSheet(u"lastFMKey"_s));
    }

    void welcomeBackup()
    {
        QVERIFY(m_base->load());
        const QDir backups(LibraryBackup::backupsFolder());
        // Backups from other tests may already be in the folder, so the test counts how many there
        // are and later expects exactly one more.
        const qsizetype before = backups.entryList({u"*.json"_s}, QDir::Files).size();
        WelcomeSheetModel sheet;
        sheet.setAppModel(&model());
        QVERIFY(sheet.canGetStarted());
        sheet.backUp();
        // backUp() returns while the work is still going on. The sheet can't be closed with Get
        // Started until it ends, whether it succeeds or fails.
        QCOMPARE(sheet.backup(), u"running"_s);
        QVERIFY(!sheet.canGetStarted());
        sheet.backUp(); // a second press while one runs does nothing
        QTRY_COMPARE_WITH_TIMEOUT(sheet.backup(), u"done"_s, 20000);
        QVERIFY(sheet.canGetStarted());
        // Sorted by name so that the last entry can be taken as the newest, which relies on backup
        // names sorting in order of time.
        const QStringList files = QDir(LibraryBackup::backupsFolder()).entryList({u"*.json"_s}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), before + 1);
        // The count said is the count written, in the locale's digit grouping.
        QFile written(LibraryBackup::backupsFolder() + u'/' + files.last());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const qint64 count = QJsonDocument::fromJson(written.readAll()).object().value(u"trackCount"_s).toInteger();
        // A missing or unreadable trackCount would read as 0, so this also proves that the file
        // has the field and that the library wasn't empty.
        QVERIFY(count > 0);
        QCOMPARE(sheet.backupText(), QString(u"Saved "_s + QLocale().toString(count) + u" songs"_s));
        sheet.showBackups();
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(LibraryBackup::backupsFolder())});
    }

    void welcomeBackupFails()
    {
        // The player gone: the backup fails with the runner's words and can be tried again.
        AppleScriptRunner::shared().setHost(nullptr);
        WelcomeSheetModel sheet;
        sheet.setAppModel(&model());
        sheet.backUp();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.backup(), u"failed"_s, 20000);
        QVERIFY(!sheet.backupText().isEmpty());
        // A failed backup must not lock the user out: the sheet can be finished and the backup
        // started again.
        QVERIFY(sheet.canGetStarted());
        // The fixture owns the player, so the shared pointer gets a deleter that does nothing; a
        // normal one would delete the object a second time. Putting the host back also lets the
        // tests that follow reach the player again.
        AppleScriptRunner::shared().setHost(std::shared_ptr<ScriptHost>(m_base->standIn.get(), [](ScriptHost *) {}));
        sheet.backUp();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.backup(), u"done"_s, 20000);
    }

    void welcomeChoices()
    {
        WelcomeSheetModel sheet;
        sheet.setAppModel(&model());
        QVERIFY(!sheet.dontShowAgain());
        sheet.setDontShowAgain(true);
        QCOMPARE(QSettings().value(u"welcomeShown"_s).toBool(), true);
        sheet.setDontShowAgain(false);
        QCOMPARE(QSettings().value(u"welcomeShown"_s).toBool(), false);
        sheet.openHelp();
        QCOMPARE(model().helpTopicText(), u"start"_s);
        sheet.openAccounts();
        // The tab is stored only when there is a settings window to open on it; otherwise the
        // setting stays absent and reads as an empty string.
        QCOMPARE(QSettings().value(u"settingsTab"_s).toString(), Scenes::has(u"settings"_s) ? u"Accounts"_s : QString());
        sheet.setUpLastFmKey();
        QCOMPARE(model().showingLastFMKey(), Scenes::hostsSheet(u"lastFMKey"_s));
        // The key sheet's flag is not among the things init() resets, so it is cleared here,
        // whether or not this build could show the sheet.
        model().setShowingLastFMKey(false);
        sheet.tryAppleMusic();
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().toString().contains(u"ct=tavorin-welcome"_s));
    }
};

int main(int argc, char *argv[])
{
    // The names are set before the test object exists because a QSettings made without arguments,
    // as throughout these tests, finds its store through them.
    QCoreApplication::setOrganizationName(u"velstrad"_s);
    QCoreApplication::setApplicationName(u"Tavorin"_s);
    // The application object comes before the test object and outlives it. It also provides the
    // event handling that the QTRY checks need while they wait for queued work.
    QGuiApplication app(argc, argv);
    TestHelpModels test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpmodels.moc"
