// Research scopes: which songs each scope covers, narrowed to those that still need
// crowd data, with the songs of Up Next first.

#include "hooksfixture.h"

using namespace HooksFixture;

// Checks which songs each research scope yields and in what order. The scope test prepares the
// library in the player, loads it, sets a filter and fills Up Next, and then compares songs(scope)
// with the expected IDs. Order matters throughout: songs waiting in Up Next lead, in queue order,
// and the others follow.
class TstResearchScopes : public QObject
{
    Q_OBJECT

private slots:
    // Raw values are matched with their case: Whole library is a scope, whole library is none.
    void rawValues()
    {
        QCOMPARE(AppModel::allResearchScopes(),
                 (QList<AppModel::ResearchScope>{AppModel::ResearchScope::unrated, AppModel::ResearchScope::upNext,
                                                 AppModel::ResearchScope::filters, AppModel::ResearchScope::library}));
        for (const AppModel::ResearchScope scope : AppModel::allResearchScopes())
            QCOMPARE(AppModel::researchScopeFromRaw(AppModel::toRaw(scope)), scope);
        QCOMPARE(AppModel::researchScopeFromRaw(QStringLiteral("Whole library")), AppModel::ResearchScope::library);
        QCOMPARE(AppModel::researchScopeFromRaw(QStringLiteral("whole library")), std::nullopt);
    }

    void scopes_data()
    {
        QTest::addColumn<AppModel::ResearchScope>("scope");
        QTest::addColumn<QStringList>("songs");
        // Up Next holds a streamed song, then 5 and 3; song 6 cannot be played; 1 has one
        // star of the user's own, 2 one star Music computed, 3 five stars; Rock is 1, 3, 5, 7.
        QTest::newRow("unrated (computed counts as unrated)") << AppModel::ResearchScope::unrated
                                                               << idsAt({5, 0, 2, 4, 7});
        QTest::newRow("Up Next, library songs only") << AppModel::ResearchScope::upNext << idsAt({5, 3});
        QTest::newRow("filter matches") << AppModel::ResearchScope::filters << idsAt({5, 3, 1, 7});
        QTest::newRow("whole library: Up Next first, then by ID") << AppModel::ResearchScope::library
                                                                  << idsAt({5, 3, 0, 1, 2, 4, 7});
    }
    // Song 1 leaves the unrated scope for its own 20, while song 2 stays because its 20 is
    // computed.
    void scopes()
    {
        QFETCH(AppModel::ResearchScope, scope);
        QFETCH(QStringList, songs);
        QList<ModelSong> library = ModelHarness::defaultSongs(8);
        library[1].rating = 20;
        library[2].rating = 20;
        library[2].ratingComputed = true;
        library[3].rating = 100;
        ModelHarness h(library);
        // Done before load(), so the model reads song 6 as unavailable from the start and no scope
        // lists it.
        h.inPlayer([](PlayerModel &player) {
            player.libraryTrack(ModelHarness::idOf(6))->cloudStatus = MusicCodes::cloudNoLongerAvailable;
        });
        h.load();
        h.model->cycleFilter(NameKey(QStringLiteral("Rock")));
        Track streamed;
        streamed.id = QStringLiteral("FFFFFFFFFFFFFFFF");
        streamed.title = QStringLiteral("Streamed");
        QueueEngine &engine = *h.model->engine();
        engine.playNext({streamed, h.track(5), h.track(3)}, QStringLiteral("Test"));
        h.settle();
        // Confirms that the streamed song really is in Up Next, so its absence from the results
        // below comes from the scope.
        QCOMPARE(idsOf(engine.upcoming()), (QStringList{streamed.id, ModelHarness::idOf(5), ModelHarness::idOf(3)}));
        QCOMPARE(idsOf(h.model->songs(scope)), songs);
    }

    void upNextFirstTakesTheFirstPlaceOfARepeatedSong()
    {
        ModelHarness h;
        h.load();
        QueueEngine &engine = *h.model->engine();
        engine.playNext({h.track(4), h.track(2)}, QStringLiteral("Test"));
        engine.playNext(h.track(4)); // once more, at the front
        h.settle();
        const QList<Track> given{h.track(1), h.track(2), h.track(4), h.track(0)};
        // Song 4 is queued twice but listed once. Songs 1 and 0 are not queued and keep the order
        // given, not that of their IDs.
        QCOMPARE(idsOf(h.model->upNextFirst(given)), idsAt({4, 2, 1, 0}));
    }
};

QTEST_MAIN(TstResearchScopes)
#include "tst_researchscopes.moc"
