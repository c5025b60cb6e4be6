// Two decisions on one vibe suggestion of the Look Up Vibes review list while the first's
// tag write waits on the player: the last decision wins, and the vibe store and the song's
// Comments agree afterwards; a write the player refuses is told in the window. The real
// app model and review list on the in-process Music stand-in, in virtual time.
#include "../../model/modelharness.h"

#include "tagblock.h"
#include "vibereviewlist.h"
#include "vibestore.h"

#include <QRegularExpression>
#include <QSemaphore>

namespace {

const QString workout = QStringLiteral("Workout");
const QString nostalgic = QStringLiteral("Nostalgic");
const QString before = QStringLiteral("[tags: +Workout;]");
const QString withVibe = QStringLiteral("[tags: +Workout; +Nostalgic;]");
const QString writeScript = QStringLiteral("set comment of t to");

// The player, with every Comments write held until the test lets it go: as it goes, it
// runs as the player would, or the player refuses it.
class HeldWrites : public ScriptHost
{
public:
    explicit HeldWrites(std::shared_ptr<ScriptHost> player) : m_player(std::move(player)) {}

    ScriptResult runScript(const QString &source) override
    {
        if (!source.contains(writeScript))
            return m_player->runScript(source);
        ++m_arrived;
        m_letGo.acquire();
        if (m_refuse.exchange(false))
            return std::unexpected(ScriptError{-1712, QStringLiteral("Music timed out.")});
        return m_player->runScript(source);
    }

    // The writes that have come to the player so far, held or let go.
    [[nodiscard]] int arrived() const { return m_arrived.load(); }
    // Lets the write that waits go (one at a time).
    void letGo(bool refuse)
    {
        m_refuse = refuse;
        m_letGo.release();
    }

private:
    std::shared_ptr<ScriptHost> m_player;
    QSemaphore m_letGo;
    std::atomic<int> m_arrived = 0;
    std::atomic<bool> m_refuse = false;
};

// Lets the event loop run and virtual time pass while a write may be held on the player's
// thread (the harness's own advance waits for every script to end).
void pass(ModelHarness &h, qint64 ms)
{
    const qint64 end = h.clock.monotonicMs() + ms;
    QCoreApplication::processEvents();
    while (h.clock.monotonicMs() < end) {
        h.clock.advance(std::min<qint64>(10, end - h.clock.monotonicMs()));
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestVibeDecisions : public QObject
{
    Q_OBJECT

private:
    // Lets the held writes go one at a time, the `refused`th (from 0) refused, until no
    // script is left and nothing more is due.
    static void finishWrites(ModelHarness &h, HeldWrites &player, int refused)
    {
        int letGo = 0;
        for (int round = 0; round < 1000000; ++round) {
            bool busy = false;
            while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
                busy = true;
            if (player.arrived() > letGo) {
                player.letGo(letGo == refused);
                ++letGo;
                continue;
            }
            if (AppleScriptRunner::shared().inFlight() > 0) {
                QThread::usleep(50);
                continue;
            }
            if (!busy)
                break;
        }
        h.settle();
    }

    static SuggestionStatus statusOf(ModelHarness &h, const QString &name)
    {
        for (const VibeSuggestion &suggestion : h.model->vibeStore()->data().songs.value(ModelHarness::idOf(0)).suggestions) {
            if (NameKey(suggestion.name) == NameKey(name))
                return suggestion.status;
        }
        return SuggestionStatus::skipped;
    }

    static bool holds(const QString &comment, const QString &name)
    {
        const QList<TagEntry> entries = TagBlock::parse(comment).entries;
        return std::any_of(entries.cbegin(), entries.cend(),
                           [&name](const TagEntry &entry) { return entry.key() == NameKey(name); });
    }

private slots:
    // Each pair of clicks on the song's pending vibe (its pill, then its ✕ or the pill again),
    // the second `gap` ms after the first, while the first's write waits 1.2 s on the player.
    void theLastDecisionWins_data()
    {
        QTest::addColumn<QString>("first");     // "accept" (the pill) or "reject" (its ✕)
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("gap");           // ms between the two clicks
        QTest::addColumn<int>("refused");       // the write the player refuses (from 0); -1: none
        QTest::addColumn<QString>("status");    // the store's, at the end
        QTest::addColumn<QString>("comment");   // the song's Comments, at the end
        QTest::addColumn<QString>("told");      // what the window's alert says; empty: no alert
        for (const int gap : {0, 50, 600}) {
            QTest::addRow("accept, reject %d ms", gap) << "accept" << "reject" << gap << -1 << "rejected" << before << "";
            QTest::addRow("reject, accept %d ms", gap) << "reject" << "accept" << gap << -1 << "rejected" << before << "";
            QTest::addRow("accept, accept %d ms", gap) << "accept" << "accept" << gap << -1 << "accepted" << withVibe << "";
        }
        QTest::newRow("accept, reject: the accept's write refused")
            << "accept" << "reject" << 600 << 0 << "rejected" << before << "Music timed out.";
        QTest::newRow("accept, reject: taking it out again refused")
            << "accept" << "reject" << 600 << 1 << "accepted" << withVibe
            << "Nostalgic stays in the song's tags, as Music couldn't take it out again";
    }
    void theLastDecisionWins()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, gap);
        QFETCH(int, refused);
        QFETCH(QString, status);
        QFETCH(QString, comment);
        QFETCH(QString, told);

        QList<ModelSong> songs = ModelHarness::defaultSongs(3);
        songs[0].comment = before;
        ModelHarness h(songs);
        h.load();
        const QString id = ModelHarness::idOf(0);
        VibeLookupStore data = VibeLookupStore::make(h.clock.now());
        VibeSongRecord record;
        VibeLookupRecord lookup;
        lookup.date = h.clock.now();
        lookup.knows = VibeKnows::song;
        record.lookups = {lookup};
        VibeSuggestion suggestion;
        suggestion.name = nostalgic;
        suggestion.confidence = VibeConfidence::high;
        record.suggestions = {suggestion};
        data.songs.insert(id, record);
        h.model->vibeStore()->setData(data);

        auto player = std::make_shared<HeldWrites>(h.recorder);
        AppleScriptRunner::shared().setHost(player);
        VibeReviewList review;
        review.setAppModel(h.model.get());
        review.setShow(QStringLiteral("waiting"));
        review.setShown(true);
        QCOMPARE(review.pendingListedIDs(), QStringList{id});

        const auto click = [&](const QString &what) {
            // The pill takes a click only while its vibe is pending, and shows its ✕ only then.
            if (statusOf(h, nostalgic) != SuggestionStatus::pending)
                return;
            if (what == u"accept")
                review.acceptPill(id, nostalgic);
            else
                review.rejectPill(id, nostalgic);
        };
        click(first);
        if (first == u"accept" && gap > 0)
            QTRY_COMPARE(player->arrived(), 1); // the write waits on the player
        pass(h, gap);
        click(second);
        pass(h, 1200 - gap); // the first write is let go 1.2 s after the first click
        if (refused >= 0)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("AppleScript error -1712: Music timed out")));
        finishWrites(h, *player, refused);
        AppleScriptRunner::shared().setHost(h.recorder);

        const QString stored = h.song(0).comment;
        QCOMPARE(toRaw(statusOf(h, nostalgic)), status);
        QCOMPARE(stored, comment);
        QCOMPARE(h.model->tracks().value(id).comment, stored); // the model holds what the player does
        // The store and the song agree: the vibe is in the song exactly when it is accepted.
        QCOMPARE(holds(stored, nostalgic), statusOf(h, nostalgic) == SuggestionStatus::accepted);
        QVERIFY(holds(stored, workout));
        if (told.isEmpty()) {
            QVERIFY2(review.writeError().isEmpty(), qPrintable(review.writeError()));
        } else {
            QVERIFY2(review.writeError().contains(told), qPrintable(review.writeError()));
            QCOMPARE(h.model->saveState().kind, AppModel::SaveState::Kind::failed);
        }
        QTRY_VERIFY(!review.pendingListedIDs().contains(id)); // the row leaves Waiting
    }
};

QTEST_MAIN(TestVibeDecisions)
#include "tst_vibedecisions.moc"
