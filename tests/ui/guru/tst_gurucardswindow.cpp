// The Guru Discover window's found songs, under Xvfb driven by mouse and keys: a discovery
// that fills the cards, a preview that plays on the sound server while the player pauses
// and resumes, a drag that reorders, the song menu, the breakdown and the list, the grid's
// margins and rounded covers, the footer's notices and a failure over a list.
#include "faultyclips.h"
#include "guruwindowtest.h"

#include "featureusage.h"
#include "preferences.h"
#include "guru/previewplayer.h"
#include "serviceendpoints.h"

using namespace Qt::StringLiterals;
using namespace GuruWindowParts;

class TestGuruCardsWindow : public GuruWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpWindows("-gurucardswindow");
        openWindow();
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase() { tearDownWindows(); }

    // Return starts the discovery; the working state shows until the cards arrive.
    void discoverFillsCards()
    {
        m_f->module->setReplyDelayMs(1500); // long enough to see the search at work
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QVERIFY(settleUntil([&] { return view()->canDiscover(); }));
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(settleUntil([&] { return engine().isWorking(); }));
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

    // A card whose clip is on its way shows it, with the pointer away; a clip that does not
    // come, is not there or is not sound leaves the player playing, and the footer says why.
    void previewThatFails()
    {
        QCOMPARE(musicState(), PlayerState::Playing);
        const auto &found = engine().list();
        const auto withClip = std::ranges::find_if(found, [](const DiscoverCandidate &c) { return c.song.previewURL.has_value(); });
        QVERIFY(withClip != found.end());
        const QString id = withClip->song.id;
        PreviewPlayer *preview = view()->preview();
        FaultyClips server;
        struct Case
        {
            QString path;
            QString shot;
            QString told;
        };
        const QList<Case> cases{{u"/never"_s, u"guru-preview-timeout.png"_s, PreviewPlayer::tooSlowText()},
                                {u"/404"_s, u"guru-preview-404.png"_s, PreviewPlayer::unavailableText()},
                                {u"/junk"_s, u"guru-preview-junk.png"_s, PreviewPlayer::unplayableText()}};
        for (const Case &c : cases) {
            const QByteArray standIn = qgetenv(ServiceEndpoints::standInVariable);
            qputenv(ServiceEndpoints::standInVariable, server.base().toUtf8());
            preview->toggle(id, server.base() + c.path);
            qputenv(ServiceEndpoints::standInVariable, standIn);
            if (c.path == u"/never"_s) {
                QVERIFY(settleUntil([&] { return preview->loadingID() == id && shown(u"comingArc"_s); }));
                shoot(u"guru-preview-coming.png"_s);
            }
            QVERIFY2(pump([&] { return !view()->messageDetail().isEmpty() && preview->loadingID().isEmpty(); }, 30000),
                     qPrintable(c.path));
            QCOMPARE(view()->messageDetail(), c.told);
            QCOMPARE(musicState(), PlayerState::Playing);
            QCOMPARE(preview->playingID(), QString());
            shoot(c.shot);
            view()->dismissMessage();
            QVERIFY(settleUntil([&] { return view()->messageDetail().isEmpty(); }));
        }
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
        QVERIFY(settleUntil([&] { return shown(u"footerCapsule"_s); }));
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
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruCardsWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_gurucardswindow.moc"
