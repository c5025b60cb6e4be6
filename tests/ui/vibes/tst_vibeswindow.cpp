// The Look Up Vibes window on the app model with the demo library, against the web
// stand-in's language model on a loopback socket, under Xvfb with OpenGL: opened as the
// app opens it (by its scene), a key entered in the key sheet, a look-up over 20 songs
// confirmed, stopped and gone on with, the review with Accept Selected, the accepted
// songs' Comments in the Music stand-in, and undo taking one back. Screenshots go to
// $SCREENSHOT_DIR; any QML warning fails.
#include "servicekeys.h"
#include "../../queue/testfolders.h"
#include "../qmlwarnings.h"
#include "../quickitems.h"
#include "../virtualtime.h"

#include "applescriptrunner.h"
#include "appmodel.h"
#include "claudeapi.h"
#include "clock.h"
#include "demolibrary.h"
#include "llmmodule.h"
#include "lookupvibescontrols.h"
#include "musicstandin.h"
#include "musictrack.h"
#include "playermodel.h"
#include "scenes.h"
#include "secretstore.h"
#include "storedkeys.h"
#include "serviceendpoints.h"
#include "tagblock.h"
#include "vibepilotview.h"
#include "vibereviewlist.h"
#include "vibetext.h"
#include "vibesettingsstore.h"
#include "vibestore.h"
#include "webstandin.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QThread>
#include <QUndoStack>

class TestVibesWindow : public QObject
{
    Q_OBJECT

private:
    QQuickItem *item(const QString &name) const { return findQuickItem(m_window->contentItem(), name); }
    QQuickItem *overlayItem(const QString &name) const
    {
        QQuickItem *overlay = m_window->property("contentItem").value<QQuickItem *>()->parentItem();
        return findQuickItem(overlay ? overlay : m_window->contentItem(), name);
    }
    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    void click(QQuickItem *target, const QString &name)
    {
        QVERIFY2(target && target->isVisible() && target->isEnabled(), qPrintable(name));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(target));
        settle(150);
    }
    void click(const QString &name) { click(overlayItem(name), name); }
    void pump(const std::function<bool()> &done, int limitMs = 30000)
    {
        runInVirtualTime(m_clock, done, limitMs);
        QVERIFY(done());
    }
    void settle(int ms = 400) { QTest::qWait(ms); }
    void shoot(const QString &file)
    {
        // Over the left margin, where no control shows a tooltip.
        QTest::mouseMove(m_window, QPoint(8, m_window->height() / 2));
        settle(500);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(m_shots.filePath(file)));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
    }
    template<class T>
    void run(QCoro::Task<T> task)
    {
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            co_await std::move(task);
            done = true;
        };
        auto driver = body();
        pump([&] { return done; });
    }
    // The footer's status shows its whole title and detail, and the buttons stay inside the window.
    void verifyStatusWhole()
    {
        for (const char *name : {"statusTitle", "statusDetail"}) {
            QQuickItem *text = item(QLatin1String(name));
            QVERIFY(text);
            QVERIFY2(!text->property("truncated").toBool(), qPrintable(text->property("text").toString()));
        }
        QQuickItem *close = item(QStringLiteral("closeButton"));
        QVERIFY(close);
        QVERIFY(close->mapToScene(QPointF(0, 0)).x() >= 0);
    }
    LookUpVibesControls *controls() const { return m_window->findChild<LookUpVibesControls *>(); }
    VibeReviewList *review() const { return m_window->findChild<VibeReviewList *>(); }
    LookUpVibesRunner *runner() const { return controls()->runner(); }
    QString commentOf(const QString &id)
    {
        const qint64 databaseID = m_model->tracks().value(id).databaseID;
        return m_standIn->withModel([&](PlayerModel &m) { return m.track(databaseID)->comment; });
    }
    bool commentHas(const QString &id, const QString &vibe)
    {
        const ParsedComment parsed = TagBlock::parse(commentOf(id));
        return std::any_of(parsed.entries.cbegin(), parsed.entries.cend(),
                           [&](const TagEntry &e) { return e.key() == NameKey(vibe); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        qputenv(SecretStore::suffixVariable, "-vibeswindow");
        QmlWarnings::install();

        m_web = std::make_unique<WebStandIn>(&m_clock);
        m_llm = new LlmModule;
        m_web->addModule(m_llm);
        QVERIFY(m_web->listen() != 0);
        qputenv(ServiceEndpoints::standInVariable, m_web->baseUrl().toString().toUtf8());
        m_folders = std::make_unique<TestFolders>();
        AppModel::setDataFolder(m_folders->dataFolder());
        VibeSettingsStore::shared().reload();
        VibeSettingsStore::shared().setValue(VibeLookupSettings());
        m_standIn = std::make_unique<MusicStandIn>(&m_clock);
        QString error;
        QVERIFY2(m_standIn->loadJson(DemoLibrary::generate(600), &error), qPrintable(error));
        AppleScriptRunner::shared().setHost(std::shared_ptr<ScriptHost>(m_standIn.get(), [](ScriptHost *) {}));
        m_model = std::make_unique<AppModel>(&m_clock);
        m_model->setObserverStarter([](NowPlayingObserver &, NowPlayingObserver::Callback) {});
        bool loaded = false;
        auto load = [&]() -> QCoro::Task<> {
            co_await m_model->loadLibrary();
            loaded = true;
        };
        auto task = load();
        pump([&] { return loaded; }, 60000);
        QVERIFY(m_model->trackCount() > 0);
        // The key answer every view follows, kept as the app keeps it.
        m_keys = std::make_unique<StoredKeys>(*m_model);
        run(m_model->claude()->deleteKey());

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        Scenes::shared().setUp(m_engine.get(), m_model.get());
        QVERIFY(Scenes::has(QStringLiteral("vibes")));
        QVERIFY(Scenes::shared().open(QStringLiteral("vibes")));
        m_window = qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("vibes")));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        QCOMPARE(m_window->size(), QSize(1100, 780));
        QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text()));
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase()
    {
        if (m_model)
            run(m_model->claude()->deleteKey());
        if (m_window)
            m_window->close();
        Scenes::shared().setUp(nullptr, nullptr);
        m_engine.reset();
        m_keys.reset();
        m_model.reset();
        AppleScriptRunner::shared().setHost(nullptr);
        m_standIn.reset();
        AppModel::setDataFolder({});
        m_folders.reset();
        m_web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    void withoutAKeyTheGateShows()
    {
        pump([&] { return !controls()->hasKey(); });
        settle();
        QVERIFY(item(QStringLiteral("keyGate"))->isVisible());
        QVERIFY(!controls()->canLookUp());
        QVERIFY(item(QStringLiteral("emptyState"))->isVisible());
        QCOMPARE(item(QStringLiteral("pillBalance"))->property("text").toString(), QStringLiteral("Balance not entered"));
        shoot(QStringLiteral("vibes-nokey.png"));
    }

    void aKeyEnteredInTheSheet()
    {
        click(item(QStringLiteral("setUpKey")), QStringLiteral("setUpKey"));
        QVERIFY(controls()->showingKeySheet());
        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("claudeKey"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("visible").toBool());
        settle();
        shoot(QStringLiteral("vibes-keysheet.png"));
        // A refused key is not stored.
        m_llm->setAcceptedKeys({QStringLiteral("sk-ant-good-0001")});
        for (const char c : QByteArrayLiteral("sk-ant-wrong"))
            QTest::keyClick(m_window, c);
        QTest::keyClick(m_window, Qt::Key_Return);
        QObject *status = m_window->findChild<QObject *>(QStringLiteral("keyStatusText"));
        QVERIFY(status);
        pump([&] { return status->property("text").toString().startsWith(QStringLiteral("Anthropic doesn't accept")); });
        QVERIFY(!ServiceKeys::shared().claudeKeyStored());
        // A working key, pasted with a trailing newline.
        QQuickItem *field = overlayItem(QStringLiteral("keyField"));
        QVERIFY(field);
        QObject *keySheet = sheet->property("sheet").value<QObject *>();
        QVERIFY(keySheet);
        keySheet->setProperty("key", QStringLiteral("sk-ant-good-0001\n"));
        QTest::keyClick(m_window, Qt::Key_Return);
        pump([&] { return status->property("text").toString() == QStringLiteral("Saved. The key works: Claude can suggest vibes."); });
        settle();
        QCOMPARE(field->property("text").toString(), QString());
        shoot(QStringLiteral("vibes-keysheet-saved.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        pump([&] { return !controls()->showingKeySheet() && controls()->hasKey(); });
        settle();
        QVERIFY(!item(QStringLiteral("keyGate"))->isVisible());
        QVERIFY(m_window->isVisible());
    }

    void aLookUpOverTwentySongs()
    {
        controls()->setRating(QStringLiteral("any"));
        controls()->setBatch(20);
        pump([&] { return controls()->thisRun() == 20; });
        settle();
        shoot(QStringLiteral("vibes-ready.png"));
        click(item(QStringLiteral("lookUpButton")), QStringLiteral("lookUpButton"));
        QVERIFY(controls()->confirming());
        settle();
        QCOMPARE(controls()->confirmSheet().value(QStringLiteral("title")).toString(), QStringLiteral("Look up 20 songs?"));
        shoot(QStringLiteral("vibes-confirm.png"));
        // Each answer takes a virtual second, so the run can be watched and stopped while
        // its first batch is asked; that batch still finishes.
        m_llm->setReplyDelayMs(1000);
        QTest::keyClick(m_window, Qt::Key_Return);
        pump([&] { return runner()->state().kind == LookUpVibesRunner::State::Kind::running
                          && m_llm->requests().size() >= 4; });
        settle();
        QVERIFY(item(QStringLiteral("stopButton"))->isVisible());
        QCOMPARE(review()->status().value(QStringLiteral("title")).toString(), QStringLiteral("Looking up 0 of 20"));
        shoot(QStringLiteral("vibes-running.png"));
        click(item(QStringLiteral("stopButton")), QStringLiteral("stopButton"));
        QVERIFY(runner()->cancelled());
        pump([&] { return runner()->state().kind == LookUpVibesRunner::State::Kind::stopped; }, 60000);
        m_llm->setReplyDelayMs(0);
        QCOMPARE(runner()->state().text, QStringLiteral("Cancelled. Results so far are kept."));
        QCOMPARE(runner()->done(), 4);
        settle();
        QCOMPARE(review()->status().value(QStringLiteral("title")).toString(), QStringLiteral("Stopped"));
        QCOMPARE(review()->rows()->count(), 20);
        shoot(QStringLiteral("vibes-stopped.png"));
        QVERIFY(qFuzzyCompare(1 + runner()->cost(), 1 + m_model->vibeStore()->data().month.cost));
    }

    void goingOnLooksUpTheRest()
    {
        const qint64 first = runner()->done();
        // Songs already looked up are skipped: the next run takes the ones left.
        pump([&] { return controls()->canLookUp(); });
        click(item(QStringLiteral("lookUpButton")), QStringLiteral("lookUpButton"));
        QTest::keyClick(m_window, Qt::Key_Return);
        pump([&] { return runner()->state().kind == LookUpVibesRunner::State::Kind::done; }, 60000);
        settle();
        QCOMPARE(runner()->done(), 20);
        QVERIFY(first + runner()->done() >= 20);
        QCOMPARE(review()->status().value(QStringLiteral("title")).toString(), QStringLiteral("Looked up 20 songs"));
        shoot(QStringLiteral("vibes-done.png"));
        verifyStatusWhole();
    }

    void reviewAndAccept()
    {
        review()->setShow(QStringLiteral("waiting"));
        pump([&] { return review()->pendingListedIDs().size() >= 2; });
        settle();
        shoot(QStringLiteral("vibes-waiting.png"));
        const QStringList chosen = review()->pendingListedIDs().mid(0, 2);
        QHash<QString, QStringList> names;
        for (const QString &id : chosen) {
            for (const VibeSuggestion &s : m_model->vibeStore()->data().pendingSuggestions(id))
                names[id].append(s.name);
            QQuickItem *row = item(QStringLiteral("row:") + id);
            QVERIFY(row);
            click(findQuickItem(row, QStringLiteral("tick")), QStringLiteral("tick"));
        }
        QCOMPARE(review()->selected(), chosen);
        const int steps = m_model->undoManager()->count();
        click(item(QStringLiteral("acceptSelected")), QStringLiteral("acceptSelected"));
        pump([&] { return review()->savingDone(); }, 60000);
        settle();
        QVERIFY(review()->writeError().isEmpty());
        for (const QString &id : chosen) {
            for (const QString &name : names.value(id))
                QVERIFY2(commentHas(id, name), qPrintable(commentOf(id)));
        }
        QCOMPARE(m_model->undoManager()->count(), steps + 2);
        shoot(QStringLiteral("vibes-accepted.png"));

        // Ctrl+Z in this window takes the last song back.
        QTest::keyClick(m_window, Qt::Key_Z, Qt::ControlModifier);
        pump([&] { return !commentHas(chosen.last(), names.value(chosen.last()).first()); });
        QVERIFY(commentHas(chosen.first(), names.value(chosen.first()).first()));
    }

    void aPillAcceptedWithTheMouse()
    {
        review()->setShow(QStringLiteral("waiting"));
        pump([&] { return !review()->pendingListedIDs().isEmpty(); });
        settle();
        const QString id = review()->pendingListedIDs().first();
        const QString name = m_model->vibeStore()->data().pendingSuggestions(id).first().name;
        QQuickItem *row = item(QStringLiteral("row:") + id);
        QVERIFY(row);
        click(findQuickItem(row, QStringLiteral("pill:") + name), QStringLiteral("pill"));
        pump([&] { return commentHas(id, name); });
        pump([&] { return m_model->vibeStore()->data().pendingSuggestions(id).size() == 0
                          || m_model->vibeStore()->data().songs.value(id).suggestions.first().status
                              != SuggestionStatus::pending; });
    }

    void aRowMenuWithTheRightButton()
    {
        review()->setShow(QStringLiteral("all"));
        settle();
        const QString id = review()->listedIDs().first();
        QQuickItem *row = item(QStringLiteral("row:") + id);
        QVERIFY(row);
        const VibeLookupStore before = m_model->vibeStore()->data();
        // Twice: the row makes its menu on the first right-click and keeps it.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(m_window, Qt::RightButton, {}, row->mapToScene(QPointF(row->width() - 40, 12)).toPoint());
            settle();
            QQuickItem *entry = overlayItem(QStringLiteral("menu:showInMusic"));
            QVERIFY(entry && entry->isVisible());
            QVERIFY(overlayItem(QStringLiteral("menu:playNext")));
            if (round == 0)
                shoot(QStringLiteral("vibes-rowmenu.png"));
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY(!entry->isVisible());
        }
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_model->vibeStore()->data(), before); // nothing under the menu reacted
    }

    void otherListsAndThePill()
    {
        review()->setShow(QStringLiteral("all"));
        settle();
        shoot(QStringLiteral("vibes-all.png"));
        // Part way down: the rows are cut at the list's edges, clear of the rounded corners.
        QQuickItem *rows = item(QStringLiteral("reviewRows"));
        QVERIFY(rows);
        rows->setProperty("contentY", 30);
        settle();
        shoot(QStringLiteral("vibes-all-scrolled.png"));
        rows->setProperty("contentY", 0);
        review()->setShow(QStringLiteral("nothing"));
        settle();
        shoot(QStringLiteral("vibes-noresult.png"));
        click(item(QStringLiteral("balancePill")), QStringLiteral("balancePill"));
        settle();
        QQuickItem *popover = overlayItem(QStringLiteral("spendBalance"));
        QVERIFY(popover && popover->isVisible());
        shoot(QStringLiteral("vibes-balancepill.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!popover->isVisible());
        QVERIFY(m_window->isVisible()); // Escape closed the popover, not the window
        settle();
        m_window->resize(900, 600);
        settle();
        shoot(QStringLiteral("vibes-narrow.png"));
        verifyStatusWhole();
        // The decision bar's many buttons at the narrow size.
        review()->setShow(QStringLiteral("waiting"));
        settle();
        shoot(QStringLiteral("vibes-narrow-waiting.png"));
        verifyStatusWhole();
        m_window->resize(1100, 780);
        review()->setShow(QStringLiteral("run"));
        settle();
    }

    void thePilotWindow()
    {
        QVERIFY(Scenes::shared().open(QStringLiteral("vibePilot")));
        auto *pilotWindow = qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("vibePilot")));
        QVERIFY(pilotWindow);
        QVERIFY(QTest::qWaitForWindowExposed(pilotWindow));
        auto *pilot = pilotWindow->findChild<VibePilotView *>();
        QVERIFY(pilot);
        pump([&] { return !pilot->runner()->songs().isEmpty(); });
        QVERIFY(pilot->taggedCount() > 0);
        QCOMPARE(pilot->tableRows().size(), 0);
        pilot->setUseSonnet(false);
        pilot->setSearch(false);
        QCOMPARE(pilot->estimateText(),
                 QStringLiteral("Estimated cost ≈ ") + VibeText::formatDollars(0.0004 * double(pilot->runner()->songs().size())));
        QTest::qWait(400);
        QImage shot = pilotWindow->grabWindow();
        QVERIFY(shot.save(m_shots.filePath(QStringLiteral("pilot-idle.png"))));
        QQuickItem *run = findQuickItem(pilotWindow->contentItem(), QStringLiteral("runTest"));
        QVERIFY(run && run->isEnabled());
        QTest::mouseClick(pilotWindow, Qt::LeftButton, {},
                          run->mapToScene(QPointF(run->width() / 2, run->height() / 2)).toPoint());
        QTRY_VERIFY(pilot->confirming());
        QTest::qWait(300);
        QVERIFY(pilotWindow->grabWindow().save(m_shots.filePath(QStringLiteral("pilot-confirm.png"))));
        QTest::keyClick(pilotWindow, Qt::Key_Return);
        pump([&] { return pilot->runner()->state().kind == VibePilotRunner::State::Kind::done; }, 60000);
        QCOMPARE(pilot->tableRows().size(), 1);
        const QStringList cells = pilot->tableRows().first().toMap().value(QStringLiteral("cells")).toStringList();
        QCOMPARE(cells.size(), 8);
        QCOMPARE(cells.first(), QStringLiteral("Haiku 5.5"));
        QCOMPARE(pilot->status().value(QStringLiteral("text")).toString(),
                 QStringLiteral("Done. %1 lookups.").arg(pilot->runner()->songs().size()));
        QTest::qWait(400);
        QVERIFY(pilotWindow->grabWindow().save(m_shots.filePath(QStringLiteral("pilot-done.png"))));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(QStringLiteral("pilot-done.png"))));

        // At the screen's size and at the window's minimum: the song list keeps rows on
        // show, and the results, the status and Run Test lie wholly inside the window.
        for (const QSize size : {QSize(1280, 800), QSize(900, 600)}) {
            pilotWindow->resize(size);
            QTRY_COMPARE(pilotWindow->size(), size);
            QTest::qWait(400);
            const QString file = QStringLiteral("pilot-%1x%2.png").arg(size.width()).arg(size.height());
            QVERIFY(pilotWindow->grabWindow().save(m_shots.filePath(file)));
            qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
            const QRectF inside(0, 0, pilotWindow->width(), pilotWindow->height());
            for (const char *name : {"pilotResults", "pilotSpend", "pilotStatus", "runTest"}) {
                QQuickItem *part = findQuickItem(pilotWindow->contentItem(), QLatin1String(name));
                QVERIFY2(part && part->isVisible(), name);
                QVERIFY2(inside.contains(part->mapRectToScene(QRectF(0, 0, part->width(), part->height()))), name);
            }
            QQuickItem *songs = findQuickItem(pilotWindow->contentItem(), QStringLiteral("pilotSongs"));
            QVERIFY(songs && songs->height() >= 80);
        }
        pilotWindow->close();
    }

private:
    VirtualClock m_clock;
    QDir m_shots;
    std::unique_ptr<WebStandIn> m_web;
    LlmModule *m_llm = nullptr;
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<MusicStandIn> m_standIn;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<StoredKeys> m_keys;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

QTEST_MAIN(TestVibesWindow)
#include "tst_vibeswindow.moc"
