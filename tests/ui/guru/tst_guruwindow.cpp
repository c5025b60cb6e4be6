// The Guru Discover window on the app model with the Music stand-in and the catalogue of
// the web stand-in, under Xvfb with OpenGL, driven by mouse and keys: its first size,
// opened from the column's Guru button with the playing song as the seed, the catalogue
// silent, down or not allowed, the demo's tokens taken from the keyring, Ctrl+W and
// Ctrl+G, nothing found and a failed Play told here.
#include "guruwindowtest.h"

#include "demotokens.h"
#include "featureusage.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace GuruWindowParts;

class TestGuruWindow : public GuruWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpWindows("-guruwindow");
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase() { tearDownWindows(); }

    // The window first opens at its own default size, before any frame of it is kept.
    void opensAtItsFirstSize()
    {
        click(m_main, u"guruStar"_s);
        QVERIFY(pump([] { return Scenes::shared().window(u"guruDiscover"_s) != nullptr; }, 15000));
        auto *window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"guruDiscover"_s));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        m_window = window;
        QVERIFY(settleUntil([&] { return window->size() == QSize(1240, 780); }));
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
        // A refused or refusing answer comes in real time: the model's clock waits for it,
        // while the silent catalogue's time-out comes as the clock moves on.
        const auto out = [&] { return how != u"stopped" && m_other->requestsInFlight() > 0; };
        QVERIFY(pump([&] { return !engine().isWorking(); }, 30000, out));
        // One time-out, not one per look-up: the Last.fm suggestions are not each looked
        // up in a catalogue that did not answer.
        QVERIFY2(timer.elapsed() < 20'000, qPrintable(QString::number(timer.elapsed())));
        if (how == u"stopped")
            QVERIFY2(silent.connections <= 2, qPrintable(QString::number(silent.connections)));
        QVERIFY(settleUntil([&] { return view()->resultsState() == u"nothingFound"_s && shown(u"nothingFound"_s); }));
        QCOMPARE(item(u"messageTitle"_s)->property("text").toString(), GuruDiscover::troubleTitle(trouble));
        QCOMPARE(item(u"messageStatus"_s)->property("text").toString(), GuruDiscover::troubleAdvice(trouble));
        QVERIFY(shown(u"nothingFound"_s));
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

    // Each appearance of the window counts one use of Guru Discover; Ctrl+W closes it; Ctrl+G
    // in the main window, with a song playing that the app did not start, opens it on that song.
    void openCloseAndShortcuts()
    {
        m_window->close();
        QVERIFY(settleUntil([&] { return !m_window->isVisible(); }));
        const int before = FeatureUsage::shared().uses(FeatureID::guruDiscover);
        openWindow();
        QVERIFY(settleUntil([&] { return FeatureUsage::shared().uses(FeatureID::guruDiscover) == before + 1; }));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return !m_window->isVisible(); }));

        playSong(9);
        QVERIFY(pump([&] { return m_f->h.model->nowPlaying() && m_f->h.model->nowPlaying()->id == ModelHarness::idOf(9); }));
        m_f->h.model->setSelectedID(std::nullopt);
        engine().setSeeds({});
        m_main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QTest::keyClick(m_main, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return m_window->isVisible(); }));
        QCOMPARE(engine().seeds().size(), 1);
        QCOMPARE(engine().seeds().first().trackID, std::optional(ModelHarness::idOf(9)));
        QVERIFY(settleUntil([&] { return FeatureUsage::shared().uses(FeatureID::guruDiscover) == before + 2; }));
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
        click(u"discoverButton"_s);
        QVERIFY(pump([&] { return !engine().isWorking(); }));
        QVERIFY(settleUntil([&] { return view()->resultsState() == u"nothingFound"_s && shown(u"nothingFound"_s); }));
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
        m_f->module->failNext(u"playlist"_s, -1);
        click(u"play"_s);
        QVERIFY(settleUntil([&] { return view()->pendingAction() == u"play"_s; }));
        click(u"confirmWarning"_s);
        QVERIFY(pump([&] { return view()->footerMode() == u"message"_s; }, 20000));
        QVERIFY2(view()->message().startsWith(u"Couldn't play: "_s), qPrintable(view()->message()));
        QVERIFY(view()->message().size() > u"Couldn't play: "_s.size());
        QVERIFY(m_window->isVisible());
        QVERIFY(settleUntil([&] { return shown(u"footerCapsule"_s); }));
        QVERIFY(m_f->h.model->status() && m_f->h.model->status()->kind == AppStatus::Kind::error);
        shoot(u"guru-play-failed.png"_s);
        m_f->module->clearFailures();
        click(u"dismiss"_s);
        QVERIFY(settleUntil([&] { return view()->footerMode() == u"info"_s; }));
        m_f->h.model->dismissStatus();
    }
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_guruwindow.moc"
