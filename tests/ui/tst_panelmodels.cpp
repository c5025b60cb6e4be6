// The panel's C++ side on the app model with a small demo library: chips, the rating
// blocks, the Guru banner, the years section, the name search, the pill groups' folds and
// hidden genres, and the Edit Names column (its drop by key in a sorted section).
#include "filterpanelmodel.h"
#include "keyedlistmodel.h"
#include "librarysearchmodel.h"
#include "editnamesmodel.h"
#include "namecolumnmodel.h"
#include "namegroupsmodel.h"
#include "pillstate.h"
#include "theme.h"
#include "uimodelfixture.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the models of the panel and of the Edit Names sheet as the views would, then reads back
// their rows, texts and stored settings. One fixture with its app model is loaded once and reset
// before each test; the panel model is also shared, while the group, column, sheet and search
// models are made inside the tests. The usual path is to change a filter, name or fold, call
// refresh(), and compare the rows by key, title or kind. The last test needs no app model: it
// feeds a keyed list lettered rows and counts the signals it sends.
QStringList titles(const KeyedListModel *list, const QString &role = QStringLiteral("title"))
{
    QStringList result;
    // A row without the role adds an empty string instead of being skipped, so result positions
    // match row positions.
    for (const QVariantMap &row : list->rows())
        result << row.value(role).toString();
    return result;
}

QStringList kinds(const KeyedListModel *list)
{
    // Positions count here too: foldedLayout finds the last item of a row by the size of this
    // list.
    return titles(list, QStringLiteral("kind"));
}

// Rows by their keys, written as one letter each ("abc"); a key followed by "*" has a new title.
QList<QVariantMap> lettered(const QString &keys)
{
    // "ab*c" gives the keys a, b and c with the titles "a", "b again" and "c". The key stays the
    // same when a title changes, so the list under test has to see the same row with new content.
    QList<QVariantMap> rows;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The star was already used by the look-ahead at the letter before it, so it makes no row
        // of its own.
        if (keys.at(i) == u'*')
            continue;
        // The bound check comes first because at() must not be called past the end, which the last
        // letter would otherwise do.
        const bool retitled = i + 1 < keys.size() && keys.at(i + 1) == u'*';
        const QString key(keys.at(i));
        const QString title = retitled ? key + QStringLiteral(" again") : key;
        rows.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("title"), title}});
    }
    return rows;
}

} // namespace

class TestPanelModels : public QObject
{
    Q_OBJECT

private:
    // Usable only once initTestCase has built the fixture.
    AppModel &model() { return *m_fixture->model; }
    // value() gives a default-made key when the section has fewer names, so a short section shows
    // up as a failed comparison and not as an out-of-range access.
    NameKey shownKey(const QString &section, int i) { return model().shownNames(section).value(i); }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<UiModelFixture>(600);
        // When this fails, Qt Test runs none of the test functions, so they can rely on a loaded
        // library.
        QVERIFY(m_fixture->load());
        // Tests below hide the first two genres or filter by the second one, and still need a
        // genre left to show.
        QVERIFY(model().shownNames(QStringLiteral("Genre")).size() >= 3);
    }
    void init()
    {
        // Qt Test calls init() before each test function and again for each data row. The reset
        // has to come first: the panel model outlives the tests, so it is pointed at the model and
        // rebuilt only when the fixture is back in its starting state.
        m_fixture->reset();
        m_panel.setAppModel(&model());
        m_panel.refresh();
    }

    // Sets a filter of many kinds at once and compares the whole chip list, so the order of the
    // chips is checked together with their wording.
    void chipsInOrder()
    {
        const NameKey a = shownKey(QStringLiteral("Genre"), 0);
        const NameKey b = shownKey(QStringLiteral("Vibe"), 0);
        model().setShown(b, false); // a filtering name whose pill is hidden
        FilterState f;
        f.ratingSource = RatingSource::discover;
        f.names.insert(a, TriState::include);
        f.names.insert(b, TriState::exclude);
        f.ratings.insert(Stars::five, TriState::include);
        f.ratings.insert(Stars::unrated, TriState::exclude);
        f.favorite = TriState::include;
        f.disliked = TriState::exclude;
        // includeNoYear keeps its default here, and that is what adds "+ no year" to the Released
        // chip. The Added chip has no such ending.
        f.released = YearRange{1990, 1999};
        f.added = YearRange{2020, 2026};
        model().setFilter(f);
        m_panel.refresh();

        QStringList names{model().displayName(a), QStringLiteral("Not ") + model().displayName(b)
                                                      + QStringLiteral(" (hidden)")};
        // Name chips are ordered by the bare display name, not by the chip's text. If a were
        // "Rock" and b "Chill", then "Not Chill (hidden)" would come first, although sorting the
        // texts would put it under N.
        if (model().displayName(b) < model().displayName(a))
            std::swap(names[0], names[1]);
        // The fixed order is source, names, ratings, favourite, disliked, released and added.
        // Unrated comes before the stars.
        const QStringList expected = QStringList{QStringLiteral("Crowd picks · songs you haven't rated")} + names
            + QStringList{QStringLiteral("Not Unrated"), QStringLiteral("5 ★"), QStringLiteral("Favourites"),
                          QStringLiteral("Not disliked"), QStringLiteral("Released 1990–1999 + no year"),
                          QStringLiteral("Added 2020–2026")};
        QCOMPARE(titles(m_panel.chips()), expected);
        QCOMPARE(m_panel.chips()->at(0).value(QStringLiteral("color")).value<QColor>(), Theme::orange());

        // Each clear removes exactly its filter; the source chip returns to Mine.
        m_panel.clearChip(QStringLiteral("source"));
        // Chips that can occur more than once carry their value in the key, as "name:" plus the
        // raw name or "stars:5"; the single ones, such as "source", are a plain word.
        m_panel.clearChip(QStringLiteral("name:") + a.rawValue());
        m_panel.clearChip(QStringLiteral("stars:5"));
        m_panel.clearChip(QStringLiteral("released"));
        // Read after the four clears, so the checks see the result whether filter() gives a
        // reference or a copy.
        const FilterState &after = model().filter();
        QVERIFY(!after.ratingSource);
        QVERIFY(!after.names.contains(a));
        // The second name was not cleared, which shows that clearing one name chip leaves the
        // other names alone.
        QVERIFY(after.names.contains(b));
        QVERIFY(!after.ratings.contains(Stars::five));
        QVERIFY(!after.released);
        QVERIFY(after.includeNoYear); // clearing the range leaves it
        // Hiding the pill changed the name itself and not the filter, so it is undone separately.
        model().setShown(b, true);
    }

    void onlyNoYearHidesTheRangeChip()
    {
        FilterState f;
        f.onlyNoYear = true;
        // The range stays in the filter while onlyNoYear is on and only its chip is hidden.
        // Clearing the "no year" chip therefore brings back 1980–1989 unchanged.
        f.released = YearRange{1980, 1989};
        model().setFilter(f);
        m_panel.refresh();
        QCOMPARE(titles(m_panel.chips()), QStringList{QStringLiteral("Released: no year")});
        m_panel.clearChip(QStringLiteral("onlyNoYear"));
        m_panel.refresh();
        QCOMPARE(titles(m_panel.chips()), QStringList{QStringLiteral("Released 1980–1989 + no year")});
    }

    // The column "enabled" is what the button should say for one changed field. The source and the
    // two year options leave it disabled when they are the only change.
    void clearAllIgnoresSourceAndYearOptions_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("crowd source") << "crowd" << false;
        QTest::newRow("no include no year") << "noYear" << false;
        QTest::newRow("original year") << "original" << false;
        QTest::newRow("a star") << "star" << true;
        QTest::newRow("disliked") << "disliked" << true;
    }
    void clearAllIgnoresSourceAndYearOptions()
    {
        QFETCH(QString, what);
        // The row "nothing" matches none of the conditions below and so tests the default filter.
        FilterState f;
        if (what == QLatin1String("crowd"))
            f.ratingSource = RatingSource::discover;
        if (what == QLatin1String("noYear"))
            f.includeNoYear = false;
        if (what == QLatin1String("original"))
            f.useOriginalYear = true;
        if (what == QLatin1String("star"))
            f.ratings.insert(Stars::two, TriState::include);
        if (what == QLatin1String("disliked"))
            f.disliked = TriState::include;
        model().setFilter(f);
        // There is no refresh() after setFilter, so the button's state has to be right without
        // one.
        QTEST(m_panel.clearAllEnabled(), "enabled");
        m_panel.clearAll();
        // Compares against a whole default filter: clearing also resets the source and the year
        // options, even though they do not enable the button by themselves.
        QCOMPARE(model().filter(), FilterState());
    }

    void ratingPillsCycle_data()
    {
        QTest::addColumn<int>("index");
        // One data row per pill, named by its title, so a failure names the pill. Each row starts
        // from a fresh init().
        for (int i = 0; i < 8; ++i)
            QTest::newRow(qPrintable(FilterPanelModel::ratingTitles()[i])) << i;
    }
    void ratingPillsCycle()
    {
        QFETCH(int, index);
        // A pill starts off, and three clicks take it through include and exclude back to off.
        const QList<int> expected{PillState::Include, PillState::Exclude, PillState::Off};
        for (int step : expected) {
            m_panel.cycleRating(index);
            QCOMPARE(m_panel.ratingStates().at(index).toInt(), step);
        }
        // Back at off, the pill must leave nothing behind that the filter counts as set.
        QVERIFY(model().filter().isCleared());
    }

    void ratingSourceSwitch()
    {
        // With no source stored in the filter, the panel reports "mine" and its blue tint.
        QCOMPARE(m_panel.ratingSource(), QStringLiteral("mine"));
        QCOMPARE(m_panel.ratingSourceTint(), Theme::blue());
        m_panel.chooseRatingSource(QStringLiteral("both"));
        QCOMPARE(model().filter().ratingSource, std::optional(RatingSource::both));
        QCOMPARE(m_panel.ratingSourceTint(), Theme::orange());
        QCOMPARE(m_panel.ratingSourceSelectedText(), Theme::orange());
        m_panel.chooseRatingSource(QStringLiteral("mine"));
        QVERIFY(!model().filter().ratingSource); // mine is stored as the field's absence
    }

    // The steps below build on each other's filter, so their order matters; moving one changes
    // what the later ones start from.
    void yearsSection()
    {
        QCOMPARE(m_panel.yearSummary(), QStringLiteral("Released any year · added any time"));
        QVERIFY(!m_panel.yearSummaryActive());
        const QVariantMap any = m_panel.releasedBox();
        QCOMPARE(any.value(QStringLiteral("value")).toString(), QStringLiteral("Any year"));
        // Without a range the box counts the whole library, songs without a year included.
        QCOMPARE(any.value(QStringLiteral("songs")).toInt(), model().trackCount());

        // The whole span stores no range: "Any" lights up again.
        const YearRange bounds = model().releasedBounds();
        // A narrower range is set first so that the next call has one to remove. Without it the
        // filter would hold no range anyway and the check would prove nothing.
        m_panel.setReleased(bounds.lower + 5, bounds.upper);
        QVERIFY(model().filter().released);
        m_panel.setReleased(bounds.lower, bounds.upper);
        QVERIFY(!model().filter().released);

        m_panel.pickReleased(1); // None: only songs without a year
        // onlyNoYear is optional, and an unset value counts as off.
        QVERIFY(model().filter().onlyNoYear.value_or(false));
        const QVariantMap none = m_panel.releasedBox();
        QCOMPARE(none.value(QStringLiteral("value")).toString(), QStringLiteral("No year"));
        QCOMPARE(none.value(QStringLiteral("songs")).toInt(), model().noYearCount());
        QVERIFY(none.value(QStringLiteral("active")).toBool());
        QVERIFY(!m_panel.yearSummaryActive()); // still tertiary grey
        QVERIFY(m_panel.yearSummary().startsWith(QStringLiteral("Released: no year")));
        m_panel.setReleased(1970, 1979); // a slider move clears "None" first
        QVERIFY(!model().filter().onlyNoYear);

        // With a range, songs without a year count only while "Include no year" is on.
        const int inRange = FilterPanelModel::songsInRange(model().releasedCounts(), YearRange{1970, 1979});
        QCOMPARE(m_panel.releasedBox().value(QStringLiteral("songs")).toInt(), inRange + model().noYearCount());
        m_panel.setIncludeNoYear(false);
        QCOMPARE(m_panel.releasedBox().value(QStringLiteral("songs")).toInt(), inRange);

        m_panel.setUseOriginalYear(true);
        QCOMPARE(model().filter().useOriginalYear, std::optional<bool>(true));
        m_panel.setUseOriginalYear(false);
        // Turning the option off stores no value instead of false, so the filter is again equal to
        // one in which it was never touched.
        QVERIFY(!model().filter().useOriginalYear.has_value());

        const YearRange added = model().addedBounds();
        m_panel.pickAdded(3); // 5 years, may start before the first import
        // Both ends count, so five years reach back four from the last one: with an upper bound of
        // 2026 the range is 2022–2026. The lower end is not limited by the first import.
        QCOMPARE(model().filter().added, std::optional(YearRange{added.upper - 4, added.upper}));
        m_panel.pickAdded(4);
        // The ten-year choice does stop at the first import. With bounds of 2020–2026, 2026 - 9 is
        // 2017, so the range starts at 2020.
        QCOMPARE(model().filter().added->lower, std::max(added.lower, added.upper - 9));
        QVERIFY(m_panel.addedFooter().startsWith(QString::number(added.lower) + QStringLiteral(": ")));
        QVERIFY(m_panel.addedFooter().endsWith(QStringLiteral(" songs (first import)")));

        QVERIFY(!m_panel.yearsExpanded());
        m_panel.toggleYearsExpanded();
        // A new QSettings object sees the value at once, because objects for the same storage in
        // one process share their changes.
        QVERIFY(QSettings().value(QStringLiteral("releasedAddedExpanded")).toBool());
        QCOMPARE(m_panel.yearsHelp(), QStringLiteral("Hide the year sliders"));
    }

    void searchCommitsOnlyChanges()
    {
        // The spy listens to the app model and not to the panel, so it shows whether a commit
        // reached the search at all.
        QSignalSpy spy(&model(), &AppModel::searchChanged);
        m_panel.commitSearch(QString());
        // Committing an empty text over an empty search is no change and must send no signal.
        QCOMPARE(spy.count(), 0);
        m_panel.commitSearch(QStringLiteral("rock"));
        QCOMPARE(model().search(), QStringLiteral("rock"));
        QCOMPARE(m_panel.searchHelp(), QStringLiteral("Searching for “rock”"));
        m_panel.clearSearch();
        QCOMPARE(m_panel.searchHelp(), QStringLiteral("Find any genre or tag"));
    }

    void guruBanner_data()
    {
        QTest::addColumn<bool>("review");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("button");
        QTest::newRow("review") << true << "Crowd picks" << "Playing Crowd picks." << "End review";
        // Both rows start the same kind of list; the label alone turns the button from "End
        // review" into "End Guru".
        QTest::newRow("review named Guru") << true << "Guru Me" << "Playing Guru Me." << "End Guru";
    }
    void guruBanner()
    {
        QFETCH(bool, review);
        QFETCH(QString, label);
        QVERIFY(review);
        // Any single track will do, since only the label shows in the banner. The library must not
        // be empty, because the first entry is read directly.
        model().engine()->startReviewList(label, {model().tracks().cbegin().value()});
        m_panel.refresh();
        QVERIFY(m_panel.guruActive());
        QTEST(m_panel.bannerLead(), "lead");
        QTEST(m_panel.endButtonTitle(), "button");
        // The section as a whole has this opacity while a list is playing; dimmedOpacity below
        // answers for a single pill.
        QCOMPARE(m_panel.sectionOpacity(), 0.45);
        // Dimming: red stays at full opacity, green and off are faded.
        QCOMPARE(FilterPanelModel::dimmedOpacity(true, PillState::Exclude), 1.0);
        QCOMPARE(FilterPanelModel::dimmedOpacity(true, PillState::Include), 0.45);
        m_panel.endGuru();
        m_panel.refresh();
        QVERIFY(!m_panel.guruActive());
    }

    void foldKeysAreShared()
    {
        NameGroupsModel panelGroups;
        panelGroups.setAppModel(&model());
        NameGroupsModel songGroups;
        // The scope goes in front of the section name in the shared setting, so "Genre" folded
        // here is stored as "song:Genre" and does not fold Genre in the panel.
        songGroups.setFoldScope(QStringLiteral("song:"));
        songGroups.setAppModel(&model());

        panelGroups.toggleFold(QStringLiteral("Vibe"));
        QCOMPARE(QSettings().value(QStringLiteral("collapsedSections")).toString(), QStringLiteral("Vibe"));
        songGroups.toggleFold(QStringLiteral("Genre"));
        // A new fold is added at the end of the comma-separated list; unfolding Vibe below takes
        // out only its own entry and leaves the other model's.
        QCOMPARE(QSettings().value(QStringLiteral("collapsedSections")).toString(), QStringLiteral("Vibe,song:Genre"));
        panelGroups.toggleFold(QStringLiteral("Vibe"));
        QCOMPARE(QSettings().value(QStringLiteral("collapsedSections")).toString(), QStringLiteral("song:Genre"));
        // Empty and repeated entries must not upset the reading. The value is written behind the
        // model's back with no refresh(), so isFolded() has to look at the setting itself.
        QSettings().setValue(QStringLiteral("collapsedSections"), QStringLiteral(",,Origin,Origin,"));
        QVERIFY(panelGroups.isFolded(QStringLiteral("Origin")));
    }

    void foldedLayout()
    {
        NameGroupsModel groups;
        groups.setNoVibePill(true);
        groups.setAppModel(&model());
        // The second genre, not the first, so that the folded unit has to pick the pill by its use
        // and not by its place.
        const NameKey genre = shownKey(QStringLiteral("Genre"), 1);
        model().cycleFilter(genre);

        // Genre folded, Vibe and Origin open: Genre's unit stands alone above the rows.
        groups.toggleFold(QStringLiteral("Genre"));
        groups.refresh();
        QCOMPARE(groups.blocks()->keys(),
                 (QStringList{QStringLiteral("leading"), QStringLiteral("row:Vibe"), QStringLiteral("row:Origin")}));
        QCOMPARE(groups.blocks()->at(0).value(QStringLiteral("spaceBelow")).toInt(), 14);
        // A rule separates two rows. The first row has none, even though the leading block stands
        // above it.
        QVERIFY(!groups.blocks()->at(1).value(QStringLiteral("ruleAbove")).toBool());
        QVERIFY(groups.blocks()->at(2).value(QStringLiteral("ruleAbove")).toBool());
        // The folded unit keeps only the pills in use.
        QCOMPARE(kinds(groups.itemsOf(QStringLiteral("leading"))), (QStringList{"header", "pill"}));
        QCOMPARE(groups.itemsOf(QStringLiteral("leading"))->at(1).value(QStringLiteral("nameKey")).toString(),
                 genre.rawValue());

        // Origin folded too: its unit follows Vibe's sort cycler, not marked first.
        groups.toggleFold(QStringLiteral("Origin"));
        groups.refresh();
        const QStringList vibe = kinds(groups.itemsOf(QStringLiteral("row:Vibe")));
        // Only the end of the row is compared, because the number of vibe pills before it depends
        // on the library.
        QCOMPARE(vibe.mid(vibe.size() - 3), (QStringList{"noVibe", "cycler", "header"}));
        QVERIFY(!groups.itemsOf(QStringLiteral("row:Vibe"))->at(int(vibe.size()) - 1).value(QStringLiteral("first")).toBool());

        // A search opens every section and hides the cyclers; spaces alone do not count.
        model().setSearch(QStringLiteral("   "));
        groups.refresh();
        // Still the leading block with Genre and the row of Vibe, which carries Origin's unit. A
        // real search would have opened both folded sections.
        QCOMPARE(groups.blocks()->count(), 1 + 1);
        model().setSearch(QStringLiteral("o"));
        groups.refresh();
        QVERIFY(!groups.blocks()->keys().contains(QStringLiteral("leading")));
        for (const QString &key : groups.blocks()->keys())
            QVERIFY(!kinds(groups.itemsOf(key)).contains(QStringLiteral("cycler")));
        // The search has to go before the last fold, since it would keep the sections open
        // whatever their folds say.
        model().setSearch(QString());

        // Everything folded: one flow, the first unit marked first.
        groups.toggleFold(QStringLiteral("Vibe"));
        groups.refresh();
        QCOMPARE(groups.blocks()->keys(), QStringList{QStringLiteral("folded")});
    }

    void hiddenGenres()
    {
        NameGroupsModel groups;
        groups.setAppModel(&model());
        // Taken before anything is hidden, because hiding a name changes what shownNames()
        // returns.
        const QList<NameKey> hide = model().shownNames(QStringLiteral("Genre")).mid(0, 2);
        for (const NameKey &key : hide)
            model().setShown(key, false);
        groups.refresh();
        // The count is asked from the model and not fixed at two, so the library may bring hidden
        // genres of its own. With two hidden the title reads "2 MORE".
        const int hidden = int(groups.hiddenGenres({}).size());
        QVERIFY(hidden >= 2);
        const QVariantMap more = groups.itemsOf(QStringLiteral("row:Genre"))->get(QStringLiteral("more"));
        QCOMPARE(more.value(QStringLiteral("title")).toString(), QString::number(hidden) + QStringLiteral(" MORE"));
        QCOMPARE(more.value(QStringLiteral("help")).toString(),
                 QStringLiteral("Also show the %1 genres you've hidden in Edit").arg(hidden));
        QCOMPARE(more.value(QStringLiteral("symbol")).toString(), QStringLiteral("chevron.right"));

        model().cycleFilter(hide[0]); // in use: full opacity in the all-genres mode
        groups.toggleAllGenres();
        QCOMPARE(QSettings().value(QStringLiteral("allGenresShown")).toString(), QStringLiteral("on"));
        groups.refresh();
        const KeyedListModel *row = groups.itemsOf(QStringLiteral("row:Genre"));
        // Above zero means both that the marker exists and that something stands before it; a
        // missing key would give -1.
        QVERIFY(row->indexOf(QStringLiteral("marker")) > 0);
        QCOMPARE(row->get(QStringLiteral("pill:") + hide[0].rawValue()).value(QStringLiteral("opacity")).toDouble(), 1.0);
        // The second hidden genre is not in use, so it is shown faded next to the first.
        QCOMPARE(row->get(QStringLiteral("pill:") + hide[1].rawValue()).value(QStringLiteral("opacity")).toDouble(), 0.7);
        QCOMPARE(row->get(QStringLiteral("more")).value(QStringLiteral("title")).toString(), QStringLiteral("SHOW LESS"));
        QCOMPARE(row->get(QStringLiteral("pill:") + hide[1].rawValue()).value(QStringLiteral("menuText")).toString(),
                 QStringLiteral("Show ") + model().displayName(hide[1]));

        // Show from the menu moves it back among the regular pills.
        groups.toggleShown(hide[1].rawValue());
        QVERIFY(model().shown().contains(hide[1]));
        groups.toggleAllGenres();
        // Switching the mode off must leave a setting that reads as empty, not a word such as
        // "off".
        QCOMPARE(QSettings().value(QStringLiteral("allGenresShown")).toString(), QString());
        // Only the first genre is still hidden; the second was shown again through the menu
        // action.
        model().setShown(hide[0], true);
    }

    void sortCycler()
    {
        NameGroupsModel groups;
        groups.setAppModel(&model());
        const QString section = QStringLiteral("Vibe");
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            // Each round reads the help text before clicking, and the refresh brings in the click
            // of the round before. Three rounds thus see Custom, A–Z and Popular, and the third
            // click returns to Custom.
            groups.refresh();
            seen << groups.itemsOf(QStringLiteral("row:Vibe"))->get(QStringLiteral("cycler")).value(QStringLiteral("help")).toString();
            groups.cycleSort(section);
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("Vibe order: Custom. Click for A–Z."),
                                    QStringLiteral("Vibe order: A–Z. Click for Popular."),
                                    QStringLiteral("Vibe order: Popular. Click for Custom.")}));
        QCOMPARE(model().sortModes().value(section), AppModel::SortOrder::custom);
    }

    void columnAddAndNotes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("error");
        // What add() returns: true when the typed text can be cleared from the field, false when
        // it should stay there to be corrected.
        QTest::addColumn<bool>("clears");
        QTest::newRow("new name trimmed") << "  Velvet Haze " << "Velvet Haze added and shown." << false << true;
        QTest::newRow("invalid") << "A;B" << "Names can't be empty or contain + ~ ; [ ]" << true << false;
        QTest::newRow("blank") << "   " << "Names can't be empty or contain + ~ ; [ ]" << true << false;
        // A tag block would read these back as something else, or not at all.
        QTest::newRow("an accent first") << QStringLiteral(" \u0301Pop")
                                         << "Names can't start with a mark that joins the character before it, "
                                            "such as an accent or a joiner"
                                         << true << false;
        QTest::newRow("half a surrogate pair") << QStringLiteral("Pop") + QChar(0xD83C)
                                               << "Names can't hold a broken character (half of a surrogate pair)"
                                               << true << false;
        // The null is joined in as a QChar, because a plain C string would end at it and the row
        // would test just "Velvet".
        QTest::newRow("a null character") << QStringLiteral("Velvet") + QChar(0) + QStringLiteral("Haze")
                                          << "Names can't hold the null character (U+0000)" << true << false;
    }
    void columnAddAndNotes()
    {
        QFETCH(QString, typed);
        NameColumnModel column;
        column.setAppModel(&model());
        column.setSection(QStringLiteral("Vibe"));
        // add() has to run first: the note and its error flag describe the latest attempt.
        QTEST(column.add(typed), "clears");
        QTEST(column.note(), "note");
        QTEST(column.noteIsError(), "error");
    }

    void columnMoveAndCase()
    {
        NameColumnModel vibe;
        vibe.setAppModel(&model());
        vibe.setSection(QStringLiteral("Vibe"));
        const NameKey existing = shownKey(QStringLiteral("Vibe"), 0);
        const QString display = model().displayName(existing);
        // The name in capitals is matched to the existing one, so nothing new is made. It still
        // counts as accepted, and the note uses the stored spelling.
        QVERIFY(vibe.add(display.toUpper()));
        QCOMPARE(vibe.note(), display + QStringLiteral(" is already in Vibe; it's now shown."));

        const NameKey origin = shownKey(QStringLiteral("Origin"), 0);
        const QString originName = model().displayName(origin);
        NameColumnModel originColumn;
        originColumn.setAppModel(&model());
        originColumn.setSection(QStringLiteral("Origin"));
        originColumn.moveTo(origin.rawValue(), QStringLiteral("Vibe"));
        QCOMPARE(originColumn.note(), originName + QStringLiteral(" moved to Vibe."));
        QCOMPARE(model().sectionOf().value(origin), QStringLiteral("Vibe"));
        // Puts the name back in its own section, this time from the column it was moved to.
        vibe.moveTo(origin.rawValue(), QStringLiteral("Origin"));
    }

    // A drop in a sorted section moves the dragged name by its key: switching to Custom may
    // bring back an older custom order, in which the displayed offsets point elsewhere.
    void columnDropInSortedSectionMovesByKey()
    {
        const QString section = QStringLiteral("Genre");
        NameColumnModel column;
        column.setAppModel(&model());
        column.setSection(section);
        // An older custom order is remembered when the section is sorted.
        const QList<NameKey> custom = model().shownNames(section);
        model().setSortMode(AppModel::SortOrder::alphabetical, section);
        column.refresh();
        const QStringList shown = column.shownRows()->keys();
        QVERIFY(shown.size() >= 4);
        // If the sorted order equalled the custom one, offsets and keys would point at the same
        // names and the test could not tell them apart.
        QVERIFY(shown != QStringList([&] { QStringList k; for (const auto &n : custom) k << n.rawValue(); return k; }()));

        // Drag the last displayed name before the second displayed one.
        const QString dragged = shown.last();
        const QString before = shown.at(1);
        column.moveShown(dragged, before);
        const QList<NameKey> after = model().shownNames(section);
        QCOMPARE(model().sortModes().value(section), AppModel::SortOrder::custom);
        const int draggedAt = int(after.indexOf(NameKey::fromRawValue(dragged)));
        // With A, B, C, D displayed and D dropped before B, D must come directly before B in the
        // custom order, wherever B stands there.
        QCOMPARE(after.value(draggedAt + 1), NameKey::fromRawValue(before));
    }

    // A column of a closed sheet builds nothing; it catches up when it becomes active.
    void columnBuildsOnlyWhileActive()
    {
        const QString section = QStringLiteral("Vibe");
        NameColumnModel open;
        open.setAppModel(&model());
        open.setSection(section);
        QVERIFY(open.shownRows()->count() > 1);

        NameColumnModel closed;
        // Set before the model and the section, since an active column could build its rows at
        // either of those calls.
        closed.setActive(false);
        closed.setAppModel(&model());
        closed.setSection(section);
        closed.refresh();
        QCOMPARE(closed.shownRows()->count(), 0);
        closed.setActive(true);
        // Whole rows are compared, not just keys, so catching up has to give the same content as a
        // column that was active throughout.
        QCOMPARE(closed.shownRows()->rows(), open.shownRows()->rows());
        QCOMPARE(closed.hiddenRows()->rows(), open.hiddenRows()->rows());

        // A change while inactive shows once the column is active again.
        const QString hidden = open.shownRows()->keys().first();
        closed.setActive(false);
        model().setShown(NameKey::fromRawValue(hidden), false);
        closed.refresh();
        // An inactive column keeps its old rows instead of emptying them, so the name just hidden
        // is still listed as shown.
        QVERIFY(closed.shownRows()->keys().contains(hidden));
        closed.setActive(true);
        QVERIFY(!closed.shownRows()->keys().contains(hidden));
        QVERIFY(closed.hiddenRows()->keys().contains(hidden));
        model().setShown(NameKey::fromRawValue(hidden), true);
    }

    void columnSearchAndDrag()
    {
        NameColumnModel column;
        column.setAppModel(&model());
        column.setSection(QStringLiteral("Vibe"));
        QVERIFY(column.dragEnabled());
        column.setSearch(QStringLiteral("e"));
        // Dragging is off while a search is set, when the rows are only part of the section's
        // order.
        QVERIFY(!column.dragEnabled());
        for (const QVariantMap &row : column.shownRows()->rows())
            QVERIFY(row.value(QStringLiteral("name")).toString().contains(QLatin1Char('e'), Qt::CaseInsensitive));
        // The count follows the search: it gives the rows left in the column, not all shown names
        // of the section.
        QCOMPARE(column.shownCountText(), QString::number(column.shownRows()->count()) + QStringLiteral(" shown"));
        QCOMPARE(column.hiddenHeader(), QStringLiteral("Hidden · most used first"));
    }

    void restoreButton()
    {
        EditNamesModel sheet;
        sheet.setAppModel(&model());
        QCOMPARE(sheet.restoreLabel(), QStringLiteral("Restore Starting Names"));
        QVERIFY(!sheet.restoreEnabled());
        QList<NameKey> deleted;
        for (const NameKey &key : model().shownNames(QStringLiteral("Origin"))) {
            // Names the user made are skipped, because the button restores only starting names.
            // The size check stops at three, the number expected in the label.
            if (model().canDelete(key) && !model().isUserDefined(key) && deleted.size() < 3) {
                model().deleteName(key);
                deleted << key;
            }
        }
        // Fails here, and not in a label comparison, if the library has fewer than three such
        // names in Origin.
        QCOMPARE(deleted.size(), 3);
        QCOMPARE(sheet.restoreLabel(), QStringLiteral("Restore Starting Names (3)"));
        QVERIFY(sheet.restoreEnabled());
        sheet.restore();
        QVERIFY(!sheet.restoreEnabled());
        sheet.viewGuide();
        QCOMPARE(QSettings().value(QStringLiteral("settingsTab")).toString(), QStringLiteral("Genre & Vibe"));
    }

    void searchDetails_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("details");
        // A rating of 80 gives four stars and 60 gives three, so one star stands for 20.
        QTest::newRow("all") << "North Lights" << "Harbour" << "Pop" << 80 << "North Lights · Harbour · Pop · ★★★★";
        QTest::newRow("stars alone") << "" << "" << "" << 60 << "★★★";
        QTest::newRow("artist and stars") << "North Lights" << "" << "" << 60 << "North Lights · ★★★";
        // An empty album and a zero rating drop out together with their separators: no doubled dot
        // and no dot at the end.
        QTest::newRow("unrated") << "A" << "" << "Jazz" << 0 << "A · Jazz";
    }
    void searchDetails()
    {
        Track track;
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(QString, genre);
        QFETCH(int, rating);
        track.artist = artist;
        track.album = album;
        track.genre = genre;
        track.rating = rating;
        QTEST(LibrarySearchModel::detailsLine(track), "details");
        QCOMPARE(LibrarySearchModel::albumHelp(QString()), QStringLiteral("Play the album next"));
    }

    void searchNoSongsFound()
    {
        LibrarySearchModel search;
        search.setAppModel(&model());
        search.setQuery(QStringLiteral("a"));
        QVERIFY(!search.noSongsFound()); // one character: nothing and no message
        // The typed length decides whether a message may appear, but the trimmed text is what is
        // searched. " q" has two characters, so the message shows, while the single "q" finds
        // nothing.
        search.setQuery(QStringLiteral(" q"));
        QVERIFY(search.noSongsFound());   // two typed, one after trimming
        search.setQuery(QStringLiteral("zzzzqqq"));
        QVERIFY(search.noSongsFound());
        search.setQuery(QStringLiteral("lo"));
        QVERIFY(search.results()->count() > 0);
        // The result list is cut off at 60 rows, however many songs match.
        QVERIFY(search.results()->count() <= 60);
    }

    // A keyed list given a new list: a small change reaches the views as removed, added and
    // moved rows, a larger one as one reset, rows only added or taken at the end never as a
    // reset; a list that always takes the difference, or a drag, is never reset; and the
    // rows end as the new list in every case.
    void keyedListChanges_data()
    {
        QTest::addColumn<int>("updates");
        QTest::addColumn<bool>("asDifferences"); // a row dragged along the list
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("singleSteps"); // rows removed, added or moved; none with a reset
        // The modes travel through the data table as plain numbers and are turned back into the
        // enum when the list is made.
        const int small = int(KeyedListModel::Updates::SmallDifferencesOrReset);
        const int differences = int(KeyedListModel::Updates::Differences);
        const int reset = -1;
        QTest::newRow("one taken out") << small << false << u"abcdefgh"_s << u"abcefgh"_s << 1;
        QTest::newRow("one pinned to the top") << small << false << u"abcdefgh"_s << u"fabcdegh"_s << 1;
        // A new title is a data change and not a step, so the expected number is zero.
        QTest::newRow("a title changed") << small << false << u"abcdefgh"_s << u"abc*defgh"_s << 0;
        // e is removed, x is inserted at the top and h moves up behind it: three steps, which
        // still go out one by one.
        QTest::newRow("three steps: out, in, moved") << small << false << u"abcdefgh"_s << u"xhabcdfg"_s << 3;
        // The same change with g removed as well makes four steps, one too many for these eight
        // rows, so a reset is expected.
        QTest::newRow("four steps") << small << false << u"abcdefgh"_s << u"xhabcdf"_s << reset;
        QTest::newRow("a new ranking") << small << false << u"abcdefgh"_s << u"hgfedcba"_s << reset;
        QTest::newRow("a new list") << small << false << u"abcdefgh"_s << u"stuvwxyz"_s << reset;
        // The eight rows d to k arrive one at a time, far more than the three steps above, yet
        // without a reset because they only extend the end. The new title of c does not spoil
        // this.
        QTest::newRow("rows added at the end") << small << false << u"abc"_s << u"abc*defghijk"_s << 8;
        QTest::newRow("rows taken from the end") << small << false << u"abcdefghijk"_s << u"ab*c"_s << 8;
        QTest::newRow("from nothing") << small << false << QString() << u"abcdefgh"_s << 8;
        QTest::newRow("to nothing") << small << false << u"abcdefgh"_s << QString() << 8;
        // Seven moves: b to h each go up past a in turn. That is over the limit for small changes,
        // but a drag must not be answered with a reset.
        QTest::newRow("dragged from the top to the end") << small << true << u"abcdefgh"_s << u"bcdefgha"_s << 7;
        // h, g, f, e, d, c and b are each moved into place, after which a is already last. The
        // same change gives a reset in the other mode.
        QTest::newRow("a new ranking, every difference") << differences << false << u"abcdefgh"_s << u"hgfedcba"_s << 7;
    }
    void keyedListChanges()
    {
        QFETCH(int, updates);
        QFETCH(bool, asDifferences);
        QFETCH(QString, shown);
        QFETCH(QString, wanted);
        QFETCH(int, singleSteps);
        KeyedListModel list({QStringLiteral("title")}, nullptr, KeyedListModel::Updates(updates));
        // Filled before the spies are attached, so the signals of the first fill are not counted.
        list.resetRows(lettered(shown));
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&list, &QAbstractItemModel::layoutChanged);
        QSignalSpy retitled(&list, &QAbstractItemModel::dataChanged);
        QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy counts(&list, &KeyedListModel::countChanged);
        if (asDifferences)
            list.setRowsAsDifferences(lettered(wanted));
        else
            list.setRows(lettered(wanted));

        QCOMPARE(list.rows(), lettered(wanted));
        // Exactly one reset or none; several resets for one new list would also fail.
        QCOMPARE(resets.size(), singleSteps < 0 ? 1 : 0);
        if (singleSteps >= 0) {
            QCOMPARE(moved.size() + inserted.size() + removed.size(), singleSteps);
            // Each star in the wanted text marks one retitled row, and each of those must send its
            // own data change.
            QCOMPARE(retitled.size(), wanted.count(u'*'));
        }
        // The count signal comes once for the whole update and only if the final length differs.
        // "abcdefgh" to "xhabcdfg" passes through removals and insertions but ends at eight rows
        // again, so none is sent.
        QCOMPARE(counts.size(), list.count() == lettered(shown).size() ? 0 : 1);
        // Moves must be reported as moved rows, not as a layout change.
        QVERIFY(layouts.isEmpty());
    }

private:
    // Declared before the panel model on purpose of order: members are destroyed in reverse, so
    // the panel goes first, while the app model it points to still exists.
    std::unique_ptr<UiModelFixture> m_fixture;
    FilterPanelModel m_panel;
};

// Supplies main() and runs the private slots. The moc include after it is needed because the class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestPanelModels)
#include "tst_panelmodels.moc"
