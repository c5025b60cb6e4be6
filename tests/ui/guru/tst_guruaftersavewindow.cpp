// What follows a save of a Guru Discover list, in the window under Xvfb: the cards of
// songs the save added get the library badge, their removal while Music does not answer,
// More Like This in a full window, and the Save sheet by keys with each save's seconds
// counted from its start.
#include "guruwindowtest.h"

#include "keyedlistmodel.h"

#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace GuruWindowParts;

class TestGuruAfterSaveWindow : public GuruWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpWindows("-guruaftersavewindow");
        openWindow();
        discoverAndShow();
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase() { tearDownWindows(); }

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
        QQuickItem *remove = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((remove = item(u"removeFromLibrary"_s)) && remove->isVisible() && remove->isEnabled(), 15000);
        QTest::mouseMove(m_window, centreOf(remove));
        wait(150);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(remove));
        QTRY_COMPARE_WITH_TIMEOUT(silent->held.load(), 1, 15000);
        QCOMPARE(view()->footerMode(), u"busy"_s);
        QVERIFY(view()->busy().startsWith(u"Removing "_s));
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, 70));
        // The capsule counts its seconds.
        QQuickItem *capsule = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((capsule = item(u"footerCapsule"_s)) && capsule->isVisible(), 15000);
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

    // A song a save brought into the library, played next from Guru, shows in the main
    // window as the user's own song: no "Not in your library" row, and its own panel.
    void songASaveAddedPlaysAsALibrarySong()
    {
        inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(true); });
        const auto restore = qScopeGuard([&] {
            inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(false); });
            view()->setWarningOff(false);
        });
        view()->dismissMessage();
        view()->setWarningOff(true);
        view()->openSaveSheet();
        view()->saveSheetClosed(true);
        QVERIFY(pump([&] { return !view()->isBusy(); }));
        QVERIFY2(view()->message().startsWith(u"Saved"_s), qPrintable(view()->message()));
        const QStringList added = view()->addedToLibrary();
        QVERIFY(!added.isEmpty());
        const QString id = added.first();
        QVERIFY(!m_f->h.model->tracks().contains(id));
        const auto pick = std::ranges::find_if(engine().list(), [&](const DiscoverCandidate &c) { return c.libraryID == id; });
        QVERIFY(pick != engine().list().cend());
        QVERIFY(runTask(engine().playNext(*pick)).startsWith(u"Plays next: "_s));
        view()->keepAdded();

        // The song Guru put next comes up in the player.
        QString title;
        inPlayer([&](PlayerModel &player) {
            const int slot = player.librarySlotsWithPersistentID(id).value(0, -1);
            player.playPlaylist(player.libraryPlaylistID(), player.trackAtSlot(slot).databaseID);
            player.setPlayerPosition(0);
            title = player.libraryTrack(id)->name;
        });
        runTask(m_f->h.model->nowPlayingChanged(NowPlayingInfo{id, title, {}, {}, u"Playing"_s}));
        QVERIFY(settleUntil([&] { return m_f->h.model->nowPlaying() && m_f->h.model->nowPlaying()->id == id; }));
        QVERIFY(!m_f->h.model->isStreamed(*m_f->h.model->nowPlaying()));
        m_main->raise();
        m_main->requestActivate();
        QVERIFY(settleUntil([&] {
            QQuickItem *row = item(m_main, u"streamedRow"_s);
            return !row || !row->isVisible();
        }));
        settle(500);
        QVERIFY(saveScreenshot(m_main, m_shots, u"main-guru-added-song-playing.png"_s));
    }
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruAfterSaveWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_guruaftersavewindow.moc"
