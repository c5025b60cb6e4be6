// Add to Library of Discover picks: the record of songs being added, the catalogue's add,
// the wait for the song in the player and its joining the library, on the Music stand-in.
#include "featureusage.h"
#include "gurubench.h"
#include "songidfinder.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace GuruSetup;

namespace {

const QString pickID = u"1"_s;
const QString pickTitle = u"Song 1"_s;

// The counter is shared by the whole process and earlier rows have raised it, so tests compare
// with a count taken just before the add instead of a fixed number.
int addUses() { return FeatureUsage::shared().uses(FeatureID::addToLibrary); }

// Moves virtual time on until the add has said how it ended.
QCoro::Task<> addEnded(GuruBench &b)
{
    // An empty list counts as not ended, as does a last notice that begins with "Adding ". Nothing
    // else ends the loop, so wait here only after an add that will give a closing notice.
    while (b.host.flashes.isEmpty() || b.host.flashes.last().startsWith(u"Adding "_s))
        co_await b.music.clock.sleep(500);
}

QString stateText(const GuruLibraryAdds &adds, const QString &id)
{
    // An ID without a record reads as "none"; any state other than adding reads as "added".
    const auto state = adds.stateOf(id);
    return !state ? u"none"_s : *state == GuruLibraryAdds::State::adding ? u"adding"_s : u"added"_s;
}

} // namespace

class TestGuruLibraryAdds : public QObject
{
    Q_OBJECT
private slots:
    void outcome_data()
    {
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("arrivalMs"); // -1: never
        QTest::addColumn<bool>("alreadyHeld");
        QTest::addColumn<QStringList>("states"); // as the record changes
        QTest::addColumn<QString>("flash");
        QTest::addColumn<bool>("joined");

        const QString added = u"Added to your library: "_s + pickTitle;
        // Both lists start with "adding" because the record is made before the catalogue's answer
        // shows. A failure removes it again instead of leaving a failed state behind.
        const QStringList refused{u"adding"_s, u"none"_s}, accepted{u"adding"_s, u"added"_s};
        QTest::newRow("access refused") << false << QString() << 1000 << false << refused
                                        << SongIDFinder::noPermissionText << false;
        QTest::newRow("the web API fails")
            << true << u"busy"_s << 1000 << false << refused
            << u"Couldn't add "_s + pickTitle + u": "_s + AppleScriptError::unexpectedResult(u"busy"_s).description()
            << false;
        QTest::newRow("reaches the player") << true << QString() << 20'000 << false << accepted << added << true;
        // The record follows the catalogue's answer, not the player: it ends as "added" although
        // the song does not join the library here.
        QTest::newRow("never reaches the player")
            << true << QString() << -1 << false << accepted
            << u"Apple Music accepted "_s + pickTitle + u"; it shows in your library in a minute."_s << false;
        // The model already holds the song found: it is not inserted again.
        QTest::newRow("already in the model") << true << QString() << 5000 << true << accepted << added << false;
    }

    void outcome()
    {
        QFETCH(bool, authorised);
        QFETCH(QString, failure);
        QFETCH(int, arrivalMs);
        QFETCH(bool, alreadyHeld);
        QFETCH(QStringList, states);
        QFETCH(QString, flash);
        QFETCH(bool, joined);

        GuruBench b;
        discoverSongs(b, songsBy(3));
        QVERIFY(std::ranges::any_of(b.engine.list(), [](const DiscoverCandidate &c) { return c.id() == pickID; }));
        b.catalog.authorised = authorised;
        if (!failure.isEmpty())
            b.catalog.addFailure = failure;
        if (arrivalMs >= 0)
            b.catalog.addArrivalMs = arrivalMs;
        const QString arrivedID = u"C0FFEE0000000001"_s;
        b.catalog.addArrivalID = arrivedID;
        // The held track bears the arriving ID but another title. Were it overwritten, the title
        // check below would give true where false is expected. It has to be added before
        // librarySize is read.
        if (alreadyHeld) {
            Track held = seedTrack();
            held.id = arrivedID;
            held.title = u"Held copy"_s;
            b.host.add(held);
        }
        const qsizetype librarySize = b.host.library.size();
        const int usesBefore = addUses();
        GuruLibraryAdds &adds = *b.engine.libraryAdds();
        const qint64 start = b.music.clock.monotonicMs();

        QStringList seen;
        QVariantMap firstMap;
        // Connected before addPick so that the first change is caught too. The map is copied at
        // that first change alone, while the add is still running.
        connect(&adds, &GuruLibraryAdds::stateChanged, this, [&] {
            seen.append(stateText(adds, pickID));
            if (seen.size() == 1)
                firstMap = adds.stateMap();
        });
        adds.addPick(pickID);
        // Read before virtual time is run, so the opening notice has to come during the addPick
        // call.
        QCOMPARE(b.host.flashes.value(0), u"Adding "_s + pickTitle + u" to your library…"_s);
        b.run(addEnded(b));

        QCOMPARE(addUses(), usesBefore + 1);
        QCOMPARE(seen, states);
        QCOMPARE(firstMap, (QVariantMap{{pickID, u"adding"_s}}));
        QCOMPARE(b.host.flashes.last(), flash);
        QCOMPARE(b.host.flashes.size(), 2);
        QCOMPARE(b.host.library.contains(arrivedID) && b.host.library.value(arrivedID).title == pickTitle, joined);
        QCOMPARE(b.host.library.size(), librarySize + (joined ? 1 : 0));
        const bool accepted = states.last() == u"added"_s;
        QCOMPARE(b.catalog.addedToLibrary, accepted ? QStringList{pickID} : QStringList());
        const QString logLine = u"Guru Add to Library \""_s + pickTitle + u"\": Apple Music API accepted catalogue ID "_s + pickID;
        // endsWith passes over whatever a log line puts in front of the text. The line must be
        // there exactly when the catalogue accepted, even if the song did not reach the player.
        QCOMPARE(std::ranges::any_of(b.host.queue.log(), [&](const QString &line) { return line.endsWith(logLine); }),
                 accepted);
        if (arrivalMs < 0 && accepted) // the player is asked for three minutes
            QVERIFY(b.music.clock.monotonicMs() - start >= 180'000);
        // A refused or failed add can be tried again.
        if (!accepted) {
            b.catalog.authorised = true;
            b.catalog.addFailure.reset();
            seen.clear();
            // The wait looks at the last notice alone, so this add's own "Adding" text must follow
            // the earlier failure notice before addEnded starts, or the wait would end at once.
            adds.addPick(pickID);
            b.run(addEnded(b));
            QCOMPARE(seen, (QStringList{u"adding"_s, u"added"_s}));
        }
    }

    // Only the feature use is counted: no record, no notice, nothing sent.
    void nothingToAdd_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("libraryCopy");
        QTest::addColumn<int>("earlierAdd"); // 0 none, 1 running, 2 accepted
        QTest::newRow("library-only pick") << u"lib:A000000000000001"_s << false << 0;
        QTest::newRow("pick with a library copy") << u"7"_s << true << 0;
        QTest::newRow("not a catalogue ID") << u"7\" & quit & \""_s << false << 0;
        QTest::newRow("add still running") << u"7"_s << false << 1;
        QTest::newRow("add already accepted") << u"7"_s << false << 2;
    }

    void nothingToAdd()
    {
        QFETCH(QString, id);
        QFETCH(bool, libraryCopy);
        QFETCH(int, earlierAdd);
        GuruBench b;
        DiscoverCandidate pick(GuruBench::song(id, u"Seven"_s, u"Sev"_s), DiscoverSource::appleSimilar, 0.7, 0.5,
                               u"Apple"_s);
        if (libraryCopy)
            pick.libraryID = u"A000000000000007"_s;
        GuruLibraryAdds &adds = *b.engine.libraryAdds();
        // For 1 the clock is not run, which leaves the first add open; for 2 it runs until the
        // closing notice. The values saved below therefore already include what the first add did.
        if (earlierAdd > 0) {
            adds.add(pick);
            if (earlierAdd == 2)
                b.run(addEnded(b));
        }
        const QString stateBefore = stateText(adds, id);
        const QStringList flashesBefore = b.host.flashes;
        const QStringList sentBefore = b.catalog.addedToLibrary;
        const int usesBefore = addUses();

        adds.add(pick);
        QCOMPARE(addUses(), usesBefore + 1);
        QCOMPARE(stateText(adds, id), stateBefore);
        QCOMPARE(b.host.flashes, flashesBefore);
        // The running add is finished only now, after the notices were compared, since its closing
        // notice would change them. A single ID in the catalogue then shows that the second add
        // sent nothing.
        if (earlierAdd == 1)
            b.run(addEnded(b));
        QCOMPARE(b.catalog.addedToLibrary, earlierAdd > 0 ? QStringList{id} : QStringList());
    }
};

QTEST_GUILESS_MAIN(TestGuruLibraryAdds)
#include "tst_gurulibraryadds.moc"
