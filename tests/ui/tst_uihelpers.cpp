// The C++ helpers behind the shared controls: palette, springs, the icon table, pill
// looks, the flow layout's rows, the year arithmetic, rating words, placeholder tiles,
// Last.fm links and the remembered sheet size.
#include "flowlayout.h"
#include "focusdim.h"
#include "lastfmlink.h"
#include "motion.h"
#include "pilllooks.h"
#include "placeholderart.h"
#include "ratingwords.h"
#include "rememberedsheetsize.h"
#include "symbols.h"
#include "theme.h"
#include "tips.h"
#include "uifonts.h"
#include "yearmath.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QQuickItem>
#include <QRawFont>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>
#include <limits>

using Rows = QList<FlowLayout::Row>;
Q_DECLARE_METATYPE(FlowLayout::Row)

class TestUiHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, and a failed check here stops the tests from
    // running. The settings are redirected here because a QSettings object made earlier would keep
    // its old path.
    void initTestCase()
    {
        // A default-constructed QSettings takes its file from these two names, so they must be set
        // before the first `QSettings()` in the tests.
        QCoreApplication::setOrganizationName(QStringLiteral("velstrad-test"));
        QCoreApplication::setApplicationName(QStringLiteral("TavorinUiTest"));
        QVERIFY(m_settingsDir.isValid());
        // `QSettings()` follows the default format, and the path below is set for IniFormat alone.
        // Without this line, `rememberedSheetSize` could clear and write settings in the
        // platform's native store instead of the temporary folder.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    void palette_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::newRow("background") << Theme::background() << 22 << 22 << 24;
        QTest::newRow("panel") << Theme::panel() << 29 << 30 << 33;
        QTest::newRow("panelRaised") << Theme::panelRaised() << 32 << 33 << 37;
        QTest::newRow("control") << Theme::control() << 38 << 39 << 43;
        QTest::newRow("controlBorder") << Theme::controlBorder() << 52 << 53 << 58;
        QTest::newRow("panelBorder") << Theme::panelBorder() << 42 << 43 << 47;
        QTest::newRow("text") << Theme::text() << 245 << 245 << 247;
        QTest::newRow("textSecondary") << Theme::textSecondary() << 161 << 161 << 168;
        QTest::newRow("textTertiary") << Theme::textTertiary() << 142 << 142 << 150;
        QTest::newRow("blue") << Theme::blue() << 10 << 132 << 255;
        QTest::newRow("green") << Theme::green() << 48 << 209 << 88;
        QTest::newRow("red") << Theme::red() << 255 << 105 << 97;
        QTest::newRow("orange") << Theme::orange() << 255 << 179 << 64;
        QTest::newRow("yellow") << Theme::yellow() << 255 << 214 << 10;
        QTest::newRow("purple") << Theme::purple() << 191 << 90 << 242;
    }
    // QColor equality also compares the colour model, so `toRgb()` keeps a colour defined in HSV,
    // say, from failing on its model alone.
    void palette()
    {
        QFETCH(QColor, colour);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QCOMPARE(colour.toRgb(), QColor(r, g, b));
        QCOMPARE(colour.alpha(), 255);
    }

    // Comparing whole thousandths leaves room for floating-point error. For the list spring ω =
    // 2π/0.25 ≈ 25.13, and 25.13² · 0.016 ≈ 10.106. For the segment ω = 2π/0.3 ≈ 20.94, and with ζ
    // = 1 the damping is 2 · 20.94 · 0.016 ≈ 0.670.
    void springsMatchTheirResponse()
    {
        // response 0.25 s, damping 0.85: ω = 8π, so stiffness ω²·0.016 and damping 2ζω·0.016.
        QCOMPARE(qRound(Motion::listSpring() * 1000), 10106);
        // 2 · 0.85 · 25.13 · 0.016 ≈ 0.684.
        QCOMPARE(qRound(Motion::listDamping() * 1000), 684);
        // response 0.3 s without overshoot.
        QCOMPARE(qRound(Motion::segmentDamping() * 1000), 670);
    }

    // The decorations' clock when its timer comes late (a busy GUI thread): up to an
    // interval late it still shows the step it was due at, so no step is skipped; later
    // than that, the step due when it came. The next step follows on the interval's
    // multiples either way.
    void ambientClockStepsWhenLate_data()
    {
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<int>("shownStep"); // steps after the one the timer was set for
        // The lateness is measured against the test's 500 ms interval. At 300 ms late the due step
        // is still shown. At 800 ms late one further step has passed (800 / 500 = 1.6), so the
        // first value shown is due + 500 and the next is due + 1000.
        QTest::newRow("on time") << 0 << 0;
        QTest::newRow("0.6 of an interval late") << 300 << 0;
        QTest::newRow("1.6 intervals late") << 800 << 1;
    }
    void ambientClockStepsWhenLate()
    {
        QFETCH(int, lateMs);
        QFETCH(int, shownStep);
        constexpr qint64 interval = 500;
        Motion::setAmbientInterval(int(interval));
        // The interval is set through a static call and outlasts this test. A failing QCOMPARE
        // returns early, so the guard, not a last line, puts it back to 0.
        const auto back = qScopeGuard([] { Motion::setAmbientInterval(0); });
        AmbientClock clock;
        QList<qint64> shown; // ms since 1970
        // The clock reports seconds as a double. Rounding to whole milliseconds removes the error
        // of a number this large, so the exact comparisons with `due` below can hold.
        connect(&clock, &AmbientClock::secondsChanged, this,
                [&] { shown << qint64(std::llround(clock.seconds() * 1000)); });
        clock.setRunning(true);
        shown.clear(); // the time it started at
        // The next multiple of the interval, strictly after now: at 1200 ms the division gives 2,
        // so due is 1500; exactly at 1500 it is 2000.
        const qint64 due = (QDateTime::currentMSecsSinceEpoch() / interval + 1) * interval;
        // The GUI thread busy past the step's time.
        while (QDateTime::currentMSecsSinceEpoch() < due + lateMs)
            QThread::msleep(1);
        // The loop above sleeps without processing events, so a timer that ran out meanwhile is
        // delivered only now, when this macro spins the event loop. That is what makes the step
        // late.
        QTRY_VERIFY(!shown.isEmpty());
        QCOMPARE(shown.first(), due + shownStep * interval);
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 2, 5000);
        // The second step is counted from the multiples of the interval, not from the moment the
        // late one arrived, so lateness does not add up.
        QCOMPARE(shown.at(1), due + (shownStep + 1) * interval);
        clock.setRunning(false);
    }

    void everySymbolHasAGlyphInTheEmbeddedFont()
    {
        const QString family = UiFonts::load().icons;
        QCOMPARE(family, QStringLiteral("Material Icons"));
        // The raw font is read straight from the resource file, so a glyph that a system fallback
        // font could supply does not count as present.
        const QRawFont font(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"), 24);
        QVERIFY(font.isValid());
        const QStringList names = Symbols::names();
        // Without a lower bound, an empty list of names would let the loops below pass with
        // nothing checked.
        QVERIFY(names.size() >= 20);
        for (const QString &name : names) {
            // The result is an optional, so it is tested before it is dereferenced. The failure
            // message names the symbol, since the loop covers them all in one test.
            const auto glyph = Symbols::glyphOf(name);
            QVERIFY2(glyph && font.supportsCharacter(*glyph), qPrintable(name));
        }
        QVERIFY(!Symbols::glyphOf(QStringLiteral("no.such.symbol")));
        QVERIFY(!UiFonts::load().text.isEmpty());
        // One glyph per name: a second entry for a name is never read, so it must not be.
        for (const QString &name : names)
            QVERIFY2(names.count(name) == 1, qPrintable(name));
    }

    // Names whose glyph is chosen for its likeness, not left to the first entry found.
    void symbolLikenesses_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("codepoint");
        QTest::newRow("seal with a tick: the rosette \"verified\"") << QStringLiteral("checkmark.seal") << 0xef76;
        QTest::newRow("tick in a circle: \"check_circle_outline\"") << QStringLiteral("checkmark.circle") << 0xe92d;
    }
    void symbolLikenesses()
    {
        QFETCH(QString, symbol);
        QFETCH(int, codepoint);
        // Comparing optionals makes a missing symbol an ordinary failure instead of a dereference
        // of an empty value.
        QCOMPARE(Symbols::glyphOf(symbol), std::optional<QChar>(QChar(codepoint)));
    }

    void pillLooks_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("title");
        QTest::addColumn<bool>("struck");
        QTest::addColumn<bool>("dashed");
        // A default-constructed QColor is invalid, and that is how a row says that the pill has no
        // accent of its own.
        const QColor none;
        const QColor accent(200, 100, 0);
        QTest::newRow("off") << int(PillState::Off) << none << QString() << Theme::control()
                             << Theme::controlBorder() << Theme::text() << false << false;
        QTest::newRow("include") << int(PillState::Include) << none << "checkmark"
                                 << Theme::alpha(Theme::green(), 0.16) << Theme::green() << Theme::text() << false
                                 << false;
        QTest::newRow("exclude") << int(PillState::Exclude) << none << "minus" << Theme::alpha(Theme::red(), 0.12)
                                 << Theme::red() << Theme::textSecondary() << true << false;
        QTest::newRow("library") << int(PillState::Library) << none << "checkmark"
                                 << Theme::alpha(Theme::green(), 0.06) << Theme::green() << Theme::text() << false
                                 << true;
        QTest::newRow("suggested") << int(PillState::Suggested) << none << "sparkles"
                                   << Theme::alpha(Theme::orange(), 0.16) << Theme::orange() << Theme::text()
                                   << false << false;
        QTest::newRow("claude") << int(PillState::Claude) << none << "wand.and.sparkles" << QColor(Qt::transparent)
                                << Theme::orange() << Theme::orange() << false << true;
        // In the three accent rows the accent replaces the fill and border, while the icon, title
        // colour, strike and dashes stay as in the rows without one. The fill strength depends on
        // the state: 10 % for Exclude, 18 % for Off and Claude.
        QTest::newRow("accent exclude fills 10 %") << int(PillState::Exclude) << accent << "minus"
                                                   << Theme::alpha(accent, 0.10) << accent << Theme::textSecondary()
                                                   << true << false;
        QTest::newRow("accent off fills 18 %") << int(PillState::Off) << accent << QString()
                                               << Theme::alpha(accent, 0.18) << accent << Theme::text() << false
                                               << false;
        QTest::newRow("accent claude is filled") << int(PillState::Claude) << accent << "wand.and.sparkles"
                                                 << Theme::alpha(accent, 0.18) << accent << Theme::orange() << false
                                                 << true;
    }
    void pillLooks()
    {
        // The state travels through the table as an int and is cast back to the enum for the call.
        QFETCH(int, state);
        QFETCH(QColor, accent);
        const TriPillLook look = PillLooks::look(PillState::Value(state), accent);
        // QTEST compares with the current row's column of the given name, so these strings must
        // match the names in `pillLooks_data`.
        QTEST(look.icon, "icon");
        QTEST(look.fill, "fill");
        QTEST(look.border, "border");
        QTEST(look.titleColor, "title");
        QTEST(look.struck, "struck");
        QTEST(look.dashed, "dashed");
    }

    void flowRows_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<QList<int>>>("items");
        QTest::addColumn<QSizeF>("extent");
        // No items give no rows, and the extent is zero in both directions, without any spacing
        // added.
        QTest::newRow("nothing") << QList<QSizeF>{} << qreal(100) << QList<QList<int>>{} << QSizeF(0, 0);
        // 40 + 6 + 54 = 100, which equals the width: a row may fill it completely.
        QTest::newRow("exact fit stays") << QList<QSizeF>{{40, 10}, {54, 10}} << qreal(100)
                                         << QList<QList<int>>{{0, 1}} << QSizeF(100, 10);
        // 40 + 6 + 55 = 101 is one too many. The extent is the widest row, 55, by 10 + 4 + 20 =
        // 34.
        QTest::newRow("one over wraps") << QList<QSizeF>{{40, 10}, {55, 20}} << qreal(100)
                                        << QList<QList<int>>{{0}, {1}} << QSizeF(55, 34);
        // An item wider than the limit gets a row to itself and is not shrunk, so the extent of
        // 150 exceeds the width of 100. The height is three rows and two gaps: 10 + 4 + 10 + 4 +
        // 10 = 38.
        QTest::newRow("too wide alone") << QList<QSizeF>{{10, 10}, {150, 10}, {10, 10}} << qreal(100)
                                        << QList<QList<int>>{{0}, {1}, {2}} << QSizeF(150, 38);
        // A negative width means no limit: 40 + 6 + 55 + 6 + 70 = 177, as tall as the tallest
        // item.
        QTest::newRow("unbounded is one row") << QList<QSizeF>{{40, 10}, {55, 20}, {70, 5}} << qreal(-1)
                                              << QList<QList<int>>{{0, 1, 2}} << QSizeF(177, 20);
    }
    void flowRows()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(qreal, width);
        QFETCH(QList<QList<int>>, items);
        // 6 is the gap between items in a row and 4 the gap between rows; the expected extents
        // depend on both.
        const Rows rows = FlowLayout::rows(sizes, width, 6, 4);
        QList<QList<int>> got;
        for (const auto &row : rows)
            got.append(row.items);
        QCOMPARE(got, items);
        QTEST(FlowLayout::extent(rows), "extent");
    }

    void histogramBars()
    {
        const QMap<int, int> counts{{1990, 100}, {1991, 25}, {1992, 0}, {2000, 1}, {2030, 500}};
        // The bounds 1990 to 2009 make 20 slots of 10 in a width of 200, and 1991 to 1999 is the
        // selected range. The scale's maximum comes from inside the bounds: measured against
        // 2030's 500, the bar for 1990 would be about 18 tall, not 40.
        const auto bars = YearMath::bars(counts, 1990, 2009, 1991, 1999, 200, 40);
        QCOMPARE(bars.size(), 3); // 0 draws nothing; 2030 is outside the bounds
        QCOMPARE(bars[0].rect.height(), 40.0);          // the tallest fills the height
        QCOMPARE(bars[1].rect.height(), 20.0);          // a quarter of the maximum is half as tall
        QCOMPARE(bars[2].rect.height(), 4.0);           // √(1/100)·40
        QCOMPARE(bars[0].rect.width(), 10.0 - 1.5);     // slots of 10 leave 1.5
        QCOMPARE(bars[1].rect.x(), 10.0);
        QVERIFY(!bars[0].selected);
        // The selection includes its lower end, so 1991 is selected, while 1990 and 2000 on either
        // side are not.
        QVERIFY(bars[1].selected);
        QVERIFY(!bars[2].selected);
        QCOMPARE(bars[0].radius, 2.5);

        // Narrow slots leave 0.5, never narrower than 1; short bars are at least 2 tall.
        const auto narrow = YearMath::bars({{1950, 1000}, {1951, 1}}, 1950, 2049, 0, 0, 300, 40);
        // 100 years in 300 make slots of 3, less the gap of 0.5.
        QCOMPARE(narrow[0].rect.width(), 2.5);
        // √(1/1000) · 40 is about 1.26, which the minimum height raises to 2.
        QCOMPARE(narrow[1].rect.height(), 2.0);
        // Slots of 0.5 less the gap would leave nothing, so the minimum width of 1 applies.
        QCOMPARE(YearMath::bars({{1950, 5}}, 1950, 2049, 0, 0, 50, 40)[0].rect.width(), 1.0);
        // One year: one slot as wide as the canvas; nothing inside the bounds: no bars.
        QCOMPARE(YearMath::bars({{2001, 3}}, 2001, 2001, 2001, 2001, 80, 40)[0].rect.width(), 78.5);
        QVERIFY(YearMath::bars({{1800, 3}}, 1950, 2026, 1950, 2026, 80, 40).isEmpty());
    }

    void sliderDrag_data()
    {
        QTest::addColumn<double>("pointer");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<QVariant>("year");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("left edge") << 0.0 << qreal(220) << 1950 << 2026 << QVariant(1950);
        QTest::newRow("past the right end") << 500.0 << qreal(220) << 1950 << 2026 << QVariant(2026);
        // Halfway along the track: 1950 + 0.5 · 76 = 1988.
        QTest::newRow("middle") << 110.0 << qreal(220) << 1950 << 2026 << QVariant(1988);
        // Halfway between two years is 2000.5, which goes up to 2001.
        QTest::newRow("half rounds away from zero") << 15.0 << qreal(30) << 2000 << 2001 << QVariant(2001);
        // Lower and upper are equal, so the range between them is 0. The result must still be that
        // year, with no division by zero and no step past the upper end.
        QTest::newRow("single year spans 1") << 60.0 << qreal(120) << 2001 << 2001 << QVariant(2001);
        QTest::newRow("track narrower than a knob") << 5.0 << qreal(12) << 1950 << 2026 << QVariant();
        // With the knob 20 wide, a track of 20 leaves it no room to move, so there is no year to
        // report, just as on a narrower track.
        QTest::newRow("track exactly a knob") << 5.0 << qreal(20) << 1950 << 2026 << QVariant();
        QTest::newRow("NaN pointer") << nan << qreal(220) << 1950 << 2026 << QVariant();
        // An infinite pointer gives no year, unlike a finite one past the end, which is held to
        // the last year.
        QTest::newRow("infinite pointer") << inf << qreal(220) << 1950 << 2026 << QVariant();
        QTest::newRow("NaN width") << 10.0 << qreal(nan) << 1950 << 2026 << QVariant();
    }
    void sliderDrag()
    {
        QFETCH(double, pointer);
        QFETCH(qreal, width);
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(QVariant, year);
        const auto got = YearMath::yearAt(pointer, lower, upper, width, 20);
        // An empty optional becomes an invalid QVariant, the same value that the rows without a
        // year carry, so one comparison serves both outcomes.
        QCOMPARE(got ? QVariant(*got) : QVariant(), year);
    }

    void axisAndDecades()
    {
        QCOMPARE(YearMath::axisYears(1950, 2026), (QList<int>{1950, 1969, 1988, 2007, 2026}));
        // Four equal steps of 19 / 4 = 4.75, with fractions dropped: 2011.75 gives 2011, 2016.5
        // gives 2016 and 2021.25 gives 2021.
        QCOMPARE(YearMath::axisYears(2007, 2026), (QList<int>{2007, 2011, 2016, 2021, 2026}));
        QCOMPARE(YearMath::axisLabels(1950, 2026, true).first(), QStringLiteral("≤1950"));
        QCOMPARE(YearMath::axisLabels(1950, 2026, false).first(), QStringLiteral("1950"));
        // The list runs from the 1960s to the decade of the given year. The last one ends at that
        // year, 2026, and not at 2029.
        const auto decades = YearMath::decades(2026);
        QCOMPARE(decades.size(), 7);
        QCOMPARE(decades[4].label, QStringLiteral("00s"));
        QCOMPARE(decades[0].lower, 1960);
        QCOMPARE(decades[0].upper, 1969);
        QCOMPARE(decades[6].upper, 2026);
    }

    // A tip comes after a rest on its control; a click hides it, and it stays away while
    // the pointer stays on that control (a popover the click opened lies there), but comes
    // back for another control and for the same one once the pointer has left it.
    void tipsStayHiddenAfterAClick()
    {
        Tips tips;
        QQuickItem pill;
        QQuickItem other;
        tips.hover(&pill, QStringLiteral("Other versions"), true);
        QTRY_VERIFY(tips.shown());
        // A press anywhere in the app.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // The key goes to `other` while the tip belongs to `pill`, so the press need not reach the
        // tip's own control to hide it.
        QCoreApplication::sendEvent(&other, &press);
        QVERIFY(!tips.shown());
        tips.hover(&pill, QStringLiteral("Other versions"), true);
        // Proving that nothing appears takes a fixed wait. It keeps the event loop running, so a
        // tip timer started by the repeated hover could fire within it; the wait has to stay
        // longer than the tip's delay.
        QTest::qWait(800);
        QVERIFY(!tips.shown());
        // The pointer moves on without a leave being reported for `pill`; entering another control
        // is enough to allow tips again.
        tips.hover(&other, QStringLiteral("Play next"), true);
        QTRY_VERIFY(tips.shown());
        QCOMPARE(tips.text(), QStringLiteral("Play next"));
        tips.hover(&other, QStringLiteral("Play next"), false);
        // This leave ends the block on `pill`, so the same hover that was ignored earlier now
        // brings its tip.
        tips.hover(&pill, QStringLiteral("Other versions"), false);
        tips.hover(&pill, QStringLiteral("Other versions"), true);
        QTRY_VERIFY(tips.shown());
        QCOMPARE(tips.target(), &pill);
    }

    void ratingTexts()
    {
        QCOMPARE(RatingWords::word(0), QStringLiteral("Unrated"));
        QCOMPARE(RatingWords::starHelp(1), QStringLiteral("1 star: X - delete?"));
        QCOMPARE(RatingWords::starHelp(4), QStringLiteral("4 stars: Great"));
        QCOMPARE(RatingWords::starAccessibleName(1), QStringLiteral("Rate 1 stars, X - delete?"));
        QCOMPARE(RatingWords::crowdStars(3.46), 3);
        QCOMPARE(RatingWords::crowdStars(3.5), 4);
        // Scores are rounded to the nearest star and then held in a range: 0.4 gives 2 and 9 gives
        // 5. NaN gives 0.
        QCOMPARE(RatingWords::crowdStars(0.4), 2);
        QCOMPARE(RatingWords::crowdStars(9), 5);
        QCOMPARE(RatingWords::crowdStars(std::numeric_limits<double>::quiet_NaN()), 0);
        QCOMPARE(RatingWords::crowdScoreText(3.46), QStringLiteral("3.5"));
        // The word follows the exact score, not the printed one: 3.46 rounds to 3 stars, "Good",
        // although the 3.5 shown beside it would round to 4.
        QVERIFY(RatingWords::crowdHelp(3.46).startsWith(QStringLiteral("Crowd rating: Good (3.5), from Last.fm")));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        // Hyphen and slash part words as spaces do, giving hip, hop and rap; the first two supply
        // the letters.
        QTest::newRow("hip-hop/rap") << "hip-hop/rap" << "HH";
        QTest::newRow("spaces around") << "  north    lights " << "NL";
        QTest::newRow("one word") << "Orbit" << "O";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("separators only") << " /- " << "";
        QTest::newRow("third word ignored") << "a b c" << "AB";
    }
    void initials()
    {
        QFETCH(QString, text);
        QTEST(PlaceholderArt::initials(text), "initials");
        QCOMPARE(PlaceholderArt::topColor(text), PlaceholderArt::topColor(QString(text)));
        // The range is half open because hue 1 would be the same colour as hue 0. The rows with
        // empty text have to meet it too.
        QVERIFY(PlaceholderArt::hue(text) >= 0 && PlaceholderArt::hue(text) < 1);
    }

    void lastFmAddresses()
    {
        // In a path segment a space becomes `+` and an apostrophe `%27`. In the next case the
        // slash of the name becomes `%2F`, as a bare one would split the artist into two segments.
        QCOMPARE(LastFmLink::songUrl(QStringLiteral("Guns N' Roses"), QStringLiteral("Don't Cry")).toString(),
                 QStringLiteral("https://www.last.fm/music/Guns+N%27+Roses/_/Don%27t+Cry"));
        QCOMPARE(LastFmLink::songUrl(QStringLiteral("AC/DC"), QStringLiteral("T.N.T.")).toString(),
                 QStringLiteral("https://www.last.fm/music/AC%2FDC/_/T.N.T."));
        // Without either an artist or a title there is no song page, and the result is an empty
        // URL, not a partial address.
        QVERIFY(LastFmLink::songUrl(QStringLiteral("Artist"), QString()).isEmpty());
        QVERIFY(LastFmLink::songUrl(QString(), QStringLiteral("Title")).isEmpty());
        QCOMPARE(LastFmLink::help(false), QStringLiteral("Data from Last.fm: open last.fm"));
    }

    void rememberedSheetSize()
    {
        // Starts with nothing stored, so that the default size applies in the first check.
        QSettings().clear();
        RememberedSheetSize size;
        // The name is the prefix of the settings keys, here `editNamesSheet.width` and
        // `editNamesSheet.height`.
        size.setName(QStringLiteral("editNamesSheet"));
        // `setProperty` takes the name as a string: a misspelt one would create a dynamic property
        // on the object and leave the real one untouched.
        size.setProperty("defaultWidth", 1240);
        size.setProperty("defaultHeight", 840);
        size.setProperty("minWidth", 1100);
        size.setProperty("minHeight", 700);
        QCOMPARE(size.idealWidth(), 1240.0);

        // A sheet's size binds to the minimums: storing a size must not announce them.
        const QMetaProperty minWidth = size.metaObject()->property(size.metaObject()->indexOfProperty("minWidth"));
        // The spy takes the signal from the property's own metadata, so it watches exactly what a
        // QML binding to `minWidth` would listen to.
        QSignalSpy limits(&size, minWidth.notifySignal());
        QSignalSpy ideal(&size, &RememberedSheetSize::idealChanged);

        // Must come before the sizes: it marks the next `resized` as the sheet's first appearance,
        // which is not a choice by the user.
        size.opened();
        size.resized(1240, 840); // the first size on appearance is not stored
        QVERIFY(!QSettings().contains(QStringLiteral("editNamesSheet.width")));
        // Sizes are stored as whole numbers: 1300.4 becomes 1300 and 900.6 becomes 901. Both
        // change in one call, yet `idealChanged` comes once.
        size.resized(1300.4, 900.6);
        QCOMPARE(QSettings().value(QStringLiteral("editNamesSheet.width")).toDouble(), 1300.0);
        QCOMPARE(QSettings().value(QStringLiteral("editNamesSheet.height")).toDouble(), 901.0);
        QCOMPARE(size.idealHeight(), 901.0);
        QCOMPARE(ideal.count(), 1);
        QCOMPARE(limits.count(), 0);

        // The width 1050 is under the minimum of 1100 while the height 950 is allowed; the pair is
        // refused as a whole, so the height stays 901.
        size.resized(1050, 950); // below a minimum: nothing stored, not even the height
        QCOMPARE(QSettings().value(QStringLiteral("editNamesSheet.height")).toDouble(), 901.0);

        // Written past the object, as an older or edited setting might be. `idealWidth` picks up
        // the stored value when asked and raises it from 600 to the minimum, 1100.
        QSettings().setValue(QStringLiteral("editNamesSheet.width"), 600);
        QCOMPARE(size.idealWidth(), 1100.0);
    }

    void toolWindows_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("tool");
        QTest::newRow("settings") << "com_velstrad_SettingsWindow" << "" << true;
        QTest::newRow("vibes") << "vibes-1" << "" << true;
        QTest::newRow("vibe pilot") << "vibePilot" << "" << true;
        QTest::newRow("crowd") << "crowd" << "" << true;
        QTest::newRow("years") << "years" << "" << true;
        // With no identifier, the title alone can mark a tool window.
        QTest::newRow("by title") << "" << "Find Original Years" << true;
        // "vibes" has to stand at the start of the identifier; finding it further in is not
        // enough.
        QTest::newRow("vibes in the middle") << "myvibes" << "" << false;
        QTest::newRow("guru discover") << "guruDiscover" << "Guru Discover" << false;
        QTest::newRow("main") << "main" << "Tavorin" << false;
    }
    void toolWindows()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, title);
        QTEST(FocusDim::isToolWindow(identifier, title), "tool");
    }

    void dimLevels()
    {
        QCOMPARE(FocusDim::opacityFor(0), 0.0);
        QCOMPARE(FocusDim::opacityFor(-1), 0.0);
        QCOMPARE(FocusDim::opacityFor(1), 0.2);
        QCOMPARE(FocusDim::opacityFor(2), 0.35);
        QCOMPARE(FocusDim::opacityFor(3), 0.5);
        // A level outside the known ones gets the opacity of level 2, the default, while zero and
        // below mean no dimming.
        QCOMPARE(FocusDim::opacityFor(7), 0.35);
        FocusDim dim;
        QCOMPARE(dim.level(), 2); // the default
        QVERIFY(!dim.dimmed());
    }

private:
    // A member, so that the folder lasts as long as the test object; QTemporaryDir deletes it on
    // destruction, and a local in `initTestCase` would take the settings path away before the
    // tests ran.
    QTemporaryDir m_settingsDir;
};

QTEST_MAIN(TestUiHelpers)
#include "tst_uihelpers.moc"
