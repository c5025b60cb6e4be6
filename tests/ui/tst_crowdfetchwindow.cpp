// The crowd fetch window on the app model with the demo library, against the web stand-in
// on a loopback socket, in virtual time, under Xvfb with OpenGL: opened as the app opens
// it (by its scene), without and with a Last.fm key, a batch fetched with the mouse,
// paused and resumed with Return, the results with the calibration summary, a row's
// menu and a narrow window. Screenshots go to $SCREENSHOT_DIR; any QML warning fails.
#include "../queue/testfolders.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "virtualtime.h"

#include "applescriptrunner.h"
#include "appmodel.h"
#include "clock.h"
#include "crowd/crowdfetchcontrols.h"
#include "crowd/crowdfetchresults.h"
#include "crowdstore.h"
#include "demolibrary.h"
#include "itunesmodule.h"
#include "lastfm.h"
#include "lastfmmodule.h"
#include "musicstandin.h"
#include "scenes.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QThread>

class TestCrowdFetchWindow : public QObject
{
    Q_OBJECT

private:
    QQuickItem *item(const QString &name) const { return findQuickItem(m_window->contentItem(), name); }
    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    void click(const QString &name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target && target->isVisible() && target->isEnabled(), qPrintable(name));
        QTest::mouseClick(m_window, button, {}, centreOf(target));
        pump([] { return true; });
    }
    // Lets the model, the player, the web stand-in and the views run, moving virtual time
    // from one sleeper to the next while nothing else is due, until `done` holds. The limits
    // only stop a hang: on a loaded machine a batch takes several times its usual real time.
    void pump(const std::function<bool()> &done, int limitMs = 60000)
    {
        runInVirtualTime(m_clock, done, limitMs);
        QVERIFY(done());
    }
    void settle(int ms = 400) { QTest::qWait(ms); }
    void shoot(const QString &file)
    {
        // Over the footer's empty middle, where no tooltip shows.
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2 + 60, m_window->height() - 30));
        settle(500);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(m_shots.filePath(file)));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
    }
    // The window as it is, the pointer left where it rests.
    void grabAsItIs(const QString &file)
    {
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(m_shots.filePath(file)));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
    }
    void storeKey(bool stored)
    {
        LastFm *client = m_model->fetcher()->lastfm();
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            if (stored)
                co_await client->saveKey(QStringLiteral("0123456789abcdef0123456789abcdef"));
            else
                co_await client->removeKey();
            done = true;
        };
        auto task = run();
        pump([&] { return done; });
        client->forgetKey();
    }
    CrowdFetchControls *controls() const { return m_window->findChild<CrowdFetchControls *>(); }
    CrowdFetchResults *results() const { return m_window->findChild<CrowdFetchResults *>(); }
    CrowdFetcher *fetcher() const { return m_model->fetcher(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "run under Xvfb with QT_QPA_PLATFORM=xcb: the offscreen platform draws no effects");
        m_shots.setPath(qEnvironmentVariable("SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots")));
        QVERIFY(m_shots.mkpath(QStringLiteral(".")));
        qputenv(SecretStore::suffixVariable, "-crowdfetchwindow");
        QmlWarnings::install();

        // The web services first, so the model's clients are made pointing at them.
        const QJsonObject library = DemoLibrary::generate(DemoLibrary::defaultSongCount);
        const WebLibrary webLibrary = WebLibrary::fromJson(library);
        m_web = std::make_unique<WebStandIn>(&m_clock);
        m_web->addModule(new LastFmModule(webLibrary));
        m_web->addModule(new ItunesModule(webLibrary));
        QVERIFY(m_web->listen() != 0);
        qputenv(ServiceEndpoints::standInVariable, m_web->baseUrl().toString().toUtf8());
        m_folders = std::make_unique<TestFolders>();
        AppModel::setDataFolder(m_folders->dataFolder());
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).setValue(QStringLiteral("welcomeShown"), true);
        m_standIn = std::make_unique<MusicStandIn>(&m_clock);
        QString error;
        QVERIFY2(m_standIn->loadJson(library, &error), qPrintable(error));
        // Not owned by the runner: the stand-in dies here, on its own thread.
        AppleScriptRunner::shared().setHost(std::shared_ptr<ScriptHost>(m_standIn.get(), [](ScriptHost *) {}));
        m_model = std::make_unique<AppModel>(&m_clock);
        m_model->setObserverStarter([](NowPlayingObserver &, NowPlayingObserver::Callback) {});
        bool loaded = false;
        auto load = [&]() -> QCoro::Task<> {
            co_await m_model->loadLibrary();
            loaded = true;
        };
        auto task = load();
        pump([&] { return loaded; }, 180000);
        QVERIFY(m_model->trackCount() > 0);
        storeKey(false);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        Scenes::shared().setUp(m_engine.get(), m_model.get());
        QVERIFY(Scenes::has(QStringLiteral("crowd")));
        QVERIFY(Scenes::shared().open(QStringLiteral("crowd")));
        m_window = qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("crowd")));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        QCOMPARE(m_window->size(), QSize(1120, 780));
        QVERIFY(m_model->showingFetch());
        QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text()));
    }

    void cleanup()
    {
        QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text()));
    }

    void cleanupTestCase()
    {
        if (m_window)
            m_window->close();
        Scenes::shared().setUp(nullptr, nullptr);
        m_engine.reset();
        m_model.reset();
        AppleScriptRunner::shared().setHost(nullptr);
        m_standIn.reset();
        AppModel::setDataFolder({});
        m_folders.reset();
        m_web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    // A long review list at the window's smallest size: the sheet fits the window, with
    // its footer's buttons in view, and its list scrolls.
    void longReviewAtTheSmallestSize()
    {
        QList<AppModel::RatingProposal> list;
        for (const Track &t : m_model->tracks()) {
            if (list.size() == 20)
                break;
            if (t.stars() == Stars::unrated && !t.ratingIsComputed && !t.title.isEmpty())
                list.append({t.id, t.title, t.artist, 3.5, 3});
        }
        QCOMPARE(list.size(), 20);
        const QSize first = m_window->size();
        m_window->resize(m_window->minimumSize());
        QTRY_COMPARE(m_window->size(), QSize(980, 600));
        m_model->setRatingProposals(list);
        const auto restore = qScopeGuard([&] {
            m_model->setRatingProposals({});
            m_window->resize(first);
        });
        QQuickItem *accept = nullptr;
        QQuickItem *table = nullptr;
        QTRY_VERIFY((accept = item(QStringLiteral("acceptSelected"))) && accept->isVisible());
        QTRY_VERIFY((table = item(QStringLiteral("reviewTable"))) && table->property("count").toInt() == 20);
        const QRectF inside(0, 0, m_window->width(), m_window->height());
        const auto scene = [](QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
        QObject *popup = m_window->findChild<QObject *>(QStringLiteral("ratingReview"));
        QVERIFY(popup);
        QQuickItem *sheet = popup->property("background").value<QQuickItem *>();
        QVERIFY(sheet);
        shoot(QStringLiteral("crowd-review-smallest.png"));
        QTRY_VERIFY2(inside.contains(scene(sheet)), qPrintable(QStringLiteral("%1 high").arg(sheet->height())));
        QTRY_VERIFY2(inside.contains(scene(accept)), qPrintable(QStringLiteral("accept at %1").arg(scene(accept).bottom())));
        QVERIFY(table->property("contentHeight").toReal() > table->height());
    }

    void idleWithoutAKey()
    {
        pump([&] { return controls()->showsKeyPrompt(); });
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("keyPrompt"))->isVisible(), 20000);
        QCOMPARE(controls()->researchScope(), QStringLiteral("unrated"));
        QCOMPARE(results()->scope(), QStringLiteral("unrated")); // no batch since launch
        QVERIFY(controls()->candidateCount() > 0);
        QCOMPARE(controls()->fetchTitle(), QStringLiteral("Fetch 10"));
        QVERIFY(item(QStringLiteral("fetchedChip"))->isVisible());
        QVERIFY(!item(QStringLiteral("fetchCapsule"))->isVisible());
        shoot(QStringLiteral("crowd-idle-nokey.png"));
    }

    void theKeySheetFromThePrompt()
    {
        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("lastFMKey"));
        QVERIFY(sheet);
        click(QStringLiteral("setUpKey"));
        QVERIFY(controls()->showingKey());
        QTRY_VERIFY(sheet->property("visible").toBool());
        shoot(QStringLiteral("crowd-keysheet.png"));
        // Closed without a key: the prompt stays.
        QTest::keyClick(m_window, Qt::Key_Escape);
        pump([&] { return !controls()->showingKey(); });
        pump([&] { return !sheet->property("visible").toBool(); });
        QVERIFY(controls()->showsKeyPrompt());
        QVERIFY(m_window->isVisible());
    }

    void theKeyArrives()
    {
        storeKey(true);
        controls()->keySheetClosed();
        pump([&] { return !controls()->showsKeyPrompt(); });
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("keyPrompt"))->isVisible(), 20000);
        shoot(QStringLiteral("crowd-idle.png"));
    }

    void narrowWindowPutsTheActionsBelow()
    {
        QQuickItem *card = item(QStringLiteral("controlsCard"));
        m_window->resize(1500, 780);
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(card->property("wide").toBool(), 20000);
        m_window->resize(980, 700);
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(!card->property("wide").toBool(), 20000);
        QQuickItem *actions = item(QStringLiteral("actionRow"));
        QQuickItem *scopes = item(QStringLiteral("scopeRow"));
        QVERIFY(actions->mapToScene({0, 0}).y() > scopes->mapToScene({0, 0}).y() + scopes->height());
        // Pushed to the trailing edge.
        QCOMPARE(actions->mapToItem(card, {actions->width(), 0}).x(), card->width() - 10);
        shoot(QStringLiteral("crowd-narrow.png"));
        m_window->resize(1120, 780);
        settle();
    }

    void fetchingWithProgress()
    {
        controls()->setBatch(100);
        pump([] { return true; });
        QCOMPARE(controls()->fetchTitle(), QStringLiteral("Fetch 100"));
        click(QStringLiteral("fetchButton"));
        // The pointer off the card: resting on it, the card would hold its row.
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, m_window->height() / 2));
        QCOMPARE(fetcher()->state(), CrowdFetcher::State::running);
        QCOMPARE(results()->scope(), QStringLiteral("batch"));
        const int calibration = fetcher()->batchCalibration();
        QVERIFY(calibration > 0);
        // Past the calibration songs and into the batch, so its rows show.
        pump([&] { return fetcher()->done() >= calibration + 30; }, 600000);
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("pauseButton"))->isVisible(), 20000);
        QVERIFY(!item(QStringLiteral("estimate"))->isVisible());
        QVERIFY(!item(QStringLiteral("scopeRow"))->isEnabled());
        QVERIFY(item(QStringLiteral("fetchCapsule"))->isVisible());
        QVERIFY(results()->rows()->count() > 0);
        QVERIFY(results()->progress() > 0 && results()->progress() < 1);
        shoot(QStringLiteral("crowd-fetching.png"));
    }

    void pausedThenResumedWithReturn()
    {
        click(QStringLiteral("pauseButton"));
        QCOMPARE(fetcher()->state(), CrowdFetcher::State::paused);
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("fetchButton"))->isVisible(), 20000);
        QCOMPARE(results()->status().value(QStringLiteral("kind")).toString(), QStringLiteral("warning"));
        shoot(QStringLiteral("crowd-paused.png"));
        QTest::keyClick(m_window, Qt::Key_Return);
        pump([&] { return fetcher()->state() != CrowdFetcher::State::paused; });
        QCOMPARE(fetcher()->state(), CrowdFetcher::State::running);
        pump([&] { return fetcher()->state() == CrowdFetcher::State::finished; }, 600000);
    }

    void resultsWithTheCalibrationSummary()
    {
        pump([&] { return results()->showsCalibration(); });
        // The batch's proposals are reviewed in the sheet over this window, until they are gone.
        QObject *review = m_window->findChild<QObject *>(QStringLiteral("ratingReview"));
        QVERIFY(review);
        QVERIFY(!m_model->ratingProposals().isEmpty());
        QTRY_VERIFY(review->property("visible").toBool());
        shoot(QStringLiteral("crowd-review.png"));
        m_model->setRatingProposals({});
        QTRY_VERIFY(!review->property("visible").toBool());
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("calibrationSummary"))->isVisible(), 20000);
        QCOMPARE(results()->countText(), QStringLiteral("100 songs"));
        QCOMPARE(results()->playTitle(), QStringLiteral("Play these 100 songs"));
        QCOMPARE(results()->status().value(QStringLiteral("kind")).toString(), QStringLiteral("success"));
        shoot(QStringLiteral("crowd-results.png"));
    }

    void rowsSelectedAndTheirMenu()
    {
        const QStringList ids = results()->playIDs();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(item(QStringLiteral("resultRow:") + ids.at(1))));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::ShiftModifier, centreOf(item(QStringLiteral("resultRow:") + ids.at(3))));
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(results()->selectionCount(), 3, 20000);
        QCOMPARE(results()->playTitle(), QStringLiteral("Play 3 selected"));
        QTest::mouseClick(m_window, Qt::RightButton, {}, centreOf(item(QStringLiteral("resultRow:") + ids.at(2))));
        settle();
        QQuickItem *play = item(QStringLiteral("menu:playReviewList"));
        QVERIFY(play && play->isVisible());
        QVERIFY(!item(QStringLiteral("menu:openInMusic"))->isVisible());
        shoot(QStringLiteral("crowd-menu.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        settle();
    }

    void playClosesTheWindowAndTheFetchOutlivesIt()
    {
        QVERIFY(m_window->isVisible());
        QTest::keyClick(m_window, Qt::Key_Return, Qt::ControlModifier);
        pump([&] { return !m_window->isVisible(); });
        QVERIFY(!m_model->showingFetch());
        // Opened again: a fresh view state, the last batch still listed.
        QVERIFY(Scenes::shared().open(QStringLiteral("crowd")));
        pump([&] { return m_window->isVisible(); });
        QVERIFY(m_model->showingFetch());
        QCOMPARE(results()->selectionCount(), 0);
        QCOMPARE(results()->scope(), QStringLiteral("batch"));
        QCOMPARE(controls()->researchScope(), QStringLiteral("unrated"));
    }

    // A control under a resting pointer stays where it is while the fetch changes the
    // card's action row or the footer: the button of the fetcher's state keeps its place
    // as Fetch becomes Pause, Pause Resume and, at the end of a batch, Fetch again (the
    // estimate going or coming with it), also at a width where the row would go up beside
    // the song pills; Close keeps its place as Play's count grows. A second click on the
    // same spot acts on the same button; once the pointer moves on, the row takes its new
    // layout.
    void restingPointerKeepsTheControl_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("atTheTurn");
        QTest::newRow("a fetch starts, then pauses") << QStringLiteral("start") << false;
        QTest::newRow("a fetch starts where the row goes up beside the pills") << QStringLiteral("start") << true;
        QTest::newRow("the batch ends under Pause") << QStringLiteral("end") << false;
        QTest::newRow("Play counts more songs beside Close") << QStringLiteral("play") << false;
    }
    void restingPointerKeepsTheControl()
    {
        QFETCH(QString, change);
        QFETCH(bool, atTheTurn);
        const QSize first = m_window->size();
        // No review sheet over the window when a batch ends.
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).setValue(QStringLiteral("crowdShowsRatingTable"), false);
        const auto restore = qScopeGuard([&] {
            if (fetcher()->state() == CrowdFetcher::State::running)
                fetcher()->pause();
            QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).remove(QStringLiteral("crowdShowsRatingTable"));
            m_model->setRatingProposals({});
            m_window->resize(first);
            (void)QTest::qWaitFor([&] { return m_window->size() == first; }, 5000);
        });
        // The pointer away over the results, the bars free to follow.
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, m_window->height() / 2));
        settle(); // the pointer at rest there, as a hand leaves it
        if (fetcher()->state() == CrowdFetcher::State::paused) {
            controls()->defaultAction();
            pump([&] { return fetcher()->state() == CrowdFetcher::State::finished; }, 600000);
        }
        // A batch of songs that still need their data, so the fetch takes its time.
        controls()->setResearchScope(QStringLiteral("library"));
        controls()->setBatch(change == QStringLiteral("play") ? 100 : 10);
        pump([] { return true; });
        QVERIFY(controls()->canFetch());
        QQuickItem *card = item(QStringLiteral("controlsCard"));
        if (atTheTurn) {
            // The row measures itself as the window polishes it: the idle row, estimate and
            // all, before its width is read.
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(item(QStringLiteral("actionRow"))->implicitWidth()
                                          - card->property("actionWidth").toReal()) < 1, 20000);
            // Just too narrow for the idle row beside the pills, wide enough for the busy one.
            const qreal needed = item(QStringLiteral("scopeRow"))->implicitWidth() + 20
                                 + item(QStringLiteral("actionRow"))->implicitWidth() + 20 + 48;
            m_window->resize(qMax(m_window->minimumWidth(), int(needed) - 20), first.height());
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_window->width() - qMax(m_window->minimumWidth(), int(needed) - 20)) <= 1, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!card->property("wide").toBool(), 20000);
        }
        const auto scene = [](QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
        const auto same = [](const QRectF &a, const QRectF &b) {
            // Pause is a little lower than the wide buttons: the same middle.
            return qAbs(a.left() - b.left()) < 1 && qAbs(a.right() - b.right()) < 1 && qAbs(a.center().y() - b.center().y()) < 1;
        };
        const auto where = [](const QRectF &r) {
            return QStringLiteral("%1..%2 at %3").arg(r.left()).arg(r.right()).arg(r.center().y());
        };
        if (change != QStringLiteral("start")) {
            click(QStringLiteral("fetchButton"));
            QCOMPARE(fetcher()->state(), CrowdFetcher::State::running);
            // The pointer off the card: resting on it, the click's card would hold its row.
            QTest::mouseMove(m_window, QPoint(m_window->width() / 2, m_window->height() / 2));
        }
        const QString name = change == QStringLiteral("start") ? QStringLiteral("fetchButton")
                             : change == QStringLiteral("end") ? QStringLiteral("pauseButton")
                                                                 : QStringLiteral("closeButton");
        QQuickItem *control = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((control = item(name)) && control->isVisible(), 20000);
        QVERIFY(waitAtRest(control));

        // The pointer comes to rest on the control, as a hand brings it there.
        const QPoint at = centreOf(control);
        QTest::mouseMove(m_window, at - QPoint(12, 0));
        settle(100);
        QTest::mouseMove(m_window, at);
        settle();
        const QRectF before = scene(control);
        const QRectF apple = scene(item(QStringLiteral("appleToggle")));
        const QString playTitle = results()->playTitle();
        QString next;
        if (change == QStringLiteral("start")) {
            QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
            QCOMPARE(fetcher()->state(), CrowdFetcher::State::running);
            next = QStringLiteral("pauseButton");
        } else if (change == QStringLiteral("end")) {
            pump([&] { return fetcher()->state() == CrowdFetcher::State::finished; }, 600000);
            QVERIFY(m_model->ratingProposals().isEmpty());
            next = QStringLiteral("fetchButton");
        } else {
            pump([&] { return results()->playTitle().size() > playTitle.size(); }, 600000);
            next = name;
        }
        QQuickItem *now = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((now = item(next)) && now->isVisible(), 20000);
        // A move of the control under the resting pointer that should not come has its chance to.
        settle();
        QVERIFY2(same(scene(now), before), qPrintable(change + QStringLiteral(": ") + where(before) + QStringLiteral(" → ") + where(scene(now))));
        if (change != QStringLiteral("play")) {
            QVERIFY2(same(scene(item(QStringLiteral("appleToggle"))), apple), qPrintable(change));
            if (atTheTurn)
                QVERIFY(!card->property("wide").toBool());
            // The estimate that came waits; the one that went is not seen.
            QQuickItem *estimate = item(QStringLiteral("estimate"));
            QVERIFY(!estimate->isVisible() || estimate->opacity() == 0);
        }
        grabAsItIs(QStringLiteral("crowd-resting-") + change + (atTheTurn ? QStringLiteral("-turn") : QString()) + QStringLiteral(".png"));
        if (change == QStringLiteral("start")) {
            // The second click lands on the button in that place: Pause, then Resume.
            QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
            QCOMPARE(fetcher()->state(), CrowdFetcher::State::paused);
            QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("fetchButton"))->isVisible(), 20000);
            QVERIFY(same(scene(item(QStringLiteral("fetchButton"))), before));
            QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
            QCOMPARE(fetcher()->state(), CrowdFetcher::State::running);
        } else if (change == QStringLiteral("end")) {
            QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
            QCOMPARE(fetcher()->state(), CrowdFetcher::State::running);
        }
        // The pointer moves on: the row takes its new layout.
        QTest::mouseMove(m_window, at + QPoint(0, 10));
        if (change == QStringLiteral("start"))
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(item(QStringLiteral("pauseButton"))->width()
                                          - item(QStringLiteral("pauseButton"))->implicitWidth()) < 1, 20000);
        if (atTheTurn)
            QTRY_VERIFY2_WITH_TIMEOUT(card->property("wide").toBool(),
                                      qPrintable(QStringLiteral("%1 + %2 in %3")
                                                     .arg(item(QStringLiteral("scopeRow"))->implicitWidth())
                                                     .arg(item(QStringLiteral("actionRow"))->implicitWidth())
                                                     .arg(card->width())),
                                      20000);
        if (change == QStringLiteral("end"))
            QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("estimate"))->isVisible(), 20000); // a batch runs again
        if (change == QStringLiteral("play"))
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(item(QStringLiteral("playButton"))->width()
                                          - item(QStringLiteral("playButton"))->implicitWidth()) < 1, 20000);
        settle(); // the new layout drawn whole for the picture
        grabAsItIs(QStringLiteral("crowd-moved-on-") + change + (atTheTurn ? QStringLiteral("-turn") : QString()) + QStringLiteral(".png"));
    }

private:
    VirtualClock m_clock;
    std::unique_ptr<WebStandIn> m_web;
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<MusicStandIn> m_standIn;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QDir m_shots;
};

int main(int argc, char *argv[])
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return runWindowTest<TestCrowdFetchWindow>(argc, argv, QStringLiteral("TavorinCrowdWindowTest"));
}

#include "tst_crowdfetchwindow.moc"
