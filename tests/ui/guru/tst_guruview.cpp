// The Discover window's state on the real app model with the catalogue of the web stand-in:
// the play and save requests and the Music setting warning, the save in the window and
// after the window closed, the library additions notice and its removal, the footer's
// cases, the controls and the song actions menu.
#include "guruviewfixture.h"

#include "guru/discovertexts.h"
#include "guru/saveplaylistsheet.h"
#include "column/nowplayingview.h"
#include "keyedlistmodel.h"
#include "musicwriter.h"
#include "previewplayer.h"
#include "secretstore.h"
#include "unsavedplaylists.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSettings>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// A player that does not answer: each script waits until the test lets the time-out come.
class SilentPlayer : public ScriptHost
{
public:
    QSemaphore answer;
    std::atomic<int> asked{0};
    ScriptResult runScript(const QString &) override
    {
        ++asked;
        answer.acquire();
        return std::unexpected(ScriptError{-1712, u"AppleEvent timed out."_s});
    }
};

} // namespace

class TestGuruView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv(SecretStore::suffixVariable, "-guruview"); }
    void init() { AppleMusicAccess::shared().apply(true, false); }

    // When the Music setting warning comes before an action.
    void request_data()
    {
        QTest::addColumn<bool>("warningOff");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("ownedOnly");
        QTest::addColumn<bool>("warns");
        QTest::newRow("save always warns") << false << u"save"_s << true << true;
        QTest::newRow("play of catalogue songs warns") << false << u"play"_s << false << true;
        QTest::newRow("play & close of catalogue songs warns") << false << u"playAndClose"_s << false << true;
        QTest::newRow("play of own songs runs at once") << false << u"play"_s << true << false;
        QTest::newRow("warning off: save runs at once") << true << u"save"_s << false << false;
        QTest::newRow("warning off: play runs at once") << true << u"play"_s << false << false;
    }
    void request()
    {
        QFETCH(bool, warningOff);
        QFETCH(QString, action);
        QFETCH(bool, ownedOnly);
        QFETCH(bool, warns);
        GuruViewFixture f;
        QVERIFY(f.discover());
        if (ownedOnly) {
            DiscoverOptions options = f.engine().options();
            options.familiarity = DiscoverOptions::Familiarity::library;
            f.engine().setOptions(options);
            f.engine().rank(0);
            QVERIFY2(!f.engine().list().isEmpty(), "the library familiarity found none of the user's songs");
        }
        auto view = f.view();
        view->setWarningOff(warningOff);
        bool closed = false;
        connect(view.get(), &GuruDiscoverView::closeRequested, this, [&] { closed = true; });
        view->request(action);
        QCOMPARE(view->pendingAction(), warns ? action : QString());
        if (warns) {
            QCOMPARE(view->actionWord(), action == u"save" ? u"Save"_s : u"Play"_s);
            view->cancelWarning();
            QCOMPARE(view->pendingAction(), QString());
            QVERIFY(!view->isBusy());
            QVERIFY(!closed);
            return;
        }
        if (action == u"save") {
            QCOMPARE(view->busy(), u"Saving the playlist…"_s);
            QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
        } else {
            QCOMPARE(f.h.model->status()->title, u"Guru Discover"_s);
        }
        QCOMPARE(closed, action == u"playAndClose");
        view->setWarningOff(false);
    }

    // "Don't show this again" counts only with the action button.
    void dontShowAgain()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        view->request(u"play"_s);
        view->setProperty("dontShowAgain", true);
        view->cancelWarning();
        QVERIFY(!view->warningOff());
        view->request(u"play"_s);
        QCOMPARE(view->property("dontShowAgain").toBool(), false); // each showing starts cleared
        view->setProperty("dontShowAgain", true);
        view->confirmWarning();
        QVERIFY(view->warningOff());
        QCOMPARE(f.h.model->status()->title, u"Guru Discover"_s);
        view->setWarningOff(false);
    }

    // The save in the window: progress, outcome, and a second save from the same seed.
    void saveTwiceFromOneSeed()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        view->setWarningOff(true);
        SavePlaylistSheet sheet;
        sheet.setView(view.get());
        const QString lead = f.engine().leadSeedTitle();
        view->openSaveSheet();
        QVERIFY(view->askingName());
        QCOMPARE(view->saveName(), u"Discover – "_s + lead);
        QVERIFY(sheet.canSave());
        QVERIFY(sheet.save());
        QVERIFY(!view->askingName());
        QCOMPARE(view->busy(), u"Saving the playlist…"_s);
        QCOMPARE(view->footerMode(), u"busy"_s);
        QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
        QVERIFY2(view->message().startsWith(u"Saved \"Discover – "_s + lead + u"\" with "_s), qPrintable(view->message()));
        QCOMPARE(view->footerStatus().value(u"kind"_s).toString(), u"success"_s);

        // The second save gets a name of its own, so it neither fails on the first
        // playlist's name nor reads that playlist as its own.
        view->openSaveSheet();
        QCOMPARE(view->saveName(), u"Discover – "_s + lead + u" (2)"_s);
        QVERIFY(sheet.save());
        QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
        QVERIFY2(view->message().startsWith(u"Saved \"Discover – "_s + lead + u" (2)\""_s), qPrintable(view->message()));
        QCOMPARE(f.h.standIn->withModel([&](PlayerModel &p) { return p.playlistByName(u"Discover – "_s + lead + u" (2)"_s) != nullptr; }),
                 true);
        view->setWarningOff(false);
    }

    // The sheet's cover mosaic read before the rows have followed a change of the list
    // (they follow a turn of the event loop later, and not at all once the app quits):
    // each cover is an address, empty for a song whose row is not made yet, never nothing
    // (which the sheet's images cannot take); once the rows follow, the covers are theirs.
    void mosaicBeforeTheRowsFollow()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        SavePlaylistSheet sheet;
        sheet.setView(view.get());
        QVERIFY(!sheet.mosaic().isEmpty());
        f.engine().newPicks();
        const QList<DiscoverCandidate> savable = DiscoverTexts::savable(f.engine().list());
        const auto rowless = [&] {
            for (qsizetype i = 0; i < std::min<qsizetype>(savable.size(), 4); ++i)
                if (view->rows()->get(savable.at(i).song.id).isEmpty())
                    return true;
            return false;
        };
        QVERIFY(rowless());
        const auto covers = [&] {
            QStringList problems;
            for (const QVariant &tile : sheet.mosaic()) {
                const QVariant cover = tile.toMap().value(u"coverUrl"_s);
                if (cover.typeId() != QMetaType::QUrl)
                    problems << tile.toMap().value(u"placeholder"_s).toString() + u": "_s + QString::fromLatin1(cover.typeName());
            }
            return problems.join(u", "_s);
        };
        QVERIFY2(covers().isEmpty(), qPrintable(covers()));
        QTRY_VERIFY(!rowless());
        QVERIFY2(covers().isEmpty(), qPrintable(covers()));
        QCOMPARE(sheet.mosaic().first().toMap().value(u"coverUrl"_s),
                 view->rows()->get(savable.first().song.id).value(u"coverUrl"_s));
    }

    // After a restart the names saved in an earlier run are playlists in Music: the sheet
    // offers the first name Music does not hold yet, as within one run, and the save
    // succeeds; a name the user typed meanwhile stays.
    void saveNameFreeInMusic_data()
    {
        QTest::addColumn<int>("taken");
        QTest::addColumn<bool>("typed");
        QTest::newRow("name free") << 0 << false;
        QTest::newRow("name taken") << 1 << false;
        QTest::newRow("name and (2) taken") << 2 << false;
        QTest::newRow("name taken, the user types one") << 1 << true;
    }
    void saveNameFreeInMusic()
    {
        QFETCH(int, taken);
        QFETCH(bool, typed);
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        view->setWarningOff(true);
        SavePlaylistSheet sheet;
        sheet.setView(view.get());
        const QString base = u"Discover – "_s + f.engine().leadSeedTitle();
        f.h.inPlayer([&](PlayerModel &player) {
            for (int n = 1; n <= taken; ++n)
                player.addPlaylist(n == 1 ? base : base + u" ("_s + QString::number(n) + u')');
        });
        view->openSaveSheet();
        if (typed)
            view->setSaveName(u"Sunday Songs"_s);
        const QString expected = typed ? u"Sunday Songs"_s : taken == 0 ? base : base + u" ("_s + QString::number(taken + 1) + u')';
        QTRY_COMPARE(view->saveName(), expected);
        QVERIFY(sheet.save());
        QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
        QVERIFY2(view->message().startsWith(u"Saved \""_s + expected + u'"'), qPrintable(view->message()));
        view->setWarningOff(false);
    }

    // A seed title so long that the name fills the 100 characters: the second save, in this
    // run or after a restart with the first playlist in Music, is offered the title cut so
    // its number fits, and saves under that name.
    void longSeedTitleSavedTwice_data()
    {
        QTest::addColumn<bool>("restarted");
        QTest::newRow("same run") << false;
        QTest::newRow("after a restart") << true;
    }
    void longSeedTitleSavedTwice()
    {
        QFETCH(bool, restarted);
        QList<ModelSong> songs = ModelHarness::defaultSongs(8);
        songs[0].title = QString(89, u'x') + u"😀 tail"_s;
        GuruViewFixture f(songs);
        QVERIFY(f.discover());
        auto view = f.view();
        view->setWarningOff(true);
        SavePlaylistSheet sheet;
        sheet.setView(view.get());
        const QString first = u"Discover – "_s + QString(89, u'x');
        const QString second = u"Discover – "_s + QString(85, u'x') + u" (2)"_s;
        view->openSaveSheet();
        QTRY_COMPARE(view->saveName(), first);
        QVERIFY(sheet.save());
        QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
        QVERIFY2(view->message().startsWith(u"Saved \""_s + first + u'"'), qPrintable(view->message()));
        if (restarted)
            GuruDiscoverView::savedNames().clear();
        view->openSaveSheet();
        QTRY_COMPARE(view->saveName(), second);
        QVERIFY(sheet.save());
        QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
        QVERIFY2(view->message().startsWith(u"Saved \""_s + second + u'"'), qPrintable(view->message()));
        QVERIFY(f.h.standIn->withModel([&](PlayerModel &p) { return p.playlistByName(second) != nullptr; }));
        view->setWarningOff(false);
    }

    // With Add & Delete Playlist Songs on, the first save adds the songs to the library and
    // says so; saving the same songs again adds none, so nothing is offered for removal.
    void secondSaveAddsNothing()
    {
        GuruViewFixture f;
        auto view = f.viewAddingToLibrary();
        QVERIFY(view);
        SavePlaylistSheet sheet;
        sheet.setView(view.get());
        view->openSaveSheet();
        QVERIFY(sheet.save());
        QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
        const QStringList added = view->addedToLibrary();
        QVERIFY(!added.isEmpty());
        QVERIFY(view->showingNotice());
        view->keepAdded();
        QVERIFY(!view->showingNotice());

        view->openSaveSheet();
        QVERIFY(sheet.save());
        QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
        QVERIFY2(view->message().startsWith(u"Saved \""_s), qPrintable(view->message()));
        QVERIFY2(view->addedToLibrary().isEmpty(), qPrintable(view->addedToLibrary().join(u' ')));
        QVERIFY(!view->showingNotice());
        view->setWarningOff(false);
    }

    // A name of only spaces or line breaks, or holding control characters, is not saved.
    void unsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << u"   "_s;
        QTest::newRow("line breaks") << u"\n\n"_s;
        QTest::newRow("a line break inside") << u"Mix\n2"_s;
        QTest::newRow("a tab") << u"Mix\t2"_s;
    }
    void unsafeNames()
    {
        QFETCH(QString, name);
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        view->setWarningOff(true);
        SavePlaylistSheet sheet;
        sheet.setView(view.get());
        view->openSaveSheet();
        view->setSaveName(name);
        QVERIFY(!sheet.canSave());
        QVERIFY(!sheet.nameProblem().isEmpty());
        QVERIFY(!sheet.save());
        QVERIFY(view->askingName()); // Return does nothing
        // Nor does a confirmation that goes around the sheet.
        view->saveSheetClosed(true);
        QVERIFY(!view->isBusy());
        view->setWarningOff(false);
    }

    // A name with quotes reaches the player's script only through the runner's quoting.
    void quotedName()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        view->setWarningOff(true);
        view->openSaveSheet();
        const QString name = u"He said \"stop\" & left"_s;
        view->setSaveName(name);
        view->saveSheetClosed(true);
        QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
        QVERIFY2(view->message().startsWith(u"Saved \""_s + name + u'"'), qPrintable(view->message()));
        QVERIFY(f.h.standIn->withModel([&](PlayerModel &p) { return p.playlistByName(name) != nullptr; }));
        view->setWarningOff(false);
    }

    void saveFails()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        view->setWarningOff(true);
        f.module->failNext(u"playlist"_s, 1);
        QVERIFY(f.saveUnderTheOfferedName(*view));
        QVERIFY2(view->message().startsWith(u"Couldn't save: "_s), qPrintable(view->message()));
        QCOMPARE(view->footerStatus().value(u"kind"_s).toString(), u"error"_s);
        QVERIFY(view->addedToLibrary().isEmpty());
        view->dismissMessage();
        QCOMPARE(view->footerMode(), u"info"_s);
        view->setWarningOff(false);
    }

    // A save still running when the window closes tells its outcome on the main window's
    // status line: the failure, or the songs the player added with Keep and Remove.
    void saveOutlivesTheWindow_data()
    {
        QTest::addColumn<bool>("playerAdds");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("hiddenOnly");
        QTest::addColumn<QString>("kind");
        QTest::newRow("saved") << false << false << false << u"success"_s;
        QTest::newRow("saved, songs added") << true << false << false << u"warning"_s;
        QTest::newRow("failed") << false << true << false << u"error"_s;
        // A closed window is kept hidden for reopening; it shows no stale outcome then.
        QTest::newRow("window hidden, songs added") << true << false << true << u"warning"_s;
    }
    void saveOutlivesTheWindow()
    {
        QFETCH(bool, playerAdds);
        QFETCH(bool, fails);
        QFETCH(bool, hiddenOnly);
        QFETCH(QString, kind);
        GuruViewFixture f;
        QVERIFY(f.discover());
        f.h.inPlayer([playerAdds](PlayerModel &player) { player.setAddsPlaylistSongs(playerAdds); });
        if (fails)
            f.module->failNext(u"playlist"_s, 1);
        auto view = f.view();
        view->setWarningOff(true);
        view->openSaveSheet();
        view->saveSheetClosed(true);
        QVERIFY(view->isBusy());
        if (hiddenOnly)
            view->disappeared();
        else
            view.reset(); // the window closes
        QSettings().setValue(u"discoverWarningOff"_s, false);
        QVERIFY(f.waitFor([&] {
            return f.h.model->status() && f.h.model->status()->kind != AppStatus::Kind::guru
                   && f.h.model->status()->kind != AppStatus::Kind::working;
        }));
        const AppStatus status = *f.h.model->status();
        QCOMPARE(AppStatus::toRaw(status.kind), kind);
        if (view) {
            QVERIFY(!view->isBusy());
            QVERIFY(!view->showingNotice());
            QCOMPARE(view->message(), QString());
        }
        if (fails) {
            QCOMPARE(status.title, u"Guru Discover couldn't save"_s);
        } else if (playerAdds) {
            QVERIFY(!status.addedToLibrary.isEmpty());
            QCOMPARE(status.title, u"Music added "_s + QString::number(status.addedToLibrary.size()) + u" songs to your library"_s);
        } else {
            QVERIFY(status.detail->startsWith(u"Saved \""_s));
        }
    }

    // A quit while a save waits for its playlist: the quit notes it, and the next start
    // tells it once, unless the playlist reached the player meanwhile. A save that ended
    // before the quit leaves nothing to tell.
    void aQuitCutsASaveShort_data()
    {
        QTest::addColumn<QString>("quitWhen");
        QTest::addColumn<bool>("cloudBringsIt");
        QTest::addColumn<QString>("told");
        QTest::newRow("before the catalogue had it") << u"asking"_s << true
            << u"\u201C%1\u201D never reached Apple Music. Save it again from Guru Discover."_s;
        QTest::newRow("while the cloud brings it, and it comes") << u"waiting"_s << true << QString();
        QTest::newRow("while the cloud brings it, and it never comes") << u"waiting"_s << false
            << u"\u201C%1\u201D hadn't come from Apple Music. If it's not in Music in a few minutes, save it again in "
               u"Guru Discover."_s;
        QTest::newRow("after the save ended") << u"saved"_s << true << QString();
    }
    void aQuitCutsASaveShort()
    {
        QFETCH(QString, quitWhen);
        QFETCH(bool, cloudBringsIt);
        QFETCH(QString, told);
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        view->setWarningOff(true);
        view->openSaveSheet();
        const QString name = view->saveName();
        view->saveSheetClosed(true);
        QVERIFY(view->isBusy());
        const auto inPlayer = [&f, &name] {
            return f.h.standIn->withModel([&name](PlayerModel &player) { return player.playlistByName(name) != nullptr; });
        };
        if (quitWhen == u"waiting"_s) {
            // The catalogue has the playlist; the cloud has not brought it yet.
            QVERIFY(f.waitFor([&] {
                const auto saves = f.engine().savesUnderWay();
                return !saves.isEmpty() && saves.first().requested && f.catalog->requestsInFlight() == 0;
            }));
            if (!cloudBringsIt)
                f.module->setCloudDelivery({});
        } else if (quitWhen == u"saved"_s) {
            QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
            QVERIFY(inPlayer());
        }
        QCOMPARE(inPlayer(), quitWhen == u"saved"_s);
        QCOMPARE(f.engine().savesUnderWay().isEmpty(), quitWhen == u"saved"_s);

        f.h.model->applicationWillTerminate();
        f.h.model->applicationWillTerminate(); // the app may take the quit up twice
        if (cloudBringsIt && quitWhen == u"waiting"_s)
            QVERIFY(f.waitFor(inPlayer)); // the cloud goes on without the app
        view.reset();

        // The next start, once the player answers: told once.
        f.h.run(f.h.model->tellGuruSavesTheLastQuitLeft());
        const auto notices = f.h.model->notices();
        if (told.isEmpty()) {
            QVERIFY(notices.isEmpty());
        } else {
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.first().title, u"A playlist wasn't saved when Tavorin last quit"_s);
            QCOMPARE(notices.first().detail.value_or(QString()), told.arg(name));
            QCOMPARE(AppStatus::toRaw(notices.first().kind), u"error"_s);
        }
        f.h.model->setNotice(UnsavedPlaylists::topic, std::nullopt);
        f.h.run(f.h.model->tellGuruSavesTheLastQuitLeft());
        QVERIFY(f.h.model->notices().isEmpty());
    }

    // Several saves cut short, of both kinds, in one notice; notes of two quits add up.
    void playlistsCutShortTold()
    {
        GuruViewFixture f;
        UnsavedPlaylists::noteAtQuit({{u"Discover \u2013 A"_s, 10, false}});
        UnsavedPlaylists::noteAtQuit({{u"Discover \u2013 B"_s, 8, true}, {u"Road \"Trip\""_s, 3, true}});
        f.h.run(f.h.model->tellGuruSavesTheLastQuitLeft());
        QCOMPARE(f.h.model->notices().size(), 1);
        const AppStatus notice = f.h.model->notices().first();
        QCOMPARE(notice.title, u"Playlists weren't saved when Tavorin last quit"_s);
        QCOMPARE(notice.detail.value_or(QString()),
                 u"\u201CDiscover \u2013 A\u201D never reached Apple Music, and \u201CDiscover \u2013 B\u201D and "
                 u"\u201CRoad \"Trip\"\u201D hadn't come from it. Save again what isn't in Music in a few minutes."_s);
        QVERIFY(UnsavedPlaylists::take().isEmpty());
    }

    // The notice names the songs the player added; the removal deletes exactly those and
    // counts what the player removed.
    void noticeAndRemoval_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("oneAlreadyGone");
        QTest::newRow("keep") << u"keep"_s << false;
        QTest::newRow("remove, then cancel") << u"cancel"_s << false;
        QTest::newRow("open music") << u"openMusic"_s << false;
        QTest::newRow("remove") << u"remove"_s << false;
        QTest::newRow("remove, one already gone") << u"remove"_s << true;
    }
    void noticeAndRemoval()
    {
        QFETCH(QString, choice);
        QFETCH(bool, oneAlreadyGone);
        GuruViewFixture f;
        auto view = f.viewAddingToLibrary();
        QVERIFY(view);
        const qsizetype before = f.librarySongs();
        QVERIFY(f.saveUnderTheOfferedName(*view));
        const QStringList added = view->addedToLibrary();
        QVERIFY(!added.isEmpty());
        QCOMPARE(f.librarySongs() - before, added.size());
        for (const QString &id : added)
            QVERIFY(MusicWriter::isPersistentID(id));
        QVERIFY(view->showingNotice());
        QCOMPARE(view->noticeTitle(), DiscoverTexts::noticeTitle(added.size()));

        if (choice == u"keep" || choice == u"openMusic") {
            choice == u"keep" ? view->keepAdded() : view->openMusicFromNotice();
            QVERIFY(!view->showingNotice());
            QCOMPARE(f.librarySongs() - before, added.size());
            view->setWarningOff(false);
            return;
        }
        view->askRemoveAdded();
        QVERIFY(view->confirmRemove());
        QVERIFY(!view->showingNotice());
        QCOMPARE(view->confirmTitle(), u"Remove "_s + QString::number(added.size()) + u" songs from your library?"_s);
        if (choice == u"cancel") {
            view->cancelRemove();
            QVERIFY(!view->confirmRemove() && !view->showingNotice());
            QCOMPARE(f.librarySongs() - before, added.size());
            view->setWarningOff(false);
            return;
        }
        qsizetype expected = added.size();
        if (oneAlreadyGone) {
            f.h.inPlayer([&](PlayerModel &player) { player.deleteTrack(player.libraryTrack(added.first())->databaseID); });
            --expected;
        }
        view->removeAdded();
        QVERIFY(!view->showingNotice() && !view->confirmRemove());
        QVERIFY(f.waitFor([&] { return view->message().startsWith(u"Removed"_s); }));
        QCOMPARE(view->message(), u"Removed "_s + QString::number(expected) + u" songs from your library."_s);
        QCOMPARE(f.librarySongs(), before);
        view->setWarningOff(false);
    }

    // A song a save brought into the library, played next from Guru, plays as the user's
    // own song: the now-playing shows it as a library song, not as a stream to add, and it
    // is a library song of the model from then on. Told by the player before or after the
    // song started.
    void songASaveAddedPlaysAsALibrarySong_data()
    {
        QTest::addColumn<bool>("shownStreamedFirst");
        QTest::newRow("the save before the play") << false;
        QTest::newRow("shown as streamed, then told again") << true;
    }
    void songASaveAddedPlaysAsALibrarySong()
    {
        QFETCH(bool, shownStreamedFirst);
        GuruViewFixture f;
        auto view = f.viewAddingToLibrary();
        QVERIFY(view);
        QVERIFY(f.saveUnderTheOfferedName(*view));
        const QStringList added = view->addedToLibrary();
        QVERIFY(!added.isEmpty());
        const QString id = added.first();
        QVERIFY(!f.h.model->tracks().contains(id)); // read before the save
        const auto pick = std::ranges::find_if(f.engine().list(), [&](const DiscoverCandidate &c) { return c.libraryID == id; });
        QVERIFY(pick != f.engine().list().cend());
        QVERIFY(f.h.run(f.engine().playNext(*pick)).startsWith(u"Plays next: "_s));

        const MusicTrack copy = f.h.standIn->withModel([&](PlayerModel &player) {
            const int slot = player.librarySlotsWithPersistentID(id).value(0, -1);
            player.playPlaylist(player.libraryPlaylistID(), player.trackAtSlot(slot).databaseID);
            return *player.libraryTrack(id);
        });
        f.h.settle();
        const NowPlayingInfo info{id, copy.name, copy.artist, copy.album, u"Playing"_s};
        NowPlayingView shown;
        shown.setAppModel(f.h.model.get());
        if (shownStreamedFirst) {
            // The song starts while Guru does not count it as joined yet (as after a
            // rescan that has not reached it), and shows as a stream…
            f.engine().libraryReloaded();
            f.h.run(f.h.model->nowPlayingChanged(info));
            QVERIFY(f.h.model->isStreamed(*f.h.model->nowPlaying()));
            QVERIFY(shown.streamed());
            // …until a save brings it in again: the next word from the player shows it
            // as the library song.
            QVERIFY(f.saveUnderTheOfferedName(*view));
            QVERIFY(f.engine().joinedLibrary().contains(id));
        }
        f.h.run(f.h.model->nowPlayingChanged(info));
        QVERIFY(f.h.model->nowPlaying());
        QCOMPARE(f.h.model->nowPlaying()->id, id);
        QVERIFY(!f.h.model->isStreamed(*f.h.model->nowPlaying()));
        QCOMPARE(f.h.model->nowPlaying()->title, copy.name);
        QVERIFY(f.h.model->tracks().contains(id));
        QVERIFY(shown.inLibrary());
        QVERIFY(!shown.streamed());
        view->setWarningOff(false);
    }

    // Music does not answer the removal: the footer's capsule says what runs and counts
    // its seconds until the player's time-out, which ends it with an error.
    void removalWhileMusicIsSilent()
    {
        GuruViewFixture f;
        auto view = f.viewAddingToLibrary();
        QVERIFY(view);
        QVERIFY(f.saveUnderTheOfferedName(*view));
        const QStringList added = view->addedToLibrary();
        QVERIFY(!added.isEmpty());
        view->askRemoveAdded();

        const auto silent = std::make_shared<SilentPlayer>();
        const std::shared_ptr<ScriptHost> player = AppleScriptRunner::shared().host();
        AppleScriptRunner::shared().setHost(silent);
        const auto restore = qScopeGuard([&] {
            silent->answer.release(100);
            AppleScriptRunner::shared().setHost(player);
        });
        view->removeAdded();
        QCOMPARE(view->footerMode(), u"busy"_s);
        QCOMPARE(view->busy(), u"Removing "_s + QString::number(added.size()) + u" songs from your library…"_s);
        QCOMPARE(view->footerStatus().value(u"kind"_s).toString(), u"guru"_s);
        QVERIFY(!view->canPlay());
        QTRY_COMPARE(silent->asked.load(), 1);
        QCOMPARE(view->footerMode(), u"busy"_s);

        silent->answer.release(100); // the player's time-out
        QTRY_VERIFY(!view->isBusy());
        QVERIFY2(view->message().startsWith(u"Couldn't remove them: Music returned error -1712"_s), qPrintable(view->message()));
        QCOMPARE(view->footerStatus().value(u"kind"_s).toString(), u"error"_s);
        view->setWarningOff(false);
    }

    // A card's library badge follows the library: songs a save brought into it get the
    // badge at once; a song removed from it loses the badge after Remove from Library,
    // and one deleted in Music loses it at the next rescan.
    void libraryBadgesFollowTheLibrary()
    {
        GuruViewFixture f;
        auto view = f.viewAddingToLibrary();
        QVERIFY(view);
        const auto owned = [&] {
            view->refresh();
            QStringList keys;
            for (const QVariantMap &row : view->rows()->rows())
                if (row.value(u"owned"_s).toBool())
                    keys.append(row.value(u"key"_s).toString());
            return keys;
        };
        const QStringList ownedBefore = owned();
        QVERIFY(ownedBefore.size() < view->rows()->count());

        QVERIFY(f.saveUnderTheOfferedName(*view));
        const QStringList added = view->addedToLibrary();
        QVERIFY(!added.isEmpty());
        const QStringList ownedAfterSave = owned();
        QCOMPARE(ownedAfterSave.size(), ownedBefore.size() + added.size());
        QVERIFY(!view->menuItems(ownedAfterSave.last()).isEmpty());
        for (const QVariant &item : view->menuItems(ownedAfterSave.constLast()))
            QVERIFY(item.toMap().value(u"action"_s).toString() != u"addToLibrary"_s);

        // Removing them takes their badges away again.
        view->askRemoveAdded();
        view->removeAdded();
        QVERIFY(f.waitFor([&] { return !view->isBusy(); }));
        QVERIFY2(view->message().startsWith(u"Removed"_s), qPrintable(view->message()));
        QCOMPARE(owned(), ownedBefore);

        // A song deleted in Music loses its badge when the library is read anew.
        DiscoverOptions options = f.engine().options();
        options.familiarity = DiscoverOptions::Familiarity::library;
        f.engine().setOptions(options);
        f.engine().rank(0);
        const QStringList ownSongs = owned();
        QVERIFY(ownSongs.size() >= 2);
        const QString gone = ownSongs.first();
        const QString goneID = *std::find_if(f.engine().list().cbegin(), f.engine().list().cend(), [&](const DiscoverCandidate &c) {
                                     return c.id() == gone;
                                 })->libraryID;
        f.h.inPlayer([&](PlayerModel &player) { player.deleteTrack(player.libraryTrack(goneID)->databaseID); });
        f.h.run(f.h.model->rescanLibrary());
        QVERIFY(!f.h.model->tracks().contains(goneID));
        QVERIFY(!owned().contains(gone));
        QVERIFY(owned().contains(ownSongs.last()));
        for (const DiscoverCandidate &c : f.engine().list())
            QVERIFY(c.libraryID != goneID);
        view->setWarningOff(false);
    }

    // Songs a save brought into the library and the user kept are not told as added by a
    // later play of the same list, nor offered for removal again.
    void playAfterAKeptSave()
    {
        GuruViewFixture f;
        auto view = f.viewAddingToLibrary();
        QVERIFY(view);
        QVERIFY(f.saveUnderTheOfferedName(*view));
        QVERIFY(!view->addedToLibrary().isEmpty());
        view->keepAdded();
        const qsizetype songs = f.librarySongs();

        f.h.model->guruDiscoverPlay();
        QVERIFY(f.waitFor([&] { return f.h.model->status() && f.h.model->status()->kind != AppStatus::Kind::guru; }));
        QCOMPARE(f.librarySongs(), songs);
        QCOMPARE(f.h.model->status()->title, u"Guru Discover"_s);
        QVERIFY(f.h.model->status()->addedToLibrary.isEmpty());
        QVERIFY(f.h.model->guruAddedSongs().isEmpty());
        view->setWarningOff(false);
    }

    // Songs a save or play brought into the library are the user's from the moment they
    // show so, before any rescan: a My library list of them plays at once, without the
    // Music setting warning and without a playlist made in the catalogue, and queues
    // the songs the library now holds.
    void songsJustAddedPlayAsTheUsers_data()
    {
        QTest::addColumn<bool>("byPlay");
        QTest::newRow("added by a save") << false;
        QTest::newRow("added by a play") << true;
    }
    void songsJustAddedPlayAsTheUsers()
    {
        QFETCH(bool, byPlay);
        GuruViewFixture f;
        auto view = f.viewAddingToLibrary();
        QVERIFY(view);
        const auto played = [&] {
            return f.waitFor([&] { return f.h.model->status() && f.h.model->status()->kind != AppStatus::Kind::guru; });
        };
        QStringList added;
        if (byPlay) {
            f.h.model->guruDiscoverPlay();
            QVERIFY(played());
            added = f.h.model->status()->addedToLibrary;
            f.h.model->keepAddedSongs();
        } else {
            QVERIFY(f.saveUnderTheOfferedName(*view));
            added = view->addedToLibrary();
            view->keepAdded();
        }
        QVERIFY(!added.isEmpty());
        for (const QString &id : added)
            QVERIFY2(!f.h.model->tracks().contains(id), "the app's library is not read anew");

        DiscoverOptions options = f.engine().options();
        options.familiarity = DiscoverOptions::Familiarity::library;
        f.engine().setOptions(options);
        f.engine().rank(0);
        QStringList listed;
        for (const DiscoverCandidate &c : f.engine().list()) {
            QVERIFY(c.libraryID);
            if (added.contains(*c.libraryID))
                listed.append(*c.libraryID);
        }
        QVERIFY2(!listed.isEmpty(), "the songs just added show as the user's");

        // A playlist asked of the catalogue now would fail the play.
        f.module->failNext(u"playlist"_s, -1);
        view->setWarningOff(false);
        view->request(u"play"_s);
        QCOMPARE(view->pendingAction(), QString());
        QVERIFY(played());
        QCOMPARE(f.h.model->status()->title, u"Guru Discover"_s);
        QVERIFY2(f.h.model->status()->kind != AppStatus::Kind::error, qPrintable(f.h.model->status()->detail.value_or(QString())));
        QStringList queued;
        for (const Track &t : f.h.model->engine()->reviewTracks().value_or(QList<Track>()))
            queued.append(t.id);
        for (const QString &id : listed)
            QVERIFY2(queued.contains(id), qPrintable(id));
        f.module->clearFailures();
    }

    // The footer's status area, counts and buttons.
    void footer()
    {
        GuruViewFixture f;
        auto view = f.view();
        QCOMPARE(view->footerMode(), u"none"_s);
        QVERIFY(!view->canPlay() && !view->canClear() && !view->playCloseEnabled());
        QCOMPARE(view->playCloseTitle(), u"Play 0 & Close"_s);
        QVERIFY(f.discover());
        view->refresh();
        const int n = int(f.engine().list().size());
        QCOMPARE(view->footerMode(), u"info"_s);
        QCOMPARE(view->playTitle(), u"Play "_s + QString::number(n));
        QCOMPARE(view->shown(), n);
        QVERIFY(view->found() >= view->fit() && view->fit() >= 0);
        QVERIFY(view->canPlay() && view->canClear());
        QCOMPARE(view->playHelp(), u"Plays the list through Tavorin's queue, after the current song; this window stays open"_s);
        // Without a subscription, catalogue songs can be neither played nor saved.
        AppleMusicAccess::shared().apply(false, true);
        view->refresh();
        QVERIFY(view->needsAppleMusic());
        QVERIFY(!view->canPlay() && !view->playCloseEnabled());
        QVERIFY(view->showsAppleNotice() && view->showsTryAppleMusic());
        QVERIFY(view->playHelp().startsWith(u"Playing or saving songs you don't own needs Apple Music."_s));
        view->tryAppleMusic();
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.first().scheme(), u"https"_s);
        AppleMusicAccess::shared().apply(true, false);
        view->refresh();
        // The end-of-picks notice follows the reserve.
        QCOMPARE(view->endNotice(), f.engine().reserve().isEmpty() ? u"No more picks: Search Further"_s : QString());
        view->clear();
        QVERIFY(f.engine().list().isEmpty());
        view->refresh();
        QCOMPARE(view->footerMode(), u"none"_s);
    }

    // A seed whose title and artist hold a direction override, a line break and an escape:
    // the footer's seed line ("Based on …"), its help, the results' seed texts and every
    // status line of the engine the window shows, in the results and in the footer, are
    // drawn clean, on one line.
    void seedNamesShownClean_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("description");
        QTest::newRow("override and escape") << u"\u202ESong 0\u001B[2J"_s << u"Artist 0\u202C"_s
                                             << u"Song 0[2J – Artist 0"_s;
        QTest::newRow("line breaks and isolates") << u"Song\n0\u2066"_s << u"Artist\r\n0\t\u2069"_s
                                                  << u"Song 0 – Artist 0"_s;
    }
    void seedNamesShownClean()
    {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, description);
        QList<ModelSong> songs = ModelHarness::defaultSongs(8);
        songs[0].title = title;
        songs[0].artist = artist;
        GuruViewFixture f(songs);
        auto view = f.view();
        const auto clean = [](const QString &text) {
            return std::ranges::none_of(text, [](QChar c) {
                const ushort code = c.unicode();
                return c.category() == QChar::Other_Control || (code >= 0x202A && code <= 0x202E)
                    || (code >= 0x2066 && code <= 0x2069);
            });
        };
        QStringList shown;
        QObject::connect(&f.engine(), &GuruDiscover::statusChanged, view.get(), [&] {
            shown << view->statusText();
            if (view->footerMode() == u"working")
                shown << view->footerStatus().value(u"detail"_s).toString();
        });
        QVERIFY(f.discover());
        // A search further out over the list on show: its steps are told in the footer.
        const qsizetype before = shown.size();
        f.h.run(f.engine().discoverFurther());
        view->refresh();
        QVERIFY(shown.size() > before);
        QVERIFY2(std::ranges::any_of(shown, [](const QString &s) { return s.startsWith(u"Looking further out from "_s); }),
                 qPrintable(shown.join(u" | "_s)));
        QVERIFY2(std::ranges::any_of(shown, [](const QString &s) { return s.contains(u"Artist 0"_s); }),
                 qPrintable(shown.join(u" | "_s)));
        for (const QString &text : std::as_const(shown))
            QVERIFY2(clean(text), qPrintable(text));
        QCOMPARE(view->poolSeedsDescription(), description);
        QCOMPARE(view->seedsDescription(), description);
        QVERIFY2(clean(view->basedOnHelp()), qPrintable(view->basedOnHelp()));
        QVERIFY2(clean(view->newSeedLabel()), qPrintable(view->newSeedLabel()));
        // The Save sheet's line about the seed and the name it offers.
        const QString shownTitle = description.section(u" – "_s, 0, 0);
        SavePlaylistSheet sheet;
        sheet.setView(view.get());
        QCOMPARE(sheet.seedLine(), u"Guru picks from "_s + shownTitle);
        view->openSaveSheet();
        QVERIFY(view->askingName());
        QVERIFY(f.waitFor([&] { return view->saveName() == u"Discover – "_s + shownTitle; }));
        QVERIFY(DiscoverTexts::nameProblem(view->saveName()).isEmpty());
    }

    // The first button's roles, New Picks, the options and the length choice.
    void controls()
    {
        GuruViewFixture f;
        auto view = f.view();
        QCOMPARE(view->discoverTitle(), u"Discover"_s);
        QVERIFY(!view->canDiscover()); // no seed
        QVERIFY(!view->canNewPicks());
        QCOMPARE(view->newPicksHelp(), u"Keep pinned songs; replace the rest with songs not shown yet (no new lookups)"_s);
        QVERIFY(f.discover());
        view->refresh();
        QCOMPARE(view->discoverTitle(), u"Search Further"_s);
        QVERIFY(view->discoverHelp().startsWith(u"Look further out: "_s));
        QCOMPARE(view->resultsState(), u"list"_s);
        // A new seed without a search: the list is stale, the button is Discover again.
        f.engine().setSeeds({f.h.model->tracks().value(ModelHarness::idOf(3))});
        view->refresh();
        QCOMPARE(view->discoverTitle(), u"Discover"_s);
        QVERIFY(view->listIsStale());
        QVERIFY(!view->canNewPicks());
        view->keepThisList();
        view->refresh();
        QVERIFY(!view->listIsStale());
        QCOMPARE(view->discoverTitle(), u"Search Further"_s);
        // Options: stored by the engine, labelled by the pills; "All new" hides the stars.
        view->setMinStars(4);
        view->setEraYears(10);
        view->setFamiliarity(u"new"_s);
        view->refresh();
        QCOMPARE(view->starsLabel(), u"4★+"_s);
        QCOMPARE(view->eraLabel(), u"± 10 yrs"_s);
        QVERIFY(!view->showsStars());
        QCOMPARE(f.engine().options().minStars, std::optional(4));
        QVERIFY(QSettings().value(u"discoverOptions"_s).toByteArray().contains("\"new\""));
        view->setFamiliarity(u"mix"_s);
        view->setMinStars(0);
        view->setEraYears(0);
        // A number turns the fill off.
        view->chooseLength(50);
        QVERIFY(!f.engine().fillWindow());
        QCOMPARE(f.engine().options().length, 50);
        view->refresh();
        QCOMPARE(view->lengthLabel(), u"50 songs"_s);
        view->setResultsSize(QSizeF(1000, 600));
        view->chooseFill();
        QVERIFY(f.engine().fillWindow());
        QCOMPARE(f.engine().effectiveLength(), 10);
        view->chooseLength(25);
    }

    // Settings under which nothing found fits: Discover ranks the songs found again, and
    // when still nothing fits, the same press looks further out instead of showing the
    // same nothing.
    void discoverAfterNothingFitsLooksFurther()
    {
        GuruViewFixture f;
        auto view = f.view();
        QVERIFY(f.discover());
        view->setFamiliarity(u"library"_s);
        view->setMinStars(5);
        view->refresh();
        view->discover();
        QVERIFY(f.waitFor([&] { return !f.engine().isWorking(); }));
        QVERIFY(f.engine().list().isEmpty());
        QVERIFY(f.engine().foundNothing());
        QCOMPARE(f.engine().ring(), 0);
        view->refresh();
        QCOMPARE(view->discoverTitle(), u"Discover"_s);
        QVERIFY(view->canDiscover());
        view->discover();
        QVERIFY(f.waitFor([&] { return f.engine().ring() == 1 && !f.engine().isWorking(); }));
        view->setFamiliarity(u"mix"_s);
        view->setMinStars(0);
    }

    // The song actions menu: which items, how they read, when they are enabled.
    void menu()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        const auto titles = [&](const QString &id) {
            QStringList list;
            for (const QVariant &item : view->menuItems(id)) {
                const QVariantMap map = item.toMap();
                if (map.value(u"separator"_s).toBool())
                    list << u"–"_s;
                else
                    list << map.value(u"title"_s).toString() + (map.value(u"enabled"_s).toBool() ? QString() : u" (off)"_s);
            }
            return list;
        };
        const DiscoverCandidate *catalogue = nullptr;
        for (const DiscoverCandidate &c : f.engine().list())
            if (!c.libraryID && GuruDiscover::isCatalogID(c.song.id))
                catalogue = &c;
        QVERIFY(catalogue);
        const QString id = catalogue->song.id;
        // The queue is idle: Play Next is off.
        QCOMPARE(titles(id), (QStringList{u"Play Next (off)"_s, u"Add to Library"_s, u"Discover from This"_s, u"–"_s,
                                          u"More Like This"_s, u"Fewer Like This"_s, u"Pin"_s, u"–"_s,
                                          u"Open in Apple Music"_s, u"Open on Last.fm"_s, u"Remove"_s}));
        view->runAction(u"pin"_s, id);
        QVERIFY(f.engine().pinned().contains(id));
        QVERIFY(titles(id).contains(u"Unpin"_s));
        AppleMusicAccess::shared().apply(false, false);
        QVERIFY(titles(id).contains(u"Add to Library (needs Apple Music) (off)"_s));
        AppleMusicAccess::shared().apply(true, false);
        view->runAction(u"openInAppleMusic"_s, id);
        QCOMPARE(f.opened.last(), QUrl(u"https://music.apple.com/song/"_s + id));
        view->runAction(u"openOnLastFm"_s, id);
        QCOMPARE(f.opened.last().host(), u"www.last.fm"_s);
        view->runAction(u"remove"_s, id);
        QVERIFY(!f.engine().pinned().contains(id));
        QVERIFY(std::ranges::none_of(f.engine().list(), [&](const DiscoverCandidate &c) { return c.song.id == id; }));
        // An owned song offers no Add to Library.
        for (const DiscoverCandidate &c : f.engine().list())
            if (c.libraryID)
                QVERIFY(!titles(c.song.id).join(u'|').contains(u"Library"_s));
    }

    // Dragging one card onto another moves it; a drag that is not a card's does nothing.
    void reorder()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        QVERIFY(f.engine().list().size() >= 4);
        const auto ids = [&] {
            QStringList list;
            for (const DiscoverCandidate &c : f.engine().list())
                list << c.song.id;
            return list;
        };
        const QStringList start = ids();
        // The rows move as single moves, which the views animate, however far the drag goes.
        QSignalSpy resets(view->rows(), &QAbstractItemModel::modelReset);
        QSignalSpy moves(view->rows(), &QAbstractItemModel::rowsMoved);
        view->dragEntered(start.at(2)); // no drag under way
        QCOMPARE(ids(), start);
        view->setDraggingID(start.at(0));
        view->dragEntered(start.at(0)); // over itself
        QCOMPARE(ids(), start);
        view->dragEntered(start.at(2));
        QCOMPARE(ids().mid(0, 4), (QStringList{start.at(1), start.at(2), start.at(0), start.at(3)}));
        view->dragEntered(start.constLast()); // to the far end
        QCOMPARE(ids().constLast(), start.at(0));
        QTRY_COMPARE(view->rows()->keys(), ids());
        QVERIFY(moves.count() >= 2);
        QCOMPARE(resets.count(), 0);
        view->dropped();
        QCOMPARE(view->draggingID(), QString());
    }

    // Choosing the length already set changes nothing: the list keeps the order a drag
    // gave it, and its rows see no change.
    void sameLengthKeepsTheList()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        auto view = f.view();
        view->chooseLength(25);
        QCOMPARE(f.engine().options().length, 25);
        const auto ids = [&] {
            QStringList list;
            for (const DiscoverCandidate &c : f.engine().list())
                list << c.song.id;
            return list;
        };
        const QStringList ranked = ids();
        QVERIFY(ranked.size() >= 4);
        view->setDraggingID(ranked.at(0));
        view->dragEntered(ranked.at(3));
        view->dropped();
        const QStringList dragged = ids();
        QVERIFY(dragged != ranked);
        QTRY_COMPARE(view->rows()->keys(), dragged);
        QSignalSpy resets(view->rows(), &QAbstractItemModel::modelReset);
        QSignalSpy moves(view->rows(), &QAbstractItemModel::rowsMoved);
        view->chooseLength(25);
        view->refresh();
        QCOMPARE(ids(), dragged);
        QCOMPARE(view->rows()->keys(), dragged);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moves.count(), 0);
        QVERIFY(!f.engine().fillWindow());
        QCOMPARE(view->lengthLabel(), u"25 songs"_s);
    }
};

QTEST_MAIN(TestGuruView)
#include "tst_guruview.moc"
