// Next Song through the model's skip (the menu, the mini player and the Up Next column):
// a quick burst counts every press, and a press the player refuses shows as an error.

#include "modelharness.h"

#include <QRegularExpression>
#include <QTest>

class TstNextSong : public QObject
{
    Q_OBJECT

private slots:
    void burstWithARefusedPress()
    {
        ModelHarness h(ModelHarness::defaultSongs(30));
        h.run(h.model->start());
        QueueEngine *engine = h.model->engine();
        engine->runChained([engine] { return engine->start({}, false); });
        h.settle();
        QCOMPARE(engine->status(), QueueEngine::Status::running());
        const QStringList seen = QueueHarness::idsOf(engine->upcoming());

        // The first of four presses is refused; the three others each count.
        h.recorder->failScriptsContaining(QStringLiteral("to next track"), 1);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^AppleScript error -1728: .* to next track$")));
        for (int press = 0; press < 4; ++press)
            h.model->skip();
        h.settle();

        QCOMPARE(h.standIn->withModel([](PlayerModel &player) { return player.currentTrack()->persistentID; }),
                 seen.at(2));
        QCOMPARE(engine->current()->id, seen.at(2));
        QCOMPARE(QueueHarness::idsOf(engine->upcoming()), seen.mid(3));
        QVERIFY(!engine->isEdited());
        QVERIFY(!engine->switchPending());
        QVERIFY(h.model->status());
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::error);
        QVERIFY(h.model->status()->title.startsWith(QStringLiteral("Couldn't skip to the next song: ")));
    }
};

QTEST_MAIN(TstNextSong)
#include "tst_nextsong.moc"
