// Next Song pressed in a quick burst: every press moves the player one song further down
// the Up Next the user saw, the songs passed leave Up Next as played ones do, and the
// player goes on from there when the song ends. A press the player refuses is reported.
#include "queueharness.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString nextTrackScript = u"to next track"_s;

// Whether a banner of edits could show at any moment while it lives: Up Next edited or a
// switch pending.
class EditStateWatch
{
public:
    explicit EditStateWatch(QueueEngine &engine)
    {
        const auto note = [this, &engine] { m_raised = m_raised || engine.isEdited() || engine.switchPending(); };
        m_connections = {QObject::connect(&engine, &QueueEngine::isEditedChanged, note),
                         QObject::connect(&engine, &QueueEngine::switchPendingChanged, note)};
    }
    ~EditStateWatch()
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
    }
    EditStateWatch(const EditStateWatch &) = delete;
    EditStateWatch &operator=(const EditStateWatch &) = delete;

    [[nodiscard]] bool raised() const { return m_raised; }

private:
    bool m_raised = false;
    QList<QMetaObject::Connection> m_connections;
};

// Every song the engine takes as playing while it lives.
class CurrentWatch
{
public:
    explicit CurrentWatch(QueueEngine &engine)
        : m_connection(QObject::connect(&engine, &QueueEngine::currentChanged, [this, &engine] {
            if (engine.current())
                m_ids.append(engine.current()->id);
        }))
    {
    }
    ~CurrentWatch() { QObject::disconnect(m_connection); }
    CurrentWatch(const CurrentWatch &) = delete;
    CurrentWatch &operator=(const CurrentWatch &) = delete;

    [[nodiscard]] const QStringList &ids() const { return m_ids; }

private:
    QStringList m_ids;
    QMetaObject::Connection m_connection;
};

// Presses Next Song `count` times at once, as the model's skip does: each press is
// appended to the chain while the first one's script is still with the player.
void pressNext(QueueHarness &h, int count)
{
    for (int press = 0; press < count; ++press)
        h.engine.runChained([&h] { return h.engine.next(); });
    QVERIFY(h.engine.isBusy());
    h.settle();
}

} // namespace

class TestNextSong : public QObject
{
    Q_OBJECT

private slots:
    void burstOfPresses_data();
    void burstOfPresses();
    void refusedPressIsReported();
};

void TestNextSong::burstOfPresses_data()
{
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("edit");
    QTest::newRow("2 presses") << 2 << u"none"_s;
    QTest::newRow("3 presses") << 3 << u"none"_s;
    QTest::newRow("5 presses") << 5 << u"none"_s;
    // The first press switches to the edited list, the others go on in it.
    QTest::newRow("3 presses, a song played next") << 3 << u"playNext"_s;
    // Up Next's first song is the player's next: the first press is the player's own next,
    // the second switches to the edited list.
    QTest::newRow("3 presses, a song moved to the second place") << 3 << u"moveSecond"_s;
    // A jump made in the player itself left the song it passed at Up Next's front: the
    // first press switches to it, and the four others still count.
    QTest::newRow("5 presses, a song passed in the player waiting") << 5 << u"jumpInPlayer"_s;
}

void TestNextSong::burstOfPresses()
{
    QFETCH(int, presses);
    QFETCH(QString, edit);
    QueueHarness h;
    h.startRunning();
    if (edit == u"playNext")
        h.playNextEdit();
    if (edit == u"moveSecond") {
        h.engine.move({5}, 1);
        h.settle();
        QVERIFY(!h.engine.switchPending());
    }
    if (edit == u"jumpInPlayer") {
        h.inPlayer([](PlayerModel &model) {
            model.nextTrack();
            model.nextTrack();
        });
        QVERIFY(h.engine.switchPending());
    }
    const QStringList seen = QueueHarness::idsOf(h.engine.upcoming()); // what the user saw
    const QStringList passed = seen.mid(0, presses - 1);

    {
        const EditStateWatch edits(h.engine);
        pressNext(h, presses);
        if (edit == u"none")
            QVERIFY2(!edits.raised(), "a banner of edits showed during the presses");
    }
    QCOMPARE(h.player().currentID, seen.at(presses - 1));
    QCOMPARE(h.engine.current()->id, seen.at(presses - 1));
    // The songs passed left Up Next with the song that plays.
    QCOMPARE(QueueHarness::idsOf(h.engine.upcoming()), seen.mid(presses));
    QVERIFY(!h.engine.isEdited());
    QVERIFY(!h.engine.switchPending());
    for (const QString &id : passed)
        QVERIFY(h.engine.playedThisSession().contains(id));

    // The song ends: the next one down plays, and none of the songs passed comes back,
    // neither then nor with a later press.
    const CurrentWatch currents(h.engine);
    const int switches = h.host->count(QueueHarness::switchScript);
    h.advanceSeconds(h.remaining() + 0.5);
    QCOMPARE(h.player().currentID, seen.at(presses));
    QCOMPARE(h.engine.current()->id, seen.at(presses));
    QCOMPARE(QueueHarness::idsOf(h.engine.upcoming()), seen.mid(presses + 1));
    QCOMPARE(h.host->count(QueueHarness::switchScript), switches);
    pressNext(h, 1);
    QCOMPARE(h.player().currentID, seen.at(presses + 1));
    h.advanceSeconds(h.remaining() + 0.5);
    QCOMPARE(h.player().currentID, seen.at(presses + 2));
    for (const QString &id : passed)
        QVERIFY2(!currents.ids().contains(id), qPrintable(u"a song passed came back: "_s + id));
    QVERIFY(!h.engine.isEdited());
    QVERIFY(!h.engine.switchPending());
}

// The player refuses one press of a burst: the others still count, and the refused one
// is told, not dropped without a word.
void TestNextSong::refusedPressIsReported()
{
    QueueHarness h;
    h.startRunning();
    const QStringList seen = QueueHarness::idsOf(h.engine.upcoming());
    QSignalSpy refused(&h.engine, &QueueEngine::nextSongFailed);
    h.host->failScriptsContaining(nextTrackScript, 1);
    // The runner logs the failed script, as it logs every one.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^AppleScript error -1728: .* to next track$"_s));

    pressNext(h, 3);
    QCOMPARE(h.host->count(nextTrackScript), 3);
    QCOMPARE(refused.count(), 1);
    QVERIFY(!refused.first().first().toString().isEmpty());
    QCOMPARE(h.logLines(u"Next Song failed: "_s).size(), 1);
    // The two presses the player took count, and Up Next follows them.
    QCOMPARE(h.player().currentID, seen.at(1));
    QCOMPARE(h.engine.current()->id, seen.at(1));
    QCOMPARE(QueueHarness::idsOf(h.engine.upcoming()), seen.mid(2));
    QVERIFY(!h.engine.switchPending());
    // A refused press is not a failed queue.
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
}

QTEST_GUILESS_MAIN(TestNextSong)
#include "tst_nextsong.moc"
