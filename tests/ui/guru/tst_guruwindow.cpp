// The Guru Discover window on the app model with the Music stand-in and the catalogue of
// the web stand-in, under Xvfb with OpenGL, driven by mouse and keys: opened from the
// column's Guru button with the playing song as the seed, a discovery that fills the
// cards, a preview that plays on the sound server while the player pauses and resumes, a
// drag that reorders, the song menu, the breakdown and the list, the grid's margins and
// rounded covers, the footer's notices, the catalogue silent, down or not allowed, the
// demo's tokens taken from the keyring, the first size, Ctrl+W and Ctrl+G, nothing found
// and a failed Play told here.
#include "guruwindowtest.h"

#include "demotokens.h"
#include "featureusage.h"
#include "preferences.h"
#include "guru/previewplayer.h"
#include "secretstore.h"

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
        QVERIFY(pump([&] { return !engine().isWorking(); }, 30000));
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

    // Return starts the discovery; the working state shows until the cards arrive.
    void discoverFillsCards()
    {
        m_f->module->setReplyDelayMs(1500); // long enough to see the search at work
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(engine().isWorking());
        QVERIFY(settleUntil([&] { return shown(u"working"_s); }));
        QCOMPARE(view()->resultsState(), u"working"_s);
        shoot(u"guru-working.png"_s);
        m_f->module->setReplyDelayMs(0);
        QVERIFY2(pump([&] { return !engine().isWorking(); }), qPrintable(engine().statusText()));
        QVERIFY2(!engine().list().isEmpty(), qPrintable(engine().statusText()));
        QVERIFY(settleUntil([&] { return item(u"card:"_s + engine().list().first().song.id) != nullptr; }));
        QCOMPARE(view()->resultsState(), u"list"_s);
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
        QVERIFY(settleUntil([&] { return view()->draggingID() == before.at(0) && shown(u"dragPreview"_s); }));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, to);
        const QStringList moved{before.at(1), before.at(2), before.at(0)};
        QVERIFY(settleUntil([&] { return view()->draggingID().isEmpty() && listIDs().mid(0, 3) == moved; }));
        QCOMPARE(listIDs().mid(0, 3), moved);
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
        QVERIFY(settleUntil([&] { return view()->showingBreakdown() && shown(u"breakdownPane"_s); }));
        shoot(u"guru-breakdown.png"_s);
        click(u"whyToggle"_s);
        QQuickItem *pills = item(u"layoutPills"_s);
        QVERIFY(pills);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, pills->mapToScene(QPointF(pills->width() * 0.25, pills->height() / 2)).toPoint());
        QVERIFY(settleUntil([&] { return view()->layout() == u"list"_s && shown(u"list"_s); }));
        shoot(u"guru-list.png"_s);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, pills->mapToScene(QPointF(pills->width() * 0.75, pills->height() / 2)).toPoint());
        QVERIFY(settleUntil([&] { return view()->layout() == u"grid"_s; }));
    }

    // The card grid stands 28 from either side; covers and the seed tile are clipped to
    // their rounded corners; only the badge's disc opens the search, and the badge follows
    // the style chosen elsewhere.
    void gridCoversAndBadge()
    {
        for (int width : {1080, 1600}) {
            resizeWindow(width, 860);
            qreal left = width;
            qreal right = 0;
            // The grid lays its cards out anew for the width (and the fill follows it).
            const auto measure = [&] {
                left = width;
                right = 0;
                for (const QString &id : listIDs()) {
                    QQuickItem *card = item(u"card:"_s + id);
                    if (!card)
                        return false;
                    const QRectF area = sceneRect(card);
                    left = std::min(left, area.left());
                    right = std::max(right, area.right());
                }
                return qRound(left) == 28 && qRound(width - right) == 28;
            };
            QVERIFY(settleUntil(measure));
            QCOMPARE(qRound(left), 28);
            QCOMPARE(qRound(width - right), 28);
            shoot(u"guru-grid-"_s + QString::number(width) + u".png"_s);
        }
        resizeWindow(1180, 860);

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
            resizeWindow(e.width, 860);
            QVERIFY(settleUntil([&] { return text(u"appleNoticeText"_s) == e.apple && text(u"lastFmPromptText"_s) == e.lastFm; }));
            QCOMPARE(view()->footerMode(), u"info"_s);
            shoot(u"guru-footer-"_s + QString::number(e.width) + (e.canPlay ? u"-subscriber.png"_s : u".png"_s));
            QCOMPARE(text(u"appleNoticeText"_s), e.apple);
            QCOMPARE(text(u"lastFmPromptText"_s), e.lastFm);
            const qreal buttons = item(u"close"_s)->mapToScene(QPointF(0, 0)).x();
            QVERIFY(!item(u"appleNotice"_s)->isVisible() || rightOf(u"appleNotice"_s) <= buttons);
            QVERIFY(!item(u"lastFmPrompt"_s)->isVisible() || rightOf(u"lastFmPrompt"_s) <= buttons);
        }
        resizeWindow(1180, 860);

        AppleMusicAccess::shared().apply(false, true);
        m_main->resize(1280, 800);
        QQuickItem *tryIt = nullptr;
        QQuickItem *notNow = nullptr;
        QVERIFY(settleUntil([&] {
            tryIt = item(m_main, u"growTryAppleMusic"_s);
            notNow = item(m_main, u"growNotNow"_s);
            return m_main->width() == 1280 && tryIt && tryIt->isVisible() && notNow && notNow->isVisible();
        }));
        settle(300); // the card's own fade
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
        QVERIFY(settleUntil([&] { return view()->footerMode() == u"message"_s; }));
        QCOMPARE(listIDs(), before);
        QVERIFY2(view()->message().startsWith(u"Couldn't search further: Apple Music can't be reached"_s),
                 qPrintable(view()->message()));
        QVERIFY(item(u"footerCapsule"_s)->isVisible());
        QVERIFY(view()->canDiscover()); // a failure is no end of the songs
        click(u"dismiss"_s);
        QVERIFY(settleUntil([&] { return view()->footerMode() == u"info"_s; }));

        const auto pick = std::ranges::find_if(engine().list(), [](const DiscoverCandidate &c) {
            return !c.libraryID && GuruDiscover::isCatalogID(c.song.id);
        });
        QVERIFY(pick != engine().list().end());
        view()->runAction(u"addToLibrary"_s, pick->song.id);
        QVERIFY(pump([&] { return view()->footerMode() == u"message"_s; }, 10000));
        QVERIFY2(view()->message().startsWith(QString(u"Couldn't add "_s + pick->song.title)), qPrintable(view()->message()));
        // The main window says it too, until dismissed there.
        QVERIFY(settleUntil([&] { return m_f->h.model->status() && m_f->h.model->status()->kind == AppStatus::Kind::error; }));
        shoot(u"guru-add-failed.png"_s);
        click(u"dismiss"_s);
        m_f->h.model->dismissStatus();
        useStandInCatalogue();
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
        QQuickItem *capsule = item(u"footerCapsule"_s);
        QVERIFY(capsule && capsule->isVisible());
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
