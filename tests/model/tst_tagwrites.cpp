// Tag marks of the shown song, pill states, the click and its debounced write with undo
// and redo, vibe writes, and the selection that flushes a waiting write.

#include "modelharness.h"

#include "artworkcache.h"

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
