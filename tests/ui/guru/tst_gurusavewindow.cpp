// Saving a Guru Discover list, in the window under Xvfb driven by mouse and keys: the
// Save sheet and the Music setting warning, the save with its busy capsule, the notice of
// songs the player added and their removal (also while Music does not answer), a name
// free after a restart, the Save sheet by keys, the library badges after a save, More
// Like This in a full window, a narrow window's footer and Play & Close.
#include "guruwindowtest.h"

#include "keyedlistmodel.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using namespace GuruWindowParts;

class TestGuruSaveWindow : public GuruWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpWindows("-gurusavewindow");
        openWindow();
        discoverAndShow();
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase() { tearDownWindows(); }

    // Save as Playlist: the sheet, the warning, the save, the notice and the removal.
    void saveAsPlaylist()
    {
        inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(true); });
        const qsizetype before = m_f->librarySongs();
        click(u"saveAsPlaylist"_s);
        QVERIFY(view()->askingName());
        const QString name = view()->saveName();
        QVERIFY(name.startsWith(u"Discover – "_s));
        QQuickItem *mosaic = nullptr;
        QVERIFY(settleUntil([&] {
            mosaic = item(u"mosaic"_s);
            QQuickItem *field = item(u"playlistName"_s);
            return mosaic && mosaic->width() == 112 && field && field->hasActiveFocus();
        }));
        shoot(u"guru-save-sheet.png"_s);
        // The mosaic's covers keep its rounded corners: its corner pixel is the sheet beside it.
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
        QVERIFY(settleUntil([&] { return !view()->askingName() && view()->pendingAction() == u"save"_s; }));
        shoot(u"guru-warning.png"_s);
        click(u"confirmWarning"_s);
        QVERIFY(view()->isBusy());
        settle(200);
        shoot(u"guru-saving.png"_s);
        QVERIFY(pump([&] { return !view()->isBusy(); }));
        QVERIFY2(view()->message().startsWith(u"Saved \""_s + name), qPrintable(view()->message()));
        QVERIFY(m_f->h.standIn->withModel([&](PlayerModel &p) { return p.playlistByName(name) != nullptr; }));
        QVERIFY(settleUntil([&] { return view()->showingNotice(); }));
        shoot(u"guru-notice.png"_s);
        click(u"removeThem"_s);
        QVERIFY(settleUntil([&] { return view()->confirmRemove(); }));
        click(u"removeFromLibrary"_s);
        QVERIFY(pump([&] { return view()->message().startsWith(u"Removed"_s); }));
        QCOMPARE(m_f->librarySongs(), before);
        settle(300);
        shoot(u"guru-removed.png"_s);
        inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(false); });
    }

    // Narrow, a message still shows whole with its dismiss button, floating above the bar;
    // at 900 points the counts stand clear of the buttons.
    void narrowWindow()
    {
        resizeWindow(700, 760);
        QCOMPARE(view()->footerMode(), u"message"_s); // the removal's outcome
        QQuickItem *capsule = nullptr;
        QVERIFY(settleUntil([&] { return (capsule = item(u"footerCapsule"_s)) && capsule->isVisible(); }));
        const QRectF area = capsule->mapRectToScene(QRectF(0, 0, capsule->width(), capsule->height()));
        QVERIFY2(area.left() >= 0 && area.right() <= m_window->width(), qPrintable(QString::number(area.right())));
        QVERIFY(area.width() > 200);
        shoot(u"guru-narrow.png"_s);
        QQuickItem *dismiss = findQuickItem(capsule, u"dismiss"_s);
        QVERIFY(dismiss && dismiss->isVisible());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(dismiss));
        QVERIFY(settleUntil([&] { return view()->footerMode() == u"info"_s; }));

        resizeWindow(900, 760);
        QQuickItem *counts = item(u"counts"_s);
        const qreal countsRight = counts->mapToScene(QPointF(counts->width(), 0)).x();
        QVERIFY2(countsRight <= item(u"close"_s)->mapToScene(QPointF(0, 0)).x(), qPrintable(QString::number(countsRight)));
        shoot(u"guru-900.png"_s);
        resizeWindow(1180, 860);
    }

    // Songs a save brings into the library get their cards' library badge at once.
    void badgesAfterSave()
    {
        inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(true); });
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
        QVERIFY(settleUntil([&] { return item(u"playlistName"_s) && item(u"playlistName"_s)->hasActiveFocus(); }));
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(settleUntil([&] { return view()->pendingAction() == u"save"_s; }));
        click(u"confirmWarning"_s);
        QVERIFY(pump([&] { return !view()->isBusy(); }));
        QVERIFY2(view()->message().startsWith(u"Saved"_s), qPrintable(view()->message()));
        const QStringList added = view()->addedToLibrary();
        QVERIFY(!added.isEmpty());
        QVERIFY(settleUntil([&] { return ownedRows().size() == before.size() + added.size(); }));
        // The card of a song just added shows the library badge.
        QString addedKey;
        for (const DiscoverCandidate &c : engine().list())
            if (c.libraryID && added.contains(*c.libraryID) && !addedKey.size())
                addedKey = c.song.id;
        QVERIFY(!addedKey.isEmpty());
        QQuickItem *card = item(u"card:"_s + addedKey);
        QVERIFY2(card, qPrintable(addedKey));
        const auto badged = [&] {
            bool owned = false;
            for (QQuickItem *child : card->findChildren<QQuickItem *>())
                if (child->property("owned").isValid() && child->property("libraryHelp").isValid())
                    owned = child->property("owned").toBool();
            return owned;
        };
        QVERIFY(settleUntil(badged));
        click(u"removeThem"_s);
        QVERIFY(settleUntil([&] { return view()->confirmRemove(); }));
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
        QTRY_COMPARE_WITH_TIMEOUT(silent->held.load(), 1, 15000);
        QCOMPARE(view()->footerMode(), u"busy"_s);
        QVERIFY(view()->busy().startsWith(u"Removing "_s));
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, 70));
        // The capsule counts its seconds.
        QQuickItem *capsule = item(u"footerCapsule"_s);
        QVERIFY(capsule && capsule->isVisible());
        QQuickItem *seconds = findQuickItem(capsule, u"statusElapsed"_s);
        QTRY_VERIFY_WITH_TIMEOUT(seconds && seconds->isVisible() && seconds->property("text").toString().startsWith(u"2"_s), 15000);
        QVERIFY(saveScreenshot(m_window, m_shots, u"guru-removing-silent.png"_s));

        silent->timeOut.release(1); // the player's time-out
        QTRY_VERIFY_WITH_TIMEOUT(!view()->isBusy(), 30000);
        QVERIFY(settleUntil([&] { return view()->footerMode() == u"message"_s; }));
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
        QCOMPARE(runTask(engine().deleteLibraryTracks(added)).size(), added.size());
        for (const DiscoverCandidate &c : engine().list())
            QVERIFY(!c.libraryID || m_f->h.model->tracks().contains(*c.libraryID));
        inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(false); });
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
        QVERIFY(settleUntil([&] { return view()->rows()->count() == length; }));
        settle(500); // the grid's moves
        // No failure of an earlier search is told as this one's.
        QCOMPARE(view()->footerMode(), u"info"_s);
        QCOMPARE(int(engine().list().size()), length);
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
            QVERIFY(settleUntil([&] { return item(u"cancelSave"_s)->hasActiveFocus(); }));
            QCOMPARE(view()->saveName(), name);
            QTest::keyClick(m_window, Qt::Key_Tab);
            QVERIFY(settleUntil([&] { return item(u"confirmSave"_s)->hasActiveFocus(); }));
            QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(settleUntil([&] { return item(u"cancelSave"_s)->hasActiveFocus(); }));
            QTest::keyClick(m_window, Qt::Key_Tab);
            QVERIFY(settleUntil([&] { return item(u"confirmSave"_s)->hasActiveFocus(); }));
            QCOMPARE(view()->saveName(), name);
            if (save == 1)
                shoot(u"guru-save-sheet-focus.png"_s, QPoint(10, 10));
            QTest::keyClick(m_window, Qt::Key_Space);
            QVERIFY(settleUntil([&] { return !view()->askingName() && view()->pendingAction() == u"save"_s; }));
            QCOMPARE(view()->saveName(), name);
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
            QVERIFY(settleUntil([&] { return view()->footerMode() == u"info"_s; }));
        }
    }

    // Play & Close: after the warning, the list plays through the queue and the window closes.
    void playAndClose()
    {
        const QStringList ids = listIDs();
        QTest::keyClick(m_window, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return view()->pendingAction() == u"playAndClose"_s; }));
        click(u"confirmWarning"_s);
        QVERIFY(pump([&] { return !m_window->isVisible(); }, 15000));
        QVERIFY(pump([&] {
            const auto &status = m_f->h.model->status();
            return status && status->kind != AppStatus::Kind::guru;
        }));
        QVERIFY2(m_f->h.model->status()->kind == AppStatus::Kind::success, qPrintable(m_f->h.model->status()->title));
        QVERIFY(m_f->h.model->engine()->isReviewList());
    }
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruSaveWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_gurusavewindow.moc"
