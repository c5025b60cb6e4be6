// The name palette: sections, shown names, sort modes and custom order, adding, moving,
// deleting and restoring names, the lists the views show, and the filter shortcuts.

#include "modelharness.h"

#include "palettesections.h"

#include <QSignalSpy>

namespace {

NameKey key(const char *raw) { return NameKey::fromRawValue(QString::fromUtf8(raw)); }

QStringList raw(const QList<NameKey> &keys)
{
    QStringList texts;
    for (const NameKey &each : keys)
        texts.append(each.rawValue());
    return texts;
}

QStringList namesOf(const QList<PaletteName> &names)
{
    QStringList texts;
    for (const PaletteName &name : names)
        texts.append(name.name);
    return texts;
}

// Genres: Blues (3 songs), ambient (3), Pop (1), Jazz (1); tags in the songs' blocks.
QList<ModelSong> genreSongs()
{
    QList<ModelSong> songs;
    const QStringList genres{"Blues", "Blues", "Blues", "ambient", "ambient", "ambient", "Pop", "Jazz"};
    for (int i = 0; i < genres.size(); ++i) {
        ModelSong song;
        song.title = QStringLiteral("Song %1").arg(i);
        song.genre = genres.at(i);
        songs.append(song);
    }
    songs[0].comment = QStringLiteral("[tags: +Chill; ~Dark;]");
    songs[3].comment = QStringLiteral("[tags: ~Chill;]");
    return songs;
}

QSettings defaults() { return QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")); }

} // namespace

class TstPalette : public QObject
{
    Q_OBJECT

private slots:
    void paletteSectionsReachTheEngine()
    {
        ModelHarness h(genreSongs());
        h.load();
        QCOMPARE(h.model->sectionOf().value(key("blues")), QStringLiteral("Genre"));
        QCOMPARE(h.model->sectionOf().value(key("chill")), QStringLiteral("Vibe"));
        QCOMPARE(h.model->engine()->nameSections(), h.model->sectionOf());
        QCOMPARE(h.model->displayName(key("blues")), QStringLiteral("Blues"));
        QCOMPARE(h.model->displayName(key("nosuchname")), QStringLiteral("nosuchname"));
    }

    void addingNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("from");
        QTest::newRow("new, trimmed") << QStringLiteral("  Dream Pop ") << "Vibe" << "added" << "Dream Pop" << "";
        QTest::newRow("existing, same section") << QStringLiteral("chill") << "Vibe" << "shown" << "Chill" << "";
        QTest::newRow("existing, other section") << QStringLiteral("Chill") << "Origin" << "moved" << "Chill" << "Vibe";
        QTest::newRow("empty") << QString() << "Vibe" << "invalid" << "" << "";
        QTest::newRow("spaces") << QStringLiteral("   ") << "Vibe" << "invalid" << "" << "";
        QTest::newRow("hyphen") << QStringLiteral("-") << "Vibe" << "invalid" << "" << "";
        QTest::newRow("semicolon") << QStringLiteral("a;b") << "Vibe" << "invalid" << "" << "";
    }
    void addingNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, section);
        QFETCH(QString, outcome);
        QFETCH(QString, name);
        QFETCH(QString, from);
        ModelHarness h(genreSongs());
        h.load();
        h.model->setShown(key("chill"), false);
        const QList<TagDefinition> definitions = h.model->tagDefinitions();
        const QVariantMap result = h.model->addNameNow(text, section);
        QCOMPARE(result.value("outcome").toString(), outcome);
        QCOMPARE(result.value("name").toString(), name);
        QCOMPARE(result.value("from").toString(), from);
        if (outcome == "invalid") {
            QCOMPARE(result.value("message").toString(), QStringLiteral("Names can't be empty or contain + ~ ; [ ]"));
            QCOMPARE(h.model->tagDefinitions(), definitions);
            return;
        }
        const NameKey added(name);
        QCOMPARE(h.model->shownNames(section).last(), added);
        QCOMPARE(h.model->sectionOf().value(added), section);
        if (outcome == "added") {
            QCOMPARE(h.model->tagDefinitions().last(), (TagDefinition{name, section, {}, true, std::nullopt}));
            QCOMPARE(added, key("dreampop"));
        }
    }

    void movingBackToTheNaturalSectionLeavesNoOverride()
    {
        ModelHarness h(genreSongs());
        h.load();
        h.model->moveName(key("blues"), QStringLiteral("Origin"));
        QCOMPARE(h.model->sectionOverrides().value(key("blues")), QStringLiteral("Origin"));
        QCOMPARE(h.model->engine()->nameSections().value(key("blues")), QStringLiteral("Origin"));
        h.model->moveName(key("blues"), QStringLiteral("Genre"));
        QVERIFY(h.model->sectionOverrides().isEmpty());
    }

    void sortModesAndTheRememberedCustomOrder()
    {
        ModelHarness h(genreSongs());
        h.load();
        h.model->replaceShown(QStringLiteral("Genre"), {key("jazz"), key("blues"), key("ambient")});
        h.model->setSortMode(AppModel::SortOrder::alphabetical, QStringLiteral("Genre"));
        QCOMPARE(defaults().value("customNameOrder.Genre").toStringList(), (QStringList{"jazz", "blues", "ambient"}));
        QCOMPARE(defaults().value("nameSortModes").toMap(), (QVariantMap{{"Genre", "alphabetical"}}));
        QCOMPARE(raw(h.model->shownNames("Genre")), (QStringList{"ambient", "blues", "jazz"})); // ambient before Blues
        h.model->setShown(key("pop"), true);
        h.model->setSortMode(AppModel::SortOrder::mostUsed, QStringLiteral("Genre"));
        // Equal counts in plain order: upper case first.
        QCOMPARE(raw(h.model->shownNames("Genre")), (QStringList{"blues", "ambient", "jazz", "pop"}));
        h.model->setSortMode(AppModel::SortOrder::custom, QStringLiteral("Genre"));
        QCOMPARE(raw(h.model->shownNames("Genre")), (QStringList{"jazz", "blues", "ambient", "pop"}));
        // A new model reads the modes back.
        QCOMPARE(AppModel::loadSortModes().value("Genre"), AppModel::SortOrder::custom);
    }

    void sortsBefore()
    {
        ModelHarness h;
        const PaletteName ambient{"ambient", PaletteName::Kind::genre, 3, true};
        const PaletteName blues{"Blues", PaletteName::Kind::genre, 3, true};
        QVERIFY(h.model->sortsBefore(blues, ambient, "Genre")); // no mode: counts, then plain order
        h.model->setSortMode(AppModel::SortOrder::alphabetical, "Genre");
        QVERIFY(h.model->sortsBefore(ambient, blues, "Genre"));
        QVERIFY(!h.model->sortsBefore(blues, ambient, "Genre"));
    }

    void draggingASortedSectionMakesItCustom()
    {
        ModelHarness h(genreSongs());
        h.load();
        h.model->replaceShown(QStringLiteral("Genre"), {key("jazz"), key("blues"), key("ambient"), key("pop")});
        h.model->setSortMode(AppModel::SortOrder::alphabetical, QStringLiteral("Genre"));
        // The drag first brings the custom order back, then moves "pop" (at 3) to the front.
        h.model->moveShown(QStringLiteral("Genre"), {3}, 0);
        QCOMPARE(h.model->sortModes().value("Genre"), AppModel::SortOrder::custom);
        QCOMPARE(raw(h.model->shownNames("Genre")), (QStringList{"pop", "jazz", "blues", "ambient"}));
        h.model->moveShownNames(QStringLiteral("Genre"), {0, 1}, 4); // to the end
        QCOMPARE(raw(h.model->shownNames("Genre")), (QStringList{"blues", "ambient", "pop", "jazz"}));
    }

    void listsForTheViews()
    {
        ModelHarness h(genreSongs());
        h.load();
        h.model->setShown(QList<NameKey>{key("pop"), key("chill"), key("gone")});
        QCOMPARE(namesOf(h.model->visibleNames()), (QStringList{"Pop", "Chill"})); // "gone" is skipped
        h.model->setSearch(QStringLiteral("  \t"));
        QCOMPARE(namesOf(h.model->visibleNames()), (QStringList{"Pop", "Chill"}));
        h.model->setSearch(QStringLiteral(" BLU "));
        QCOMPARE(namesOf(h.model->visibleNames()), (QStringList{"Blues"})); // shown or not
        h.model->setSearch({});
        const auto sectioned = h.model->sectionedNames({PaletteName{"Zeta", PaletteName::Kind::tag, 0, true}});
        QCOMPARE(sectioned.size(), 2);
        QCOMPARE(sectioned.at(0).first, QStringLiteral("Genre"));
        QCOMPARE(sectioned.at(1).first, QStringLiteral("Vibe")); // Chill, and Zeta without a section
        QCOMPARE(namesOf(sectioned.at(1).second), (QStringList{"Chill", "Zeta"}));
    }

    void songPaletteNames()
    {
        ModelHarness h(genreSongs());
        h.load();
        h.model->setShown(QList<NameKey>{key("chill")});
        h.model->setSelectedID(ModelHarness::idOf(0)); // Blues, +Chill, ~Dark
        h.model->setMark(key("mystery"), TagMark::has);
        // Chill is visible already; Blues (genre), Dark (vibe) and the unknown mark are not.
        const QList<PaletteName> names = h.model->songPaletteNames();
        QCOMPARE(namesOf(names), (QStringList{"Blues", "Dark", "mystery"}));
        QCOMPARE(names.last().count, 0);
        QVERIFY(names.last().isTaggable);
    }

    void vibeLists()
    {
        ModelHarness h(genreSongs());
        h.load();
        // Song 0 marks the starting vibes Chill "+" and Dark "~".
        for (const auto &[track, keys] : h.model->songVibes()) {
            if (track.id == ModelHarness::idOf(0))
                QCOMPARE(keys, (QSet<NameKey>{key("chill")}));
            else if (track.id == ModelHarness::idOf(3))
                QVERIFY(keys.isEmpty());
        }
        QCOMPARE(h.model->vibeKeys(ModelHarness::idOf(0)), (QSet<NameKey>{key("chill"), key("dark")}));
        QVERIFY(h.model->vibeKeys(QStringLiteral("0000000000000000")).isEmpty());
        QVERIFY(h.model->vibeNames().contains(QStringLiteral("Chill")));
        // A name moved into the Vibe section is no vibe definition.
        h.model->moveName(key("jazz"), "Vibe");
        const QList<TagDefinition> vibes = h.model->vibeDefinitions();
        QVERIFY(std::none_of(vibes.cbegin(), vibes.cend(), [](const TagDefinition &d) { return d.name == u"Jazz"; }));
    }

    // ---- Deleting and restoring names.

    void whatCanBeDeleted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("unused starting name") << "Euphoric" << true;
        QTest::newRow("marked is-not on one song") << "Dark" << false;
        QTest::newRow("marked on one song") << "Chill" << false;
        QTest::newRow("a song's genre") << "Jazz" << false;
        QTest::newRow("no definition") << "Blues" << false;
    }
    void whatCanBeDeleted()
    {
        QFETCH(QString, name);
        QFETCH(bool, deletable);
        ModelHarness h(genreSongs());
        h.load();
        QCOMPARE(h.model->canDelete(NameKey(name)), deletable);
        // The form for many names at once, with the names in use gathered in one pass.
        QCOMPARE(h.model->canDelete(NameKey(name), h.model->namesInUse()), deletable);
    }

    void deletingAndRestoringAStartingName()
    {
        ModelHarness h(genreSongs());
        h.load();
        const NameKey euphoric = key("euphoric");
        h.model->moveName(euphoric, "Origin");
        h.model->cycleFilter(euphoric);
        QVERIFY(h.model->shown().contains(euphoric));
        QSignalSpy filter(h.model.get(), &AppModel::filterValueChanged);
        h.model->deleteName(euphoric);
        QCOMPARE(filter.count(), 1);
        QVERIFY(!h.model->filter().names.contains(euphoric));
        QVERIFY(!h.model->shown().contains(euphoric));
        QVERIFY(!h.model->sectionOverrides().contains(euphoric));
        QVERIFY(h.model->deletedSeeds().contains(euphoric));
        QVERIFY(!h.model->displayNames().contains(euphoric));

        QCOMPARE(h.model->restoreStartingNames(), 1);
        QVERIFY(h.model->deletedSeeds().isEmpty());
        QCOMPARE(h.model->tagDefinitions().last().name, QStringLiteral("Euphoric"));
        QCOMPARE(h.model->shown().last(), euphoric);
        QVERIFY(!h.model->sectionOverrides().contains(euphoric));
        QVERIFY(!h.model->filter().names.contains(euphoric));
        h.advanceSeconds(0.5);
        QCOMPARE(h.settingsFile().value("deletedSeeds"), QJsonValue(QJsonArray()));
    }

    void deletingAUserName()
    {
        ModelHarness h(genreSongs());
        h.load();
        h.model->addName(QStringLiteral("Dream Pop"), "Vibe");
        h.model->deleteName(key("dreampop"));
        QVERIFY(h.model->deletedSeeds().isEmpty());
        QVERIFY(!h.model->isUserDefined(key("dreampop")));
        QCOMPARE(h.model->restoreStartingNames(), 0);
        QVERIFY(!h.model->displayNames().contains(key("dreampop")));
    }

    void restoringANameTheUserAddedAgainAddsNothing()
    {
        ModelHarness h(genreSongs());
        h.load();
        h.model->deleteName(key("euphoric"));
        h.model->addName(QStringLiteral("Euphoric"), "Vibe");
        const qsizetype definitions = h.model->tagDefinitions().size();
        QCOMPARE(h.model->restoreStartingNames(), 0);
        QCOMPARE(h.model->tagDefinitions().size(), definitions);
        QVERIFY(h.model->deletedSeeds().isEmpty());
    }

    void restoringWithoutTheSeedFileKeepsTheDeletedNames()
    {
        ModelHarness h(genreSongs());
        h.load();
        h.model->deleteName(key("euphoric"));
        AppModel::setStartingNamesPath(h.dataFolder() + QStringLiteral("/no-such-seed.json"));
        QTest::ignoreMessage(QtWarningMsg, "The starting names could not be read; nothing was restored");
        QCOMPARE(h.model->restoreStartingNames(), 0);
        AppModel::setStartingNamesPath({});
        QCOMPARE(h.model->deletedSeeds(), QSet<NameKey>{key("euphoric")});
        QCOMPARE(h.model->restoreStartingNames(), 1); // once the file can be read again
    }

    void deletingReloadsTheShownSongsMarks()
    {
        ModelHarness h(genreSongs());
        h.load();
        h.model->setSelectedID(ModelHarness::idOf(0));
        h.model->setMark(key("euphoric"), TagMark::has); // a click not yet written
        h.model->deleteName(key("energetic"));
        QVERIFY(!h.model->songMarks().contains(key("euphoric"))); // read again from Comments
        QVERIFY(h.model->songMarks().contains(key("chill")));
    }

    // ---- Filter shortcuts.

    void threeClicksCycleBack()
    {
        ModelHarness h(genreSongs());
        h.load();
        const FilterState before = h.model->filter();
        const int uses = ModelHarness::uses(FeatureID::whatToPlay);
        h.model->cycleFilterName("blues");
        QCOMPARE(h.model->filter().names.value(key("blues")), TriState::include);
        h.model->cycleFilterName("blues");
        QCOMPARE(h.model->filter().names.value(key("blues")), TriState::exclude);
        h.model->cycleFilterName("blues");
        QVERIFY(h.model->filter() == before);
        QCOMPARE(ModelHarness::uses(FeatureID::whatToPlay), uses + 3);
        h.model->cycleFilterStars(4);
        QCOMPARE(h.model->filter().ratings.value(Stars::four), TriState::include);
        QCOMPARE(h.model->engine()->filter(), h.model->filter());
    }

    void genreMenu()
    {
        ModelHarness h(genreSongs());
        h.load();
        h.model->setShown(QList<NameKey>{key("blues"), key("ambient"), key("jazz"), key("chill")});
        h.model->modifyFilter([](FilterState &f) {
            f.names.insert(key("blues"), TriState::exclude);
            f.names.insert(key("chill"), TriState::include);
            f.names.insert(key("pop"), TriState::include); // not listed
        });
        h.model->selectAllGenres();
        QCOMPARE(h.model->filter().names.value(key("blues")), TriState::exclude);
        QCOMPARE(h.model->filter().names.value(key("ambient")), TriState::include);
        QCOMPARE(h.model->filter().names.value(key("jazz")), TriState::include);
        h.model->modifyFilter([](FilterState &f) { f.names.remove(key("jazz")); });
        h.model->invertGenres();
        QCOMPARE(h.model->filter().names.value(key("blues")), TriState::include);
        QCOMPARE(h.model->filter().names.value(key("ambient")), TriState::exclude);
        QVERIFY(!h.model->filter().names.contains(key("jazz")));
        QCOMPARE(h.model->filter().names.value(key("chill")), TriState::include); // not a genre
        h.model->setSearch(QStringLiteral("amb")); // only the genres matching the search
        h.model->unselectAllGenres();
        QVERIFY(!h.model->filter().names.contains(key("ambient")));
        QVERIFY(h.model->filter().names.contains(key("blues")));
        h.model->setSearch({});
        h.model->moveName(key("blues"), "Origin"); // moved away: no longer a listed genre
        h.model->unselectAllGenres();
        QVERIFY(h.model->filter().names.contains(key("blues")));
        QCOMPARE(h.model->filter().names.value(key("pop")), TriState::include);
    }

    void songsWithoutVibe()
    {
        QList<ModelSong> songs = genreSongs();
        ModelHarness h(songs);
        QCOMPARE(h.model->songsWithoutVibeCount(), 0); // empty library
        h.load();
        // Song 0 has +Chill; song 3 has only ~Chill and counts as without.
        QCOMPARE(h.model->songsWithoutVibeCount(), 7);
        h.model->moveName(key("jazz"), "Vibe"); // a genre that is a vibe name counts
        QCOMPARE(h.model->songsWithoutVibeCount(), 6);
    }
};

QTEST_MAIN(TstPalette)
#include "tst_palette.moc"
