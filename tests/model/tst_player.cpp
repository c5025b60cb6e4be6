// Start-up with its loops and session hooks, following the player's notifications, the
// transport, catalogue links, and the pick-up of changes made in the player.

#include "modelharness.h"

#include <QBuffer>
#include <QImage>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {

// A fragment of the script text, matched with contains rather than run. It has to agree letter for
// letter with what the app sends, or the counts built on it stay at zero and checks for an
// unchanged count pass without proving anything.
const QString stateScript = QStringLiteral("return {slotNo, curID, posNow, durNow, pState, shuffle enabled}");
const QString positionScript = QStringLiteral("return {posNow, duration of current track, (player state is playing)}");
const QString liveStatesScript = QStringLiteral("comment of every track");

// Builds a real PNG in memory, four pixels square, so that a test can recognise the decoded
// artwork by its size.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Holds the player's answer to a position read on the runner's worker until released, so
// that a test can act while the reader waits.
class HeldPositionReads : public ScriptHost
{
public:
    // Wraps the real host and shares its ownership, so the wrapped player lives at least as long
    // as this object.
    explicit HeldPositionReads(std::shared_ptr<ScriptHost> player) : m_player(std::move(player)) {}

    ScriptResult runScript(const QString &source) override
    {
        // Position reads alone are held; other scripts go straight through. The arrival is
        // signalled before the wait, so a test that has acquired it knows the worker is at the
        // gate or about to reach it.
        if (source.contains(positionScript)) {
            arrived.release();
            released.acquire();
        }
        return m_player->runScript(source);
    }

    // Both semaphores start empty. Each position read adds one to the first and takes one from the
    // second, so without permits handed out beforehand the very first read blocks.
    QSemaphore arrived;
    QSemaphore released;

private:
    std::shared_ptr<ScriptHost> m_player;
};

// Opens the same store on each call, since the store is found by these two names. A value set
// through the temporary object is flushed when that object is destroyed, at the end of the
// statement.
QSettings defaults() { return QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")); }

// Gives nullopt when the session file can't be opened, which the tests take as nothing saved. A
// file without a readable date still yields a value, an invalid QDateTime, so a bare check of the
// result proves the file and not its date.
std::optional<QDateTime> savedAt()
{
    QFile file(QueueSession::filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QDateTime::fromString(QJsonDocument::fromJson(file.readAll()).object().value("savedAt").toString(), Qt::ISODate);
}

} // namespace

// The slots ending in _data fill a table, and Qt Test runs the slot of the same name once per row.
// Tests that need a model build a harness of their own. A failed QVERIFY or QCOMPARE returns from
// the slot at once, so clean-up that must happen cannot simply stand at its end.
class TstPlayer : public QObject
{
    Q_OBJECT

private slots:
    // ---- Start-up.

    void startWithMusicStopped()
    {
        ModelHarness h;
        h.run(h.model->start());
        QVERIFY(h.model->started());
        QVERIFY(!h.model->isLoading());
        QCOMPARE(h.model->tracks().size(), 8);
        QCOMPARE(h.scriptsContaining(stateScript), 1); // the first tick, and no song handled
        QVERIFY(!h.model->nowPlaying());
        h.run(h.model->start()); // a second start does nothing
        QCOMPARE(h.scriptsContaining(stateScript), 1);
        QVERIFY(!h.model->engine()->pendingRestore());
    }

    void startWithMusicPlaying()
    {
        ModelHarness h;
        h.play(2, 30);
        h.run(h.model->start());
        QCOMPARE(h.scriptsContaining(stateScript), 2); // step 11 and the handling of the song
        QCOMPARE(h.model->nowPlaying()->id, ModelHarness::idOf(2));
        QVERIFY(h.model->isPlaying());
        QCOMPARE(h.model->positionAnchor(), 30.0);
        QCOMPARE(h.model->duration(), 200.0);
    }

    void volumeLeftLowIsRestored_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<QVariant>("saved");
        QTest::addColumn<int>("expected"); // 0: untouched, nothing logged
        QTest::newRow("saved before the fade") << 3 << QVariant(60) << 60;
        QTest::newRow("nothing saved") << 3 << QVariant() << 80;
        // The saved value is itself too low to be worth restoring, so the result is 80, the same
        // as with nothing saved.
        QTest::newRow("saved value too low") << 0 << QVariant(2) << 80;
        QTest::newRow("loud enough") << 5 << QVariant(60) << 0;
    }
    void volumeLeftLowIsRestored()
    {
        QFETCH(int, volume);
        QFETCH(QVariant, saved);
        QFETCH(int, expected);
        ModelHarness h;
        // Set before the start, because the volume is looked at during launch.
        h.inPlayer([volume](PlayerModel &player) { player.setSoundVolume(volume); });
        if (saved.isValid())
            defaults().setValue("musicVolumeBeforeFade", saved);
        // Has to be announced before the start. Qt Test also fails the test if the announced
        // message doesn't come, so this checks the log line as well as silencing it.
        if (expected)
            QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("Music volume was near 0 at launch; restored to %1").arg(expected)));
        h.run(h.model->start());
        const QStringList lines = h.model->engine()->log().filter(QStringLiteral("set back to"));
        if (expected) {
            QCOMPARE(h.standIn->withModel([](PlayerModel &player) { return player.soundVolume(); }), expected);
            QCOMPARE(lines.size(), 1);
            QVERIFY(lines.first().endsWith(QStringLiteral("Music's volume was left near 0 (a song switch cut short); set back to ")
                                           + QString::number(expected)));
        } else {
            // With no restoring expected, the player must still have the very volume the row gave
            // it, 5.
            QCOMPARE(h.standIn->withModel([](PlayerModel &player) { return player.soundVolume(); }), volume);
            QVERIFY(lines.isEmpty());
        }
    }

    void sessionIsSavedWhenItChanges()
    {
        ModelHarness h(ModelHarness::defaultSongs(30));
        h.run(h.model->start());
        h.advanceSeconds(10);
        QVERIFY(!savedAt()); // the engine is idle: nothing to save
        h.model->applicationWillTerminate();
        QVERIFY(!savedAt());

        QueueEngine *engine = h.model->engine();
        // From here the engine is running, which is what makes the session worth saving; the ten
        // seconds that follow are enough for the first write.
        engine->runChained([engine] { return engine->start({}, false); });
        h.settle();
        QCOMPARE(engine->status(), QueueEngine::Status::running());
        h.advanceSeconds(10);
        const std::optional<QDateTime> first = savedAt();
        QVERIFY(first);
        h.advanceSeconds(10); // unchanged but for the save time: no second write
        QCOMPARE(savedAt(), first);
        QVERIFY(h.model->savedSession());

        // The next launch hands the saved session to its engine.
        AppModel next(&h.clock);
        // Calls the restoring step alone instead of a full start. The second model shares the
        // harness's clock and finds the session through the file just written.
        next.restoreSessionAndWatch();
        QVERIFY(next.engine()->pendingRestore());
    }

    void positionLoopReadsOnlyWhilePlaying()
    {
        ModelHarness h;
        h.play(0);
        h.run(h.model->start());
        h.inPlayer([](PlayerModel &player) { player.pause(); });
        h.settle();
        QVERIFY(!h.model->isPlaying());
        // Counted after the pause has settled, so that reads caused by the pause itself are not
        // taken for reads of the loop.
        const int reads = h.scriptsContaining(positionScript);
        h.advanceSeconds(30);
        QCOMPARE(h.scriptsContaining(positionScript), reads);
        h.inPlayer([](PlayerModel &player) { player.play(); });
        const int playingReads = h.scriptsContaining(positionScript);
        h.advanceSeconds(20);
        // Two reads in 20 seconds: the loop asks about every ten seconds while music plays.
        QCOMPARE(h.scriptsContaining(positionScript), playingReads + 2);
    }

    // A model deleted while its position loop waits for the player: when the answer comes,
    // nothing of the model runs on, sleeps on its clock or touches the clock that went
    // with it.
    void aModelDeletedWhileItsLoopsWait_data()
    {
        QTest::addColumn<bool>("clockGoesWithIt");
        QTest::newRow("clock outlives the model") << false;
        QTest::newRow("clock goes with the model") << true;
    }
    void aModelDeletedWhileItsLoopsWait()
    {
        QFETCH(bool, clockGoesWithIt);
        ModelHarness h;
        // The harness's own model goes first, so that its loops cannot add position reads to the
        // ones counted and held here.
        h.model.reset();
        h.play(0);
        auto held = std::make_shared<HeldPositionReads>(h.recorder);
        AppleScriptRunner::shared().setHost(held);
        // A read still held when the test ends, also after a failed check, is let go: the
        // harness's removal of the host waits for the script running on it.
        const auto letGo = qScopeGuard([&held] { held->released.release(1000); });
        // The model's own clock, apart from the player's.
        auto clock = std::make_unique<VirtualClock>();
        // Declared after the clock, so that a return from a failed check destroys the model first,
        // while the clock it points to still exists.
        auto model = std::make_unique<AppModel>(clock.get());
        model->setObserverStarter([&h](NowPlayingObserver &observer, NowPlayingObserver::Callback callback) {
            observer.start(h.standIn.get(), std::move(callback));
        });
        // The start's own position reads pass; the loop's is held.
        held->released.release(1000);
        bool started = false;
        // The pointers are passed as parameters and not captured. Parameters are copied into the
        // coroutine's frame, while captures would sit in the lambda object, which is gone at the
        // end of this statement although the coroutine may still be suspended.
        [](AppModel *model, bool *started) -> QCoro::Task<> {
            co_await model->start();
            *started = true;
        }(model.get(), &started);
        h.settle();
        QVERIFY(started);
        QVERIFY(model->isPlaying());
        // Empties both semaphores, so that the next read is the loop's and finds no permit. Had
        // the start read twice, for example, there would be 2 arrivals and 998 permits left to
        // take away.
        held->arrived.acquire(held->arrived.available());
        held->released.acquire(held->released.available());

        // In milliseconds, unlike advanceSeconds: ten seconds, enough to wake the position loop
        // once.
        clock->advance(10'000);
        // The script runs on a worker thread in real time, so the virtual clock can't be used to
        // wait for it. The limit of five seconds turns a read that doesn't come into a failure
        // instead of a hang.
        QVERIFY(held->arrived.tryAcquire(1, 5000));
        model.reset();
        // Counted after the model is gone but before the answer is let through. A loop that went
        // back to sleep on receiving the answer would raise this number.
        const int sleepers = clock->sleeperCount();
        if (clockGoesWithIt)
            clock.reset();
        // The answer arrives only now, with the model deleted and, in the second row, the clock
        // too.
        held->released.release();
        h.settle();
        if (clockGoesWithIt)
            return; // the sanitizers tell a touch of the freed clock
        QCOMPARE(clock->sleeperCount(), sleepers);
        // The loops the model left asleep end at their next wake, and none sleeps again.
        clock->advance(60'000);
        h.settle();
        QCOMPARE(clock->sleeperCount(), 0);
    }

    void lookAheadOnCountsAUseAtEveryLaunch()
    {
        ModelHarness h;
        VibeLookupSettings on;
        // Stored before the start, since it is the launch that counts the use.
        on.lookUpWhilePlaying = true;
        VibeSettingsStore::shared().setValue(on);
        const int uses = ModelHarness::uses(FeatureID::vibesAsPlay);
        h.run(h.model->start());
        // Put back before the comparison, because a failed comparison leaves the slot at once and
        // would leave the shared setting switched on for later tests.
        VibeSettingsStore::shared().setValue(VibeLookupSettings());
        QCOMPARE(ModelHarness::uses(FeatureID::vibesAsPlay), uses + 1);
    }

    // ---- Following the player.

    void pauseOnlyRefreshesThePlayState()
    {
        ModelHarness h;
        h.play(1, 12);
        h.run(h.model->start());
        // Selects a song other than the playing one, so that a pause wrongly handled as a change
        // of song would show up as a lost selection.
        h.model->setSelectedID(ModelHarness::idOf(4));
        const int ticks = h.scriptsContaining(stateScript);
        h.advanceSeconds(3);
        h.inPlayer([](PlayerModel &player) { player.pause(); });
        h.settle();
        QCOMPARE(h.scriptsContaining(stateScript), ticks + 1);
        QVERIFY(!h.model->isPlaying());
        // Started at 12 and played for 3 seconds, so the read caused by the pause finds 15.
        QCOMPARE(h.model->positionAnchor(), 15.0);
        QCOMPARE(h.model->nowPlaying()->id, ModelHarness::idOf(1));
        QCOMPARE(h.model->selectedID(), ModelHarness::idOf(4)); // the same song: nothing moved
    }

    void changeOfSongMovesTheShownSong()
    {
        ModelHarness h;
        // Song 2 gets its picture while song 1 has none, so the artwork must change from absent to
        // present with the song.
        h.inPlayer([](PlayerModel &player) { player.libraryTrack(ModelHarness::idOf(2))->artworks = {pngBytes()}; });
        h.play(1);
        h.run(h.model->start());
        QVERIFY(!h.model->artwork()); // song 1 has none
        h.model->setSelectedID(ModelHarness::idOf(5));
        h.model->togglePill(NameKey::fromRawValue("chill")); // a waiting write for song 5
        h.model->setVibesOfferFor(ModelHarness::idOf(1));
        // The change of song has to do several things at once: drop the selection, write out the
        // waiting tag edit, withdraw the offer made for song 1 and load the new picture. No time
        // is advanced, so the edit cannot have been written by its own delay running out.
        h.play(2);
        QCOMPARE(h.model->nowPlaying()->id, ModelHarness::idOf(2));
        QVERIFY(!h.model->selectedID());
        QCOMPARE(h.song(5).comment, QStringLiteral("[tags: +Chill;]")); // written at once
        QVERIFY(!h.model->vibesOfferFor());
        QVERIFY(h.model->artwork());
        QCOMPARE(h.model->artwork()->size(), QSize(4, 4));
        QVERIFY(h.model->artworkSource().toString().startsWith(QStringLiteral("data:image/png;base64,")));

        // Stopping clears everything tied to a shown song, including the marks and the save state.
        h.inPlayer([](PlayerModel &player) { player.stop(); });
        QVERIFY(!h.model->nowPlaying());
        QVERIFY(!h.model->artwork());
        QVERIFY(h.model->songMarks().isEmpty());
        QCOMPARE(h.model->saveState(), AppModel::SaveState::idle());
    }

    void aStreamedSong()
    {
        ModelHarness h;
        h.run(h.model->start());
        // This ID belongs to no library track, so the song is made from the notification alone.
        // What a notification doesn't carry, such as genre, comment, duration and rating, stays
        // empty or zero.
        h.run(h.model->nowPlayingChanged(NowPlayingInfo{QStringLiteral("ABCDEF0123456789"), QStringLiteral("Stream"),
                                                        QStringLiteral("Someone"), QStringLiteral("Far Away"),
                                                        QStringLiteral("Playing")}));
        const Track song = *h.model->nowPlaying();
        QCOMPARE(song.id, QStringLiteral("ABCDEF0123456789"));
        QCOMPARE(song.title, QStringLiteral("Stream"));
        QCOMPARE(song.album, QStringLiteral("Far Away"));
        QVERIFY(song.genre.isEmpty() && song.comment.isEmpty());
        QCOMPARE(song.duration, 0.0);
        QCOMPARE(song.rating, 0);
        QVERIFY(h.model->isStreamed(song));
        QVERIFY(!h.model->artwork());
        QCOMPARE(h.model->addState(), AppModel::AddState());
        QVERIFY(!h.model->streamedCrowd());
    }

    void aNotificationWithoutAnIDReadsTheSong()
    {
        ModelHarness h;
        h.run(h.model->start());
        h.play(3);
        h.model->setSelectedID(std::nullopt);
        h.inPlayer([](PlayerModel &player) { player.nextTrack(); }); // the stand-in tells the new ID anyway
        const QString playing = h.model->nowPlaying()->id;
        // Without an ID the song has to be asked of the player, and the answer must match what was
        // already shown.
        h.run(h.model->nowPlayingChanged(NowPlayingInfo{std::nullopt, {}, {}, {}, QStringLiteral("Playing")}));
        QCOMPARE(h.model->nowPlaying()->id, playing);
        h.run(h.model->nowPlayingChanged(NowPlayingInfo{std::nullopt, {}, {}, {}, QStringLiteral("Stopped")}));
        QVERIFY(!h.model->nowPlaying());
    }

    // ---- Transport.

    void seekClampsAndReadsBack_data()
    {
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("anchor");
        QTest::newRow("negative") << -5.0 << 0.0;
        QTest::newRow("not a number") << std::nan("") << 0.0;
        // The song lasts 200 seconds, and a seek is held half a second short of the end: 200
        // becomes 199.5.
        QTest::newRow("the very end") << 200.0 << 199.5;
        QTest::newRow("inside") << 42.0 << 42.0;
    }
    void seekClampsAndReadsBack()
    {
        QFETCH(double, to);
        QFETCH(double, anchor);
        ModelHarness h;
        // Before the start there is no song and no duration to clamp against, so the call must
        // leave the position at zero.
        h.model->seek(10); // nothing known yet
        QCOMPARE(h.model->positionAnchor(), 0.0);
        h.play(0);
        h.run(h.model->start());
        // Paused, so that the position stays where the seek put it while the clock moves on below.
        h.inPlayer([](PlayerModel &player) { player.pause(); });
        const int ticks = h.scriptsContaining(stateScript);
        h.model->seek(to);
        QCOMPARE(h.model->positionAnchor(), anchor); // at once
        // The shown position changes at once, but the player is told a little later; 0.3 seconds
        // covers the delayed seek and the one state read that follows it.
        h.advanceSeconds(0.3);
        QCOMPARE(h.standIn->withModel([](PlayerModel &player) { return player.playerPosition(); }), anchor);
        QCOMPARE(h.scriptsContaining(stateScript), ticks + 1);
    }

    void displayPosition()
    {
        ModelHarness h;
        h.play(0, 190);
        h.run(h.model->start());
        const QDateTime read = h.model->positionDate();
        // The position is worked out from the last read and the time since: 190 + 5 = 195. A
        // minute later the sum would be 250, which is cut to the duration of 200.
        QCOMPARE(h.model->position(read.addSecs(5)), 195.0);
        QCOMPARE(h.model->position(read.addSecs(60)), 200.0); // never past the end
        h.inPlayer([](PlayerModel &player) { player.pause(); });
        // While paused the time since the read doesn't count, so even ten minutes later the anchor
        // itself is returned.
        QCOMPARE(h.model->position(h.model->positionDate().addSecs(600)), h.model->positionAnchor());
    }

    void playPauseAndPrevious()
    {
        ModelHarness h;
        h.play(3, 50);
        h.run(h.model->start());
        h.run(h.model->playPause());
        QVERIFY(!h.model->isPlaying());
        h.run(h.model->playPause());
        QVERIFY(h.model->isPlaying());
        h.run(h.model->previous());
        QVERIFY(h.model->positionAnchor() < 1.0);
    }

    void reshuffle()
    {
        ModelHarness h;
        h.run(h.model->start());
        // Leaves random order first, so that the order found afterwards must come from the
        // reshuffle. The model and its engine each report an order, and both have to change.
        h.model->setOrder(PlayOrder::inOrder);
        const int uses = ModelHarness::uses(FeatureID::reshuffle);
        h.model->reshuffle();
        QCOMPARE(h.model->order(), PlayOrder::random);
        QCOMPARE(h.model->engine()->order(), PlayOrder::random);
        QCOMPARE(ModelHarness::uses(FeatureID::reshuffle), uses + 1);
    }

    void showInMusic()
    {
        ModelHarness h;
        h.run(h.model->start());
        h.model->showInMusic(ModelHarness::idOf(2));
        h.settle();
        // The app names songs by its own ID, while the player reports the revealed song by
        // database ID, hence the lookup.
        QCOMPARE(h.standIn->withModel([](PlayerModel &player) { return player.revealedTrackID(); }),
                 h.song(2).databaseID);
        h.model->showInMusic(QStringLiteral("1111111111111111")); // neither in the library nor playing
        h.settle();
        QVERIFY(h.opened.isEmpty());

        // From here the reveal script fails, and the failure must reach the user as an error
        // status instead of being dropped.
        h.failScriptsContaining(QStringLiteral("reveal"));
        h.model->showInMusic(ModelHarness::idOf(3));
        h.settle();
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::error);
        QVERIFY(h.model->status()->title.startsWith(QStringLiteral("Couldn't open in Music: ")));
    }

    void theStreamedSongOpensInTheCatalogue()
    {
        ModelHarness h;
        h.run(h.model->start());
        // Title and artist hold characters with a meaning in a link: unescaped, & would start
        // another parameter, # would cut off the rest as a fragment, and + can be read as a space.
        h.run(h.model->nowPlayingChanged(NowPlayingInfo{QStringLiteral("ABCDEF0123456789"), QStringLiteral("Tide & Time #2"),
                                                        QStringLiteral("Ada+Bo"), QStringLiteral("A"),
                                                        QStringLiteral("Playing")}));
        h.model->showInMusic(QStringLiteral("ABCDEF0123456789"));
        h.settle();
        QTRY_COMPARE(h.opened.size(), 1); // the catalogue's search answers on a real socket
        const QUrl url = h.opened.first();
        QCOMPARE(url.scheme(), QStringLiteral("music"));
        QCOMPARE(url.host(), QStringLiteral("music.apple.com"));
        QCOMPARE(url.path(), QStringLiteral("/search"));
        // Fully decoded, the term must be the artist followed by the title, with each special
        // character intact.
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded),
                 QStringLiteral("Ada+Bo Tide & Time #2"));
        QVERIFY(h.model->shareLinks().contains(QStringLiteral("ABCDEF0123456789"))); // looked up once a run
    }

    void onlyCatalogueLinksAreOpened_data()
    {
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<bool>("kept");
        QTest::newRow("catalogue link") << QUrl("https://music.apple.com/us/album/x/1?i=2") << true;
        QTest::newRow("plain http") << QUrl("http://music.apple.com/us/album/x/1") << false;
        // The allowed name stands in the path here, so a search for it anywhere in the link would
        // wrongly accept this row; the host has to be compared.
        QTest::newRow("other host") << QUrl("https://example.com/music.apple.com") << false;
        QTest::newRow("other scheme") << QUrl("file:///etc/passwd") << false;
    }
    void onlyCatalogueLinksAreOpened()
    {
        QFETCH(QUrl, link);
        QFETCH(bool, kept);
        Track track;
        track.title = QStringLiteral("T");
        track.artist = QStringLiteral("A");
        // An address comes back for each row. An accepted link keeps its path and changes its
        // scheme to music, while a refused one is replaced by a search, which is why the path
        // tells the two cases apart.
        const std::optional<QUrl> address = AppModel::appleMusicAddress(track, link);
        QVERIFY(address);
        QCOMPARE(address->scheme(), QStringLiteral("music"));
        QCOMPARE(address->host(), QStringLiteral("music.apple.com"));
        QCOMPARE(address->path() == QStringLiteral("/search"), !kept);
    }

    // ---- Changes made in the player.

    void pickUpOnActivation()
    {
        QList<ModelSong> songs = ModelHarness::defaultSongs(4);
        // Ratings run in steps of 20 per star: 60 is three stars, and the 80 set later is four.
        songs[0].rating = 60;
        ModelHarness h(songs);
        h.run(h.model->start());
        h.advanceSeconds(20);
        h.inPlayer([](PlayerModel &player) { player.libraryTrack(ModelHarness::idOf(0))->rating = 80; });
        // Attached after the start, so names announced while loading are not counted.
        QSignalSpy names(h.model.get(), &AppModel::namesChanged);
        QTest::ignoreMessage(QtInfoMsg, "Picked up 1 song changed in Music");
        h.model->applicationBecameActive();
        h.settle();
        QCOMPARE(h.track(0).stars(), Stars::four);
        // The same song is held in the track list, in the index and in the engine. A pick-up that
        // updated just one of them would leave the others with the old rating.
        QCOMPARE(h.model->indexed().value(ModelHarness::idOf(0)).stars(), Stars::four);
        QCOMPARE(h.model->engine()->byID().value(ModelHarness::idOf(0)).rating, 80);
        QCOMPARE(names.count(), 0); // a rating alone does not touch the palette

        const int reads = h.scriptsContaining(liveStatesScript);
        h.advanceSeconds(10);
        h.model->applicationBecameActive(); // within 15 seconds: nothing read
        h.settle();
        QCOMPARE(h.scriptsContaining(liveStatesScript), reads);
        // Now 20 seconds after the last read, past the limit of 15, so this activation reads
        // again.
        h.advanceSeconds(10);
        h.inPlayer([](PlayerModel &player) { player.libraryTrack(ModelHarness::idOf(1))->comment = QStringLiteral("[tags: +Brand New;]"); });
        h.model->applicationBecameActive();
        h.settle();
        QCOMPARE(h.scriptsContaining(liveStatesScript), reads + 1);
        QVERIFY(names.count() > 0);
        // The tag written as "Brand New" is found under the key "brandnew", without the capitals
        // and the space.
        QVERIFY(h.model->displayNames().contains(NameKey::fromRawValue("brandnew")));
    }

    void theAppsOwnWritesAreKept()
    {
        ModelHarness h;
        h.run(h.model->start());
        h.advanceSeconds(20);
        // Three stars are stored as 60, the value the app must hold on to when the player's 20
        // turns up shortly afterwards.
        h.model->setRating(Stars::three, ModelHarness::idOf(0));
        h.settle();
        h.inPlayer([](PlayerModel &player) { player.libraryTrack(ModelHarness::idOf(0))->rating = 20; });
        h.advanceSeconds(2);
        h.model->applicationBecameActive(); // written 2 seconds ago: left alone
        h.settle();
        QCOMPARE(h.track(0).rating, 60);

        h.advanceSeconds(5); // older than 5 seconds now: taken from the player
        // The age of the write is not the only limit: activations less than 15 seconds apart read
        // nothing. Since the last one, 5 + 11 = 16 seconds have passed.
        h.advanceSeconds(11);
        h.model->applicationBecameActive();
        h.settle();
        QCOMPARE(h.track(0).rating, 20);
    }

    void aWaitingTagEditKeepsTheAppsComments()
    {
        ModelHarness h;
        h.run(h.model->start());
        h.advanceSeconds(20);
        h.model->setSelectedID(ModelHarness::idOf(1));
        h.model->togglePill(NameKey::fromRawValue("chill")); // the write waits 1.5 s
        // Two fields change in the player while the app's tag edit is still waiting, to show that
        // the merge works field by field.
        h.inPlayer([](PlayerModel &player) {
            MusicTrack *song = player.libraryTrack(ModelHarness::idOf(1));
            song->comment = QStringLiteral("changed in Music");
            song->favorited = true;
        });
        h.model->applicationBecameActive();
        h.settle();
        QVERIFY(h.track(1).favorited);
        // The favourite is taken over, but the comment stays the app's own, still empty because
        // the edit has not been written. Taking the player's text would put the waiting edit on
        // top of a comment the user had not seen.
        QCOMPARE(h.track(1).comment, QString());
        QCOMPARE(h.model->songMarks().value(NameKey::fromRawValue("chill")), TagMark::has);
    }

    void pickUpCanBeTurnedOff()
    {
        ModelHarness h;
        h.run(h.model->start());
        h.advanceSeconds(20);
        // Switched off after the start, so the setting must be looked up when a pick-up is due and
        // not remembered from launch.
        defaults().setValue("pickUpMusicChanges", false);
        const int reads = h.scriptsContaining(liveStatesScript);
        h.model->applicationBecameActive();
        h.play(1);
        h.settle();
        QCOMPARE(h.scriptsContaining(liveStatesScript), reads);
        // Nothing was playing at the start, so zero holds for the whole run: the change to song 1
        // must not read its details back either.
        QCOMPARE(h.scriptsContaining(QStringLiteral("comment of current track")), 0);
    }

    void aNewSongIsReadBackFromThePlayer()
    {
        ModelHarness h;
        h.run(h.model->start());
        // Changed after the library was loaded, so the model's copy is out of date until the song
        // is played. No activation takes place; the change of song alone brings both the list and
        // the shown song up to date.
        h.inPlayer([](PlayerModel &player) { player.libraryTrack(ModelHarness::idOf(6))->disliked = true; });
        h.play(6);
        QVERIFY(h.track(6).disliked);
        QVERIFY(h.model->nowPlaying()->disliked);
    }
};

// Supplies main with an application object, whose event loop the coroutines and the socket need.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TstPlayer)
#include "tst_player.moc"
