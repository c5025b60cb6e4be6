// The helpers of the vibe windows: money and estimate texts, the pill's looks, the spend
// bar's texts and balance entry, the run confirmation's cost box, the window's estimate,
// and the review list with its decisions and tag saving on the real app model with the
// in-process Music stand-in.
#include "../uimodelfixture.h"

#include "claudeapi.h"
#include "claudekeysheet.h"
#include "llmmodule.h"
#include "lookupconfirmsheet.h"
#include "lookupvibescontrols.h"
#include "lookupvibesrunner.h"
#include "queueengine.h"
#include "vibepilotview.h"
#include "vibereviewlist.h"
#include "vibereviewmodel.h"
#include "vibespendbar.h"
#include "vibestore.h"
#include "vibetext.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "songactions.h"
#include "vibelookahead.h"
#include "webstandin.h"

#include "musictrack.h"
#include "playermodel.h"
#include "tagblock.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

// The keyring needs the session wrapper: fail inside it, skip outside.
#define REQUIRE_SESSION()                                                                                    \
    do {                                                                                                     \
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {                                       \
            if (qEnvironmentVariableIntValue("REQUIRE_SESSION") == 1)                                        \
                QFAIL("no session bus inside the session wrapper");                                          \
            QSKIP("needs the session wrapper (scripts/with-session)");                                       \
        }                                                                                                    \
    } while (false)

using Values = VibeSpendBar::Values;
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(QList<VibeModel>)

namespace {

VibeSuggestion suggestion(const QString &name, VibeConfidence confidence,
                          SuggestionStatus status = SuggestionStatus::pending, const QString &reason = {})
{
    VibeSuggestion s;
    s.name = name;
    s.confidence = confidence;
    s.status = status;
    s.reason = reason;
    if (status != SuggestionStatus::pending)
        s.decidedAt = QDateTime::currentDateTimeUtc();
    return s;
}

VibeLookupRecord lookup(int minutesAgo, VibeKnows knows = VibeKnows::song, bool web = false)
{
    VibeLookupRecord record;
    record.date = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    record.knows = knows;
    record.webSearch = web;
    record.cost = 0.0004;
    return record;
}

} // namespace

class TestVibeViews : public QObject
{
    Q_OBJECT

private:
    // The language model's stand-in, which the model's client talks to.
    std::unique_ptr<WebStandIn> web;
    LlmModule *llm = nullptr;
    // The model with the first songs of the demo library; the palette's vibes come from it.
    std::unique_ptr<UiModelFixture> f;
    QStringList ids; // library songs, in a fixed order
    QStringList vibes;

    void waitFor(const std::function<bool()> &done)
    {
        QTRY_VERIFY_WITH_TIMEOUT(done(), 20000);
    }
    QString commentOf(const QString &id)
    {
        const qint64 databaseID = f->model->tracks().value(id).databaseID;
        return f->standIn->withModel([&](PlayerModel &m) { return m.track(databaseID)->comment; });
    }
    bool commentHas(const QString &id, const QString &vibe)
    {
        const ParsedComment parsed = TagBlock::parse(commentOf(id));
        return std::any_of(parsed.entries.cbegin(), parsed.entries.cend(),
                           [&](const TagEntry &e) { return e.key() == NameKey(vibe); });
    }
    // Songs from `first` on get the given records in the store (each test that writes
    // takes songs no earlier test wrote to).
    void store(const QList<VibeSongRecord> &records, const QString &gone = {}, qsizetype first = 0)
    {
        VibeLookupStore data = VibeLookupStore::make(QDateTime::currentDateTimeUtc());
        for (qsizetype i = 0; i < records.size(); ++i)
            data.songs.insert(ids.at(first + i), records.at(i));
        if (!gone.isEmpty()) {
            VibeSongRecord record;
            record.lookups = {lookup(0)};
            record.suggestions = {suggestion(vibes.at(0), VibeConfidence::high)};
            data.songs.insert(gone, record);
        }
        f->model->vibeStore()->setData(data);
    }
    // A look-up of `tracks` under way, shown by `review` as the Vibes window's run view
    // shows it.
    QCoro::Task<> startRunShownIn(LookUpVibesRunner &runner, VibeReviewList &review, const QList<Track> &tracks)
    {
        review.setAppModel(f->model.get());
        review.setRunner(&runner);
        review.setShow(QStringLiteral("run"));
        return runner.run(tracks, VibeModel::haiku, 0, f->model->vibeHost());
    }
    static VibeSongRecord record(QList<VibeSuggestion> suggestions, int minutesAgo = 5)
    {
        VibeSongRecord r;
        r.lookups = {lookup(minutesAgo)};
        r.suggestions = std::move(suggestions);
        return r;
    }

private slots:
    void initTestCase()
    {
        qputenv(SecretStore::suffixVariable, QByteArray(".tst-vibeviews-") + QByteArray::number(QCoreApplication::applicationPid()));
        web = std::make_unique<WebStandIn>();
        llm = new LlmModule;
        web->addModule(llm);
        QVERIFY(web->listen() != 0);
        qputenv(ServiceEndpoints::standInVariable, web->baseUrl().toString().toUtf8());
        f = std::make_unique<UiModelFixture>(200);
        QVERIFY(f->load());
        for (const QString &id : f->model->tracks().keys()) {
            const Track &track = f->model->tracks().value(id);
            // Songs without vibe entries, so each accepted vibe changes the Comments.
            if (track.isEnabled && track.isPlayable && f->model->vibeKeys(id).isEmpty())
                ids.append(id);
        }
        std::sort(ids.begin(), ids.end());
        QVERIFY(ids.size() >= 8);
        for (const TagDefinition &definition : f->model->vibeDefinitions())
            vibes.append(definition.name);
        QVERIFY(vibes.size() >= 3);
    }
    void cleanupTestCase()
    {
        if (f && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QCoro::waitFor(f->model->claude()->deleteKey());
        f.reset();
        web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    // ---- Texts.

    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("dollars");
        QTest::addColumn<QString>("estimate");
        QTest::newRow("zero") << 0.0 << "$0.00" << "$0";
        QTest::newRow("a cent") << 0.01 << "$0.01" << "1¢";
        QTest::newRow("under a cent") << 0.0099 << "$0.0099" << "under 1¢";
        QTest::newRow("four tenths of a cent") << 0.004 << "$0.0040" << "under 1¢";
        QTest::newRow("cents rounded") << 0.374 << "$0.37" << "37¢";
        QTest::newRow("rounds up to a dollar") << 0.999 << "$1.00" << "$1.00";
        QTest::newRow("just under a dollar") << 0.994 << "$0.99" << "99¢";
        QTest::newRow("dollars") << 1.5 << "$1.50" << "$1.50";
        QTest::newRow("no grouping") << 1234.5 << "$1234.50" << "$1234.50";
        QTest::newRow("negative") << -0.5 << "$-0.5000" << "$0";
        QTest::newRow("not a number") << std::nan("") << "$nan" << "$0";
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, dollars);
        QFETCH(QString, estimate);
        if (!std::isnan(amount))
            QCOMPARE(VibeText::formatDollars(amount), dollars);
        else
            QVERIFY(VibeText::formatDollars(amount).endsWith(QStringLiteral("nan")));
        QCOMPARE(VibeText::formatEstimate(amount), estimate);
    }

    void pillLooks_data()
    {
        QTest::addColumn<SuggestionStatus>("status");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("dashed");
        QTest::addColumn<bool>("struck");
        QTest::addColumn<bool>("accepts");
        QTest::newRow("pending") << SuggestionStatus::pending << "amber" << false << true << false << true;
        QTest::newRow("accepted") << SuggestionStatus::accepted << "onGreen" << true << false << false << false;
        QTest::newRow("auto-added") << SuggestionStatus::autoAdded << "onGreen" << true << false << false << false;
        QTest::newRow("rejected") << SuggestionStatus::rejected << "tertiary" << false << false << true << false;
        QTest::newRow("skipped") << SuggestionStatus::skipped << "tertiary" << false << false << false << false;
    }
    void pillLooks()
    {
        QFETCH(SuggestionStatus, status);
        QFETCH(QString, tone);
        QFETCH(bool, filled);
        QFETCH(bool, dashed);
        QFETCH(bool, struck);
        QFETCH(bool, accepts);
        const QVariantMap look = VibeText::pillLook(status);
        QCOMPARE(look.value(QStringLiteral("tone")).toString(), tone);
        QCOMPARE(look.value(QStringLiteral("filled")).toBool(), filled);
        QCOMPARE(look.value(QStringLiteral("dashed")).toBool(), dashed);
        QCOMPARE(look.value(QStringLiteral("struck")).toBool(), struck);
        QCOMPARE(look.value(QStringLiteral("accepts")).toBool(), accepts);
        QCOMPARE(look.value(QStringLiteral("showsReject")).toBool(), accepts);
        const QVariantMap pill = VibeText::pill(suggestion(QStringLiteral("Dreamy"), VibeConfidence::medium, status,
                                                           QStringLiteral("<b>soft</b>")));
        QCOMPARE(pill.value(QStringLiteral("dots")).toString(), QStringLiteral("●○"));
        // The reason is passed on as it came; the views draw it as plain text.
        QCOMPARE(pill.value(QStringLiteral("help")).toString(), QStringLiteral("Dreamy: <b>soft</b>"));
        QCOMPARE(VibeText::pillHelp(QStringLiteral("Dreamy"), {}), QStringLiteral("Dreamy"));
    }

    void spendBarTexts_data()
    {
        QTest::addColumn<std::optional<double>>("balance");
        QTest::addColumn<std::optional<double>>("spent");
        QTest::addColumn<double>("month");
        QTest::addColumn<std::optional<double>>("cap");
        QTest::addColumn<QString>("balanceText");
        QTest::addColumn<bool>("low");
        QTest::addColumn<QString>("monthLine");
        QTest::addColumn<QString>("pillBalance");
        QTest::addColumn<QString>("pillMonth");
        const std::optional<double> none;
        QTest::newRow("nothing entered, no cap") << none << none << 0.0 << none << "not entered" << false
                                                 << "This month $0.00" << "Balance not entered" << "· month $0.00";
        QTest::newRow("balance and cap") << std::optional(5.0) << std::optional(0.62) << 0.62 << std::optional(5.0)
                                         << "≈ $4.38" << false << "This month $0.62 of $5.00 cap" << "≈ $4.38"
                                         << "· month $0.62 of $5.00";
        QTest::newRow("low after spending") << std::optional(5.0) << std::optional(4.6) << 4.6 << none << "≈ $0.40"
                                            << true << "This month $4.60" << "≈ $0.40" << "· month $4.60";
        QTest::newRow("exactly half a dollar") << std::optional(0.5) << none << 0.0 << none << "≈ $0.50" << false
                                               << "This month $0.00" << "≈ $0.50" << "· month $0.00";
        QTest::newRow("below zero") << std::optional(0.1) << std::optional(0.1234) << 0.004 << none << "≈ $-0.0234"
                                    << true << "This month $0.0040" << "≈ $-0.0234" << "· month $0.0040";
    }
    void spendBarTexts()
    {
        QFETCH(std::optional<double>, balance);
        QFETCH(std::optional<double>, spent);
        QFETCH(double, month);
        QFETCH(std::optional<double>, cap);
        QFETCH(QString, balanceText);
        QFETCH(bool, low);
        const Values v{balance, balance ? std::optional(QDateTime::currentDateTime()) : std::nullopt, spent, month, cap};
        QCOMPARE(VibeSpendBar::balanceText(v), balanceText);
        QCOMPARE(v.remaining() && *v.remaining() < VibeSpendBar::lowBalance, low);
        QTEST(VibeSpendBar::monthLine(v), "monthLine");
        QTEST(VibeSpendBar::pillBalanceText(v), "pillBalance");
        QTEST(VibeSpendBar::pillMonthText(v), "pillMonth");
        QCOMPARE(VibeSpendBar::enteredLine(v).isEmpty(), !balance);
    }

    void balanceEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("error"); // how the refusal begins; "" when none is said
        const QString below = QStringLiteral("The balance cannot be below $0.00");
        const QString tooMuch = QStringLiteral("That is more than a credit balance can be");
        QTest::newRow("comma") << "3,25" << true << true << 3.25 << "";
        QTest::newRow("point") << "5.00" << true << true << 5.0 << "";
        QTest::newRow("thousands comma reads as a point") << "1,000" << true << true << 1.0 << "";
        QTest::newRow("the highest balance") << "100000" << true << true << 100000.0 << "";
        QTest::newRow("two points") << "1,000.50" << false << false << 0.0 << "";
        QTest::newRow("leading space") << " 5" << false << false << 0.0 << "";
        QTest::newRow("dollar sign") << "$5" << false << false << 0.0 << "";
        QTest::newRow("negative") << "-1" << true << false << 0.0 << below;
        QTest::newRow("minus five") << "-5" << true << false << 0.0 << below;
        QTest::newRow("twenty digits") << "99999999999999999999" << true << false << 0.0 << tooMuch;
        QTest::newRow("a cent over the highest") << "100000.01" << true << false << 0.0 << tooMuch;
        QTest::newRow("infinite") << "1e999" << true << false << 0.0 << tooMuch;
        QTest::newRow("nan") << "nan" << true << false << 0.0 << "Enter the balance as an amount in dollars";
        QTest::newRow("empty") << "" << false << false << 0.0 << "";
    }
    void balanceEntry()
    {
        QFETCH(QString, entry);
        QFETCH(bool, readable);
        QFETCH(bool, stored);
        QFETCH(double, amount);
        QFETCH(QString, error);
        f->model->vibeStore()->setBalance(std::nullopt);
        VibeSpendBar bar;
        bar.setAppModel(f->model.get());
        bar.beginEdit();
        QVERIFY(bar.editing());
        QCOMPARE(bar.entry(), QString());
        bar.setEntry(entry);
        QCOMPARE(bar.canSave(), readable);
        QVERIFY2(error.isEmpty() ? bar.entryError().isEmpty() : bar.entryError().startsWith(error), qPrintable(bar.entryError()));
        bar.save();
        QCOMPARE(bar.editing(), !stored);
        QCOMPARE(f->model->vibeStore()->data().balance.has_value(), stored);
        if (stored) {
            QCOMPARE(*f->model->vibeStore()->data().balance, amount);
            bar.refresh();
            QCOMPARE(bar.editTitle(), QStringLiteral("Correct…"));
            bar.beginEdit();
            QCOMPARE(bar.entry(), QString::asprintf("%.2f", amount));
            bar.clear();
            QVERIFY(!f->model->vibeStore()->data().balance);
        }
    }

    void confirmSheet_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("search");
        QTest::addColumn<double>("fromMemory");
        QTest::addColumn<double>("withWeb");
        QTest::addColumn<std::optional<double>>("balance");
        QTest::addColumn<std::optional<double>>("cap");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("values"); // the cost box, row by row
        QTest::addColumn<QString>("balanceTone");
        const std::optional<double> none;
        QTest::newRow("one song from memory") << qint64(1) << false << 0.0004 << 0.0 << none << none
                                              << "Look up 1 song?" << QStringList{"≈ under 1¢", "$0.62"} << "";
        QTest::newRow("with the web and a cap")
            << qint64(50) << true << 0.02 << 0.54 << none << std::optional(5.0) << "Look up 50 songs?"
            << QStringList{"≈ 2¢", "up to 54¢", "$0.62 of $5.00 cap"} << "";
        QTest::newRow("rounds to a dollar") << qint64(40) << true << 0.3 << 0.999 << std::optional(3.0) << none
                                            << "Look up 40 songs?"
                                            << QStringList{"≈ 30¢", "up to $1.00", "≈ $3.00 → $2.00 at most", "$0.62"}
                                            << "secondary";
        QTest::newRow("balance runs low") << qint64(10) << true << 0.1 << 0.4 << std::optional(0.8) << none
                                          << "Look up 10 songs?"
                                          << QStringList{"≈ 10¢", "up to 40¢", "≈ $0.80 → $0.40 at most", "$0.62"}
                                          << "amber";
        QTest::newRow("balance runs out") << qint64(10) << true << 0.1 << 1.0 << std::optional(0.8) << none
                                          << "Look up 10 songs?"
                                          << QStringList{"≈ 10¢", "up to $1.00", "≈ $0.80 → $0.00 at most", "$0.62"}
                                          << "amber";
        QTest::newRow("balance below zero") << qint64(10) << false << 0.004 << 0.0 << std::optional(-0.25) << none
                                            << "Look up 10 songs?"
                                            << QStringList{"≈ under 1¢", "≈ $-0.2500 → $0.00 at most", "$0.62"}
                                            << "amber";
    }
    void confirmSheet()
    {
        QFETCH(qint64, count);
        QFETCH(bool, search);
        QFETCH(double, fromMemory);
        QFETCH(double, withWeb);
        QFETCH(std::optional<double>, balance);
        QFETCH(std::optional<double>, cap);
        QFETCH(QStringList, values);
        QFETCH(QString, balanceTone);
        const LookUpConfirmSheet sheet{count, QStringLiteral("Haiku 5.5"), search, fromMemory, withWeb, balance, 0.62, cap};
        QTEST(sheet.title(), "title");
        QCOMPARE(sheet.startTitle(), count == 1 ? QStringLiteral("Look Up 1 Song") : QStringLiteral("Look Up %1 Songs").arg(count));
        QCOMPARE(sheet.subtitle(), search ? QStringLiteral("Haiku 5.5 · web search for songs Claude doesn't know")
                                          : QStringLiteral("Haiku 5.5 · from memory only"));
        QStringList shown;
        for (const QVariant &row : sheet.rows()) {
            const QVariantMap map = row.toMap();
            shown << map.value(QStringLiteral("value")).toString();
            if (map.value(QStringLiteral("label")) == QStringLiteral("Balance"))
                QCOMPARE(map.value(QStringLiteral("tone")).toString(), balanceTone);
        }
        QCOMPARE(shown, values);
    }

    void windowEstimate_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<VibeModel>("model");
        QTest::addColumn<bool>("search");
        QTest::addColumn<qint64>("maxSearches");
        QTest::addColumn<std::optional<double>>("balance");
        QTest::addColumn<QString>("text");
        const std::optional<double> none;
        QTest::newRow("fifty with the web") << qint64(50) << VibeModel::haiku << true << qint64(1) << none
                                            << "≈ $0.02 from memory, up to $0.54 if every song needs the web.";
        QTest::newRow("search counts one at least") << qint64(50) << VibeModel::haiku << true << qint64(0) << none
                                                    << "≈ $0.02 from memory, up to $0.54 if every song needs the web.";
        QTest::newRow("ten without the web") << qint64(10) << VibeModel::haiku << false << qint64(1) << none
                                             << "≈ $0.0040 from memory.";
        QTest::newRow("nothing to run, balance") << qint64(0) << VibeModel::sonnet << false << qint64(1)
                                                 << std::optional(4.38) << "≈ $0.00 from memory. Balance ≈ $4.38.";
    }
    void windowEstimate()
    {
        QFETCH(qint64, count);
        QFETCH(VibeModel, model);
        QFETCH(bool, search);
        QFETCH(qint64, maxSearches);
        QFETCH(std::optional<double>, balance);
        LookUpVibesControls::Estimate e{count, model, search, maxSearches, balance};
        QTEST(e.text(), "text");
        QCOMPARE(LookUpVibesControls::lookUpTitle(1), QStringLiteral("Look Up 1 Song…"));
        QCOMPARE(LookUpVibesControls::lookUpTitle(12), QStringLiteral("Look Up 12 Songs…"));
        QCOMPARE(LookUpVibesControls::searchHelp(3),
                 QStringLiteral("Search the web for songs Claude doesn't know: up to 3 searches per song, about 1¢ each. Needed for new releases."));
    }

    void windowChoiceStartsFromItsDefaults()
    {
        LookUpVibesControls controls;
        controls.setAppModel(f->model.get());
        QCOMPARE(controls.ratingTitle(), QStringLiteral("5★"));
        QCOMPARE(controls.newnessTitle(), QStringLiteral("Any age"));
        QVERIFY(controls.withoutVibe() && controls.skipLookedUp() && controls.search());
        QCOMPARE(controls.batch(), 50);
        controls.setRating(QStringLiteral("any"));
        controls.setWithoutVibe(false);
        controls.setSkipLookedUp(false);
        QVERIFY(controls.matchCount() > 50);
        QCOMPARE(controls.thisRun(), 50);
        controls.setBatch(500);
        QCOMPARE(controls.thisRun(), controls.matchCount());
        QVERIFY(controls.summary().contains(QStringLiteral(" songs match · newest first · this run: ")));
        QVERIFY(!controls.hasKey());
        QVERIFY(!controls.canLookUp());
        QCOMPARE(controls.lookUpHelp(), QStringLiteral("Add your Anthropic API key first (Settings › Accounts)"));
    }

    // ---- The pilot window.

    void pilotEstimate_data()
    {
        QTest::addColumn<QList<VibeModel>>("models");
        QTest::addColumn<bool>("medium");
        QTest::addColumn<bool>("search");
        QTest::addColumn<qint64>("maxSearches");
        QTest::addColumn<double>("estimate");
        const QList<VibeModel> both{VibeModel::haiku, VibeModel::sonnet};
        QTest::newRow("both, low, no search") << both << false << false << qint64(1) << 0.276;
        QTest::newRow("both, low, three searches") << both << false << true << qint64(3) << 2.87292;
        QTest::newRow("no model") << QList<VibeModel>{} << false << true << qint64(3) << 0.0;
        QTest::newRow("searches counted once at least")
            << QList<VibeModel>{VibeModel::haiku} << false << true << qint64(0) << 60 * (0.0067 + 0.0004 * 1.67);
        QTest::newRow("medium effort with search")
            << QList<VibeModel>{VibeModel::sonnet} << true << true << qint64(1) << 60 * (0.0067 + 0.0042 * 1.8 * 1.67);
    }
    void pilotEstimate()
    {
        QFETCH(QList<VibeModel>, models);
        QFETCH(bool, medium);
        QFETCH(bool, search);
        QFETCH(qint64, maxSearches);
        QFETCH(double, estimate);
        const double got = VibePilotView::estimate(models, medium ? VibeLookupSettings::Effort::medium
                                                                  : VibeLookupSettings::Effort::low,
                                                   search, maxSearches, 60);
        QVERIFY2(std::abs(got - estimate) < 1e-9, qPrintable(QString::number(got, 'f', 8)));
    }

    void pilotPercent_data()
    {
        QTest::addColumn<qint64>("hits");
        QTest::addColumn<qint64>("extra");
        QTest::addColumn<QString>("agree");
        QTest::newRow("two of three") << qint64(2) << qint64(1) << "67%";
        QTest::newRow("half rounds away from zero") << qint64(1) << qint64(7) << "13%";
        QTest::newRow("nothing counted") << qint64(0) << qint64(0) << "–";
        QTest::newRow("all") << qint64(3) << qint64(0) << "100%";
    }
    void pilotPercent()
    {
        QFETCH(qint64, hits);
        QFETCH(qint64, extra);
        QTEST(VibePilotView::percent(VibePilot::Counts{hits, extra, 0}.agree()), "agree");
    }

    void pilotTableCells()
    {
        VibePilot::Report report;
        report.knowsSong = 5;
        report.artistOnly = 2;
        report.unknown = 1;
        report.controlSongs = 3;
        report.controlKnown = 1;
        report.cost = 0.004;
        report.overall.insert(VibeConfidence::high, {2, 1, 2});
        QCOMPARE(VibePilotView::tableCells(VibeModel::haiku, report),
                 (QStringList{"Haiku 5.5", "5", "2", "1", "1 of 3", "67% / 50%", "– / –", "$0.0040"}));
    }

    // ---- The review list.

    void listsAndSegments()
    {
        const QString gone = QStringLiteral("FFFFFFFFFFFFFFFF"); // not in the library
        VibeSongRecord rejectedAll = record({suggestion(vibes.at(0), VibeConfidence::high, SuggestionStatus::rejected)}, 1);
        VibeSongRecord nothing = record({}, 2);
        VibeSongRecord older = record({}, 30);
        store({record({suggestion(vibes.at(0), VibeConfidence::high), suggestion(vibes.at(1), VibeConfidence::medium),
                       suggestion(vibes.at(2), VibeConfidence::low)}, 3),
               record({suggestion(vibes.at(1), VibeConfidence::high)}, 4), rejectedAll, nothing, older},
              gone);
        VibeReviewList review;
        review.setAppModel(f->model.get());
        review.setShow(QStringLiteral("waiting"));
        // The count is of vibes; "gone" has no row and cannot be written, so it is neither
        // counted as waiting nor listed there (the list and its count agree).
        QCOMPARE(review.segments().at(1).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Waiting 4"));
        QCOMPARE(review.segments().at(2).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("No result 2"));
        QCOMPARE(review.segments().at(3).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("All looked up 6"));
        QCOMPARE(review.listedIDs(), (QStringList{ids.at(0), ids.at(1)}));
        QCOMPARE(review.pendingListedIDs(), (QStringList{ids.at(0), ids.at(1)}));
        QCOMPARE(review.rows()->count(), 2);
        QCOMPARE(review.highCounts(), (std::pair<qint64, qint64>{2, 2}));
        QCOMPARE(review.highConfirmTitle(), QStringLiteral("Add 2 high-confidence vibes to 2 songs?"));
        QCOMPARE(review.selectedChip(), QStringLiteral("0 of 2 selected"));
        QVERIFY(!review.selectedChipActive());
        // Select All leaves out the waiting song that is not in the library.
        review.toggleSelectAll();
        QCOMPARE(review.ticked(), (QSet<QString>{ids.at(0), ids.at(1)}));
        QCOMPARE(review.selectTitle(), QStringLiteral("Select None"));
        QCOMPARE(review.acceptSelectedTitle(), QStringLiteral("Accept Selected (2)"));
        review.toggleSelectAll();
        QVERIFY(review.ticked().isEmpty());

        review.setShow(QStringLiteral("nothing"));
        QCOMPARE(review.listedIDs(), (QStringList{ids.at(3), ids.at(4)}));
        QVERIFY(review.rows()->rows().first().value(QStringLiteral("tickEnabled")).toBool());
        QCOMPARE(review.handOffTargets(), review.listedIDs());
        review.setTicked(ids.at(4), true);
        QCOMPARE(review.handOffTargets(), QStringList{ids.at(4)});
        QCOMPARE(review.playNextTitle(), QStringLiteral("Play Next (1)"));
        QCOMPARE(review.playlistConfirmTitle(), QStringLiteral("Make a playlist of 1 song?"));
        QVERIFY(review.showsHandOffHint());
        review.setTicked(ids.at(4), false);

        review.setShow(QStringLiteral("all"));
        QCOMPARE(review.listedIDs().size(), 6);
        QCOMPARE(review.listedIDs().first(), gone);
        // The rejected song shows its struck pill and the badge of its stored look-up.
        const QVariantMap rejectedRow = review.rows()->rows().at(0);
        QCOMPARE(rejectedRow.value(QStringLiteral("id")).toString(), ids.at(2));
        QCOMPARE(rejectedRow.value(QStringLiteral("pills")).toList().size(), 1);
        QCOMPARE(rejectedRow.value(QStringLiteral("badge")).toMap().value(QStringLiteral("word")).toString(),
                 QStringLiteral("known"));
        QVERIFY(!rejectedRow.value(QStringLiteral("tickEnabled")).toBool());

        review.setShow(QStringLiteral("run"));
        QVERIFY(review.empty());
        QCOMPARE(review.emptyTitle(), QStringLiteral("Choose songs above, then Look Up"));
        QVERIFY(review.showsHint());
        QVERIFY(review.status().isEmpty());
    }

    // Waiting with no song of the library waiting: the count reads 0 and the box shows its
    // empty state, whatever waits for songs that left the library. A list whose every song
    // left the library is no blank box either.
    void emptyStateWhenOnlyGoneSongsWait_data()
    {
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::newRow("waiting") << "waiting" << "checkmark.seal" << "No suggestions waiting";
        QTest::newRow("all looked up") << "all" << "wand.and.sparkles" << "Choose songs above, then Look Up";
    }
    void emptyStateWhenOnlyGoneSongsWait()
    {
        QFETCH(QString, show);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        store({}, QStringLiteral("FFFFFFFFFFFFFFFE"));
        VibeReviewList review;
        review.setAppModel(f->model.get());
        review.setShow(show);
        QCOMPARE(review.segments().at(1).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Waiting 0"));
        QCOMPARE(review.rows()->count(), 0);
        QVERIFY(review.empty());
        QCOMPARE(review.emptySymbol(), symbol);
        QCOMPARE(review.emptyTitle(), title);
        QVERIFY(review.selectable().isEmpty());
        QCOMPARE(review.highTitle(), QStringLiteral("Accept All High (0)…"));
    }

    // The Accept All High confirmation counts its vibes and songs in words that fit them.
    void highConfirmTexts_data()
    {
        QTest::addColumn<QList<int>>("highPerSong");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("one vibe, one song") << QList<int>{1} << "Add 1 high-confidence vibe to 1 song?" << "Add 1 Vibe";
        QTest::newRow("two vibes, one song") << QList<int>{2} << "Add 2 high-confidence vibes to 1 song?" << "Add 2 Vibes";
        QTest::newRow("three vibes, two songs") << QList<int>{2, 1} << "Add 3 high-confidence vibes to 2 songs?"
                                                << "Add 3 Vibes";
    }
    void highConfirmTexts()
    {
        QFETCH(QList<int>, highPerSong);
        QList<VibeSongRecord> records;
        for (int high : std::as_const(highPerSong)) {
            QList<VibeSuggestion> suggestions{suggestion(vibes.at(2), VibeConfidence::medium)};
            for (int i = 0; i < high; ++i)
                suggestions.append(suggestion(vibes.at(i), VibeConfidence::high));
            records.append(record(suggestions));
        }
        store(records);
        VibeReviewList review;
        review.setAppModel(f->model.get());
        review.setShow(QStringLiteral("waiting"));
        QTEST(review.highConfirmTitle(), "title");
        QTEST(review.highConfirmButton(), "button");
    }

    // While a look-up runs, a song it has yet to ask about shows "waiting…" without the
    // pills an earlier look-up left, its tick box still taking the vibes that wait; once the
    // run has ended, the pills show again.
    void noOldPillsWhileTheRunWaits()
    {
        QList<VibeSongRecord> records;
        QList<Track> tracks;
        for (int i = 0; i < 6; ++i) {
            records.append(record({suggestion(vibes.at(i % 3), VibeConfidence::high)}));
            tracks.append(f->model->tracks().value(ids.at(i)));
        }
        store(records);
        LookUpVibesRunner runner;
        VibeReviewList review;
        auto run = startRunShownIn(runner, review, tracks);
        QCOMPARE(runner.state().kind, LookUpVibesRunner::State::Kind::running);
        review.refresh();
        QCOMPARE(review.rows()->count(), 6);
        for (const QVariantMap &row : review.rows()->rows()) {
            QCOMPARE(row.value(QStringLiteral("badge")).toMap().value(QStringLiteral("word")).toString(),
                     QStringLiteral("waiting…"));
            QVERIFY2(row.value(QStringLiteral("pills")).toList().isEmpty(), qPrintable(row.value(QStringLiteral("id")).toString()));
            // Its vibes still wait to be decided: it can be ticked, as Select All ticks it.
            QVERIFY2(row.value(QStringLiteral("tickEnabled")).toBool(), qPrintable(row.value(QStringLiteral("id")).toString()));
        }
        QCOMPARE(review.selectable().size(), 6);
        waitFor([&] { return runner.state().kind != LookUpVibesRunner::State::Kind::running; });
        review.refresh();
        for (const QVariantMap &row : review.rows()->rows())
            QVERIFY2(!row.value(QStringLiteral("pills")).toList().isEmpty(), qPrintable(row.value(QStringLiteral("id")).toString()));
    }

    // A run that ends before its last batch leaves the songs it never reached as they were
    // before it: the badge and pills of their own last look-up, or nothing, never "waiting…".
    void aStoppedRunGivesBackWhatItDidNotReach_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("stopped by the user") << QStringLiteral("Cancelled. Results so far are kept.");
        QTest::newRow("no key: stopped by its first batch") << QString();
    }
    void aStoppedRunGivesBackWhatItDidNotReach()
    {
        REQUIRE_SESSION();
        QFETCH(QString, why);
        QCoro::waitFor(f->model->claude()->deleteKey());
        const auto noKey = qScopeGuard([this] { QCoro::waitFor(f->model->claude()->deleteKey()); });
        if (!why.isEmpty())
            QCoro::waitFor(f->model->claude()->saveKey(QStringLiteral("sk-ant-stop-0001")));
        // Six songs, four to a batch: the fifth had an earlier look-up found on the web with a
        // pill, the sixth was never looked up.
        QList<VibeSongRecord> records;
        for (int i = 0; i < 5; ++i)
            records.append(record({suggestion(vibes.at(i % 3), VibeConfidence::high)}));
        records.last().lookups = {lookup(30, VibeKnows::song, true)};
        store(records);
        QList<Track> tracks;
        for (int i = 0; i < 6; ++i)
            tracks.append(f->model->tracks().value(ids.at(i)));
        LookUpVibesRunner runner;
        VibeReviewList review;
        auto run = startRunShownIn(runner, review, tracks);
        QCOMPARE(runner.state().kind, LookUpVibesRunner::State::Kind::running);
        if (!why.isEmpty())
            runner.setCancelled(true);
        waitFor([&] { return runner.state().kind != LookUpVibesRunner::State::Kind::running; });
        QCOMPARE(runner.state().kind, LookUpVibesRunner::State::Kind::stopped);
        if (!why.isEmpty())
            QCOMPARE(runner.state().text, why);
        QCOMPARE(runner.done(), 4);
        review.refresh();
        QCOMPARE(review.rows()->count(), 6);
        const auto rowOf = [&](int i) {
            for (const QVariantMap &row : review.rows()->rows()) {
                if (row.value(QStringLiteral("id")).toString() == ids.at(i))
                    return row;
            }
            return QVariantMap();
        };
        const QVariantMap looked = rowOf(4);
        QCOMPARE(looked.value(QStringLiteral("badge")).toMap().value(QStringLiteral("word")).toString(),
                 QStringLiteral("known via web"));
        const QVariantList pills = looked.value(QStringLiteral("pills")).toList();
        QCOMPARE(pills.size(), 1);
        QCOMPARE(pills.at(0).toMap().value(QStringLiteral("name")).toString(), vibes.at(1));
        QVERIFY(looked.value(QStringLiteral("tickEnabled")).toBool());
        const QVariantMap never = rowOf(5);
        QVERIFY(!never.isEmpty());
        QVERIFY(!never.value(QStringLiteral("badge")).toMap().contains(QStringLiteral("word")));
        QVERIFY(never.value(QStringLiteral("pills")).toList().isEmpty());
        // The songs it reached show what the run made of them.
        QVERIFY(rowOf(0).value(QStringLiteral("badge")).toMap().value(QStringLiteral("word")).toString()
                != QStringLiteral("waiting…"));
    }

    void decisionsWriteThroughTheChain()
    {
        // Newest look-up first: the first song is written first, the second last.
        store({record({suggestion(vibes.at(0), VibeConfidence::high), suggestion(vibes.at(1), VibeConfidence::medium)}, 4),
               record({suggestion(vibes.at(2), VibeConfidence::high)}, 6), record({suggestion(vibes.at(1), VibeConfidence::low)}, 8)});
        VibeReviewList review;
        review.setAppModel(f->model.get());
        review.setShow(QStringLiteral("waiting"));
        QCOMPARE(review.pendingListedIDs(), (QStringList{ids.at(0), ids.at(1), ids.at(2)}));
        const int undoSteps = f->model->undoManager()->count();

        // Accept All High writes only the high vibes; the medium one stays waiting.
        review.accept(review.pendingListedIDs(), true);
        QVERIFY(review.saving());
        QCOMPARE(review.status().value(QStringLiteral("title")).toString(), QStringLiteral("Saving 0 of 2…"));
        waitFor([&] { return review.savingDone(); });
        QVERIFY(review.writeError().isEmpty());
        QVERIFY(commentHas(ids.at(0), vibes.at(0)));
        QVERIFY(!commentHas(ids.at(0), vibes.at(1)));
        QVERIFY(commentHas(ids.at(1), vibes.at(2)));
        QCOMPARE(f->model->undoManager()->count(), undoSteps + 2);
        QCOMPARE(f->model->undoManager()->undoText(), QStringLiteral("Tags"));
        QCOMPARE(f->model->vibeStore()->data().pendingSuggestions(ids.at(0)).size(), 1);
        QVERIFY(f->model->vibeStore()->data().pendingSuggestions(ids.at(1)).isEmpty());

        // Reject Selected writes nothing and takes the song out of the waiting songs.
        const QString before = commentOf(ids.at(2));
        review.setTicked(ids.at(2), true);
        review.rejectSelected();
        QCOMPARE(commentOf(ids.at(2)), before);
        QVERIFY(!review.pendingListedIDs().contains(ids.at(2)));
        QVERIFY(review.ticked().isEmpty());

        // Quitting right after the decisions writes them: none waits out the store's delay.
        VibeStore *live = f->model->vibeStore();
        f->model->applicationWillTerminate();
        QVERIFY(!live->savePending());
        VibeStore again(nullptr, nullptr);
        again.setFilePath(live->filePath());
        again.load();
        // (The dates go to the file in whole seconds: the decisions are compared.)
        const auto decisions = [](const VibeLookupStore &data) {
            QMap<QString, QList<std::pair<QString, SuggestionStatus>>> made;
            for (auto song = data.songs.cbegin(); song != data.songs.cend(); ++song) {
                for (const VibeSuggestion &suggestion : song->suggestions)
                    made[song.key()].append({suggestion.name, suggestion.status});
            }
            return made;
        };
        QCOMPARE(decisions(again.data()), decisions(live->data()));
        QCOMPARE(again.data().pendingCount(), 1);

        // Undo takes the last written song's vibes back, and only those.
        f->model->undoManager()->undo();
        waitFor([&] { return !commentHas(ids.at(1), vibes.at(2)); });
        QVERIFY(commentHas(ids.at(0), vibes.at(0)));
    }

    // Songs whose last look-ups carry the same date are listed by ID, whatever order the
    // store's hash gives them in this run; the writes of Accept All High follow that order.
    void equalDatesListByID()
    {
        const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-300);
        QList<VibeSongRecord> records;
        for (int i = 0; i < 5; ++i) {
            VibeSongRecord r = record({suggestion(vibes.at(0), VibeConfidence::medium)});
            r.lookups.first().date = when;
            records.append(r);
        }
        store(records);
        VibeReviewList review;
        review.setAppModel(f->model.get());
        review.setShow(QStringLiteral("waiting"));
        QCOMPARE(review.pendingListedIDs(), ids.mid(0, 5));
        review.setShow(QStringLiteral("all"));
        QCOMPARE(review.listedIDs(), ids.mid(0, 5));
    }

    // A pill accepted while its write waits in the chain, then rejected, ends rejected
    // and is not written.
    void acceptStillQueuedThenRejected()
    {
        store({record({suggestion(vibes.at(0), VibeConfidence::high)}), record({suggestion(vibes.at(1), VibeConfidence::high)})}, {}, 3);
        VibeReviewList review;
        review.setAppModel(f->model.get());
        review.setShow(QStringLiteral("waiting"));
        review.accept({ids.at(3)}, false); // holds the chain while the pill's write waits
        review.acceptPill(ids.at(4), vibes.at(1));
        review.rejectPill(ids.at(4), vibes.at(1));
        waitFor([&] { return review.savingDone(); });
        QTest::qWait(300);
        QVERIFY(commentHas(ids.at(3), vibes.at(0)));
        QVERIFY2(!commentHas(ids.at(4), vibes.at(1)), qPrintable(commentOf(ids.at(4)) + QStringLiteral(" / ") + vibes.join(u',')));
        const QList<VibeSuggestion> suggestions = f->model->vibeStore()->data().songs.value(ids.at(4)).suggestions;
        QCOMPARE(suggestions.first().status, SuggestionStatus::rejected);
    }

    // A failed write keeps its own reason although a later write of the same save works,
    // and leaves no undo step: the first undo takes back the song that was written.
    void failedWriteKeepsItsReason()
    {
        store({record({suggestion(vibes.at(0), VibeConfidence::high)}), record({suggestion(vibes.at(1), VibeConfidence::high)})}, {}, 5);
        VibeReviewList review;
        review.setAppModel(f->model.get());
        review.setShow(QStringLiteral("waiting"));
        f->standIn->setAutomationAllowed(false);
        QString failure;
        const auto connection = connect(f->model.get(), &AppModel::saveStateChanged, this, [&] {
            if (f->model->saveState().kind == AppModel::SaveState::Kind::failed && failure.isEmpty()) {
                failure = f->model->saveState().message;
                f->standIn->setAutomationAllowed(true); // the next write works
            }
        });
        const int steps = f->model->undoManager()->index();
        review.accept({ids.at(5), ids.at(6)}, false);
        waitFor([&] { return review.savingDone(); });
        disconnect(connection);
        QCOMPARE(f->model->undoManager()->index(), steps + 1);
        f->standIn->setAutomationAllowed(true);
        QVERIFY2(!failure.isEmpty(), qPrintable(review.writeError() + QStringLiteral(" / ") + commentOf(ids.at(5))));
        QCOMPARE(f->model->saveState().kind, AppModel::SaveState::Kind::saved);
        QCOMPARE(review.writeError(), VibeReviewList::failureSummary(1, failure));
        QVERIFY(review.writeError().startsWith(QStringLiteral("1 song couldn't be updated: ")));
        QVERIFY(!commentHas(ids.at(5), vibes.at(0)));
        QVERIFY(commentHas(ids.at(6), vibes.at(1)));
        QCOMPARE(f->model->vibeStore()->data().pendingSuggestions(ids.at(5)).size(), 1);
        review.clearWriteError();
        QVERIFY(review.writeError().isEmpty());
        f->model->undoManager()->undo();
        waitFor([&] { return !commentHas(ids.at(6), vibes.at(1)); });
    }

    // A save that fails is told once, in this window's alert, where the vibes were
    // accepted: the main window's status line does not say "Not saved" as well.
    void failedSaveIsToldOnce_data()
    {
        QTest::addColumn<bool>("bulk");
        QTest::newRow("accept selected") << true;
        QTest::newRow("one pill") << false;
    }
    void failedSaveIsToldOnce()
    {
        QFETCH(bool, bulk);
        store({record({suggestion(vibes.at(0), VibeConfidence::high)}), record({suggestion(vibes.at(1), VibeConfidence::high)})}, {}, 7);
        VibeReviewList review;
        review.setAppModel(f->model.get());
        review.setShow(QStringLiteral("waiting"));
        QStringList statuses;
        const auto connection = connect(f->model.get(), &AppModel::statusChanged, this, [&] {
            if (f->model->status())
                statuses << f->model->status()->title;
        });
        f->standIn->setAutomationAllowed(false);
        if (bulk)
            review.accept({ids.at(7), ids.at(8)}, false);
        else
            review.acceptPill(ids.at(7), vibes.at(0));
        waitFor([&] { return !review.writeError().isEmpty() && review.savingDone(); });
        QTest::qWait(100);
        f->standIn->setAutomationAllowed(true);
        disconnect(connection);
        QCOMPARE(f->model->saveState().kind, AppModel::SaveState::Kind::failed);
        QVERIFY(review.writeError().contains(f->model->saveState().message));
        QVERIFY2(!statuses.contains(QStringLiteral("Not saved")), qPrintable(statuses.join(u'|')));
        QVERIFY(!f->model->status() || f->model->status()->title != QStringLiteral("Not saved"));
        review.clearWriteError();
    }

    // A bulk save goes on when its window closes. A song it could not update (Music
    // refuses its write: its Comments hold an unfinished tag block) is told then in the
    // main window's lasting notices, which keep it until the user closes it: the closed
    // window's alert would be cleared when it opens again. With the window open, its
    // alert tells it, as before.
    void aSaveWhoseWindowClosedTellsItsFailureInTheMainWindow_data()
    {
        QTest::addColumn<bool>("closed"); // the window closes while the save runs
        QTest::newRow("window closed") << true;
        QTest::newRow("window open") << false;
    }
    void aSaveWhoseWindowClosedTellsItsFailureInTheMainWindow()
    {
        QFETCH(bool, closed);
        const QString title = QStringLiteral("Look Up Vibes couldn't add vibes to 1 song");
        const auto notice = [&]() -> std::optional<AppStatus> {
            for (const AppStatus &shown : f->model->notices()) {
                if (shown.title == title)
                    return shown;
            }
            return std::nullopt;
        };
        const qsizetype first = closed ? 20 : 23;
        store({record({suggestion(vibes.at(0), VibeConfidence::high)}), record({suggestion(vibes.at(1), VibeConfidence::high)}),
               record({suggestion(vibes.at(2), VibeConfidence::high)})},
              {}, first);
        const QString refused = ids.at(first + 2);
        const qint64 databaseID = f->model->tracks().value(refused).databaseID;
        f->standIn->withModel([&](PlayerModel &m) { m.track(databaseID)->comment = QStringLiteral("Live [tags: +Chill;"); });
        VibeReviewList review;
        review.setAppModel(f->model.get());
        review.setShow(QStringLiteral("waiting"));
        review.setShown(true);
        review.accept(ids.mid(first, 3), true);
        QVERIFY(review.saving());
        if (closed)
            review.setShown(false); // Escape at "Saving 0 of 3…"
        waitFor([&] { return review.savingDone(); });
        QVERIFY(commentHas(ids.at(first), vibes.at(0)));
        QVERIFY(commentHas(ids.at(first + 1), vibes.at(1)));
        QCOMPARE(f->model->vibeStore()->data().pendingSuggestions(refused).size(), 1);
        const QString reason = QStringLiteral("This song's Comments has an unfinished [tags: block. Fix it in Music (Get "
                                              "Info \u2192 Comments) first.");
        if (!closed) {
            QCOMPARE(review.writeError(), VibeReviewList::failureSummary(1, reason));
            QVERIFY(!notice());
            review.clearWriteError();
            return;
        }
        QVERIFY(review.writeError().isEmpty());
        std::optional<AppStatus> told = notice();
        QVERIFY(told);
        QCOMPARE(told->kind, AppStatus::Kind::error);
        QCOMPARE(told->detail.value_or(QString()),
                 QStringLiteral("\u201C") + f->model->tracks().value(refused).title + QStringLiteral("\u201D: ") + reason);
        // Opened again, the window starts afresh; the notice stays, past later statuses,
        // until it is closed.
        review.setShown(true);
        review.startAfresh();
        QVERIFY(review.writeError().isEmpty());
        f->model->flash(QStringLiteral("Library rescanned"));
        QCOMPARE(notice()->id, told->id);
        QVERIFY(QMetaObject::invokeMethod(f->model.get(), "dismissNotice", Q_ARG(QString, told->id.toString(QUuid::WithoutBraces))));
        QVERIFY(!notice());
    }

    void footerStatusKinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("making") << "Making playlist…" << "working";
        QTest::newRow("counting") << "3 of 10 done" << "working";
        QTest::newRow("failed") << "Couldn't make the playlist: no Music" << "error";
        QTest::newRow("made") << "“Tavorin – No Vibe Result” in Music now has 4 songs." << "success";
        QTest::newRow("play next") << "4 songs added to the top of Up Next." << "success";
    }
    void footerStatusKinds()
    {
        QFETCH(QString, text);
        QTEST(VibeReviewList::statusKind(text), "kind");
    }

    // Play Next counts the songs Up Next took, not the IDs handed over.
    void playNextCountsWhatTheQueueTook()
    {
        store({record({}), record({}), record({})});
        VibeReviewList review;
        review.setAppModel(f->model.get());
        review.setShow(QStringLiteral("nothing"));
        QCOMPARE(review.handOffTargets().size(), 3);
        QVERIFY(!review.playNextEnabled()); // the queue is not running
        Track disabled = f->model->tracks().value(ids.at(1));
        QVERIFY(!disabled.id.isEmpty());
        QList<Track> tracks{f->model->tracks().value(ids.at(0)), disabled, f->model->tracks().value(ids.at(2))};
        tracks[1].isEnabled = false;
        QCOMPARE(f->model->engine()->playNext(tracks, QStringLiteral("no vibes found")), 2);
    }

    // The review rows follow the listed songs: songs that leave go as removed rows (the
    // list keeps its place), any other change starts afresh; rows are built when read.
    void reviewRowsFollowTheList_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("removals"); // -1: the list starts afresh
        QTest::newRow("same songs") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} << 0;
        QTest::newRow("one gone in the middle") << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << 1;
        QTest::newRow("runs gone at both ends") << QStringList{"a", "b", "c", "d", "e", "f"} << QStringList{"c", "d"} << 2;
        QTest::newRow("every other gone") << QStringList{"a", "b", "c", "d", "e"} << QStringList{"b", "d"} << 3;
        QTest::newRow("all gone") << QStringList{"a", "b"} << QStringList{} << 1;
        QTest::newRow("one added") << QStringList{"a", "b"} << QStringList{"a", "x", "b"} << -1;
        QTest::newRow("reordered") << QStringList{"a", "b"} << QStringList{"b", "a"} << -1;
    }
    void reviewRowsFollowTheList()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, removals);
        int built = 0;
        VibeReviewModel model([&built](const QString &id) {
            ++built;
            return QVariantMap{{QStringLiteral("id"), id}};
        });
        model.setIDs(before);
        QCOMPARE(built, 0); // nothing built until read
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setIDs(after);
        QCOMPARE(reset.size(), removals < 0 ? 1 : 0);
        QCOMPARE(removed.size(), std::max(removals, 0));
        QCOMPARE(model.ids(), after);
        QCOMPARE(model.count(), int(after.size()));
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(model.data(model.index(i), Qt::UserRole).toMap().value(QStringLiteral("id")).toString(), after.at(i));
        QCOMPARE(built, int(after.size()));
        QCOMPARE(model.data(model.index(0), Qt::UserRole).isValid(), !after.isEmpty());
        QCOMPARE(built, int(after.size())); // kept until the next update
    }

    // ---- The Claude key sheet and the song menu's look-up (keyring and language model).

    void claudeKeySheetSteps_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // 0 accepted, 1 refused, 2 no check possible
        QTest::addColumn<KeySheet::Status>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("refused: nothing stored") << "sk-ant-wrong" << 1 << KeySheet::Status::invalid
                                                 << "Anthropic doesn't accept this key: " << "";
        // No header can carry a control character: the key goes nowhere, and the line says so.
        QTest::newRow("control character: refused here") << QStringLiteral("sk-ant-good\u0007-0042") << 0
                                                          << KeySheet::Status::refusedHere
                                                          << "Refused here, before any request to Anthropic: a key holds "
                                                             "only letters, digits and punctuation."
                                                          << "";
        QTest::newRow("works, stored trimmed") << "  sk-ant-good-0042\n" << 0 << KeySheet::Status::saved
                                               << "Saved. The key works: Claude can suggest vibes." << "sk-ant-good-0042";
        QTest::newRow("not checked, stored anyway") << "sk-ant-good-0042" << 2 << KeySheet::Status::savedUnchecked
                                                    << "Saved, but Anthropic couldn't be reached to check it (" << "sk-ant-good-0042";
    }
    void claudeKeySheetSteps()
    {
        REQUIRE_SESSION();
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(KeySheet::Status, status);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        ClaudeAPI *api = f->model->claude();
        QCoro::waitFor(api->deleteKey());
        llm->setAcceptedKeys({QStringLiteral("sk-ant-good-0042")});
        if (answer == 2)
            llm->setFailure(LlmModule::Failure::notFound);
        ClaudeKeySheet sheet;
        sheet.setModel(f->model.get());
        QTRY_COMPARE(sheet.statusText(), QStringLiteral("No key saved yet."));
        QCOMPARE(sheet.steps().size(), 4);
        QCOMPARE(sheet.steps().at(2).toMap().value(QStringLiteral("link")).toUrl().path(), QStringLiteral("/settings/keys"));
        QVERIFY(sheet.steps().at(3).toMap().value(QStringLiteral("link")).toUrl().isEmpty());
        QVERIFY(sheet.placeholder().startsWith(QStringLiteral("Paste your Anthropic API key (sk-ant-")));
        QVERIFY(!sheet.canSave());
        sheet.setKey(QStringLiteral(" \n"));
        QVERIFY(!sheet.canSave()); // only spaces: nothing to save
        sheet.setKey(typed);
        // Every line the sheet shows, and the button while the keyring is asked.
        QStringList lines;
        QString storingTitle;
        connect(&sheet, &KeySheet::statusChanged, &sheet, [&] {
            lines << sheet.statusText();
            // The first word: the sheet passes through "storing" once more as it ends.
            if (sheet.status() == KeySheet::Status::storing && storingTitle.isEmpty())
                storingTitle = sheet.saveTitle();
        });
        const qsizetype asked = llm->requests().size();
        sheet.save();
        // Refused here, the key is answered at once; any other is checked with Anthropic.
        if (status != KeySheet::Status::refusedHere) {
            QVERIFY(sheet.checking());
            QCOMPARE(sheet.saveTitle(), QStringLiteral("Checking…"));
            QVERIFY(!sheet.canSave());
        }
        QTRY_COMPARE_WITH_TIMEOUT(sheet.status(), status, 20000);
        // A locked keyring may ask for the desktop's password while the key is stored: the
        // sheet says so meanwhile; a refused key never reaches the keyring.
        const QString waiting = QStringLiteral("Waiting for the keyring… If your desktop asks for its password, unlock it to save the key.");
        QCOMPARE(lines.contains(waiting), !stored.isEmpty());
        QCOMPARE(storingTitle, stored.isEmpty() ? QString() : QStringLiteral("Saving…"));
        QVERIFY(!sheet.checking());
        QVERIFY2(sheet.statusText().startsWith(text), qPrintable(sheet.statusText()));
        QVERIFY2(!sheet.statusText().contains(QStringLiteral("..")), qPrintable(sheet.statusText()));
        if (status == KeySheet::Status::refusedHere) {
            QCOMPARE(sheet.statusText(), text);
            QCOMPARE(llm->requests().size(), asked);
        }
        QCOMPARE(sheet.hasSavedKey(), !stored.isEmpty());
        // A stored key empties the field; a refused one stays for another try.
        QCOMPARE(sheet.key(), stored.isEmpty() ? typed : QString());
        QCOMPARE(QCoro::waitFor(api->storedKey()).value_or(QString()), stored);
        if (stored.isEmpty())
            return;
        // Shown again, the sheet speaks of the stored key; Remove Key takes it away.
        ClaudeKeySheet again;
        again.setModel(f->model.get());
        QTRY_COMPARE(again.statusText(), QStringLiteral("A key is saved (ending in …0042). Paste a new one to replace it."));
        QCOMPARE(again.statusSymbol(), QStringLiteral("key.fill"));
        again.removeKey();
        QCOMPARE(again.statusText(), QStringLiteral("No key saved yet."));
        QTRY_VERIFY(!QCoro::waitFor(api->storedKey()));
        llm->clearFailures();
        llm->setAcceptedKeys({});
    }

    // "Look Up Vibes with Claude" and "… for Album" of the song menus look the songs up at
    // once through the look-ahead; without a key they raise the key sheet and ask nothing.
    void songMenuLooksUpAtOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("song") << "lookUpVibes";
        QTest::newRow("album") << "lookUpVibesAlbum";
    }
    void songMenuLooksUpAtOnce()
    {
        REQUIRE_SESSION();
        QFETCH(QString, action);
        AppModel &model = *f->model;
        const bool album = action == QLatin1String("lookUpVibesAlbum");
        // A song no other test writes to, with its album mates for the album row.
        const QString id = ids.at(album ? 11 : 10);
        QStringList songs{id};
        if (album) {
            songs.clear();
            for (const Track &t : model.songsInAlbumOf(id))
                songs.append(t.id);
        }
        QCoro::waitFor(model.claude()->deleteKey());
        model.setShowingClaudeKey(false);
        llm->clearRequests();
        QVERIFY(SongActions::entry(model, action, id).value(QStringLiteral("enabled")).toBool());
        QCOMPARE(SongActions::run(model, action, id), QString()); // no window opens
        QTRY_VERIFY(model.showingClaudeKey());
        QVERIFY(llm->requests().isEmpty());

        model.setShowingClaudeKey(false);
        QCoro::waitFor(model.claude()->saveKey(QStringLiteral("sk-ant-menu-0001")));
        QCOMPARE(SongActions::run(model, action, id), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!model.lookAhead()->isBusy() && llm->requests().size() == songs.size(), 30000);
        QVERIFY(!model.showingClaudeKey());
        for (const QString &song : songs)
            QVERIFY2(model.vibeStore()->data().hasLookups(song), qPrintable(song));
        // Nothing for no song.
        QCOMPARE(SongActions::run(model, action, QString()), QString());
        QTest::qWait(50);
        QCOMPARE(llm->requests().size(), songs.size());
        QCoro::waitFor(model.claude()->deleteKey());
    }
};

QTEST_MAIN(TestVibeViews)
#include "tst_vibeviews.moc"
