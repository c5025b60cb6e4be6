// The Look Up Vibes window on the app model with the demo library, against the web
// stand-in's language model on a loopback socket, under Xvfb with OpenGL: opened as the
// app opens it (by its scene), a key entered in the key sheet, a look-up over 20 songs
// confirmed, stopped and gone on with, the review with Accept Selected, the accepted
// songs' Comments in the Music stand-in, and undo taking one back. Screenshots go to
// $SCREENSHOT_DIR; any QML warning fails.
#include "renderloop.h"
#include "servicekeys.h"
#include "../../queue/testfolders.h"
#include "../appprocess.h"
#include "../patientwaits.h"
#include "../qmlwarnings.h"
#include "../quickitems.h"
#include "../virtualtime.h"

#include "applescriptrunner.h"
#include "appmodel.h"
#include "claudeapi.h"
#include "claudestripview.h"
#include "clock.h"
#include "demolibrary.h"
#include "editnamesmodel.h"
#include "llmmodule.h"
#include "lookupvibescontrols.h"
#include "musicstandin.h"
#include "musictrack.h"
#include "playermodel.h"
#include "scenes.h"
#include "secretstore.h"
#include "settingstabs.h"
#include "songinfoview.h"
#include "storedkeys.h"
#include "serviceendpoints.h"
#include "servicekeys.h"
#include "tagblock.h"
#include "tips.h"
#include "vibepilotview.h"
#include "vibereviewlist.h"
#include "vibetext.h"
#include "vibesettingsstore.h"
#include "vibestore.h"
#include "webstandin.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUndoStack>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

class TestVibesWindow : public QObject
{
    Q_OBJECT

private:
    QQuickItem *item(const QString &name) const { return findQuickItem(m_window->contentItem(), name); }
    // The review list's row of `id`, once the list has brought it into view, as a person
    // scrolls to it: the list makes its rows only as they come into view. Null when the
    // list has no such row or does not show it in time.
    QQuickItem *rowInView(const QString &id)
    {
        QQuickItem *list = item(QStringLiteral("reviewRows"));
        const int index = list ? int(review()->rows()->ids().indexOf(id)) : -1;
        if (index < 0)
            return nullptr;
        return listRowInView(list, index, QStringLiteral("row:") + id, [this] { settle(150); });
    }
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
    static QRectF sceneBox(QQuickItem *target)
    {
        return target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    }
    // Whether all of the item shows: inside the window and inside every item around it
    // that cuts what it holds.
    bool shownWhole(QQuickItem *target) const
    {
        const QRectF box = sceneBox(target);
        if (!QRectF(0, 0, m_window->width(), m_window->height()).contains(box))
            return false;
        for (QQuickItem *p = target->parentItem(); p; p = p->parentItem()) {
            if (p->clip() && !sceneBox(p).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
                return false;
        }
        return true;
    }
    // Turns the mouse wheel down over the sheet's left edge, as a person scrolls to a
    // button, until the button shows whole (or the turns run out).
    bool wheelUntilShown(QQuickItem *target, QQuickItem *sheetFrame)
    {
        if (!m_wheelClock.isValid())
            m_wheelClock.start();
        const QRectF frame = sceneBox(sheetFrame);
        const QPointF at(frame.left() + 10, frame.center().y());
        for (int turn = 0; turn < 30 && !shownWhole(target); ++turn) {
            QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // A list reads the wheel's speed from the times of its turns: a real clock's.
            wheel.setTimestamp(ulong(m_wheelClock.elapsed()) + 1'000'000);
            QGuiApplication::sendEvent(m_window, &wheel);
            // A turn that shows nothing new yet is followed by the next.
            (void)QTest::qWaitFor([&] { return shownWhole(target); }, 400);
        }
        return shownWhole(target);
    }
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
    QQuickWindow *settingsWindow() const
    {
        return qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("settings")));
    }
    QQuickItem *settingsItem(const QString &name) const
    {
        return settingsWindow() ? findQuickItem(settingsWindow()->contentItem(), name) : nullptr;
    }
    // Every view that depends on the Claude key, against whether one is stored: the
    // Look Up Vibes gate, the this-song panel's strip, and the Vibe Lookup pane's note
    // and "Look up songs as they play" switch.
    bool viewsShowKey(bool stored) const
    {
        const QQuickItem *note = settingsItem(QStringLiteral("keyWarning"));
        const QQuickItem *asPlay = settingsItem(QStringLiteral("lookUpWhilePlaying"));
        return note && asPlay && controls()->hasKey() == stored && item(QStringLiteral("keyGate"))->isVisible() != stored
            && (m_strip->statusText() == QStringLiteral("Vibe suggestions need a Claude key")) != stored
            && note->isVisible() != stored && asPlay->isEnabled() == stored;
    }
    Tips *tips() const { return m_engine->singletonInstance<Tips *>(qmlTypeId("Tavorin.Ui", 1, 0, "Tips")); }
    // An item of a popup of the window (its content is not under the window's content item).
    QQuickItem *popupItem(const QString &popup, const QString &name) const
    {
        QObject *object = m_window->findChild<QObject *>(popup);
        auto *content = object ? object->property("contentItem").value<QQuickItem *>() : nullptr;
        return content ? findQuickItem(content, name) : nullptr;
    }
    // Holds Music's lock on another thread until released, so a save waits while the
    // window is looked at; the window itself stays free.
    struct MusicBusy
    {
        std::atomic<bool> release = false;
        std::atomic<bool> holding = false;
        std::thread thread;
        explicit MusicBusy(MusicStandIn &standIn)
        {
            thread = std::thread([this, &standIn] {
                standIn.withModel([this](PlayerModel &) {
                    holding = true;
                    while (!release)
                        QThread::msleep(5);
                });
            });
            while (!holding)
                QThread::msleep(1);
        }
        ~MusicBusy()
        {
            release = true;
            thread.join();
        }
    };
    // Clicks the review's segment for that list, as a person picks it.
    void clickSegment(const QString &value)
    {
        QQuickItem *segments = item(QStringLiteral("showSegments"));
        QVERIFY(segments);
        QList<QQuickItem *> todo{segments};
        while (!todo.isEmpty()) {
            QQuickItem *at = todo.takeFirst();
            if (at->property("modelData").toMap().value(QStringLiteral("value")).toString() == value) {
                click(at, value);
                QTRY_COMPARE(review()->show(), value);
                return;
            }
            todo << at->childItems();
        }
        QFAIL(qPrintable(QStringLiteral("no segment ") + value));
    }
    // Whether a visible text under the item reads `text`.
    static bool textShown(QQuickItem *root, const QString &text)
    {
        QList<QQuickItem *> todo{root};
        while (!todo.isEmpty()) {
            QQuickItem *at = todo.takeFirst();
            if (at->inherits("QQuickText") && at->isVisible() && at->property("text").toString() == text)
                return true;
            todo << at->childItems();
        }
        return false;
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

    // The next run of ten songs, each given a pill waiting from an earlier look-up: the
    // songs, and the name of each one's pill.
    void tenSongsWithOldPills(QList<Track> &taken, QHash<QString, QString> &oldPill)
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        review()->setShow(QStringLiteral("run"));
        controls()->setRating(QStringLiteral("any"));
        controls()->setBatch(10);
        if (controls()->skipLookedUp())
            click(item(QStringLiteral("skipLookedUp")), QStringLiteral("skipLookedUp"));
        QVERIFY(!controls()->skipLookedUp());
        pump([&] { return controls()->thisRun() == 10; });
        // The ten songs the run takes, each with a pill waiting from an earlier look-up.
        QSet<NameKey> vibeKeys;
        for (const TagDefinition &definition : m_model->vibeDefinitions())
            vibeKeys.insert(definition.id());
        taken = controls()
                    ->selection()
                    .songs(m_model->indexed(), vibeKeys, m_model->vibeStore()->data(), QDateTime::currentDateTime())
                    .mid(0, 10);
        QCOMPARE(taken.size(), 10);
        VibeLookupStore data = m_model->vibeStore()->data();
        oldPill.clear();
        for (const Track &song : taken) {
            VibeSongRecord &record = data.songs[song.id];
            if (record.lookups.isEmpty()) {
                VibeLookupRecord earlier;
                earlier.date = QDateTime::currentDateTimeUtc().addDays(-3);
                earlier.knows = VibeKnows::song;
                record.lookups.append(earlier);
            }
            VibeSuggestion pill;
            pill.name = m_model->vibeDefinitions().constLast().name;
            pill.confidence = VibeConfidence::medium;
            record.suggestions.removeIf([&](const VibeSuggestion &s) { return NameKey(s.name) == NameKey(pill.name); });
            record.suggestions.append(pill);
            oldPill.insert(song.id, pill.name);
        }
        m_model->vibeStore()->setData(data);
        pump([&] { return controls()->thisRun() == 10 && controls()->canLookUp(); });
    }
    // A run started over tenSongsWithOldPills, each answer taking `replyDelayMs`: back once
    // the run has asked about its first batch.
    void startARunOverSongsWithOldPills(QList<Track> &taken, QHash<QString, QString> &oldPill, int replyDelayMs)
    {
        tenSongsWithOldPills(taken, oldPill);
        if (QTest::currentTestFailed())
            return;
        m_llm->setReplyDelayMs(replyDelayMs);
        click(item(QStringLiteral("lookUpButton")), QStringLiteral("lookUpButton"));
        QVERIFY(controls()->confirming());
        QTest::keyClick(m_window, Qt::Key_Return);
        pump([&] { return runner()->state().kind == LookUpVibesRunner::State::Kind::running
                          && m_llm->requests().size() >= 4; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        RenderLoop::chooseForThisMachine();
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
        // The app's key answer, as the app shell keeps it.
        m_keys = std::make_unique<StoredKeys>(*m_model);
        pump([&] { return m_keys->isRead(); });
        // The this-song panel's strip, showing a library song.
        m_strip = std::make_unique<ClaudeStripView>();
        m_strip->setAppModel(m_model.get());
        m_model->selectSong(m_model->tracks().cbegin().key());
        pump([&] { return m_strip->shown(); });

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        Scenes::shared().setUp(m_engine.get(), m_model.get());
        // The main window, as in the app: it holds the app's keys, Ctrl+Z among them.
        m_model->setShowingWelcome(false);
        QVERIFY(loadMainWindow(*m_engine, m_model.get()));
        QVERIFY(Scenes::has(QStringLiteral("vibes")));
        QVERIFY(Scenes::shared().open(QStringLiteral("vibes")));
        m_window = qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("vibes")));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        QCOMPARE(m_window->size(), QSize(1100, 780));
        QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text()));
    }

    void cleanup()
    {
        const QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }

    void cleanupTestCase()
    {
        if (m_model)
            run(m_model->claude()->deleteKey());
        if (m_window)
            m_window->close();
        m_strip.reset();
        m_keys.reset();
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
        QTRY_VERIFY(item(QStringLiteral("keyGate"))->isVisible());
        QVERIFY(!controls()->canLookUp());
        QTRY_VERIFY(item(QStringLiteral("emptyState"))->isVisible());
        QTRY_COMPARE(item(QStringLiteral("pillBalance"))->property("text").toString(), QStringLiteral("Balance not entered"));
        shoot(QStringLiteral("vibes-nokey.png"));
    }

    // A key saved in the sheet reaches every view at once, the sheet still open.
    void aKeyEnteredInTheSheet()
    {
        SettingsTabs::openOn(QStringLiteral("Vibe Lookup"));
        QVERIFY(settingsWindow());
        QVERIFY(QTest::qWaitForWindowExposed(settingsWindow()));
        pump([&] { return viewsShowKey(false); });
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // Opened from the keyboard: Tab to the button, Space.
        QQuickItem *setUpKey = item(QStringLiteral("setUpKey"));
        QVERIFY(setUpKey && setUpKey->isVisible());
        QQuickItem *beforeKey = setUpKey->nextItemInFocusChain(false);
        QVERIFY(beforeKey);
        beforeKey->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_COMPARE(m_window->activeFocusItem(), setUpKey);
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(controls()->showingKeySheet());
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
        QTRY_COMPARE(field->property("text").toString(), QString());
        pump([&] { return viewsShowKey(true); });
        QVERIFY(controls()->showingKeySheet());
        shoot(QStringLiteral("vibes-keysheet-saved.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        pump([&] { return !controls()->showingKeySheet() && controls()->hasKey(); });
        QTRY_VERIFY(!item(QStringLiteral("keyGate"))->isVisible());
        QVERIFY(m_window->isVisible());
        // The sheet's opener went with the key gate: the focus is on the control in its
        // place, not on nothing, its ring drawn as the opener's was.
        QTRY_VERIFY2(m_window->activeFocusItem() && m_window->activeFocusItem() != m_window->contentItem()
                         && m_window->activeFocusItem()->inherits("QQuickControl") && m_window->activeFocusItem()->isVisible(),
                     m_window->activeFocusItem() ? m_window->activeFocusItem()->metaObject()->className() : "nothing");
        QTRY_VERIFY2(m_window->activeFocusItem()->property("visualFocus").toBool(), "the control in the opener's place shows no ring");
        settle();
        shoot(QStringLiteral("vibes-keysheet-closed.png"));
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
        QTRY_COMPARE(controls()->confirmSheet().value(QStringLiteral("title")).toString(), QStringLiteral("Look up 20 songs?"));
        shoot(QStringLiteral("vibes-confirm.png"));
        // Each answer takes a virtual second, so the run can be watched and stopped while
        // its first batch is asked; that batch still finishes.
        m_llm->setReplyDelayMs(1000);
        QTest::keyClick(m_window, Qt::Key_Return);
        pump([&] { return runner()->state().kind == LookUpVibesRunner::State::Kind::running
                          && m_llm->requests().size() >= 4; });
        QTRY_VERIFY(item(QStringLiteral("stopButton"))->isVisible());
        QTRY_COMPARE(review()->status().value(QStringLiteral("title")).toString(), QStringLiteral("Looking up 0 of 20"));
        // The status is a capsule with the turning arc of work in progress.
        QQuickItem *capsule = item(QStringLiteral("footerCapsule"));
        QVERIFY(capsule && capsule->isVisible());
        QCOMPARE(capsule->property("kind").toString(), QStringLiteral("working"));
        shoot(QStringLiteral("vibes-running.png"));
        click(item(QStringLiteral("stopButton")), QStringLiteral("stopButton"));
        QVERIFY(runner()->cancelled());
        // Taken at once, while the four songs being asked still answer.
        QCOMPARE(runner()->state().kind, LookUpVibesRunner::State::Kind::running);
        QCOMPARE(item(QStringLiteral("stopButton"))->property("text").toString(), QStringLiteral("Stopping…"));
        QVERIFY(!item(QStringLiteral("stopButton"))->isEnabled());
        shoot(QStringLiteral("vibes-stopping.png"));
        pump([&] { return runner()->state().kind == LookUpVibesRunner::State::Kind::stopped; }, 60000);
        m_llm->setReplyDelayMs(0);
        QCOMPARE(runner()->state().text, QStringLiteral("Cancelled. Results so far are kept."));
        QCOMPARE(runner()->done(), 4);
        QTRY_COMPARE(review()->status().value(QStringLiteral("title")).toString(), QStringLiteral("Stopped"));
        QTRY_COMPARE(review()->rows()->count(), 20);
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
        QCOMPARE(runner()->done(), 20);
        QVERIFY(first + runner()->done() >= 20);
        QTRY_COMPARE(review()->status().value(QStringLiteral("title")).toString(), QStringLiteral("Looked up 20 songs"));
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
            QQuickItem *row = rowInView(id);
            QVERIFY(row);
            click(findQuickItem(row, QStringLiteral("tick")), QStringLiteral("tick"));
        }
        QCOMPARE(review()->selected(), chosen);
        const int steps = m_model->undoManager()->count();
        click(item(QStringLiteral("acceptSelected")), QStringLiteral("acceptSelected"));
        pump([&] { return review()->savingDone(); }, 60000);
        QVERIFY(review()->writeError().isEmpty());
        // Each song's comment holds its accepted names once its write has reached the player.
        QTRY_VERIFY(std::ranges::all_of(chosen, [&](const QString &id) {
            return std::ranges::all_of(names.value(id), [&](const QString &name) { return commentHas(id, name); });
        }));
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
        QQuickItem *row = rowInView(id);
        QVERIFY(row);
        click(findQuickItem(row, QStringLiteral("pill:") + name), QStringLiteral("pill"));
        pump([&] { return commentHas(id, name); });
        pump([&] { return m_model->vibeStore()->data().pendingSuggestions(id).size() == 0
                          || m_model->vibeStore()->data().songs.value(id).suggestions.first().status
                              != SuggestionStatus::pending; });
    }

    // Over a pill's × its own help shows, over the pill Claude's reason. A write Music
    // refuses shows the alert with its one OK and leaves no undo step: the first Ctrl+Z
    // takes back the song written before it.
    void aFailedSaveAndThePillsHelp()
    {
        review()->setShow(QStringLiteral("waiting"));
        pump([&] { return review()->pendingListedIDs().size() >= 2; });
        settle();
        const QString failing = review()->pendingListedIDs().at(0);
        const QString written = review()->pendingListedIDs().at(1);
        const VibeSuggestion suggestion = m_model->vibeStore()->data().pendingSuggestions(failing).first();
        const QString writtenName = m_model->vibeStore()->data().pendingSuggestions(written).first().name;
        QQuickItem *failingRow = rowInView(failing);
        QVERIFY(failingRow);
        QQuickItem *pill = findQuickItem(failingRow, QStringLiteral("pill:") + suggestion.name);
        QVERIFY(pill);
        QQuickItem *reject = findQuickItem(pill, QStringLiteral("reject:") + suggestion.name);
        QVERIFY(reject && reject->isVisible());
        QTest::mouseMove(m_window, pill->mapToScene(QPointF(6, pill->height() / 2)).toPoint());
        QTRY_COMPARE(tips()->text(), VibeText::pill(suggestion).value(QStringLiteral("help")).toString());
        QTest::mouseMove(m_window, centreOf(reject));
        QTRY_COMPARE(tips()->text(), QStringLiteral("Reject: never suggested again for this song"));
        QTest::mouseMove(m_window, pill->mapToScene(QPointF(6, pill->height() / 2)).toPoint());
        QTRY_COMPARE(tips()->text(), VibeText::pill(suggestion).value(QStringLiteral("help")).toString());

        QQuickItem *writtenRow = rowInView(written);
        QVERIFY(writtenRow);
        click(findQuickItem(writtenRow, QStringLiteral("pill:") + writtenName), QStringLiteral("pill"));
        pump([&] { return commentHas(written, writtenName) && review()->savingDone(); });
        const int steps = m_model->undoManager()->index();
        m_standIn->setAutomationAllowed(false);
        click(pill, QStringLiteral("pill"));
        pump([&] { return !review()->writeError().isEmpty(); });
        m_standIn->setAutomationAllowed(true);
        settle();
        QCOMPARE(m_model->undoManager()->index(), steps);
        QQuickItem *ok = popupItem(QStringLiteral("writeErrorAlert"), QStringLiteral("confirmationConfirm"));
        QVERIFY(ok && ok->isVisible());
        QCOMPARE(ok->property("text").toString(), QStringLiteral("OK"));
        QVERIFY(!popupItem(QStringLiteral("writeErrorAlert"), QStringLiteral("confirmationCancel"))->isVisible());
        shoot(QStringLiteral("vibes-save-failed.png"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(review()->writeError().isEmpty());
        QVERIFY(!commentHas(failing, suggestion.name));
        QTest::keyClick(m_window, Qt::Key_Z, Qt::ControlModifier);
        pump([&] { return !commentHas(written, writtenName); });
    }

    // The hand-off's message goes with the capsule's ×; the strip of the this-song panel
    // sums up a look-up once its last pill is decided; the footer keeps Close at the
    // smallest size while a save runs; the credit popover's settings link opens the Vibe
    // Lookup pane and closes.
    void messagesAndTheSmallestSize()
    {
        review()->setShow(QStringLiteral("nothing"));
        settle();
        review()->makeNoResultPlaylist();
        pump([&] { return review()->status().value(QStringLiteral("kind")).toString() == QStringLiteral("success"); });
        settle();
        QQuickItem *dismiss = findQuickItem(item(QStringLiteral("footerCapsule")), QStringLiteral("dismiss"));
        QVERIFY(dismiss && dismiss->isVisible());
        shoot(QStringLiteral("vibes-playlist-made.png"));
        click(dismiss, QStringLiteral("dismiss"));
        QVERIFY(!review()->playlistStatus());

        // The strip: the song's pills decided one by one, the last one rejected.
        review()->setShow(QStringLiteral("waiting"));
        pump([&] { return !review()->pendingListedIDs().isEmpty(); });
        const QString id = review()->pendingListedIDs().first();
        m_model->selectSong(id);
        pump([&] { return m_strip->mode() == QStringLiteral("suggestions"); });
        while (m_strip->suggestions().size() > 1) {
            const qsizetype before = m_strip->suggestions().size();
            m_strip->accept(m_strip->suggestions().first().toMap().value(QStringLiteral("key")).toString());
            pump([&] { return m_strip->suggestions().size() < before; });
        }
        m_strip->reject(m_strip->suggestions().first().toMap().value(QStringLiteral("name")).toString());
        pump([&] { return m_strip->mode() == QStringLiteral("status"); });
        QVERIFY2(m_strip->statusText().startsWith(QStringLiteral("Claude suggested ")), qPrintable(m_strip->statusText()));
        QVERIFY2(m_strip->statusText().contains(QStringLiteral("rejected 1")), qPrintable(m_strip->statusText()));

        // A save at 900 × 560, held while Music is busy.
        m_window->resize(900, 560);
        QTRY_COMPARE(m_window->size(), QSize(900, 560));
        settle();
        review()->setShow(QStringLiteral("waiting"));
        pump([&] { return review()->pendingListedIDs().size() >= 2; });
        review()->toggleSelectAll();
        {
            MusicBusy busy(*m_standIn);
            click(item(QStringLiteral("acceptSelected")), QStringLiteral("acceptSelected"));
            QTRY_VERIFY(review()->saving());
            settle();
            QQuickItem *close = item(QStringLiteral("closeButton"));
            QVERIFY(close && close->isVisible());
            const QRectF box = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
            QVERIFY2(QRectF(0, 0, m_window->width(), m_window->height()).contains(box), qPrintable(QString::number(box.x())));
            shoot(QStringLiteral("vibes-smallest-saving.png"));
        }
        pump([&] { return review()->savingDone(); }, 60000);
        m_window->resize(1100, 780);
        settle();

        click(item(QStringLiteral("balancePill")), QStringLiteral("balancePill"));
        QQuickItem *link = overlayItem(QStringLiteral("vibeLookupSettings"));
        QVERIFY(link);
        QSettings().setValue(QStringLiteral("settingsTab"), QStringLiteral("Accounts"));
        click(link, QStringLiteral("vibeLookupSettings"));
        QTRY_VERIFY(settingsWindow() && settingsWindow()->isVisible());
        QCOMPARE(QSettings().value(QStringLiteral("settingsTab")).toString(), QStringLiteral("Vibe Lookup"));
        QTRY_VERIFY(settingsItem(QStringLiteral("vibeLookupPane")) && settingsItem(QStringLiteral("vibeLookupPane"))->isVisible());
        // The popover closed: its bar left the popup layer or is hidden.
        QTRY_VERIFY(!overlayItem(QStringLiteral("spendBalance")) || !overlayItem(QStringLiteral("spendBalance"))->isVisible());
        settingsWindow()->close();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // Closed and opened again, the window is a new view: the choice, the finished run's
    // status and chips, the list and its ticks start from their first values, and the
    // toggles are drawn as the choice is, whichever way the window was closed (its close
    // button, Escape, the footer's Close). A toggle turned off by a click before is drawn
    // on again, and the next click turns it off.
    void reopenedItStartsAfresh()
    {
        const QStringList toggles{QStringLiteral("withoutVibe"), QStringLiteral("skipLookedUp"), QStringLiteral("webSearch")};
        const auto choiceOf = [&](const QString &toggle) {
            return toggle == toggles.at(0) ? controls()->withoutVibe()
                : toggle == toggles.at(1)  ? controls()->skipLookedUp()
                                           : controls()->search();
        };
        for (const QString &way : {QStringLiteral("closeLight"), QStringLiteral("escape"), QStringLiteral("closeButton")}) {
            controls()->setBatch(100);
            controls()->setVibeModel(QStringLiteral("sonnet"));
            controls()->setRating(QStringLiteral("any"));
            controls()->setNewness(LookUpVibesControls::newnessItems().at(2).toMap().value(QStringLiteral("value")).toString());
            QVERIFY(controls()->newness() != QStringLiteral("any"));
            for (const QString &toggle : toggles) {
                click(item(toggle), toggle);
                QVERIFY2(!choiceOf(toggle), qPrintable(way + u' ' + toggle));
                QVERIFY(!item(toggle)->property("isOn").toBool());
            }
            review()->setShow(QStringLiteral("all"));
            settle();
            review()->setTicked(review()->listedIDs().first(), true);
            if (way == QStringLiteral("closeLight")) {
                QQuickItem *light = item(QStringLiteral("light:close"));
                QVERIFY(light);
                QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(light));
            } else if (way == QStringLiteral("escape")) {
                QTest::keyClick(m_window, Qt::Key_Escape);
            } else {
                click(item(QStringLiteral("closeButton")), way);
            }
            QTRY_VERIFY2(!m_window->isVisible(), qPrintable(way));
            settle();
            QVERIFY(Scenes::shared().open(QStringLiteral("vibes")));
            m_window = qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("vibes")));
            QVERIFY(QTest::qWaitForWindowExposed(m_window));
            m_window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(m_window));
            settle();
            QCOMPARE(controls()->batch(), LookUpVibesControls::defaultBatch);
            QCOMPARE(controls()->vibeModel(),
                     VibeSettingsStore::shared().value().model == VibeModel::sonnet ? QStringLiteral("sonnet") : QStringLiteral("haiku"));
            QCOMPARE(controls()->rating(), QStringLiteral("fiveStars"));
            QCOMPARE(controls()->newness(), QStringLiteral("any"));
            QCOMPARE(runner()->state().kind, LookUpVibesRunner::State::Kind::idle);
            QVERIFY(review()->runChips().isEmpty());
            QVERIFY(review()->status().isEmpty());
            QCOMPARE(review()->show(), QStringLiteral("run"));
            QVERIFY(review()->ticked().isEmpty());
            for (const QString &toggle : toggles) {
                QVERIFY2(choiceOf(toggle), qPrintable(way + u' ' + toggle));
                QVERIFY2(item(toggle)->property("isOn").toBool(), qPrintable(way + u' ' + toggle));
                QVERIFY2(item(toggle)->property("checked").toBool(), qPrintable(way + u' ' + toggle));
            }
            shoot(QStringLiteral("vibes-reopened-") + way + QStringLiteral(".png"));
            // The first click turns the choice off, and the toggle is drawn off.
            const QString first = toggles.first();
            click(item(first), first);
            QVERIFY2(!choiceOf(first), qPrintable(way));
            QVERIFY(!item(first)->property("isOn").toBool());
            click(item(first), first);
            QVERIFY(choiceOf(first));
            QVERIFY(item(first)->property("isOn").toBool());
        }
    }

    void aRowMenuWithTheRightButton()
    {
        review()->setShow(QStringLiteral("all"));
        settle();
        const QString id = review()->listedIDs().first();
        QQuickItem *row = rowInView(id);
        QVERIFY(row);
        const VibeLookupStore before = m_model->vibeStore()->data();
        // Twice: the row makes its menu on the first right-click and keeps it.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(m_window, Qt::RightButton, {}, row->mapToScene(QPointF(row->width() - 40, 12)).toPoint());
            QQuickItem *entry = nullptr;
            QTRY_VERIFY((entry = overlayItem(QStringLiteral("menu:showInMusic"))) && entry->isVisible());
            QVERIFY(waitAtRest(entry));
            QVERIFY(overlayItem(QStringLiteral("menu:playNext")));
            if (round == 0)
                shoot(QStringLiteral("vibes-rowmenu.png"));
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY(!entry->isVisible());
        }
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_model->vibeStore()->data(), before); // nothing under the menu reacted
    }

    // Get Song Info from a row's menu opens the popover at that row: level with it where
    // the window has room below, and over the window's content, not at its corner.
    void songInfoOpensAtTheRow()
    {
        review()->setShow(QStringLiteral("all"));
        settle();
        QTRY_VERIFY(review()->rows()->count() >= 4);
        const QString id = review()->rows()->ids().at(3);
        QQuickItem *row = rowInView(id);
        QVERIFY(row && row->isVisible());
        const QRectF rowBox = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        QTest::mouseClick(m_window, Qt::RightButton, {}, row->mapToScene(QPointF(420, 12)).toPoint());
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = overlayItem(QStringLiteral("menu:songInfo"))) && entry->isVisible());
        QVERIFY(waitAtRest(entry) && entry->isEnabled());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(entry));
        QObject *popover = m_window->findChild<QObject *>(QStringLiteral("songInfo"));
        QVERIFY(popover);
        QTRY_VERIFY(popover->property("opened").toBool());
        QCOMPARE(popover->property("songID").toString(), id);
        auto *view = popover->property("view").value<SongInfoView *>();
        QVERIFY(view);
        pump([&] { return view->state() == QStringLiteral("editing"); });
        settle();
        auto *frame = popover->property("background").value<QQuickItem *>();
        QVERIFY(frame);
        const QRectF box = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        const QRectF inside(0, 0, m_window->width(), m_window->height());
        QVERIFY2(inside.contains(box), qPrintable(QStringLiteral("%1,%2 %3×%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        // Level with the row, or as near as the window's bottom lets it be.
        const qreal level = std::min(rowBox.top(), inside.bottom() - 8 - box.height());
        QVERIFY2(std::abs(box.top() - level) <= 1,
                 qPrintable(QStringLiteral("popover at %1, row at %2").arg(box.top()).arg(rowBox.top())));
        // Beside the song's title in its row, not at the window's left edge.
        QQuickItem *title = findQuickItem(row, QStringLiteral("rowTitle"));
        QVERIFY(title);
        const qreal titleRight = title->mapToScene(QPointF(title->width(), 0)).x();
        QVERIFY2(std::abs(box.left() - (titleRight + 8)) <= 1,
                 qPrintable(QStringLiteral("popover at %1, title ends at %2").arg(box.left()).arg(titleRight)));
        shoot(QStringLiteral("vibes-songinfo-at-row.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!popover->property("opened").toBool());
        QVERIFY(m_window->isVisible());
    }

    // At the window's smallest size, 900 × 560, each sheet lies inside the window and
    // scrolls to its buttons: the Claude key sheet to Close, Song Info from a row to Cancel
    // and Save; each closes with its button.
    void sheetsAtTheSmallestSize()
    {
        m_window->resize(900, 560);
        QTRY_COMPARE(m_window->size(), QSize(900, 560));
        const auto back = qScopeGuard([&] {
            m_window->resize(1100, 780);
            settle();
        });
        const QRectF inside(0, 0, 900, 560);

        // The key sheet.
        controls()->setShowingKeySheet(true);
        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("claudeKey"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        auto *frame = sheet->property("background").value<QQuickItem *>();
        QVERIFY(frame);
        QTRY_VERIFY2(inside.contains(sceneBox(frame)), qPrintable(QStringLiteral("key sheet %1 tall").arg(frame->height())));
        shoot(QStringLiteral("vibes-smallest-keysheet.png"));
        QQuickItem *close = overlayItem(QStringLiteral("closeKey"));
        QVERIFY(close);
        QVERIFY2(wheelUntilShown(close, frame), qPrintable(QStringLiteral("Close at %1").arg(sceneBox(close).top())));
        shoot(QStringLiteral("vibes-smallest-keysheet-end.png"));
        click(close, QStringLiteral("closeKey"));
        QTRY_VERIFY(!controls()->showingKeySheet());
        QTRY_VERIFY(!sheet->property("visible").toBool());

        // Song Info from a row of the list.
        review()->setShow(QStringLiteral("all"));
        settle();
        QTRY_VERIFY(review()->rows()->count() >= 2);
        QQuickItem *row = rowInView(review()->rows()->ids().at(1));
        QVERIFY(row);
        QTest::mouseClick(m_window, Qt::RightButton, {}, row->mapToScene(QPointF(420, 12)).toPoint());
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = overlayItem(QStringLiteral("menu:songInfo"))) && entry->isVisible());
        // Clicked where the menu rests once drawn, as a person would.
        QVERIFY(waitAtRest(entry));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(entry));
        QObject *popover = m_window->findChild<QObject *>(QStringLiteral("songInfo"));
        QVERIFY(popover);
        QTRY_VERIFY(popover->property("opened").toBool());
        auto *view = popover->property("view").value<SongInfoView *>();
        QVERIFY(view);
        pump([&] { return view->state() == QStringLiteral("editing"); });
        frame = popover->property("background").value<QQuickItem *>();
        QVERIFY(frame);
        QTRY_VERIFY2(inside.contains(sceneBox(frame)), qPrintable(QStringLiteral("Song Info %1 tall").arg(frame->height())));
        shoot(QStringLiteral("vibes-smallest-songinfo.png"));
        QQuickItem *save = overlayItem(QStringLiteral("saveInfo"));
        QQuickItem *cancel = overlayItem(QStringLiteral("cancelInfo"));
        QVERIFY(save && cancel);
        QVERIFY2(wheelUntilShown(save, frame), qPrintable(QStringLiteral("Save at %1").arg(sceneBox(save).top())));
        QVERIFY(shownWhole(cancel));
        shoot(QStringLiteral("vibes-smallest-songinfo-end.png"));
        click(cancel, QStringLiteral("cancelInfo"));
        QTRY_VERIFY(!popover->property("visible").toBool());
        QVERIFY(m_window->isVisible());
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

    // The pilot window is framed by the desktop (a window manager runs for this test):
    // it first opens whole on the screen, its title bar in reach. After a run, every part
    // keeps its room at the smallest size, and the spend card's lines stay inside it.
    void thePilotWindow()
    {
        WindowManager windowManager;
        windowManager.start();
        if (QTest::currentTestFailed())
            return;
        settle(500);
        // A balance entered, so the spend card shows the line of when it was entered.
        m_model->vibeStore()->setBalance(5.0);

        QVERIFY(Scenes::shared().open(QStringLiteral("vibePilot")));
        auto *pilotWindow = qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("vibePilot")));
        QVERIFY(pilotWindow);
        QVERIFY(QTest::qWaitForWindowExposed(pilotWindow));
        const QRect screenArea = pilotWindow->screen()->availableGeometry();
        // The desktop draws its title bar: the window draws no buttons of its own.
        QVERIFY(!(pilotWindow->flags() & Qt::FramelessWindowHint));
        QTRY_VERIFY(pilotWindow->frameMargins().top() > 0);
        QTRY_VERIFY2(screenArea.contains(pilotWindow->frameGeometry()),
                     qPrintable(QStringLiteral("frame %1,%2 %3×%4")
                                    .arg(pilotWindow->frameGeometry().x()).arg(pilotWindow->frameGeometry().y())
                                    .arg(pilotWindow->frameGeometry().width()).arg(pilotWindow->frameGeometry().height())));
        settle(500);
        QVERIFY(pilotWindow->screen()->grabWindow(0).save(m_shots.filePath(QStringLiteral("pilot-opened-screen.png"))));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(QStringLiteral("pilot-opened-screen.png"))));

        auto *pilot = pilotWindow->findChild<VibePilotView *>();
        QVERIFY(pilot);
        pump([&] { return !pilot->runner()->songs().isEmpty(); });
        QVERIFY(pilot->taggedCount() > 0);
        QCOMPARE(pilot->tableRows().size(), 0);
        pilot->setUseSonnet(false);
        pilot->setSearch(false);
        QCOMPARE(pilot->estimateText(),
                 QStringLiteral("Estimated cost ≈ ") + VibeText::formatDollars(0.0004 * double(pilot->runner()->songs().size())));
        const auto pilotItem = [&](const char *name) { return findQuickItem(pilotWindow->contentItem(), QLatin1String(name)); };
        const auto box = [&](const char *name) {
            QQuickItem *found = pilotItem(name);
            return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height())) : QRectF();
        };
        const auto pilotShot = [&](const QString &file) {
            QTest::qWait(400);
            QVERIFY(pilotWindow->grabWindow().save(m_shots.filePath(file)));
            qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
        };
        const auto resizePilot = [&](int width, int height) {
            pilotWindow->resize(width, height);
            QTRY_COMPARE(pilotWindow->size(), QSize(width, height));
        };
        // The parts that must be whole in the window, and the spend card's lines in their card.
        // A new size reaches the layouts at the window's next polish, which a busy machine
        // may bring late: each part is waited for until it is laid out in the window.
        const auto verifyWhole = [&](const QStringList &names) {
            const QRectF inside(0, 0, pilotWindow->width(), pilotWindow->height());
            for (const QString &name : names)
                QTRY_VERIFY2_WITH_TIMEOUT(inside.contains(box(qPrintable(name))), qPrintable(name), 10000);
            const QRectF card = box("pilotSpend");
            QTRY_VERIFY_WITH_TIMEOUT(box("pilotSpend").contains(box("vibeLookupSettings")), 10000);
            QVERIFY(card.contains(box("editBalance")));
            for (const char *line : {"spendEntered", "spendMonth"}) {
                QVERIFY2(pilotItem(line) && pilotItem(line)->isVisible(), line);
                QVERIFY2(box(line).right() <= card.right() - 13, line);
                QVERIFY2(!pilotItem(line)->property("truncated").toBool(), line);
            }
        };
        // Wide, the spend panel is the third column, 220 wide, at the right of the results.
        resizePilot(1280, 700);
        pilotShot(QStringLiteral("pilot-1280.png"));
        QCOMPARE(box("pilotSpend").width(), 220.0);
        QCOMPARE(box("pilotSpend").top(), box("pilotResults").top());
        QVERIFY(box("pilotSpend").left() > box("pilotResults").right());
        QCOMPARE(box("pilotSpend").right(), 1280.0 - 20);
        verifyWhole({QStringLiteral("pilotSpend")});
        // At the smallest size every part keeps its room: the results table whole beside
        // the options, rows of the song list, and the footer.
        resizePilot(900, 600);
        pilotShot(QStringLiteral("pilot-900.png"));
        verifyWhole({QStringLiteral("pilotOptions"), QStringLiteral("pilotResults"), QStringLiteral("pilotSpend"),
                     QStringLiteral("runTest"), QStringLiteral("pilotStatus")});
        QVERIFY(box("pilotResults").width() >= pilotItem("pilotResults")->childItems().first()->implicitWidth());
        QVERIFY(box("pilotSongs").height() >= 90);
        QVERIFY(box("pilotSongs").bottom() < box("runTest").top());

        resizePilot(1100, 700);
        pilotShot(QStringLiteral("pilot-idle.png"));
        // Both models: the results table has a row for each.
        pilot->setUseSonnet(true);
        QQuickItem *run = findQuickItem(pilotWindow->contentItem(), QStringLiteral("runTest"));
        QVERIFY(run && run->isEnabled());
        QTest::mouseClick(pilotWindow, Qt::LeftButton, {},
                          run->mapToScene(QPointF(run->width() / 2, run->height() / 2)).toPoint());
        QTRY_VERIFY(pilot->confirming());
        pilotShot(QStringLiteral("pilot-confirm.png"));
        // Running: the options are disabled and look it, and the status turns.
        m_llm->setReplyDelayMs(1000);
        QTest::keyClick(pilotWindow, Qt::Key_Return);
        pump([&] { return pilot->running() && pilot->runner()->done() > 0; });
        QVERIFY(!pilotItem("pilotOptions")->isEnabled());
        QCOMPARE(pilotItem("pilotOptions")->opacity(), 0.5);
        QVERIFY(pilotItem("pilotBusy")->isVisible());
        pilotShot(QStringLiteral("pilot-running.png"));
        m_llm->setReplyDelayMs(0);
        // A hundred look-ups: a busy machine takes minutes.
        pump([&] { return pilot->runner()->state().kind == VibePilotRunner::State::Kind::done; }, 180000);
        QCOMPARE(pilot->tableRows().size(), 2);
        const QStringList cells = pilot->tableRows().first().toMap().value(QStringLiteral("cells")).toStringList();
        QCOMPARE(cells.size(), 8);
        QCOMPARE(cells.first(), QStringLiteral("Haiku 5.5"));
        QCOMPARE(pilot->tableRows().last().toMap().value(QStringLiteral("cells")).toStringList().first(), QStringLiteral("Sonnet 5.5"));
        const QString done = QStringLiteral("Done. %1 lookups.").arg(2 * pilot->runner()->songs().size());
        QCOMPARE(pilot->status().value(QStringLiteral("text")).toString(), done);
        pilotShot(QStringLiteral("pilot-done.png"));
        verifyWhole({QStringLiteral("pilotSpend"), QStringLiteral("runTest"), QStringLiteral("pilotStatus")});

        // After the run, at each size: the status whole and Run Test inside the window.
        for (const QSize size : {QSize(900, 600), QSize(1100, 700), QSize(1280, 700)}) {
            resizePilot(size.width(), size.height());
            pilotShot(QStringLiteral("pilot-done-%1x%2.png").arg(size.width()).arg(size.height()));
            verifyWhole({QStringLiteral("pilotOptions"), QStringLiteral("pilotSpend"), QStringLiteral("runTest"),
                         QStringLiteral("pilotStatus")});
            QQuickItem *status = pilotItem("pilotStatus");
            QVERIFY(status->isVisible());
            QCOMPARE(status->property("text").toString(), done);
            QVERIFY2(!status->property("truncated").toBool() && status->width() >= status->implicitWidth(),
                     qPrintable(QString::number(status->width())));
        }

        pilotWindow->close();
    }

    // The song list scrolled down by the wheel while a test runs stays where it was as the
    // answers arrive, each changing its own row: no answer sends it back to its top.
    void pilotSongListKeepsItsPlaceDuringARun()
    {
        QVERIFY(Scenes::shared().open(QStringLiteral("vibePilot")));
        auto *pilotWindow = qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("vibePilot")));
        QVERIFY(pilotWindow);
        QVERIFY(QTest::qWaitForWindowExposed(pilotWindow));
        auto *pilot = pilotWindow->findChild<VibePilotView *>();
        QVERIFY(pilot);
        const auto stopRun = qScopeGuard([&] {
            m_llm->setReplyDelayMs(0);
            pilot->cancel();
            runInVirtualTime(m_clock, [&] { return !pilot->running(); }, 30000);
            pilotWindow->close();
        });
        pump([&] { return pilot->canRun() && pilot->songRows()->count() > 20; });
        pilot->setUseHaiku(true);
        pilot->setUseSonnet(false);
        pilot->setSearch(false);
        QQuickItem *list = findQuickItem(pilotWindow->contentItem(), QStringLiteral("pilotSongs"));
        QVERIFY(list);
        const auto contentY = [list] { return list->property("contentY").toReal(); };
        // The song whose row is at the top of the list's view.
        const auto topKey = [&] {
            int index = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 20),
                                      Q_ARG(qreal, contentY() + 2));
            return pilot->songRows()->at(index).value(QStringLiteral("key")).toString();
        };
        // Each answer takes a second of the run's time, so they come one by one.
        m_llm->setReplyDelayMs(1000);
        pilot->start();
        pump([&] { return pilot->running() && pilot->runner()->done() > 0; });

        // Wheeled down past the first rows, as a person scrolls to watch later songs.
        QElapsedTimer wheelClock;
        wheelClock.start();
        const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        const qreal rowHeight = 45;
        for (int turn = 0; turn < 30 && contentY() < 8 * rowHeight; ++turn) {
            QWheelEvent wheel(at, pilotWindow->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            wheel.setTimestamp(ulong(wheelClock.elapsed()) + 1'000'000);
            QGuiApplication::sendEvent(pilotWindow, &wheel);
            (void)QTest::qWaitFor([&] { return !list->property("moving").toBool(); }, 2000);
        }
        QTRY_VERIFY(!list->property("moving").toBool());
        const qreal scrolled = contentY();
        QVERIFY2(scrolled >= 8 * rowHeight, qPrintable(QString::number(scrolled)));
        const QString top = topKey();
        QVERIFY(!top.isEmpty());
        QVERIFY(pilot->songRows()->indexOf(top) >= 6);

        // Answers arrive and change their rows; the list stays where it was scrolled.
        const qint64 before = pilot->runner()->done();
        pump([&] { return pilot->runner()->done() >= before + 6; });
        QVERIFY(pilot->running());
        QTest::qWait(300);
        QCOMPARE(topKey(), top);
        QVERIFY2(std::abs(contentY() - scrolled) < 1, qPrintable(QStringLiteral("%1 → %2").arg(scrolled).arg(contentY())));
        QTest::mouseMove(pilotWindow, QPoint(8, pilotWindow->height() / 2));
        QTest::qWait(400);
        QVERIFY(pilotWindow->grabWindow().save(m_shots.filePath(QStringLiteral("pilot-scrolled-during-run.png"))));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(QStringLiteral("pilot-scrolled-during-run.png"))));
    }

    // View Guide of the names sheet opens Settings on "Genre & Vibe" when it is closed,
    // and brings it to the front there when it lies behind another window.
    void viewGuideOpensTheGuides()
    {
        EditNamesModel sheet;
        sheet.setAppModel(m_model.get());
        const auto onTheGuides = [&] {
            QQuickItem *panes = settingsItem(QStringLiteral("panes"));
            QQuickItem *pages = settingsItem(QStringLiteral("guidePages"));
            return panes && panes->property("currentIndex").toInt() == 0 && pages && pages->isVisible();
        };
        SettingsTabs::openOn(QStringLiteral("Accounts"));
        QVERIFY(QTest::qWaitForWindowExposed(settingsWindow()));
        settingsWindow()->close();
        QTRY_VERIFY(!settingsWindow()->isVisible());

        sheet.viewGuide();
        QTRY_VERIFY(settingsWindow()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(settingsWindow()));
        QTRY_VERIFY(onTheGuides());
        QTest::qWait(400);
        QVERIFY(settingsWindow()->grabWindow().save(m_shots.filePath(QStringLiteral("settings-view-guide.png"))));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(QStringLiteral("settings-view-guide.png"))));

        // Open on another tab, behind this window.
        SettingsTabs::openOn(QStringLiteral("Accounts"));
        QTRY_VERIFY(!onTheGuides());
        m_window->raise();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        sheet.viewGuide();
        QTRY_VERIFY(settingsWindow()->isActive());
        QTRY_VERIFY(onTheGuides());

        settingsWindow()->close();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // The next start finds the key in the keyring: the views take it without a sheet.
    void aKeyInTheKeyringAtStart()
    {
        SettingsTabs::openOn(QStringLiteral("Vibe Lookup"));
        QVERIFY(QTest::qWaitForWindowExposed(settingsWindow()));
        m_keys.reset(); // the app quits; the key stays in the keyring
        pump([&] { return viewsShowKey(false); });
        m_keys = std::make_unique<StoredKeys>(*m_model);
        pump([&] { return m_keys->isRead(); });
        pump([&] { return viewsShowKey(true); });
        settingsWindow()->close();
    }

    // A run over songs an earlier look-up gave pills: while the run has yet to ask about a
    // song, its row reads "waiting…" alone; the pills come back once the run is over.
    void aRunShowsNoOldPillsWhileWaiting()
    {
        QList<Track> taken;
        QHash<QString, QString> oldPill;
        const auto answerAtOnce = qScopeGuard([this] { m_llm->setReplyDelayMs(0); });
        // Answers come slowly enough that every row is read, each scrolled into view in
        // turn, before the first answer, even on a busy machine.
        startARunOverSongsWithOldPills(taken, oldPill, 5000);
        if (QTest::currentTestFailed())
            return;
        settle();
        QTRY_COMPARE(review()->rows()->count(), 10);
        for (const Track &song : taken) {
            QQuickItem *row = rowInView(song.id);
            QVERIFY(row);
            QCOMPARE(findQuickItem(row, QStringLiteral("badgeWord"))->property("text").toString(), QStringLiteral("waiting…"));
            QVERIFY2(!findQuickItem(row, QStringLiteral("pill:") + oldPill.value(song.id)), qPrintable(song.title));
            // Its old vibe still waits: it can be ticked, as Select All would tick it.
            QVERIFY2(findQuickItem(row, QStringLiteral("tick"))->isEnabled(), qPrintable(song.title));
        }
        QCOMPARE(review()->selectable().size(), 10);
        shoot(QStringLiteral("vibes-run-waiting-without-old-pills.png"));
        m_llm->setReplyDelayMs(0);
        pump([&] { return runner()->state().kind == LookUpVibesRunner::State::Kind::done; }, 60000);
        settle();
        for (const Track &song : taken) {
            QQuickItem *row = rowInView(song.id);
            QVERIFY(row);
            QVERIFY2(findQuickItem(row, QStringLiteral("pill:") + oldPill.value(song.id)), qPrintable(song.title));
        }
        shoot(QStringLiteral("vibes-run-done-with-pills.png"));
    }

    // A run stopped in its first batch: the songs it never asked about read as before the
    // run, with their own badge and pill, not "waiting…".
    void aStoppedRunGivesTheRestBackTheirPills()
    {
        QList<Track> taken;
        QHash<QString, QString> oldPill;
        const auto answerAtOnce = qScopeGuard([this] { m_llm->setReplyDelayMs(0); });
        startARunOverSongsWithOldPills(taken, oldPill, 1000);
        if (QTest::currentTestFailed())
            return;
        // The footer swaps Look Up for Stop as the run starts; a busy machine draws it late.
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("stopButton")) && item(QStringLiteral("stopButton"))->isVisible()
                                     && item(QStringLiteral("stopButton"))->isEnabled(),
                                 10000);
        click(item(QStringLiteral("stopButton")), QStringLiteral("stopButton"));
        pump([&] { return runner()->state().kind == LookUpVibesRunner::State::Kind::stopped; }, 60000);
        settle();
        QCOMPARE(runner()->done(), 4);
        const QStringList unreached = runner()->ids().mid(4);
        QCOMPARE(unreached.size(), 6);
        for (const QString &id : unreached) {
            QQuickItem *row = rowInView(id);
            QVERIFY(row);
            QQuickItem *word = findQuickItem(row, QStringLiteral("badgeWord"));
            QVERIFY(word && word->isVisible());
            QVERIFY2(word->property("text").toString() != QStringLiteral("waiting…"), qPrintable(id));
            QVERIFY2(findQuickItem(row, QStringLiteral("pill:") + oldPill.value(id)), qPrintable(id));
        }
        shoot(QStringLiteral("vibes-run-stopped-rest-as-before.png"));
    }

    // A month a little under its cap: the run stops at once and the footer says the next
    // look-up would pass the cap and how much is left, not that the cap is reached.
    void aRunStoppedJustUnderTheCap()
    {
        const VibeLookupSettings before = VibeSettingsStore::shared().value();
        const double spentBefore = m_model->vibeStore()->data().month.cost;
        const auto restore = qScopeGuard([&] {
            VibeSettingsStore::shared().setValue(before);
            VibeLookupStore data = m_model->vibeStore()->data();
            data.month.cost = spentBefore;
            m_model->vibeStore()->setData(data);
        });
        VibeLookupSettings capped = before;
        capped.monthlyCap = 1.0;
        VibeSettingsStore::shared().setValue(capped);
        VibeLookupStore data = m_model->vibeStore()->data();
        data.month.cost = 0.9998;
        m_model->vibeStore()->setData(data);
        pump([&] { return controls()->canLookUp(); });
        const qsizetype asked = m_llm->requests().size();
        click(item(QStringLiteral("lookUpButton")), QStringLiteral("lookUpButton"));
        QVERIFY(controls()->confirming());
        // The run before this one left the runner stopped too: only a stop after this start counts.
        QSignalSpy progressed(runner(), &LookUpVibesRunner::progressChanged);
        QTest::keyClick(m_window, Qt::Key_Return);
        pump([&] { return !progressed.isEmpty() && runner()->state().kind == LookUpVibesRunner::State::Kind::stopped; },
             60000);
        settle();
        QCOMPARE(m_llm->requests().size(), asked); // nothing was sent
        const QString said = QStringLiteral("The next look-up would pass the monthly cap: $0.0002 of $1.00 left. "
                                            "Raise it in Settings \u203A Vibe Lookup.");
        QCOMPARE(review()->status().value(QStringLiteral("title")).toString(), QStringLiteral("Stopped"));
        QCOMPARE(review()->status().value(QStringLiteral("detail")).toString(), said);
        QQuickItem *detail = item(QStringLiteral("statusDetail"));
        QVERIFY(detail && detail->isVisible());
        QCOMPARE(detail->property("text").toString(), said);
        shoot(QStringLiteral("vibes-stopped-under-the-cap.png"));
    }

    // One high-confidence vibe waiting: Accept All High asks about "1 vibe" with "Add 1 Vibe".
    void acceptAllHighForOneVibe()
    {
        const QString id = review()->rows()->ids().value(0, m_model->tracks().cbegin().key());
        VibeLookupStore data = m_model->vibeStore()->data();
        data.songs.clear();
        VibeSongRecord record;
        VibeLookupRecord looked;
        looked.date = QDateTime::currentDateTimeUtc();
        looked.knows = VibeKnows::song;
        record.lookups.append(looked);
        const QList<TagDefinition> definitions = m_model->vibeDefinitions();
        VibeSuggestion high;
        high.name = definitions.at(0).name;
        high.confidence = VibeConfidence::high;
        high.reason = QStringLiteral("Bright and driving.");
        VibeSuggestion medium;
        medium.name = definitions.at(1).name;
        medium.confidence = VibeConfidence::medium;
        record.suggestions = {high, medium};
        data.songs.insert(id, record);
        m_model->vibeStore()->setData(data);
        clickSegment(QStringLiteral("waiting"));
        pump([&] { return review()->rows()->count() == 1; });
        settle();
        QQuickItem *acceptHigh = item(QStringLiteral("acceptAllHigh"));
        QVERIFY(acceptHigh);
        QCOMPARE(review()->highTitle(), QStringLiteral("Accept All High (1)…"));
        click(acceptHigh, QStringLiteral("acceptAllHigh"));
        QTRY_VERIFY(review()->confirmingHigh());
        QObject *dialog = m_window->findChild<QObject *>(QStringLiteral("highConfirmation"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Add 1 high-confidence vibe to 1 song?"));
        QQuickItem *confirm = popupItem(QStringLiteral("highConfirmation"), QStringLiteral("confirmationConfirm"));
        QVERIFY(confirm && confirm->isVisible());
        QCOMPARE(confirm->property("text").toString(), QStringLiteral("Add 1 Vibe"));
        shoot(QStringLiteral("vibes-accept-one-high.png"));
        click(popupItem(QStringLiteral("highConfirmation"), QStringLiteral("confirmationCancel")), QStringLiteral("cancel"));
        QTRY_VERIFY(!review()->confirmingHigh());
        QCOMPARE(m_model->vibeStore()->data().pendingSuggestions(id).size(), 2); // nothing written
    }

    // The only song with vibes waiting leaves the library (deleted in Music, the library read
    // again): Waiting reads 0 and its box says so under the rosette, not blank.
    void waitingEmptyOnceItsSongLeftTheLibrary()
    {
        clickSegment(QStringLiteral("waiting"));
        pump([&] { return review()->rows()->count() == 1; });
        const QString id = review()->rows()->ids().first();
        const qint64 databaseID = m_model->tracks().value(id).databaseID;
        QVERIFY(m_standIn->withModel([&](PlayerModel &p) { return p.deleteTrack(databaseID); }));
        run(m_model->loadLibrary());
        QVERIFY(!m_model->tracks().contains(id));
        QVERIFY(!m_model->vibeStore()->data().pendingSuggestions(id).isEmpty()); // still in the store
        pump([&] { return review()->segments().at(1).toMap().value(QStringLiteral("label")).toString()
                          == QStringLiteral("Waiting 0"); });
        QTRY_VERIFY(item(QStringLiteral("emptyState")) && item(QStringLiteral("emptyState"))->isVisible());
        QQuickItem *empty = item(QStringLiteral("emptyState"));
        QVERIFY(textShown(empty, QStringLiteral("No suggestions waiting")));
        QQuickItem *symbol = findQuickItem(empty, QStringLiteral("emptySymbol"));
        QVERIFY(symbol && symbol->isVisible());
        QQuickItem *glyph = findQuickItem(symbol, QStringLiteral("emptySymbolGlyph"));
        QVERIFY(glyph);
        QCOMPARE(glyph->property("text").toString(), QString(QChar(0xef76))); // the rosette, "verified"
        QCOMPARE(review()->rows()->count(), 0);
        shoot(QStringLiteral("vibes-waiting-empty.png"));
        // Drawn in the vibe windows' gradient, violet at its leading edge to pink at its
        // trailing one: the red of its ink grows from left to right.
        const QImage image = m_window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QRect area = symbol->mapRectToScene(QRectF(0, 0, symbol->width(), symbol->height())).toAlignedRect()
                               .intersected(image.rect());
        QVERIFY(!area.isEmpty());
        // The ink: strongly coloured pixels, blue well above green.
        QList<QPoint> ink;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 160 && c.blue() - c.green() > 90)
                    ink.append({x, y});
            }
        }
        QVERIFY2(ink.size() > 100, qPrintable(QString::number(ink.size())));
        int left = area.right();
        int right = area.left();
        for (const QPoint &p : std::as_const(ink)) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
        }
        const int quarter = std::max(1, (right - left) / 4);
        const auto meanRed = [&](int from, int to) {
            double sum = 0;
            int n = 0;
            for (const QPoint &p : std::as_const(ink)) {
                if (p.x() >= from && p.x() <= to) {
                    sum += image.pixelColor(p).red();
                    ++n;
                }
            }
            return n ? sum / n : 0.0;
        };
        const double leading = meanRed(left, left + quarter);
        const double trailing = meanRed(right - quarter, right);
        QVERIFY2(trailing - leading > 30, qPrintable(QStringLiteral("red %1 at the leading edge, %2 at the trailing one")
                                                         .arg(leading).arg(trailing)));
    }

    // Accept All High, then Escape while the save shows "Saving 0 of 3…": the save goes on,
    // Music refuses the last song (its Comments hold an unfinished tag block), and the
    // failure is told in the main window's lasting notices. The window opened again
    // shows no alert of it; the notice stays until it is closed.
    void aSaveGoesOnAfterEscapeAndItsFailureIsTold()
    {
        const QString title = QStringLiteral("Look Up Vibes couldn't add vibes to 1 song");
        const auto notice = [&]() -> std::optional<AppStatus> {
            for (const AppStatus &shown : m_model->notices()) {
                if (shown.title == title)
                    return shown;
            }
            return std::nullopt;
        };
        QStringList songs;
        const QList<QString> keys = m_model->tracks().keys();
        for (auto id = keys.crbegin(); id != keys.crend() && songs.size() < 3; ++id) {
            const Track &song = m_model->tracks().value(*id);
            if (song.isEnabled && song.isPlayable && m_model->vibeKeys(*id).isEmpty()
                && !TagBlock::parse(song.comment).entries.size())
                songs.append(*id);
        }
        QCOMPARE(songs.size(), 3);
        const QList<TagDefinition> definitions = m_model->vibeDefinitions();
        VibeLookupStore data = VibeLookupStore::make(QDateTime::currentDateTimeUtc());
        for (qsizetype i = 0; i < songs.size(); ++i) {
            VibeSongRecord record;
            VibeLookupRecord looked;
            looked.date = QDateTime::currentDateTimeUtc().addSecs(-i);
            looked.knows = VibeKnows::song;
            record.lookups.append(looked);
            VibeSuggestion high;
            high.name = definitions.at(i).name;
            high.confidence = VibeConfidence::high;
            record.suggestions = {high};
            data.songs.insert(songs.at(i), record);
        }
        m_model->vibeStore()->setData(data);
        const QString refused = songs.last();
        const qint64 databaseID = m_model->tracks().value(refused).databaseID;
        m_standIn->withModel([&](PlayerModel &m) { m.track(databaseID)->comment = QStringLiteral("Live [tags: +Chill;"); });
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        clickSegment(QStringLiteral("waiting"));
        pump([&] { return review()->rows()->count() == 3; });
        settle();
        {
            MusicBusy busy(*m_standIn); // the save waits at its first write
            click(item(QStringLiteral("acceptAllHigh")), QStringLiteral("acceptAllHigh"));
            QTRY_VERIFY(review()->confirmingHigh());
            QObject *dialog = m_window->findChild<QObject *>(QStringLiteral("highConfirmation"));
            QVERIFY(dialog);
            QTRY_VERIFY(dialog->property("opened").toBool());
            click(popupItem(QStringLiteral("highConfirmation"), QStringLiteral("confirmationConfirm")), QStringLiteral("confirm"));
            QTRY_VERIFY(review()->saving());
            QTRY_COMPARE(review()->status().value(QStringLiteral("title")).toString(), QStringLiteral("Saving 0 of 3\u2026"));
            m_window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(m_window));
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY(!m_window->isVisible());
        }
        pump([&] { return review()->savingDone(); });
        QVERIFY(commentHas(songs.at(0), definitions.at(0).name));
        QVERIFY(commentHas(songs.at(1), definitions.at(1).name));
        QVERIFY(!commentHas(refused, definitions.at(2).name));
        const std::optional<AppStatus> told = notice();
        QVERIFY(told);
        QCOMPARE(told->kind, AppStatus::Kind::error);
        QVERIFY2(told->detail.value_or(QString()).startsWith(QStringLiteral("\u201C") + m_model->tracks().value(refused).title
                                                                + QStringLiteral("\u201D: This song's Comments has an unfinished")),
                 qPrintable(told->detail.value_or(QString())));

        QVERIFY(Scenes::shared().open(QStringLiteral("vibes")));
        m_window = qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("vibes")));
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        settle();
        QVERIFY(review()->writeError().isEmpty());
        QQuickItem *ok = popupItem(QStringLiteral("writeErrorAlert"), QStringLiteral("confirmationConfirm"));
        QVERIFY(!ok || !ok->isVisible());
        QCOMPARE(notice()->id, told->id);
        shoot(QStringLiteral("vibes-reopened-after-a-failed-save.png"));
        m_model->dismissNotice(told->id.toString(QUuid::WithoutBraces));
        QVERIFY(!notice());
    }

    // A control under a resting pointer stays where it is while its bar changes: the credit
    // pill in the title bar as the balance is entered (the pill narrows), Select All in the
    // footer as it ticks the list (it becomes Select None and Accept Selected counts the
    // songs), and Look Up as the run it starts swaps it for Stop. A second click on the
    // same spot acts on the same control; once the pointer moves on, the bar takes its new
    // layout.
    void restingPointerKeepsTheControl_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::newRow("title bar: the balance is entered") << QStringLiteral("balance");
        QTest::newRow("footer: Select All ticks the list") << QStringLiteral("selectAll");
        QTest::newRow("choice card: a run starts") << QStringLiteral("run");
    }
    void restingPointerKeepsTheControl()
    {
        QFETCH(QString, bar);
        const auto restore = qScopeGuard([&] {
            m_model->vibeStore()->setBalance(std::nullopt);
            m_llm->setReplyDelayMs(0);
            if (runner()->state().kind == LookUpVibesRunner::State::Kind::running) {
                if (!runner()->cancelled())
                    controls()->stop();
                pump([&] { return runner()->state().kind != LookUpVibesRunner::State::Kind::running; }, 60000);
            }
            review()->setShow(QStringLiteral("run"));
            settle(); // the window drawn as it was before the next case
        });
        QList<Track> taken;
        QHash<QString, QString> oldPill;
        tenSongsWithOldPills(taken, oldPill);
        if (QTest::currentTestFailed())
            return;
        // The pointer away over the left margin, the bars free to follow.
        QTest::mouseMove(m_window, QPoint(8, m_window->height() / 2));
        settle(); // the pointer at rest there, as a hand leaves it

        QQuickItem *control = nullptr;
        QPoint at;
        std::function<void()> change;
        QString next;
        std::function<bool()> secondDone;
        std::function<bool()> relaidOut;
        if (bar == QStringLiteral("balance")) {
            m_model->vibeStore()->setBalance(std::nullopt);
            QTRY_COMPARE(item(QStringLiteral("pillBalance"))->property("text").toString(), QStringLiteral("Balance not entered"));
            control = item(QStringLiteral("balancePill"));
            QVERIFY(waitAtRest(control));
            // Near its leading edge, where a narrower pill would no longer be.
            at = sceneBox(control).toRect().topLeft() + QPoint(8, int(control->height() / 2));
            change = [&] { m_model->vibeStore()->setBalance(5.0); };
            next = QStringLiteral("balancePill");
            secondDone = [&] {
                QObject *popover = m_window->findChild<QObject *>(QStringLiteral("balancePopover"));
                return popover && popover->property("opened").toBool();
            };
            relaidOut = [&] { return qAbs(item(QStringLiteral("balancePill"))->width() - item(QStringLiteral("balancePill"))->implicitWidth()) < 1; };
        } else if (bar == QStringLiteral("selectAll")) {
            review()->setShow(QStringLiteral("waiting"));
            pump([&] { return review()->selectable().size() >= 10; });
            QTRY_VERIFY((control = item(QStringLiteral("selectAll"))));
            QTRY_COMPARE(control->property("text").toString(), QStringLiteral("Select All"));
            QVERIFY(waitAtRest(control));
            at = centreOf(control);
            const qsizetype all = review()->selectable().size();
            change = [&, all] {
                QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
                QTRY_COMPARE(review()->selected().size(), all);
            };
            next = QStringLiteral("selectAll");
            secondDone = [&] { return review()->selected().isEmpty(); };
            relaidOut = [&] { return qAbs(item(QStringLiteral("selectAll"))->width() - item(QStringLiteral("selectAll"))->implicitWidth()) < 1; };
        } else {
            // Each answer takes a while, so the run is under way when the button swaps.
            m_llm->setReplyDelayMs(5000);
            control = item(QStringLiteral("lookUpButton"));
            // Near its leading edge, where the narrower Stop would not be.
            at = sceneBox(control).toRect().topLeft() + QPoint(10, int(control->height() / 2));
            change = [&] {
                QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
                QTRY_VERIFY(controls()->confirming());
                QTest::keyClick(m_window, Qt::Key_Return);
                pump([&] { return runner()->state().kind == LookUpVibesRunner::State::Kind::running; });
            };
            next = QStringLiteral("stopButton");
            secondDone = [&] { return runner()->cancelled(); };
            relaidOut = [&] { return qAbs(item(QStringLiteral("stopButton"))->width() - item(QStringLiteral("stopButton"))->implicitWidth()) < 1; };
        }
        QVERIFY(control && control->isVisible() && control->isEnabled());

        // The pointer comes to rest on the control, as a hand brings it there.
        QTest::mouseMove(m_window, at - QPoint(12, 0));
        settle(100);
        QTest::mouseMove(m_window, at);
        settle();
        const QRectF before = sceneBox(control);
        change();
        QQuickItem *now = nullptr;
        QTRY_VERIFY((now = item(next)) && now->isVisible());
        // A move of the control under the resting pointer that should not come has its chance to.
        settle(600);
        const QRectF after = sceneBox(now);
        QVERIFY2(qAbs(after.left() - before.left()) < 1 && qAbs(after.right() - before.right()) < 1
                     && qAbs(after.center().y() - before.center().y()) < 1,
                 qPrintable(bar + QStringLiteral(": %1..%2 → %3..%4").arg(before.left()).arg(before.right()).arg(after.left()).arg(after.right())));
        const QImage held = m_window->grabWindow();
        QVERIFY(held.save(m_shots.filePath(QStringLiteral("vibes-resting-") + bar + QStringLiteral(".png"))));
        // The second click lands on the same control.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
        QTRY_VERIFY2(secondDone(), qPrintable(bar));
        if (bar == QStringLiteral("balance")) {
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY(!secondDone());
        }
        // The pointer moves on: the bar takes its new layout, the pill whole.
        QTest::mouseMove(m_window, at + QPoint(0, 10));
        QTRY_VERIFY2(relaidOut(), qPrintable(bar));
        QTest::mouseMove(m_window, QPoint(8, m_window->height() / 2));
        QTRY_VERIFY(shownWhole(item(QStringLiteral("balancePill"))));
        const QImage moved = m_window->grabWindow();
        QVERIFY(moved.save(m_shots.filePath(QStringLiteral("vibes-moved-on-") + bar + QStringLiteral(".png"))));
    }

private:
    VirtualClock m_clock;
    QDir m_shots;
    QElapsedTimer m_wheelClock;
    std::unique_ptr<WebStandIn> m_web;
    LlmModule *m_llm = nullptr;
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<MusicStandIn> m_standIn;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<StoredKeys> m_keys;
    std::unique_ptr<ClaudeStripView> m_strip;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

QTEST_MAIN(TestVibesWindow)
#include "tst_vibeswindow.moc"
