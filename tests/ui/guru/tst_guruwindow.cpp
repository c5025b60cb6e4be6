// The Guru Discover window on the app model with the Music stand-in and the catalogue of
// the web stand-in, under Xvfb with OpenGL, driven by mouse and keys: opened from the
// column's Guru button with the playing song as the seed, a discovery that fills the
// cards, a preview that plays on the sound server while the player pauses and resumes, a
// drag that reorders, the breakdown, the list, Save as Playlist with the Music setting
// warning, the library additions notice and removal, Play & Close, nothing found and a
// narrow window; the catalogue silent, down or not allowed, and the demo's tokens taken
// from the keyring; the first size, a failed Play told here, names from the catalogue
// on one line, and the jewel's glint. Screenshots go to $SCREENSHOT_DIR; any QML warning fails.
#include "guruviewfixture.h"

#include "../qmlwarnings.h"
#include "../quickitems.h"

#include "demotokens.h"
#include "featureusage.h"
#include "preferences.h"
#include "guru/previewplayer.h"
#include "keyedlistmodel.h"
#include "scenes.h"
#include "secretstore.h"
#include "webclient.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// A cover for the playing song: a gradient, so the seed tile and the backdrop show it.
QByteArray coverBytes()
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
QUrl downBase()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QString(u"http://127.0.0.1:"_s + QString::number(port) + u'/'));
}

QString randomToken() { return QString::number(QRandomGenerator::system()->generate64(), 16); }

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

} // namespace

class TestGuruWindow : public QObject
{
    Q_OBJECT

private:
    QQuickItem *item(QQuickWindow *window, const QString &name) const { return findQuickItem(window->contentItem(), name); }
    QQuickItem *item(const QString &name) const { return item(m_window, name); }
    static QPoint centreOf(QQuickItem *target)
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    void click(QQuickWindow *window, const QString &name)
    {
        QQuickItem *target = item(window, name);
        QVERIFY2(target && target->isVisible() && target->isEnabled(), qPrintable(name));
        // The main window keeps what lies under a resting pointer in place: the pointer rests
        // on the control first, and the click goes where the control then is.
        QTest::mouseMove(window, centreOf(target));
        settle(150);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(target));
        settle(150);
    }
    void click(const QString &name) { click(m_window, name); }
    // Lets the views draw and the model run, in real time, without moving the model's clock.
    void settle(int ms = 300)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            m_f->h.settle();
            QTest::qWait(10);
        }
    }
    // Lets the views draw in real time until `done` holds (hover fades and the like).
    bool settleUntil(const std::function<bool()> &done, int limitMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limitMs)
            settle(20);
        return done();
    }
    // Moves the model's clock on until `done`; the views draw meanwhile.
    bool pump(const std::function<bool()> &done, int limitMs = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limitMs) {
            m_f->h.settle();
            QTest::qWait(5);
            if (done())
                break;
            if (m_f->catalog->requestsInFlight() == 0 && AppleScriptRunner::shared().inFlight() == 0)
                m_f->h.clock.advanceToNextSleeper();
        }
        return done();
    }
    void shoot(const QString &file, QPoint pointer = {})
    {
        QTest::mouseMove(m_window, pointer.isNull() ? QPoint(m_window->width() / 2, 70) : pointer);
        settle(500);
        QVERIFY(saveScreenshot(m_window, m_shots, file));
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
        QVERIFY(pump([] { return Scenes::shared().window(u"guruDiscover"_s) != nullptr; }, 5000));
        m_window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"guruDiscover"_s));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->resize(1180, 860);
        settle(600);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        qputenv(SecretStore::suffixVariable, "-guruwindow");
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
        QQmlComponent window(m_engine.get(), QUrl(u"qrc:/Tavorin/Ui/guru/GuruDiscoverWindow.qml"_s));
        QVERIFY2(window.isReady(), qPrintable(window.errorString()));
        QVERIFY(m_main);
        m_f->h.play(5);
        const QString playing = ModelHarness::idOf(5);
        m_f->h.inPlayer([&playing](PlayerModel &player) { player.libraryTrack(playing)->artworks = {coverBytes()}; });
        m_f->h.run(m_f->h.model->start());
        QVERIFY(m_f->h.model->nowPlaying().has_value());
        QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text()));
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase()
    {
        for (const QString &id : {u"guruDiscover"_s})
            if (QWindow *w = Scenes::shared().window(id))
                w->close();
        Scenes::shared().setUp(nullptr, nullptr);
        m_engine.reset();
        m_f.reset();
    }

    // The window first opens at its own default size, before any frame of it is kept.
    void opensAtItsFirstSize()
    {
        click(m_main, u"guruStar"_s);
        QVERIFY(pump([] { return Scenes::shared().window(u"guruDiscover"_s) != nullptr; }, 5000));
        auto *window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"guruDiscover"_s));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        m_window = window;
        settle(600);
        QCOMPARE(window->size(), QSize(1240, 780));
        shoot(u"guru-first-size.png"_s);
    }

    // The column's Guru button opens the window with the playing song as the only seed.
    void openFromTheColumn()
    {
        openWindow();
        const QString playing = m_f->h.model->nowPlaying()->id;
        QCOMPARE(engine().seeds().size(), 1);
        QCOMPARE(engine().seeds().first().trackID, std::optional(playing));
        QCOMPARE(view()->resultsState(), u"intro"_s);
        QVERIFY(!item(u"discoverFromPlaying"_s)->isVisible()); // the playing song already leads
        QCOMPARE(view()->headline(), u"More like "_s + m_f->h.model->nowPlaying()->title);
        // Before any search, the seed tile and the backdrop show the library's artwork.
        QVERIFY(pump([&] { return !view()->seedImage().isEmpty(); }, 10000));
        for (const QString &name : {u"seedArt"_s, u"backdropArt"_s})
            QVERIFY2(settleUntil([&] { return item(name)->property("status").toInt() == 1; }), qPrintable(name)); // Ready
        QVERIFY(!item(u"seedPlaceholder"_s)->isVisible());
        shoot(u"guru-intro.png"_s);
    }

    // A catalogue that is silent, down or not allowed: the search ends within one request
    // time-out and the results area says what happened and what to do, not that the seed
    // has no songs like it.
    void serviceTrouble_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("troubleCode"); // GuruDiscover::Trouble
        QTest::newRow("stopped") << u"stopped"_s << int(GuruDiscover::Trouble::timeout);
        QTest::newRow("down") << u"down"_s << int(GuruDiscover::Trouble::unreachable);
        QTest::newRow("not allowed") << u"notAllowed"_s << int(GuruDiscover::Trouble::notAllowed);
    }
    void serviceTrouble()
    {
        QFETCH(QString, how);
        QFETCH(int, troubleCode);
        const auto trouble = GuruDiscover::Trouble(troubleCode);
        constexpr int timeoutMs = 1500;
        SilentServer silent;
        useCatalogue(how == u"stopped" ? silent.base() : downBase(), how != u"notAllowed", timeoutMs);
        QVERIFY(engine().list().isEmpty());
        QElapsedTimer timer;
        timer.start();
        click(u"discoverButton"_s);
        QVERIFY(pump([&] { return !engine().isWorking(); }, 30000));
        // One time-out, not one per look-up: the Last.fm suggestions are not each looked
        // up in a catalogue that did not answer.
        QVERIFY2(timer.elapsed() < 20'000, qPrintable(QString::number(timer.elapsed())));
        if (how == u"stopped")
            QVERIFY2(silent.connections <= 2, qPrintable(QString::number(silent.connections)));
        settle(500);
        QCOMPARE(view()->resultsState(), u"nothingFound"_s);
        QCOMPARE(item(u"messageTitle"_s)->property("text").toString(), GuruDiscover::troubleTitle(trouble));
        QCOMPARE(item(u"messageStatus"_s)->property("text").toString(), GuruDiscover::troubleAdvice(trouble));
        QVERIFY(item(u"nothingFound"_s)->isVisible());
        shoot(u"guru-trouble-"_s + how + u".png"_s);
        useStandInCatalogue();
        engine().reset();
        QCOMPARE(view()->resultsState(), u"intro"_s);
    }

    // The demo's start: the stand-in's own tokens, handed over in a file, reach the keyring
    // entries the catalogue reads, and a discovery with them finds songs.
    void demoTokensDiscover()
    {
        const QString developer = randomToken();
        const QString user = randomToken();
        m_f->module->setAcceptedTokens(developer, user);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"tokens"_s);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QString(developer + u'\n' + user + u'\n').toLatin1());
        }
        SecretStore secrets;
        QVERIFY(QCoro::waitFor(DemoTokens::take(secrets, path)));
        QVERIFY(!QFile::exists(path));
        // A catalogue that knows no tokens but the keyring's.
        AppleMusicCatalog keyring(ServiceEndpoints::forStandIn(m_f->web.baseUrl()).catalog(), &secrets, &m_f->h.clock);
        AppleMusicCatalog::setShared(&keyring);
        click(u"discoverButton"_s);
        QVERIFY(pump([&] { return !engine().isWorking() && keyring.requestsInFlight() == 0; }));
        QVERIFY2(!engine().list().isEmpty(), qPrintable(engine().statusText()));
        QVERIFY(!engine().trouble());
        useStandInCatalogue();
        m_f->module->setAcceptedTokens({}, {});
        engine().reset();
    }

    // Return starts the discovery; the working state shows until the cards arrive.
    void discoverFillsCards()
    {
        m_f->module->setReplyDelayMs(1500); // long enough to see the search at work
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(engine().isWorking());
        settle(300);
        QCOMPARE(view()->resultsState(), u"working"_s);
        QVERIFY(item(u"working"_s)->isVisible());
        shoot(u"guru-working.png"_s);
        m_f->module->setReplyDelayMs(0);
        QVERIFY2(pump([&] { return !engine().isWorking(); }), qPrintable(engine().statusText()));
        QVERIFY2(!engine().list().isEmpty(), qPrintable(engine().statusText()));
        settle(1200);
        QCOMPARE(view()->resultsState(), u"list"_s);
        QVERIFY(item(u"card:"_s + engine().list().first().song.id));
        QCOMPARE(view()->discoverTitle(), u"Search Further"_s);
        shoot(u"guru-grid.png"_s);
    }

    // A card's preview plays on the sound server; the player pauses, and resumes after.
    void previewPlays()
    {
        QCOMPARE(musicState(), PlayerState::Playing);
        // A song found only in the library has no clip; the first card with one is played.
        const auto &found = engine().list();
        const auto withClip = std::ranges::find_if(found, [](const DiscoverCandidate &c) { return c.song.previewURL.has_value(); });
        QVERIFY(withClip != found.end());
        const QString id = withClip->song.id;
        QQuickItem *card = item(u"card:"_s + id);
        QVERIFY(card);
        QQuickItem *button = findQuickItem(card, u"preview"_s);
        QVERIFY(button);
        // The pointer comes to rest on the card as a hand's would, with small moves, until the
        // card shows its hover controls (the grid may still be settling under a busy machine).
        int nudge = 0;
        QVERIFY(settleUntil([&] {
            QTest::mouseMove(m_window, centreOf(card) + QPoint(nudge++ % 2, 0));
            return button->isVisible();
        }));
        settle(150);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(button));
        PreviewPlayer *preview = view()->preview();
        QVERIFY(pump([&] { return preview->playingID() == id; }, 10000));
        QCOMPARE(musicState(), PlayerState::Paused);
        QElapsedTimer timer;
        timer.start();
        while (!(preview->playbackState() == u"playing"_s && preview->position() > 500) && timer.elapsed() < 15000)
            settle(100);
        QVERIFY2(preview->position() > 500, qPrintable(preview->playbackState()));
        shoot(u"guru-preview.png"_s, centreOf(card));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(button));
        QVERIFY(pump([&] { return musicState() == PlayerState::Playing; }, 10000));
        QCOMPARE(preview->playingID(), QString());
    }

    // Dragging the first card onto the third moves it there.
    void dragReorders()
    {
        const QStringList before = listIDs();
        QVERIFY(before.size() >= 3);
        QQuickItem *first = item(u"card:"_s + before.at(0));
        QQuickItem *third = item(u"card:"_s + before.at(2));
        const QPoint from = centreOf(first);
        const QPoint to = centreOf(third);
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 30; ++step) {
            QTest::mouseMove(m_window, from + (to - from) * step / 30);
            QTest::qWait(15);
        }
        QCOMPARE(view()->draggingID(), before.at(0));
        QVERIFY(item(u"dragPreview"_s)->isVisible());
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, to);
        settle(600);
        QCOMPARE(view()->draggingID(), QString());
        QCOMPARE(listIDs().mid(0, 3), (QStringList{before.at(1), before.at(2), before.at(0)}));
    }

    // A right-click on a card opens the song's actions, each with its icon; Escape closes it.
    void songMenuHasIcons()
    {
        QQuickItem *card = item(u"card:"_s + listIDs().at(1));
        QVERIFY(card);
        QTest::mouseMove(m_window, centreOf(card));
        settle(150);
        QTest::mouseClick(m_window, Qt::RightButton, {}, centreOf(card));
        QQuickItem *playNext = nullptr;
        QVERIFY(settleUntil([&] { return (playNext = item(u"action:playNext"_s)) && playNext->isVisible(); }));
        for (const QString &action : {u"playNext"_s, u"discoverFromThis"_s, u"pin"_s, u"remove"_s}) {
            QQuickItem *entry = item(u"action:"_s + action);
            QVERIFY2(entry, qPrintable(action));
            QQuickItem *icon = findQuickItem(entry, u"menuIcon"_s);
            // A glyph, or one drawn as its outline.
            QVERIFY2(icon && icon->isVisible()
                         && (!icon->property("text").toString().isEmpty() || icon->property("outlined").toBool()),
                     qPrintable(action));
        }
        shoot(u"guru-song-menu.png"_s, centreOf(playNext));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(settleUntil([&] { return !item(u"action:playNext"_s) || !item(u"action:playNext"_s)->isVisible(); }));
        QVERIFY(m_window->isVisible()); // Escape closed the menu, not the window
    }

    void breakdownAndList()
    {
        click(u"whyToggle"_s);
        settle(500);
        QVERIFY(view()->showingBreakdown());
        QVERIFY(item(u"breakdownPane"_s)->isVisible());
        shoot(u"guru-breakdown.png"_s);
        click(u"whyToggle"_s);
        QQuickItem *pills = item(u"layoutPills"_s);
        QVERIFY(pills);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, pills->mapToScene(QPointF(pills->width() * 0.25, pills->height() / 2)).toPoint());
        settle(800);
        QCOMPARE(view()->layout(), u"list"_s);
        QVERIFY(item(u"list"_s)->isVisible());
        shoot(u"guru-list.png"_s);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, pills->mapToScene(QPointF(pills->width() * 0.75, pills->height() / 2)).toPoint());
        settle(600);
        QCOMPARE(view()->layout(), u"grid"_s);
    }

    // The card grid stands 28 from either side; covers and the seed tile are clipped to
    // their rounded corners; only the badge's disc opens the search, and the badge follows
    // the style chosen elsewhere.
    void gridCoversAndBadge()
    {
        for (int width : {1080, 1600}) {
            m_window->resize(width, 860);
            settle(900);
            qreal left = width;
            qreal right = 0;
            for (const QString &id : listIDs()) {
                QQuickItem *card = item(u"card:"_s + id);
                QVERIFY(card);
                const QRectF area = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
                left = std::min(left, area.left());
                right = std::max(right, area.right());
            }
            QCOMPARE(qRound(left), 28);
            QCOMPARE(qRound(width - right), 28);
            shoot(u"guru-grid-"_s + QString::number(width) + u".png"_s);
        }
        m_window->resize(1180, 860);
        settle(900);

        // A corner pixel of a cover is the ground behind it, not the artwork a little inside.
        QQuickItem *firstCard = item(u"card:"_s + listIDs().first());
        QQuickItem *coverMask = findQuickItem(firstCard, u"coverMask"_s);
        QQuickItem *seedMask = item(u"seedArtMask"_s);
        QVERIFY(settleUntil([&] { return coverMask->isVisible() && seedMask->isVisible(); }));
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, 70));
        settle(500);
        const QImage image = m_window->grabWindow();
        for (const auto &[cover, radius] : {std::pair{seedMask, 16}, std::pair{coverMask, 12}}) {
            const QRect area = cover->mapRectToScene(QRectF(0, 0, cover->width(), cover->height())).toRect();
            const QColor corner = image.pixelColor(area.topLeft() + QPoint(1, 1));
            const QColor inside = image.pixelColor(area.topLeft() + QPoint(radius / 2 + 2, radius / 2 + 2));
            const int distance = std::abs(corner.red() - inside.red()) + std::abs(corner.green() - inside.green())
                + std::abs(corner.blue() - inside.blue());
            QVERIFY2(distance > 40, qPrintable(cover->objectName() + u' ' + corner.name() + u' ' + inside.name()));
        }

        // The badge: a click in a corner of its square is no press; one on the disc opens
        // the search.
        QQuickItem *star = item(u"guruStar"_s);
        const int searches = FeatureUsage::shared().uses(FeatureID::search);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, star->mapToScene(QPointF(1.5, 1.5)).toPoint());
        settle(400);
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::search), searches);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(star));
        QVERIFY(settleUntil([&] { return FeatureUsage::shared().uses(FeatureID::search) == searches + 1; }));
        QTest::keyClick(m_window, Qt::Key_Escape);
        settle(400);
        QVERIFY(m_window->isVisible());

        QQuickItem *badge = star->property("contentItem").value<QQuickItem *>();
        QVERIFY(badge);
        // (The orb: the jewel's first showing, which starts its sweep, is for jewelGlintSweeps.)
        Preferences::setValue(u"guruStarStyle"_s, u"orb"_s);
        QVERIFY(settleUntil([&] { return badge->property("style").toString() == u"orb"_s; }));
        shoot(u"guru-badge-orb.png"_s);
        Preferences::setValue(u"guruStarStyle"_s, u"aurora"_s);
        QVERIFY(settleUntil([&] { return badge->property("style").toString() == u"aurora"_s; }));
    }

    // Without Last.fm and without Apple Music the footer's notices take their short forms
    // where the long ones do not fit, the seed line giving way first, and never reach the
    // buttons; the grow card's buttons never run into Not Now.
    void footerNoticesAndGrowCard()
    {
        const auto text = [&](const QString &name) {
            QQuickItem *label = item(name);
            return label && label->isVisible() && label->parentItem()->isVisible() ? label->property("text").toString()
                                                                                     : QString();
        };
        const auto rightOf = [&](const QString &name) {
            QQuickItem *target = item(name);
            return target->mapToScene(QPointF(target->width(), 0)).x();
        };
        struct Expected
        {
            bool canPlay;
            int width;
            QString apple;
            QString lastFm;
        };
        const QString appleLong = u"New songs need Apple Music · My library plays yours"_s;
        for (const Expected &e : {Expected{false, 1600, appleLong, QString()},
                                  Expected{false, 1280, u"Needs Apple Music"_s, QString()},
                                  Expected{true, 1600, QString(), u"Add Last.fm for more new songs"_s},
                                  Expected{true, 1180, QString(), u"Add Last.fm"_s}}) {
            AppleMusicAccess::shared().apply(e.canPlay, !e.canPlay);
            m_window->resize(e.width, 860);
            settle(900);
            QCOMPARE(view()->footerMode(), u"info"_s);
            shoot(u"guru-footer-"_s + QString::number(e.width) + (e.canPlay ? u"-subscriber.png"_s : u".png"_s));
            QCOMPARE(text(u"appleNoticeText"_s), e.apple);
            QCOMPARE(text(u"lastFmPromptText"_s), e.lastFm);
            const qreal buttons = item(u"close"_s)->mapToScene(QPointF(0, 0)).x();
            QVERIFY(!item(u"appleNotice"_s)->isVisible() || rightOf(u"appleNotice"_s) <= buttons);
            QVERIFY(!item(u"lastFmPrompt"_s)->isVisible() || rightOf(u"lastFmPrompt"_s) <= buttons);
        }
        m_window->resize(1180, 860);

        AppleMusicAccess::shared().apply(false, true);
        m_main->resize(1280, 800);
        settle(900);
        QQuickItem *tryIt = item(m_main, u"growTryAppleMusic"_s);
        QQuickItem *notNow = item(m_main, u"growNotNow"_s);
        QVERIFY(tryIt && tryIt->isVisible() && notNow && notNow->isVisible());
        const QRectF tryArea = tryIt->mapRectToScene(QRectF(0, 0, tryIt->width(), tryIt->height()));
        const QRectF notNowArea = notNow->mapRectToScene(QRectF(0, 0, notNow->width(), notNow->height()));
        QVERIFY2(!tryArea.intersects(notNowArea), qPrintable(QString::number(tryArea.right()) + u' '
                                                             + QString::number(notNowArea.left())));
        QVERIFY(saveScreenshot(m_main, m_shots, u"guru-grow-card-1280.png"_s));
        AppleMusicAccess::shared().apply(true, false);
        settle(300);
    }

    // With songs listed and the catalogue down, Search Further leaves the list as it is and
    // the footer says why; Add to Library says so in this window too.
    void troubleOverAList()
    {
        const QStringList before = listIDs();
        QCOMPARE(view()->discoverTitle(), u"Search Further"_s);
        useCatalogue(downBase(), true);
        click(u"discoverButton"_s);
        QVERIFY(pump([&] { return !engine().isWorking(); }, 30000));
        settle(300);
        QCOMPARE(listIDs(), before);
        QCOMPARE(view()->footerMode(), u"message"_s);
        QVERIFY2(view()->message().startsWith(u"Couldn't search further: Apple Music can't be reached"_s),
                 qPrintable(view()->message()));
        QVERIFY(item(u"footerCapsule"_s)->isVisible());
        QVERIFY(view()->canDiscover()); // a failure is no end of the songs
        click(u"dismiss"_s);
        QCOMPARE(view()->footerMode(), u"info"_s);

        const auto pick = std::ranges::find_if(engine().list(), [](const DiscoverCandidate &c) {
            return !c.libraryID && GuruDiscover::isCatalogID(c.song.id);
        });
        QVERIFY(pick != engine().list().end());
        view()->runAction(u"addToLibrary"_s, pick->song.id);
        QVERIFY(pump([&] { return view()->footerMode() == u"message"_s; }, 10000));
        QVERIFY2(view()->message().startsWith(QString(u"Couldn't add "_s + pick->song.title)), qPrintable(view()->message()));
        settle(300);
        // The main window says it too, until dismissed there.
        QVERIFY(m_f->h.model->status() && m_f->h.model->status()->kind == AppStatus::Kind::error);
        shoot(u"guru-add-failed.png"_s);
        click(u"dismiss"_s);
        m_f->h.model->dismissStatus();
        useStandInCatalogue();
    }

    // Save as Playlist: the sheet, the warning, the save, the notice and the removal.
    void saveAsPlaylist()
    {
        m_f->h.inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(true); });
        const qsizetype before = m_f->librarySongs();
        click(u"saveAsPlaylist"_s);
        QVERIFY(view()->askingName());
        settle(400);
        const QString name = view()->saveName();
        QVERIFY(name.startsWith(u"Discover – "_s));
        shoot(u"guru-save-sheet.png"_s);
        // The mosaic's covers keep its rounded corners: its corner pixel is the sheet beside it.
        QQuickItem *mosaic = item(u"mosaic"_s);
        QVERIFY(mosaic && mosaic->width() == 112);
        {
            const QImage image = m_window->grabWindow();
            const QRect area = mosaic->mapRectToScene(QRectF(0, 0, mosaic->width(), mosaic->height())).toRect();
            const QColor corner = image.pixelColor(area.topLeft() + QPoint(1, 1));
            const QColor beside = image.pixelColor(area.topLeft() + QPoint(-8, 20));
            const int distance = std::abs(corner.red() - beside.red()) + std::abs(corner.green() - beside.green())
                + std::abs(corner.blue() - beside.blue());
            QVERIFY2(distance < 30, qPrintable(corner.name() + u' ' + beside.name()));
        }
        QTest::keyClick(m_window, Qt::Key_Return);
        settle(300);
        QVERIFY(!view()->askingName());
        QCOMPARE(view()->pendingAction(), u"save"_s);
        shoot(u"guru-warning.png"_s);
        click(u"confirmWarning"_s);
        QVERIFY(view()->isBusy());
        settle(200);
        shoot(u"guru-saving.png"_s);
        QVERIFY(pump([&] { return !view()->isBusy(); }));
        QVERIFY2(view()->message().startsWith(u"Saved \""_s + name), qPrintable(view()->message()));
        QVERIFY(m_f->h.standIn->withModel([&](PlayerModel &p) { return p.playlistByName(name) != nullptr; }));
        QVERIFY(view()->showingNotice());
        settle(300);
        shoot(u"guru-notice.png"_s);
        click(u"removeThem"_s);
        QVERIFY(view()->confirmRemove());
        settle(300);
        click(u"removeFromLibrary"_s);
        QVERIFY(pump([&] { return view()->message().startsWith(u"Removed"_s); }));
        QCOMPARE(m_f->librarySongs(), before);
        settle(300);
        shoot(u"guru-removed.png"_s);
        m_f->h.inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(false); });
    }

    // Narrow, a message still shows whole with its dismiss button, floating above the bar;
    // at 900 points the counts stand clear of the buttons.
    void narrowWindow()
    {
        m_window->resize(700, 760);
        settle(800);
        QCOMPARE(view()->footerMode(), u"message"_s); // the removal's outcome
        QQuickItem *capsule = item(u"footerCapsule"_s);
        QVERIFY(capsule && capsule->isVisible());
        const QRectF area = capsule->mapRectToScene(QRectF(0, 0, capsule->width(), capsule->height()));
        QVERIFY2(area.left() >= 0 && area.right() <= m_window->width(), qPrintable(QString::number(area.right())));
        QVERIFY(area.width() > 200);
        shoot(u"guru-narrow.png"_s);
        QQuickItem *dismiss = findQuickItem(capsule, u"dismiss"_s);
        QVERIFY(dismiss && dismiss->isVisible());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(dismiss));
        settle(300);
        QCOMPARE(view()->footerMode(), u"info"_s);

        m_window->resize(900, 760);
        settle(800);
        QQuickItem *counts = item(u"counts"_s);
        const qreal countsRight = counts->mapToScene(QPointF(counts->width(), 0)).x();
        QVERIFY2(countsRight <= item(u"close"_s)->mapToScene(QPointF(0, 0)).x(), qPrintable(QString::number(countsRight)));
        shoot(u"guru-900.png"_s);
        m_window->resize(1180, 860);
        settle(500);
    }

    // Songs a save brings into the library get their cards' library badge at once.
    void badgesAfterSave()
    {
        m_f->h.inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(true); });
        const auto ownedRows = [&] {
            QStringList keys;
            for (const QVariantMap &row : view()->rows()->rows())
                if (row.value(u"owned"_s).toBool())
                    keys.append(row.value(u"key"_s).toString());
            return keys;
        };
        const QStringList before = ownedRows();
        click(u"saveAsPlaylist"_s);
        QVERIFY(view()->askingName());
        settle(300);
        QTest::keyClick(m_window, Qt::Key_Return);
        settle(300);
        click(u"confirmWarning"_s);
        QVERIFY(pump([&] { return !view()->isBusy(); }));
        QVERIFY2(view()->message().startsWith(u"Saved"_s), qPrintable(view()->message()));
        const QStringList added = view()->addedToLibrary();
        QVERIFY(!added.isEmpty());
        settle(600);
        const QStringList owned = ownedRows();
        QCOMPARE(owned.size(), before.size() + added.size());
        // The card of a song just added shows the library badge.
        QString addedKey;
        for (const DiscoverCandidate &c : engine().list())
            if (c.libraryID && added.contains(*c.libraryID) && !addedKey.size())
                addedKey = c.song.id;
        QVERIFY(!addedKey.isEmpty());
        QQuickItem *card = item(u"card:"_s + addedKey);
        QVERIFY2(card, qPrintable(addedKey));
        bool badged = false;
        for (QQuickItem *child : card->findChildren<QQuickItem *>())
            if (child->property("owned").isValid() && child->property("libraryHelp").isValid())
                badged = child->property("owned").toBool();
        QVERIFY(badged);
        click(u"removeThem"_s);
        QVERIFY(view()->confirmRemove());
    }

    // Remove from Library while Music does not answer: the busy capsule counts the seconds,
    // and the player's time-out ends it with an error; the songs keep their badges.
    void removalWhileMusicIsSilent()
    {
        QVERIFY(view()->confirmRemove());
        const int owned = int(std::count_if(view()->rows()->rows().cbegin(), view()->rows()->rows().cend(),
                                            [](const QVariantMap &row) { return row.value(u"owned"_s).toBool(); }));
        const std::shared_ptr<ScriptHost> player = AppleScriptRunner::shared().host();
        const auto silent = std::make_shared<SilentRemoval>(player);
        AppleScriptRunner::shared().setHost(silent);
        const auto restore = qScopeGuard([&] {
            silent->timeOut.release(100);
            AppleScriptRunner::shared().setHost(player);
        });
        // Only the events run while the player holds the script: the harness's settling
        // waits for every script to end.
        const auto wait = [](int ms) { QTest::qWait(ms); };
        QQuickItem *remove = item(u"removeFromLibrary"_s);
        QVERIFY(remove && remove->isVisible());
        QTest::mouseMove(m_window, centreOf(remove));
        wait(150);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(remove));
        QTRY_COMPARE(silent->held.load(), 1);
        QCOMPARE(view()->footerMode(), u"busy"_s);
        QVERIFY(view()->busy().startsWith(u"Removing "_s));
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, 70));
        wait(2300); // the capsule counts its seconds
        QQuickItem *capsule = item(u"footerCapsule"_s);
        QVERIFY(capsule && capsule->isVisible());
        QQuickItem *seconds = findQuickItem(capsule, u"statusElapsed"_s);
        QVERIFY(seconds && seconds->isVisible() && seconds->property("text").toString().startsWith(u"2"_s));
        QVERIFY(saveScreenshot(m_window, m_shots, u"guru-removing-silent.png"_s));

        silent->timeOut.release(1); // the player's time-out
        QTRY_VERIFY(!view()->isBusy());
        settle(500);
        QVERIFY2(view()->message().startsWith(u"Couldn't remove them: "_s), qPrintable(view()->message()));
        QCOMPARE(view()->footerStatus().value(u"kind"_s).toString(), u"error"_s);
        QCOMPARE(int(std::count_if(view()->rows()->rows().cbegin(), view()->rows()->rows().cend(),
                                   [](const QVariantMap &row) { return row.value(u"owned"_s).toBool(); })),
                 owned);
        shoot(u"guru-remove-timed-out.png"_s);
        click(u"dismiss"_s);
        // Music answers again: the songs go, and with them their badges.
        AppleScriptRunner::shared().setHost(player);
        QStringList added;
        for (const DiscoverCandidate &c : engine().list())
            if (c.libraryID && !m_f->h.model->tracks().contains(*c.libraryID))
                added.append(*c.libraryID);
        QVERIFY(!added.isEmpty());
        QCOMPARE(m_f->h.run(engine().deleteLibraryTracks(added)).size(), added.size());
        for (const DiscoverCandidate &c : engine().list())
            QVERIFY(!c.libraryID || m_f->h.model->tracks().contains(*c.libraryID));
        m_f->h.inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(false); });
    }

    // After a restart the names saved in an earlier run are playlists in Music: the sheet
    // offers one Music does not hold yet.
    void saveSheetOffersAFreeName()
    {
        GuruDiscoverView::savedNames().clear(); // as after a restart
        const QString base = u"Discover – "_s + engine().leadSeedTitle();
        QString expected = base;
        for (int n = 2; m_f->h.standIn->withModel([&](PlayerModel &p) { return p.playlistByName(expected) != nullptr; }); ++n)
            expected = base + u" ("_s + QString::number(n) + u')';
        QVERIFY(expected != base);
        click(u"saveAsPlaylist"_s);
        QVERIFY(view()->askingName());
        QVERIFY(settleUntil([&] { return item(u"playlistName"_s)->property("text").toString() == expected; }));
        QCOMPARE(view()->saveName(), expected);
        shoot(u"guru-save-sheet-free-name.png"_s);
        click(u"cancelSave"_s);
        QVERIFY(!view()->askingName());
    }

    // With the window filled, More Like This puts three songs after the chosen card and
    // the list still holds what the fill says: no card is cut at the footer.
    void moreLikeKeepsTheWindowFull()
    {
        QVERIFY(engine().fillWindow());
        const int length = engine().effectiveLength();
        QCOMPARE(int(engine().list().size()), length);
        view()->dismissMessage(); // an earlier test's outcome
        const QString chosen = engine().list().first().song.id;
        view()->runAction(u"moreLike"_s, chosen);
        QVERIFY(pump([&] { return !engine().isWorking(); }));
        QVERIFY2(engine().statusText().startsWith(u"Added "_s), qPrintable(engine().statusText()));
        settle(800);
        // No failure of an earlier search is told as this one's.
        QCOMPARE(view()->footerMode(), u"info"_s);
        QCOMPARE(int(engine().list().size()), length);
        QCOMPARE(view()->rows()->count(), length);
        QCOMPARE(view()->fillChoice(), u"Fill window ("_s + QString::number(length) + u')');
        QCOMPARE(engine().list()[1].reasons.value(0), u"More like "_s + engine().list().first().song.title);
        if (view()->fitCount() == length) {
            QQuickItem *grid = item(u"grid"_s);
            QVERIFY(grid && grid->isVisible());
            const double content = grid->property("contentHeight").toDouble();
            QVERIFY2(content <= grid->height() + 1, qPrintable(QString::number(content) + u" > "_s + QString::number(grid->height())));
        }
        shoot(u"guru-more-like-this.png"_s);
    }

    // The Save sheet by keys: Tab and Shift+Tab move between the name and the buttons and
    // type nothing; Space on Save saves. Each save's capsule counts its seconds from 0, not
    // on from the save before it.
    void saveSheetByKeysAndSecondsFromZero()
    {
        const auto elapsed = [&] {
            QQuickItem *capsule = item(u"footerCapsule"_s);
            QQuickItem *seconds = capsule ? findQuickItem(capsule, u"statusElapsed"_s) : nullptr;
            return seconds && seconds->isVisible() ? seconds->property("text").toString() : QString();
        };
        const auto secondsShown = [&] { return elapsed().section(u' ', 0, 0).toInt(); };
        for (int save = 0; save < 2; ++save) {
            click(u"saveAsPlaylist"_s);
            QVERIFY(view()->askingName());
            QQuickItem *field = item(u"playlistName"_s);
            QVERIFY(settleUntil([&] { return field->hasActiveFocus(); }));
            const QString name = view()->saveName();
            QTest::keyClick(m_window, Qt::Key_Tab);
            settle(100);
            QCOMPARE(view()->saveName(), name);
            QVERIFY(item(u"cancelSave"_s)->hasActiveFocus());
            QTest::keyClick(m_window, Qt::Key_Tab);
            settle(100);
            QVERIFY(item(u"confirmSave"_s)->hasActiveFocus());
            QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
            settle(100);
            QVERIFY(item(u"cancelSave"_s)->hasActiveFocus());
            QTest::keyClick(m_window, Qt::Key_Tab);
            settle(100);
            QVERIFY(item(u"confirmSave"_s)->hasActiveFocus());
            if (save == 1)
                shoot(u"guru-save-sheet-focus.png"_s, QPoint(10, 10));
            QTest::keyClick(m_window, Qt::Key_Space);
            settle(300);
            QVERIFY(!view()->askingName());
            QCOMPARE(view()->saveName(), name);
            QCOMPARE(view()->pendingAction(), u"save"_s);
            // Every second the capsule shows, from the first, counts from this save's start:
            // the click. The click itself may take a while on a busy machine, so the test's
            // clock starts before it, as the capsule's does.
            QElapsedTimer timer;
            timer.start();
            click(u"confirmWarning"_s);
            QVERIFY(view()->isBusy());
            while (timer.elapsed() < 2500) {
                settle(50);
                QVERIFY2(secondsShown() <= timer.elapsed() / 1000 + 1, qPrintable(elapsed()));
            }
            QVERIFY(pump([&] { return !view()->isBusy(); }));
            QVERIFY2(view()->message().startsWith(u"Saved \""_s + name), qPrintable(view()->message()));
            click(u"dismiss"_s);
        }
    }

    // Play & Close: after the warning, the list plays through the queue and the window closes.
    void playAndClose()
    {
        const QStringList ids = listIDs();
        QTest::keyClick(m_window, Qt::Key_Return, Qt::ControlModifier);
        settle(300);
        QCOMPARE(view()->pendingAction(), u"playAndClose"_s);
        click(u"confirmWarning"_s);
        QVERIFY(pump([&] { return !m_window->isVisible(); }, 5000));
        QVERIFY(pump([&] {
            const auto &status = m_f->h.model->status();
            return status && status->kind != AppStatus::Kind::guru;
        }));
        QVERIFY2(m_f->h.model->status()->kind == AppStatus::Kind::success, qPrintable(m_f->h.model->status()->title));
        QVERIFY(m_f->h.model->engine()->isReviewList());
    }

    // Each appearance of the window counts one use of Guru Discover; Ctrl+W closes it; Ctrl+G
    // in the main window, with a song playing that the app did not start, opens it on that song.
    void openCloseAndShortcuts()
    {
        const int before = FeatureUsage::shared().uses(FeatureID::guruDiscover);
        openWindow();
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::guruDiscover), before + 1);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return !m_window->isVisible(); }));

        m_f->h.play(9);
        QVERIFY(pump([&] { return m_f->h.model->nowPlaying() && m_f->h.model->nowPlaying()->id == ModelHarness::idOf(9); }));
        m_f->h.model->setSelectedID(std::nullopt);
        engine().setSeeds({});
        m_main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QTest::keyClick(m_main, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return m_window->isVisible(); }));
        QCOMPARE(engine().seeds().size(), 1);
        QCOMPARE(engine().seeds().first().trackID, std::optional(ModelHarness::idOf(9)));
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::guruDiscover), before + 2);
        settle(600);
        shoot(u"guru-ctrl-g.png"_s);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return !m_window->isVisible(); }));
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::guruDiscover), before + 2);
    }

    // A seed with nothing like it: the message with the engine's words.
    void nothingFound()
    {
        openWindow();
        m_window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"guruDiscover"_s));
        QVERIFY(m_window->isVisible());
        view()->setFamiliarity(u"new"_s);
        m_f->module->failAll(500, -1);
        engine().setSeeds({m_f->h.model->tracks().value(ModelHarness::idOf(7))});
        settle(300);
        click(u"discoverButton"_s);
        QVERIFY(pump([&] { return !engine().isWorking(); }));
        settle(500);
        QCOMPARE(view()->resultsState(), u"nothingFound"_s);
        shoot(u"guru-nothing-found.png"_s);
        m_f->module->clearFailures();
        view()->setFamiliarity(u"mix"_s);
    }

    // A Play whose playlist the catalogue refuses says so in this window, where the user
    // pressed it, as an error in the footer; the main window says it too.
    void playFailureToldHere()
    {
        engine().setSeeds({m_f->h.model->tracks().value(ModelHarness::idOf(5))});
        click(u"discoverButton"_s);
        QVERIFY(pump([&] { return !engine().isWorking(); }));
        QVERIFY2(!engine().list().isEmpty(), qPrintable(engine().statusText()));
        settle(600);
        m_f->module->failNext(u"playlist"_s, -1);
        click(u"play"_s);
        settle(300);
        QCOMPARE(view()->pendingAction(), u"play"_s);
        click(u"confirmWarning"_s);
        QVERIFY(pump([&] { return view()->footerMode() == u"message"_s; }, 20000));
        QVERIFY2(view()->message().startsWith(u"Couldn't play: "_s), qPrintable(view()->message()));
        QVERIFY(view()->message().size() > u"Couldn't play: "_s.size());
        QVERIFY(m_window->isVisible());
        QQuickItem *capsule = item(u"footerCapsule"_s);
        QVERIFY(capsule && capsule->isVisible());
        QVERIFY(m_f->h.model->status() && m_f->h.model->status()->kind == AppStatus::Kind::error);
        shoot(u"guru-play-failed.png"_s);
        m_f->module->clearFailures();
        click(u"dismiss"_s);
        QCOMPARE(view()->footerMode(), u"info"_s);
        m_f->h.model->dismissStatus();
    }

    // An artist name from the catalogue that holds a right-to-left override, a line break
    // and an escape character is drawn on one line, in reading order, cut short inside its card.
    void hostileNameOnOneLine()
    {
        const QString seedArtist = m_f->h.model->tracks().value(ModelHarness::idOf(5)).artist;
        const QString tail = u"\n\u001B[2J and the Long Named Orchestra of Faraway Places"_s;
        WebLibrary library;
        for (const Track &track : m_f->h.model->tracks()) {
            const QString artist = track.artist == seedArtist ? track.artist : u"\u202E"_s + track.artist + tail;
            library.songs.append({track.id, track.title, artist, artist, track.album, track.genre,
                                  track.year.value_or(2001), track.duration});
        }
        WebStandIn web(&m_f->h.clock);
        web.addModule(new CatalogModule(library, &m_f->h.clock));
        QVERIFY(web.listen() != 0);
        useCatalogue(ServiceEndpoints::forStandIn(web.baseUrl()).catalog(), true);
        engine().reset();
        engine().setSeeds({m_f->h.model->tracks().value(ModelHarness::idOf(5))});
        click(u"discoverButton"_s);
        // The model's clock moves on only while no request of this catalogue is out.
        QElapsedTimer timer;
        timer.start();
        while ((engine().isWorking() || m_other->requestsInFlight() > 0) && timer.elapsed() < 60000) {
            m_f->h.settle();
            QTest::qWait(5);
            if (m_other->requestsInFlight() == 0 && AppleScriptRunner::shared().inFlight() == 0)
                m_f->h.clock.advanceToNextSleeper();
        }
        QVERIFY(!engine().isWorking());
        const auto hostile = std::ranges::find_if(engine().list(), [](const DiscoverCandidate &c) {
            return c.song.artist.contains(u'\n');
        });
        QVERIFY2(hostile != engine().list().end(), qPrintable(engine().statusText()));
        settle(1200);
        QQuickItem *card = item(u"card:"_s + hostile->song.id);
        QVERIFY(card);
        QQuickItem *artist = findQuickItem(card, u"cardArtist"_s);
        QVERIFY(artist);
        const QString shown = artist->property("text").toString();
        QVERIFY2(std::ranges::none_of(shown, [](QChar c) {
                     return c.category() == QChar::Other_Control || (c >= QChar(0x202A) && c <= QChar(0x202E));
                 }),
                 qPrintable(shown));
        QVERIFY2(shown.endsWith(u" [2J and the Long Named Orchestra of Faraway Places"_s), qPrintable(shown));
        QCOMPARE(artist->property("lineCount").toInt(), 1);
        QVERIFY(artist->property("truncated").toBool());
        const QRectF cardArea = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        const QRectF textArea = artist->mapRectToScene(QRectF(0, 0, artist->width(), artist->height()));
        QVERIFY2(cardArea.contains(textArea), qPrintable(QString::number(textArea.right()) + u' ' + QString::number(cardArea.right())));
        shoot(u"guru-hostile-name.png"_s);
        useStandInCatalogue();
        engine().reset();
    }

    // The jewel's glint sweeps across its disc after each pause, in this window's top bar
    // and on the main window's cover alike: the badge drawn mid-sweep and a little later differ.
    void jewelGlintSweeps()
    {
        Preferences::setValue(u"guruStarStyle"_s, u"jewel"_s);
        for (QQuickWindow *window : {m_window, m_main}) {
            QQuickItem *badge = findQuickItem(item(window, u"guruStar"_s), u"guruStarBadge"_s);
            QVERIFY(badge);
            QVERIFY(settleUntil([&] { return badge->property("style").toString() == u"jewel"_s; }));
            QQuickItem *band = findQuickItem(badge, u"glintBand"_s);
            QVERIFY(band && band->isVisible());
            const qreal s = badge->width();
            // Where the band's centre stands from the disc's centre: -s before a sweep, +s after.
            const auto offset = [&] { return band->mapToItem(badge, band->boundingRect().center()).x() - s / 2; };
            const QRect area = badge->mapRectToScene(QRectF(0, 0, s, s)).toRect();
            QImage mid;
            qreal midOffset = 0;
            // A busy machine draws few frames of a 1.1 s sweep: any frame with the band on the
            // disc will do, and several sweeps may pass before one is caught.
            QVERIFY(settleUntil([&] {
                const qreal now = offset();
                if (std::abs(now) > 0.6 * s)
                    return false;
                midOffset = now;
                mid = window->grabWindow().copy(area);
                return true;
            }, 30000));
            const QString name = window == m_main ? u"main"_s : u"guru"_s;
            mid.scaled(mid.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(m_shots.filePath(u"guru-glint-mid-sweep-"_s + name + u"-zoom.png"_s));
            QImage later;
            QVERIFY(settleUntil([&] {
                if (std::abs(offset() - midOffset) < 0.4 * s)
                    return false;
                later = window->grabWindow().copy(area);
                return true;
            }, 30000));
            QVERIFY(!mid.isNull() && mid.size() == later.size());
            QVERIFY2(mid != later, qPrintable(name));
        }
        // Another look and the jewel again: no new sweep; the band rests past the disc's
        // right edge, unseen, for longer than a pause and a sweep.
        Preferences::setValue(u"guruStarStyle"_s, u"orb"_s);
        settle(300);
        Preferences::setValue(u"guruStarStyle"_s, u"jewel"_s);
        for (QQuickWindow *window : {m_window, m_main}) {
            QQuickItem *badge = findQuickItem(item(window, u"guruStar"_s), u"guruStarBadge"_s);
            QVERIFY(settleUntil([&] { return badge->property("style").toString() == u"jewel"_s; }));
            QQuickItem *band = findQuickItem(badge, u"glintBand"_s);
            const qreal s = badge->width();
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 4000) {
                const qreal offset = band->mapToItem(badge, band->boundingRect().center()).x() - s / 2;
                QVERIFY2(std::abs(offset - s) < 1, qPrintable(QString::number(offset)));
                settle(40);
            }
            const QImage still = window->grabWindow().copy(badge->mapRectToScene(QRectF(0, 0, s, s)).toRect());
            QVERIFY(still.scaled(still.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(m_shots.filePath(u"guru-glint-after-round-trip-"_s
                                               + (window == m_main ? u"main"_s : u"guru"_s) + u"-zoom.png"_s)));
        }
        Preferences::setValue(u"guruStarStyle"_s, u"aurora"_s);
    }

    // The main window's Guru button is its badge's disc: the pointer in a corner of its
    // square neither hovers it nor clicks or right-clicks it; on the disc it does.
    void mainGuruButtonIsItsDisc()
    {
        m_main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QQuickItem *star = item(m_main, u"guruStar"_s);
        QVERIFY(star && star->isVisible());
        QObject *menu = m_main->findChild<QObject *>(u"guruMenu"_s);
        QVERIFY(menu);
        QSignalSpy clicks(star, SIGNAL(clicked()));
        const QPoint corner = star->mapToScene(QPointF(2, 2)).toPoint();
        QTest::mouseMove(m_main, corner);
        settle(300);
        QVERIFY(!star->property("hovered").toBool());
        QTest::mouseClick(m_main, Qt::LeftButton, {}, corner);
        QTest::mouseClick(m_main, Qt::RightButton, {}, corner);
        settle(400);
        QCOMPARE(clicks.size(), 0);
        QVERIFY(!menu->property("opened").toBool());
        if (QObject *coverMenu = m_main->findChild<QObject *>(u"coverMenu"_s); coverMenu && coverMenu->property("opened").toBool())
            QTest::keyClick(m_main, Qt::Key_Escape);
        settle(300);
        // On the disc, a little inside its edge.
        const QPoint disc = star->mapToScene(QPointF(star->width() / 2 - 15, star->height() / 2)).toPoint();
        QTest::mouseMove(m_main, disc);
        QVERIFY(settleUntil([&] { return star->property("hovered").toBool(); }));
        QTest::mouseClick(m_main, Qt::RightButton, {}, disc);
        QVERIFY(settleUntil([&] { return menu->property("opened").toBool(); }));
        QTest::keyClick(m_main, Qt::Key_Escape);
        QVERIFY(settleUntil([&] { return !menu->property("opened").toBool(); }));
        QTest::mouseClick(m_main, Qt::LeftButton, {}, disc);
        QVERIFY(settleUntil([&] { return clicks.size() == 1; }));
    }

    // The footer's seed line with a seed title that holds a direction override, a line
    // break and an escape: "Based on" and the title on one line, in reading order.
    void seedLineWithHostileName()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        Track seed = m_f->h.model->tracks().value(ModelHarness::idOf(5));
        const QString clean = seed.title;
        seed.title = u"\u202E"_s + clean + u"\n\u001B[2J Reprise"_s;
        engine().reset();
        engine().setSeeds({seed});
        click(u"discoverButton"_s);
        QVERIFY(pump([&] { return !engine().isWorking() && !engine().list().isEmpty(); }));
        // Wide enough for the whole line beside the counts and the notices.
        m_window->resize(1600, 860);
        settle(900);
        QVERIFY(engine().poolSeedsDescription().contains(u'\n'));
        QQuickItem *basedOn = item(u"basedOn"_s);
        QVERIFY(basedOn && basedOn->isVisible());
        const QString text = basedOn->property("text").toString();
        QVERIFY2(std::ranges::none_of(text, [](QChar c) {
                     return c.category() == QChar::Other_Control || (c >= QChar(0x202A) && c <= QChar(0x202E));
                 }),
                 qPrintable(text));
        QVERIFY2(text.contains(clean + u" [2J Reprise – "_s + seed.artist), qPrintable(text));
        QCOMPARE(basedOn->property("lineCount").toInt(), 1);
        QVERIFY(!basedOn->property("truncated").toBool());
        shoot(u"guru-seed-line-hostile-name.png"_s);
        const QRect area = basedOn->mapRectToScene(QRectF(-4, -4, basedOn->width() + 8, basedOn->height() + 8)).toRect();
        const QImage line = m_window->grabWindow().copy(area);
        QVERIFY(line.scaled(line.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(m_shots.filePath(u"guru-seed-line-hostile-name-zoom.png"_s)));
        m_window->resize(1180, 860);
        engine().reset();
        engine().setSeeds({m_f->h.model->tracks().value(ModelHarness::idOf(5))});
        settle(600);
    }

private:
    QDir m_shots;
    std::unique_ptr<GuruViewFixture> m_f;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_main = nullptr;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<AppleMusicCatalog> m_other;
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_guruwindow.moc"
