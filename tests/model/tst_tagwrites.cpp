// Tag marks of the shown song, pill states, the click and its debounced write with undo
// and redo, vibe writes, and the selection that flushes a waiting write.

#include "modelharness.h"

#include "artworkcache.h"
#include "savenotice.h"
#include "userdefaults.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <vector>

namespace {

NameKey key(const char *raw) { return NameKey::fromRawValue(QString::fromUtf8(raw)); }

const QString writeScript = QStringLiteral("set comment of t to");

QList<ModelSong> songs()
{
    QList<ModelSong> list = ModelHarness::defaultSongs(6); // Pop, Rock, Pop, …
    list[1].comment = QStringLiteral("Live take [tags: +Chill; +Dark;]");
    list[4].genre = QStringLiteral("R&B; Soul");
    list[5].genre = QString();
    list[5].comment = QStringLiteral("[tags: +Synth-Pop;]");
    return list;
}

// The player moves on to library song `index`, and the model follows it.
void playAndFollow(ModelHarness &h, int index)
{
    h.play(index);
    h.run(h.model->nowPlayingChanged(NowPlayingInfo{ModelHarness::idOf(index), {}, {}, {}, QStringLiteral("Playing")}));
}

// A player that has stopped answering: every script waits until let go, then fails, or
// runs as the player would have.
class StalledHost : public ScriptHost
{
public:
    explicit StalledHost(std::shared_ptr<ScriptHost> player) : m_player(std::move(player)) {}

    ScriptResult runScript(const QString &source) override
    {
        m_letGo.acquire();
        m_letGo.release();
        if (m_failWhenLetGo)
            return std::unexpected(ScriptError{-1712, QStringLiteral("Music timed out.")});
        return m_player->runScript(source);
    }
    void letGo(bool fail)
    {
        m_failWhenLetGo = fail;
        m_letGo.release();
    }

private:
    std::shared_ptr<ScriptHost> m_player;
    QSemaphore m_letGo;
    std::atomic<bool> m_failWhenLetGo = false;
};

// The notes a quit left for the next start's notice.
bool quitLeftTagNotes() { return userDefaults().contains(QStringLiteral("tagsUnsavedAtQuit")); }

// The next start on the same folders and player: a new model, started, library read.
void startAgain(ModelHarness &h)
{
    h.settle();
    h.model = std::make_unique<AppModel>(&h.clock);
    h.model->setObserverStarter([&h](NowPlayingObserver &observer, NowPlayingObserver::Callback callback) {
        observer.start(h.standIn.get(), std::move(callback));
    });
    h.run(h.model->start());
}

std::optional<AppStatus> noticeTitled(const AppModel &model, const QString &title)
{
    for (const AppStatus &notice : model.notices()) {
        if (notice.title == title)
            return notice;
    }
    return std::nullopt;
}

const QString lastQuitTagsTitle = QStringLiteral("Tags weren't saved when Tavorin last quit");

// Comments written to songs (by their place in the library), all started together.
using Writes = QList<std::pair<int, QString>>;

} // namespace

Q_DECLARE_METATYPE(Writes)

class TstTagWrites : public QObject
{
    Q_OBJECT

private slots:
    void marksOfTheShownSong()
    {
        ModelHarness h(songs());
        h.load();
        h.model->reloadSongMarks();
        QVERIFY(h.model->songMarks().isEmpty()); // nothing shown
        h.model->setSelectedID(ModelHarness::idOf(5));
        QCOMPARE(h.model->songMarks().value(key("synthpop")), TagMark::has);
        QCOMPARE(h.model->songOrder(), QList<NameKey>{key("synthpop")});
        QVERIFY(h.model->displayNames().contains(key("synthpop")));
        h.model->setSelectedID(ModelHarness::idOf(0));
        QVERIFY(h.model->songMarks().isEmpty()); // no block
    }

    void nameAndPillStates_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nameState");
        QTest::addColumn<QString>("pillState");
        QTest::newRow("genre, no mark") << QString() << "pop" << "library" << "library";
        QTest::newRow("genre marked +") << "[tags: +Pop;]" << "pop" << "has" << "include";
        QTest::newRow("genre marked ~") << "[tags: ~Pop;]" << "pop" << "isNot" << "exclude";
        QTest::newRow("other name") << QString() << "chill" << "untagged" << "off";
    }
    void nameAndPillStates()
    {
        QFETCH(QString, comment);
        QFETCH(QString, name);
        QFETCH(QString, nameState);
        QFETCH(QString, pillState);
        QList<ModelSong> list = songs();
        list[0].comment = comment;
        ModelHarness h(list);
        h.load();
        QCOMPARE(h.model->pillStateOf(name), QStringLiteral("off")); // nothing shown
        h.model->setSelectedID(ModelHarness::idOf(0));
        QCOMPARE(h.model->nameStateOf(name), nameState);
        QCOMPARE(h.model->pillStateOf(name), pillState);
    }

    void anEmptyGenreIsNeverTheSongsOwn()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setSelectedID(ModelHarness::idOf(5));
        QCOMPARE(h.model->nameState(NameKey(QString())), SongNameState::untagged);
    }

    void clicksAreWrittenOnceAfterTheLastAndUndoneAsOneStep()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setSelectedID(ModelHarness::idOf(0));
        const int tagUses = ModelHarness::uses(FeatureID::songTags);
        h.model->togglePill(key("chill"));
        h.advance(1000);
        h.model->togglePill(key("dark"));
        h.advance(1000);
        h.model->togglePill(key("pop")); // the song's own genre: "~"
        QCOMPARE(ModelHarness::uses(FeatureID::songTags), tagUses + 3);
        QCOMPARE(h.model->saveState(), AppModel::SaveState::saving());
        h.advance(1499);
        QCOMPARE(h.scriptsContaining(writeScript), 0);
        h.advance(1);
        QCOMPARE(h.scriptsContaining(writeScript), 1);
        QCOMPARE(h.song(0).comment, QStringLiteral("[tags: +Chill; +Dark; ~Pop;]"));
        QCOMPARE(h.track(0).comment, h.song(0).comment);
        QCOMPARE(h.model->saveState(), AppModel::SaveState::saved());
        QCOMPARE(h.model->status()->title, QStringLiteral("Saved to Music"));
        QCOMPARE(h.model->undoManager()->count(), 1);
        QCOMPARE(h.model->undoManager()->undoText(), QStringLiteral("Tags"));

        h.model->undoManager()->undo();
        QCOMPARE(h.track(0).comment, QString()); // the model at once…
        QVERIFY(h.model->songMarks().isEmpty());
        h.settle();
        QCOMPARE(h.song(0).comment, QString()); // …the player after the write
        h.model->undoManager()->redo();
        QCOMPARE(h.model->songMarks().value(key("pop")), TagMark::isNot);
        h.settle();
        QCOMPARE(h.song(0).comment, QStringLiteral("[tags: +Chill; +Dark; ~Pop;]"));
        QCOMPARE(h.model->undoManager()->undoText(), QStringLiteral("Tags"));
    }

    void threeClicksOnOneNameEndWithoutIt()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setSelectedID(ModelHarness::idOf(1)); // +Chill +Dark, with text before
        h.model->togglePill(key("chill")); // ~
        h.model->togglePill(key("chill")); // off
        h.model->togglePill(key("chill")); // + again, now last
        QCOMPARE(h.model->songOrder(), (QList<NameKey>{key("dark"), key("chill")}));
        h.advanceSeconds(1.5);
        QCOMPARE(h.song(1).comment, QStringLiteral("Live take [tags: +Dark; +Chill;]"));
        QCOMPARE(h.model->undoManager()->count(), 1);
    }

    void aNameThatCannotBeATag()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setSelectedID(ModelHarness::idOf(4)); // genre "R&B; Soul"
        h.model->togglePill(NameKey(QStringLiteral("R&B; Soul")));
        QVERIFY(h.model->songMarks().isEmpty());
        QCOMPARE(h.model->saveState().message, QStringLiteral("R&B; Soul can't be used as a tag (contains + ~ ; [ or ])."));
        QCOMPARE(h.model->status()->title, QStringLiteral("Not saved"));
        h.advanceSeconds(2);
        QCOMPARE(h.scriptsContaining(writeScript), 0);
    }

    void aStreamedSongCannotBeTagged()
    {
        ModelHarness h(songs());
        h.load();
        h.run(h.model->nowPlayingChanged(NowPlayingInfo{QStringLiteral("ABCDEF0123456789"), QStringLiteral("Stream"), QStringLiteral("Someone"), QStringLiteral("Album"),
                                                        QStringLiteral("Playing")}));
        QVERIFY(h.model->isStreamed(*h.model->nowPlaying()));
        const int uses = ModelHarness::uses(FeatureID::songTags);
        h.model->togglePill(key("chill"));
        QCOMPARE(ModelHarness::uses(FeatureID::songTags), uses + 1);
        QVERIFY(h.model->songMarks().isEmpty());
        QCOMPARE(h.model->saveState(), AppModel::SaveState::idle());
        QVERIFY(!h.model->pendingTagSongID());
    }

    // A write the player refuses is told, and the pills and the model's Comments go back to
    // what the player holds, including Comments changed in the player since the last read.
    void aRefusedWriteSaysWhyAndShowsWhatThePlayerHolds_data()
    {
        QTest::addColumn<QString>("inPlayer");  // the Comments the player holds at the click
        QTest::addColumn<bool>("failWrite");    // the player fails the write script
        QTest::addColumn<QString>("why");       // the failure's description starts so
        QTest::addColumn<QString>("darkState"); // the pill of a name the player holds
        const QString long240(240, QLatin1Char('x'));
        QTest::newRow("too long for Comments") << long240 << false << "Comments would be " << "off";
        QTest::newRow("changed in the player, then too long")
            << QStringLiteral("[tags: +Dark;] ") + QString(240, QLatin1Char('y')) << false << "Comments would be "
            << "include";
        QTest::newRow("the player fails the write") << long240.left(20) << true << QString() << "off";
    }
    void aRefusedWriteSaysWhyAndShowsWhatThePlayerHolds()
    {
        QFETCH(QString, inPlayer);
        QFETCH(bool, failWrite);
        QFETCH(QString, why);
        QFETCH(QString, darkState);
        QList<ModelSong> list = songs();
        list[0].comment = QString(240, QLatin1Char('x'));
        ModelHarness h(list);
        h.load();
        h.inPlayer([&](PlayerModel &player) { player.libraryTrack(ModelHarness::idOf(0))->comment = inPlayer; });
        if (failWrite)
            h.failScriptsContaining(writeScript);
        h.model->setSelectedID(ModelHarness::idOf(0));
        h.model->togglePill(key("chill"));
        QCOMPARE(h.model->pillStateOf(QStringLiteral("chill")), QStringLiteral("include")); // the click shows at once
        h.advanceSeconds(1.5);
        h.settle();
        QCOMPARE(h.model->saveState().kind, AppModel::SaveState::Kind::failed);
        QVERIFY2(h.model->saveState().message.startsWith(why), qPrintable(h.model->saveState().message));
        QCOMPARE(h.model->status()->detail, h.model->saveState().message);
        QCOMPARE(h.song(0).comment, inPlayer);
        QCOMPARE(h.track(0).comment, inPlayer);
        QVERIFY(!h.model->songMarks().contains(key("chill")));
        QCOMPARE(h.model->pillStateOf(QStringLiteral("chill")), QStringLiteral("off"));
        QCOMPARE(h.model->pillStateOf(QStringLiteral("dark")), darkState);
    }

    void undoWhileTheWriteWaitsDropsTheClicks()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setSelectedID(ModelHarness::idOf(0));
        h.model->togglePill(key("chill"));
        h.advance(500);
        h.model->undoManager()->undo();
        QVERIFY(!h.model->pendingTagSongID());
        QVERIFY(h.model->songMarks().isEmpty());
        h.advanceSeconds(3);
        QCOMPARE(h.song(0).comment, QString());
    }

    void selectingAnotherSongWritesTheWaitingClicksAtOnce()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setSelectedID(ModelHarness::idOf(0));
        h.model->togglePill(key("chill"));
        h.model->setSelectedID(ModelHarness::idOf(1));
        QCOMPARE(h.model->songMarks().value(key("dark")), TagMark::has); // the new song's marks
        h.settle(); // no time passes
        QCOMPARE(h.song(0).comment, QStringLiteral("[tags: +Chill;]"));
    }

    // A second song tagged while the first one's clicks still wait: every song's clicks
    // are written, each to its own song, one undo step per batch. The second song comes
    // by the player moving on while the first song's write is made, a click landing on
    // the first song just then (it is still shown), or by a selection.
    void twoSongsTaggedWithinTheWaitAreBothWritten_data()
    {
        QTest::addColumn<bool>("songChange"); // the player moves on; else a selection
        QTest::addColumn<int>("gapMs");       // from the first song's last click to the second song's
        QTest::newRow("song change, the next click at once") << true << 0;
        QTest::newRow("song change, the next click 0.7 s later") << true << 700;
        QTest::newRow("song change, the next click 1.4 s later") << true << 1400;
        QTest::newRow("selection, the next click 0.7 s later") << false << 700;
    }
    void twoSongsTaggedWithinTheWaitAreBothWritten()
    {
        QFETCH(bool, songChange);
        QFETCH(int, gapMs);
        ModelHarness h(songs());
        h.load();
        playAndFollow(h, 0);
        QCOMPARE(h.model->selectedTrack()->id, ModelHarness::idOf(0));
        const int steps = h.model->undoManager()->count();
        h.model->togglePill(key("chill"));
        h.advance(200);
        if (songChange) {
            bool clicked = false;
            QObject context;
            QObject::connect(h.model.get(), &AppModel::recentWritesChanged, &context, [&] {
                if (!clicked && h.model->selectedTrack()->id == ModelHarness::idOf(0)) {
                    clicked = true;
                    h.model->togglePill(key("dark"));
                }
            });
            playAndFollow(h, 2);
            QVERIFY(clicked);
        } else {
            h.model->togglePill(key("dark"));
            h.model->setSelectedID(ModelHarness::idOf(2));
        }
        QCOMPARE(h.model->selectedTrack()->id, ModelHarness::idOf(2));
        h.advance(gapMs);
        h.model->togglePill(key("chill"));
        h.advanceSeconds(1.5);
        QCOMPARE(h.song(0).comment, QStringLiteral("[tags: +Chill; +Dark;]"));
        QCOMPARE(h.song(2).comment, QStringLiteral("[tags: +Chill;]"));
        QCOMPARE(h.track(0).comment, h.song(0).comment);
        QCOMPARE(h.track(2).comment, h.song(2).comment);
        QVERIFY(!h.model->pendingTagSongID());

        // Undo takes back one batch at a time, the last first.
        QCOMPARE(h.model->undoManager()->count(), steps + (songChange ? 3 : 2));
        h.model->undoManager()->undo();
        h.settle();
        QCOMPARE(h.song(2).comment, QString());
        QCOMPARE(h.song(0).comment, QStringLiteral("[tags: +Chill; +Dark;]"));
        h.model->undoManager()->undo();
        h.settle();
        QVERIFY(!h.song(0).comment.contains(QStringLiteral("+Dark")));
        QCOMPARE(h.song(2).comment, QString());
    }

    // Quitting while tag edits wait, or while their write is under way: they reach the
    // player before the quit returns (nothing runs the event loop after it), and nothing
    // is left for the next start to tell.
    void theQuitWritesWhatWaits_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("clicked 0.3 s before") << "waiting";
        QTest::newRow("two songs waiting") << "two songs";
        QTest::newRow("the write under way") << "under way";
    }
    void theQuitWritesWhatWaits()
    {
        QFETCH(QString, when);
        ModelHarness h(songs());
        h.load();
        if (when == u"two songs") {
            // The player moves on while the first song's clicks are being written, and a
            // click lands on it just then: both songs have clicks waiting.
            playAndFollow(h, 0);
            h.model->togglePill(key("chill"));
            bool clicked = false;
            QObject context;
            QObject::connect(h.model.get(), &AppModel::recentWritesChanged, &context, [&] {
                if (!clicked && h.model->selectedTrack()->id == ModelHarness::idOf(0)) {
                    clicked = true;
                    h.model->togglePill(key("dark"));
                }
            });
            playAndFollow(h, 3);
            QVERIFY(clicked);
            h.model->togglePill(key("dark"));
        } else {
            h.model->setSelectedID(ModelHarness::idOf(0));
            h.model->togglePill(key("chill"));
        }
        if (when == u"under way") {
            h.advance(1499);
            h.clock.advance(1); // the write starts; its reply waits for an event loop
            QVERIFY(!h.model->isTagWriteWaiting());
        } else {
            h.advance(300);
            QVERIFY(h.model->isTagWriteWaiting());
        }
        h.model->applicationWillTerminate();
        QVERIFY(!h.model->isTagWriteWaiting());
        if (when == u"two songs") {
            QCOMPARE(h.song(0).comment, QStringLiteral("[tags: +Chill; +Dark;]"));
            QCOMPARE(h.song(3).comment, QStringLiteral("[tags: +Dark;]"));
        } else {
            QCOMPARE(h.song(0).comment, QStringLiteral("[tags: +Chill;]"));
        }
        QVERIFY(!quitLeftTagNotes());
        h.model->applicationWillTerminate(); // taken up twice, as the app's quit does
        startAgain(h);
        QVERIFY(!noticeTitled(*h.model, lastQuitTagsTitle));
    }

    // A quit whose tag write the player refuses, or does not answer in time: the next
    // start tells it in a lasting notice, unless the library shows that the write got
    // there after the quit stopped waiting.
    void aTagWriteTheQuitCannotFinishIsToldAtTheNextStart_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<QString>("detail"); // empty: no notice
        QTest::newRow("refuses: an unfinished block")
            << "refuses"
            << "The tags you set on \u201CSong 0\u201D by Artist 0 just before quitting didn't reach Music: This "
               "song's Comments has an unfinished [tags: block. Fix it in Music (Get Info \u2192 Comments) first. Set "
               "them again on the song.";
        QTest::newRow("does not answer") << "stalls"
                                         << "The tags you set on \u201CSong 0\u201D by Artist 0 just before quitting "
                                            "didn't reach Music: Music didn't answer in time. Set them again on the song.";
        QTest::newRow("answers after the quit stopped waiting") << "late" << "";
    }
    void aTagWriteTheQuitCannotFinishIsToldAtTheNextStart()
    {
        QFETCH(QString, player);
        QFETCH(QString, detail);
        ModelHarness h(songs());
        h.load();
        if (player == u"refuses")
            h.inPlayer([](PlayerModel &p) { p.libraryTrack(ModelHarness::idOf(0))->comment = QStringLiteral("Live [tags: +Dark;"); });
        h.model->setSelectedID(ModelHarness::idOf(0));
        h.model->togglePill(key("chill"));
        h.advance(300);
        auto stalled = std::make_shared<StalledHost>(h.recorder);
        if (player != u"refuses") {
            AppleScriptRunner::shared().setHost(stalled);
            h.model->setQuitTagWriteMs(200);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Tags not saved at quit: ")));
        if (player == u"stalls")
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^AppleScript error -1712: ")));
        h.model->applicationWillTerminate();
        QVERIFY(quitLeftTagNotes());
        // The player answers now: the quit's write fails or is made after all.
        stalled->letGo(player == u"stalls");
        AppleScriptRunner::shared().setHost(h.recorder);
        QVERIFY(AppleScriptRunner::shared().finishBeforeExit([](const AppleScriptRunner::ScriptCall &) {},
                                                             std::chrono::seconds(30)));
        QCOMPARE(h.song(0).comment.contains(QStringLiteral("+Chill")), player == u"late");

        startAgain(h);
        QVERIFY(!quitLeftTagNotes());
        const std::optional<AppStatus> notice = noticeTitled(*h.model, lastQuitTagsTitle);
        QCOMPARE(notice.has_value(), !detail.isEmpty());
        if (!notice)
            return;
        QCOMPARE(notice->kind, AppStatus::Kind::error);
        QCOMPARE(notice->detail.value_or(QString()), detail);
        // It stays through what the start posts until the user closes it, and is told once.
        h.advanceSeconds(10);
        h.model->flash(QStringLiteral("Library rescanned"));
        QVERIFY(noticeTitled(*h.model, lastQuitTagsTitle));
        h.model->dismissNotice(notice->id.toString(QUuid::WithoutBraces));
        QVERIFY(!noticeTitled(*h.model, lastQuitTagsTitle));
        startAgain(h);
        QVERIFY(!noticeTitled(*h.model, lastQuitTagsTitle));
    }

    void selectionRefreshes()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setSaveState(AppModel::SaveState::failed(QStringLiteral("old")));
        QSignalSpy selection(h.model.get(), &AppModel::selectedIDChanged);
        h.model->setSelectedID(ModelHarness::idOf(2));
        QCOMPARE(h.model->saveState(), AppModel::SaveState::idle());
        QVERIFY(h.model->artworkCache()->wasRequested(ModelHarness::idOf(2))); // nothing playing
        h.model->setSaveState(AppModel::SaveState::saved());
        h.model->setSelectedID(ModelHarness::idOf(2)); // the same again: no refresh
        QCOMPARE(h.model->saveState(), AppModel::SaveState::saved());
        QCOMPARE(selection.count(), 1);

        h.play(3);
        h.run(h.model->nowPlayingChanged(NowPlayingInfo{ModelHarness::idOf(3), {}, {}, {}, QStringLiteral("Playing")}));
        QVERIFY(!h.model->selectedID()); // a new song clears the selection
        h.model->setSelectedID(ModelHarness::idOf(3)); // selecting the playing song follows it
        QVERIFY(!h.model->selectedID());
        QVERIFY(!h.model->artworkCache()->wasRequested(ModelHarness::idOf(3)));
    }

    void vibeSuggestionsOnPills()
    {
        ModelHarness h(songs());
        h.load();
        VibeLookupStore store = h.model->vibeStore()->data();
        const auto suggestion = [](const char *name, SuggestionStatus status) {
            VibeSuggestion s;
            s.name = QString::fromUtf8(name);
            s.status = status;
            if (status != SuggestionStatus::pending)
                s.decidedAt = QDateTime::currentDateTimeUtc();
            return s;
        };
        VibeSongRecord record;
        record.suggestions = {suggestion("Dreamy", SuggestionStatus::pending), suggestion("Chill", SuggestionStatus::pending),
                              suggestion("chill", SuggestionStatus::pending), suggestion("Dark", SuggestionStatus::rejected)};
        store.songs.insert(ModelHarness::idOf(0), record);
        h.model->vibeStore()->setData(store);
        QVERIFY(h.model->openVibeSuggestions().isEmpty()); // nothing shown
        h.model->setSelectedID(ModelHarness::idOf(0));
        QCOMPARE(h.model->openVibeSuggestions().size(), 3);
        QCOMPARE(h.model->vibeSuggestion(key("chill"))->name, QStringLiteral("Chill")); // the first in stored order
        QCOMPARE(h.model->pillState(key("chill")), AppModel::PillState::claude);
        QVERIFY(h.model->isSuggested(key("chill")));
        QCOMPARE(h.model->pillState(key("dark")), AppModel::PillState::off);

        const int uses = ModelHarness::uses(FeatureID::acceptVibes);
        h.model->togglePill(key("chill"));
        QCOMPARE(ModelHarness::uses(FeatureID::acceptVibes), uses + 1);
        QCOMPARE(h.model->songMarks().value(key("chill")), TagMark::has);
        QCOMPARE(h.model->vibeStore()->data().songs.value(ModelHarness::idOf(0)).suggestions.at(1).status, SuggestionStatus::accepted);
        QVERIFY(!h.model->vibeSuggestion(key("chill"))); // a marked name shows no suggestion
        QCOMPARE(h.model->pillState(key("chill")), AppModel::PillState::include);
    }

    // Bursts of Comments writes (the undo's write and the vibe chain) move the palette by
    // the songs written: it must be what a rebuild over the whole library gives.
    void paletteAfterABurstOfWrites_data()
    {
        QTest::addColumn<Writes>("comments"); // through the undo's write
        QTest::addColumn<Writes>("vibes");    // names added through the vibe chain, ", " between

        QTest::newRow("new tags") << Writes{} << Writes{{0, "Brandnew"}, {2, "Chill"}, {3, "Brandnew, Dark"}};
        QTest::newRow("a defined tag's last use removed") << Writes{{1, "Live take"}} << Writes{};
        QTest::newRow("a found tag's last use removed") << Writes{{6, ""}} << Writes{};
        QTest::newRow("a found tag respelled by its first speller") << Writes{{6, "[tags: +ODDBALL;]"}} << Writes{};
        QTest::newRow("a found tag renamed") << Writes{{6, "[tags: +Evenball;]"}, {7, "[tags: +evenBALL;]"}}
                                             << Writes{};
        QTest::newRow("a genre denied, another given it") << Writes{{0, "[tags: ~Pop;]"}, {1, "[tags: +Pop; +Chill;]"}}
                                                          << Writes{{3, "Pop"}};
        QTest::newRow("one song written twice") << Writes{{7, "[tags: +Chill;]"}, {7, "[tags: +Oddball; +New;]"}}
                                                << Writes{{7, "Dark"}};
        Writes many;
        for (int i = 0; i < 40; ++i)
            many.append({i, "Chill, Quirky"});
        QTest::newRow("more songs than are followed one by one") << Writes{} << many;
    }
    void paletteAfterABurstOfWrites()
    {
        QFETCH(Writes, comments);
        QFETCH(Writes, vibes);
        QList<ModelSong> list = songs();
        list.append(ModelHarness::defaultSongs(40).mid(list.size()));
        list[6].comment = QStringLiteral("[tags: +Oddball;]");
        list[7].comment = QStringLiteral("[tags: +oddball; +Chill;]");
        ModelHarness h(list);
        h.load();
        for (const auto &[song, comment] : std::as_const(comments))
            h.model->restoreTags(ModelHarness::idOf(song), comment);
        std::vector<QCoro::Task<bool>> writes;
        for (const auto &[song, names] : std::as_const(vibes))
            writes.push_back(h.model->queueVibeWrite(names.split(QStringLiteral(", ")), ModelHarness::idOf(song)));
        h.settle();
        QCOMPARE(h.model->saveState().kind, AppModel::SaveState::Kind::saved);
        if (!comments.isEmpty() && vibes.isEmpty())
            QCOMPARE(h.song(comments.last().first).comment, comments.last().second);

        const QList<PaletteName> names = h.model->names();
        const QHash<NameKey, QString> display = h.model->displayNames();
        const QHash<NameKey, QString> sections = h.model->sectionOf();
        const QList<NameKey> shown = h.model->shown();
        h.model->rebuildPalette();
        QCOMPARE(names, h.model->names());
        QCOMPARE(display, h.model->displayNames());
        QCOMPARE(sections, h.model->sectionOf());
        QCOMPARE(shown, h.model->shown());
    }

    void vibeWrites()
    {
        ModelHarness h(songs());
        h.load();
        QVERIFY(h.run(h.model->queueVibeWrite({"Chill", "Da;rk"}, ModelHarness::idOf(1)))); // present or invalid
        QCOMPARE(h.scriptsContaining(writeScript), 0);
        QCOMPARE(h.model->undoManager()->count(), 0);
        QVERIFY(!h.run(h.model->queueVibeWrite({"Dreamy"}, QStringLiteral("ABCDEF0123456789")))); // not in the library

        // The user's waiting clicks are written first, then the vibes, one write after the other.
        h.model->setSelectedID(ModelHarness::idOf(0));
        h.model->togglePill(key("dark"));
        bool first = false;
        bool second = false;
        const auto write = [](AppModel *model, QStringList names, QString id, bool *result) -> QCoro::Task<> {
            *result = co_await model->queueVibeWrite(names, id);
        };
        auto a = write(h.model.get(), QStringList{QStringLiteral("Dreamy")}, ModelHarness::idOf(0), &first);
        auto b = write(h.model.get(), QStringList{QStringLiteral("Feel-good"), QStringLiteral("Dreamy")},
                       ModelHarness::idOf(0), &second);
        h.settle();
        QVERIFY(first);
        QVERIFY(second);
        QCOMPARE(h.song(0).comment, QStringLiteral("[tags: +Dark; +Dreamy; +Feelgood;]"));
        QCOMPARE(h.model->songMarks().value(key("feelgood")), TagMark::has);
    }
};

QTEST_MAIN(TstTagWrites)
#include "tst_tagwrites.moc"
