#pragma once

// What the Guru window test programs share: the app model on the Music stand-in with the
// web stand-in's catalogue (GuruViewFixture), the main window and the Discover window
// under Xvfb with OpenGL, and the hand that drives them: clicks where a person's pointer
// would rest, the views let draw in real time, and the model's clock moved on only while
// nothing is out. Screenshots go to $SCREENSHOT_DIR; any QML warning fails a test.

#include "guruviewfixture.h"

#include "../qmlwarnings.h"
#include "../quickitems.h"

#include "scenes.h"
#include "secretstore.h"
#include "webclient.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

namespace GuruWindowParts {

using namespace Qt::StringLiterals;

// A cover for the playing song: a gradient, so the seed tile and the backdrop show it.
inline QByteArray coverBytes()
{
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 300);
    gradient.setColorAt(0, QColor(236, 112, 52));
    gradient.setColorAt(1, QColor(40, 90, 200));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A catalogue that takes the connection and never answers, as a stopped server does.
class SilentServer : public QTcpServer
{
public:
    SilentServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this); // held open, never read
                ++connections;
            }
        });
        listen(QHostAddress::LocalHost);
    }
    int connections = 0;
    [[nodiscard]] QUrl base() const { return QUrl(QString(u"http://127.0.0.1:"_s + QString::number(serverPort()) + u'/')); }
};

// An address where nothing listens: the connection is refused.
inline QUrl downBase()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QString(u"http://127.0.0.1:"_s + QString::number(port) + u'/'));
}

inline QString randomToken() { return QString::number(QRandomGenerator::system()->generate64(), 16); }

// Music that does not answer the removal: its first script waits until the test lets the
// time-out come; every other script goes to the player.
class SilentRemoval : public ScriptHost
{
public:
    explicit SilentRemoval(std::shared_ptr<ScriptHost> player) : m_player(std::move(player)) {}
    QSemaphore timeOut;
    std::atomic<int> held{0};
    ScriptResult runScript(const QString &source) override
    {
        if (source.contains(u"library playlist 1 of source 1 whose persistent ID is (pid as text)"_s) && held++ == 0) {
            timeOut.acquire();
            return std::unexpected(ScriptError{-1712, u"AppleEvent timed out."_s});
        }
        return m_player->runScript(source);
    }

private:
    std::shared_ptr<ScriptHost> m_player;
};

} // namespace GuruWindowParts

// The base of each Guru window test program: its slots call setUpWindows() from
// initTestCase() and tearDownWindows() from cleanupTestCase().
class GuruWindowTest : public QObject
{
protected:
    QQuickItem *item(QQuickWindow *window, const QString &name) const { return findQuickItem(window->contentItem(), name); }
    QQuickItem *item(const QString &name) const { return item(m_window, name); }
    // Whether the item of that name exists and is shown.
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Every item of that name in the Discover window that is drawn: it and all above it visible.
    QList<QQuickItem *> visibleItems(const QString &name) const { return visibleItems(m_window, name); }
    static QList<QQuickItem *> visibleItems(QQuickWindow *window, const QString &name)
    {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (!at->isVisible())
                return;
            if (at->objectName() == name)
                found.append(at);
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return found;
    }
    static QPoint centreOf(QQuickItem *target)
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    static QRectF sceneRect(QQuickItem *target)
    {
        return target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    }
    void click(QQuickWindow *window, const QString &name)
    {
        QQuickItem *target = nullptr;
        // A control that is still coming in (a sheet sliding up, a button enabled once the
        // model has answered) is waited for, as a person waits before clicking it.
        QVERIFY2(settleUntil([&] {
                     target = item(window, name);
                     return target && target->isVisible() && target->isEnabled();
                 }),
                 qPrintable(name));
        // The main window keeps what lies under a resting pointer in place: the pointer rests
        // on the control first, and the click goes where the control then is.
        QTest::mouseMove(window, centreOf(target));
        settle(150);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(target));
        settle(150);
    }
    void click(const QString &name) { click(m_window, name); }

    // Lets what is due in the model run without moving its clock: queued events, replies of
    // scripts, the engine's chain. Unlike the harness's own settle it does not wait for the
    // event queue to run dry: with Qt Quick's basic render loop on a software rasteriser a
    // frame takes longer than the few milliseconds between a window's update requests, so
    // while anything on screen moves (the busy capsule's spinner, a fade) there is always a
    // frame due, and time in the model would never move on. A round ends once nothing is
    // due or after `limitMs`, scripts still out included; pump() moves the clock only while
    // none is out.
    void runDue(int limitMs = 150)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < limitMs) {
            bool busy = false;
            while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) {
                busy = true;
                if (timer.elapsed() >= limitMs)
                    return;
            }
            if (AppleScriptRunner::shared().inFlight() > 0) {
                busy = true;
                QThread::usleep(50); // a script runs on the worker; its reply comes as an event
            }
            if (!busy)
                return;
        }
    }
    // Lets the views draw and the model run, in real time, without moving the model's clock.
    void settle(int ms = 300)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            runDue(std::max<int>(20, ms - int(timer.elapsed())));
            QTest::qWait(10);
        }
    }
    // Lets the views draw in real time until `done` holds (hover fades and the like).
    bool settleUntil(const std::function<bool()> &done, int limitMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limitMs)
            settle(20);
        return done();
    }
    // The app's window of that scene, when it is open.
    static QQuickWindow *scene(const QString &id) { return qobject_cast<QQuickWindow *>(Scenes::shared().window(id)); }
    // Brings the window to the front with the keyboard focus.
    bool activate(QQuickWindow *window)
    {
        window->requestActivate();
        return settleUntil([window] { return QGuiApplication::focusWindow() == window; });
    }
    // Opens the scene as its command does and brings it to the front; "main" is the main
    // window. Null when it did not come up.
    QQuickWindow *openScene(const QString &id)
    {
        if (id == "main"_L1)
            return activate(m_main) ? m_main : nullptr;
        if (id == "guruDiscover"_L1)
            Scenes::shared().commands()->trigger(id); // as Ctrl+G: the playing song is the seed
        else if (!Scenes::shared().open(id))
            return nullptr;
        QQuickWindow *window = nullptr;
        if (!settleUntil([&] { return (window = scene(id)) && window->isVisible(); }) || !QTest::qWaitForWindowExposed(window)
            || !activate(window))
            return nullptr;
        settle(300); // the window seen a moment before a hand acts on it
        return window;
    }
    // Moves the model's clock on until `done`; the views draw meanwhile. The clock stands
    // still while a request of the stand-in's catalogue or a script is out, and while
    // `busyOut` holds (a request of another catalogue that must not time out).
    bool pump(const std::function<bool()> &done, int limitMs = 90000, const std::function<bool()> &busyOut = {})
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limitMs) {
            runDue();
            QTest::qWait(5);
            if (done())
                break;
            if (m_f->catalog->requestsInFlight() == 0 && AppleScriptRunner::shared().inFlight() == 0
                && (!busyOut || !busyOut()))
                m_f->h.clock.advanceToNextSleeper();
        }
        return done();
    }
    // Runs a model task to its end with the windows drawing, as pump() moves the clock.
    template<class T>
    T runTask(QCoro::Task<T> task)
    {
        std::optional<T> result;
        bool failed = false;
        auto body = [](QCoro::Task<T> t, std::optional<T> &out, bool &error) -> QCoro::Task<> {
            try {
                out = co_await std::move(t);
            } catch (...) {
                error = true;
            }
        };
        QCoro::Task<> running = body(std::move(task), result, failed);
        if (!pump([&] { return result.has_value() || failed; }) || failed)
            qFatal("a model task failed or never ended");
        return *result;
    }
    void runTask(QCoro::Task<> task)
    {
        bool ended = false;
        bool failed = false;
        auto body = [](QCoro::Task<> t, bool &end, bool &error) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                error = true;
            }
            end = true;
        };
        QCoro::Task<> running = body(std::move(task), ended, failed);
        if (!pump([&] { return ended; }) || failed)
            qFatal("a model task failed or never ended");
    }
    // The harness's player commands, with what follows let run as runDue() does.
    void inPlayer(const std::function<void(PlayerModel &)> &command)
    {
        m_f->h.standIn->withModel(command);
        runDue();
    }
    // Plays library song `index` from the library playlist, from its start.
    void playSong(int index)
    {
        inPlayer([index](PlayerModel &player) {
            const int slot = player.librarySlotsWithPersistentID(ModelHarness::idOf(index)).value(0, -1);
            player.playPlaylist(player.libraryPlaylistID(), player.trackAtSlot(slot).databaseID);
            player.setPlayerPosition(0);
        });
    }
    void shoot(const QString &file, QPoint pointer = {})
    {
        QTest::mouseMove(m_window, pointer.isNull() ? QPoint(m_window->width() / 2, 70) : pointer);
        settle(500);
        QVERIFY(saveScreenshot(m_window, m_shots, file));
    }
    // Resizes the Discover window and waits until its content has taken the new size.
    void resizeWindow(int width, int height)
    {
        m_window->resize(width, height);
        QVERIFY(settleUntil([&] {
            return m_window->width() == width && m_window->height() == height
                && qRound(m_window->contentItem()->width()) == width;
        }));
        settle(400); // the layout's own animations
    }
    GuruDiscoverView *view() const { return m_window->findChild<GuruDiscoverView *>(); }
    GuruDiscover &engine() const { return m_f->engine(); }
    QStringList listIDs() const
    {
        QStringList ids;
        for (const DiscoverCandidate &c : engine().list())
            ids << c.song.id;
        return ids;
    }
    PlayerState musicState() const
    {
        return m_f->h.standIn->withModel([](PlayerModel &player) { return player.playerState(); });
    }
    // Makes the engine's catalogue one at `base`, with the request time-out given; with no
    // tokens it is not allowed to ask.
    void useCatalogue(const QUrl &base, bool withTokens, int timeoutMs = 60'000)
    {
        m_other = std::make_unique<AppleMusicCatalog>(base, nullptr, &m_f->h.clock);
        if (withTokens)
            m_other->setTokens(AppleMusicCatalog::Tokens{u"d"_s, u"u"_s});
        m_other->findChild<WebClient *>()->setTimeoutMs(timeoutMs);
        AppleMusicCatalog::setShared(m_other.get());
    }
    void useStandInCatalogue()
    {
        AppleMusicCatalog::setShared(m_f->catalog.get());
        AppleMusicAccess::shared().apply(true, false); // whatever a failed check left
    }
    void openWindow()
    {
        click(m_main, u"guruStar"_s);
        QVERIFY(pump([] { return Scenes::shared().window(u"guruDiscover"_s) != nullptr; }, 15000));
        m_window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"guruDiscover"_s));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        resizeWindow(1180, 860);
    }
    // A discovery for the seed on show, its cards drawn.
    void discoverAndShow()
    {
        click(u"discoverButton"_s);
        QVERIFY2(pump([&] { return !engine().isWorking(); }), qPrintable(engine().statusText()));
        QVERIFY2(!engine().list().isEmpty(), qPrintable(engine().statusText()));
        QVERIFY(settleUntil([&] { return item(u"card:"_s + engine().list().first().song.id) != nullptr; }));
    }

    // The model with its library, the main window playing song 5 (with a cover), and the
    // Discover window's component ready; the keyring entries under the program's own suffix.
    void setUpWindows(const char *keyringSuffix)
    {
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        qputenv(SecretStore::suffixVariable, keyringSuffix);
        QmlWarnings::install();
        m_f = std::make_unique<GuruViewFixture>(GuruViewFixture::variedSongs(144));
        // The welcome sheet shows only where a test asks for it (the harness's settings are new).
        m_f->h.model->setShowingWelcome(false);
        AppleMusicAccess::shared().apply(true, false);
        QSettings().setValue(u"guruInfoPane"_s, false);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        Scenes::shared().setUp(m_engine.get(), m_f->h.model.get());
        QVERIFY(Scenes::has(u"guruDiscover"_s));
        m_main = loadMainWindow(*m_engine, m_f->h.model.get());
        QVERIFY(m_main);
        const QString drawing = drawsAsTheAppDoes(m_main);
        QVERIFY2(drawing.isEmpty(), qPrintable(drawing));
        QQmlComponent window(m_engine.get(), QUrl(u"qrc:/Tavorin/Ui/guru/GuruDiscoverWindow.qml"_s));
        QVERIFY2(window.isReady(), qPrintable(window.errorString()));
        QVERIFY(m_main);
        playSong(5);
        const QString playing = ModelHarness::idOf(5);
        inPlayer([&playing](PlayerModel &player) { player.libraryTrack(playing)->artworks = {GuruWindowParts::coverBytes()}; });
        runTask(m_f->h.model->start());
        QVERIFY(m_f->h.model->nowPlaying().has_value());
        QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text()));
    }
    void tearDownWindows()
    {
        if (QWindow *w = Scenes::shared().window(u"guruDiscover"_s))
            w->close();
        Scenes::shared().setUp(nullptr, nullptr);
        m_engine.reset();
        AppleMusicCatalog::setShared(nullptr);
        m_other.reset();
        m_f.reset();
    }

    QDir m_shots;
    std::unique_ptr<GuruViewFixture> m_f;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_main = nullptr;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<AppleMusicCatalog> m_other;
};
