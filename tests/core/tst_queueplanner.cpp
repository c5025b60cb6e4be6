/*
 * Tests QueuePlanner::plan, which decides which queue entries to drop and which new songs to
 * append. Each row of plan_data gives a queue, a playing position and limits; plan() runs the
 * planner on it with a keep callback and a RecordingPicker that note how they were called, then
 * compares both the resulting plan and the recorded questions. The remaining tests cover how the
 * picker's answer is cut to size and how plans and snapshots compare.
 */
#include "queueplanner.h"

#include <QTest>

using Indices = QList<qsizetype>;

namespace {

QStringList ids(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result.append(QString::fromLatin1(name));
    return result;
}

// A picker that hands out "n0", "n1", ... skipping avoided IDs, and records its calls.
struct RecordingPicker
{
    qsizetype extra = 0; // more IDs than asked for
    int calls = 0;
    qsizetype askedFor = -1;
    QSet<QString> avoided;

    // The returned function holds a pointer to this picker, so the picker must stay in place for
    // as long as the function is used.
    QueuePlanner::Pick function()
    {
        return [this](qsizetype count, const QSet<QString> &avoid) {
            ++calls;
            askedFor = count;
            avoided = avoid;
            QStringList out;
            // Counts IDs handed out, not numbers tried: with count 2 and "n0" avoided, i runs to 2
            // and the answer is "n1", "n2".
            for (qsizetype i = 0; out.size() < count + extra; ++i) {
                const QString id = QStringLiteral("n%1").arg(i);
                if (!avoid.contains(id))
                    out.append(id);
            }
            return out;
        };
    }
};

} // namespace

class TestQueuePlanner : public QObject
{
    Q_OBJECT
private slots:
    void plan_data()
    {
        QTest::addColumn<QStringList>("entries");
        // -1 is itself a tested position, so the marker for no playing entry has to be another
        // number.
        QTest::addColumn<int>("currentIndex"); // -2 means no playing entry
        QTest::addColumn<QStringList>("removable");
        QTest::addColumn<QStringList>("keepAnswersTrue");
        QTest::addColumn<int>("keepBehind");
        QTest::addColumn<int>("target");
        QTest::addColumn<Indices>("removeIndices");
        QTest::addColumn<int>("asked"); // -1: pick is not asked
        QTest::addColumn<QStringList>("avoided");
        QTest::addColumn<QStringList>("keepAsked");

        const QStringList seven = ids({"a", "b", "c", "d", "e", "f", "g"});
        QTest::newRow("empty, nothing playing")
            << QStringList() << -2 << QStringList() << QStringList() << 0 << 100 << Indices() << 100 << QStringList() << QStringList();
        // Of the five entries behind index 5 the two nearest stay, so 5 - 2 = 3 go. Only "g" is
        // upcoming, and a target of 3 leaves 2 to ask for. The avoided IDs are the entries that
        // stay, the playing one included.
        QTest::newRow("current 5, keep 2 behind: 0..2 go, highest first")
            << seven << 5 << QStringList() << QStringList() << 2 << 3 << Indices{2, 1, 0} << 2
            << ids({"d", "e", "f", "g"}) << QStringList();
        QTest::newRow("current 0: nothing behind to remove")
            << seven << 0 << QStringList() << QStringList() << 0 << 8 << Indices() << 2 << seven << QStringList();
        QTest::newRow("current 1, keep 1 behind: nothing removed")
            << seven << 1 << QStringList() << QStringList() << 1 << 6 << Indices() << 1 << seven << QStringList();
        QTest::newRow("negative keepBehind acts as none")
            << seven << 2 << QStringList() << QStringList() << -3 << 0 << Indices{1, 0} << -1 << QStringList() << QStringList();
        QTest::newRow("current == size: all upcoming")
            << ids({"a", "b"}) << 2 << QStringList() << QStringList() << 0 << 5 << Indices() << 3 << ids({"a", "b"}) << QStringList();
        QTest::newRow("negative current: all upcoming")
            << ids({"a", "b"}) << -1 << QStringList() << QStringList() << 0 << 5 << Indices() << 3 << ids({"a", "b"}) << QStringList();
        QTest::newRow("enough upcoming: no pick, surplus stays")
            << seven << 0 << QStringList() << QStringList() << 0 << 4 << Indices() << -1 << QStringList() << QStringList();
        // "a" is removable but lies behind, within keepBehind. Of the upcoming entries "c", "d"
        // and "f" are asked about; "d" is kept, so "d", "e" and "g" remain and 5 - 3 = 2 are
        // wanted.
        QTest::newRow("removable upcoming go, kept one counts")
            << seven << 1 << ids({"a", "c", "d", "f"}) << ids({"d"}) << 1 << 5 << Indices{5, 2} << 2
            << ids({"a", "b", "d", "e", "g"}) << ids({"c", "d", "f"});
        QTest::newRow("removable behind and playing entries are not asked about")
            << ids({"a", "b", "c"}) << 1 << ids({"a", "b"}) << QStringList() << 5 << 1 << Indices() << -1
            << QStringList() << QStringList();
    }
    void plan()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, currentIndex);
        QFETCH(QStringList, removable);
        QFETCH(QStringList, keepAnswersTrue);
        QFETCH(int, keepBehind);
        QFETCH(int, target);
        QFETCH(Indices, removeIndices);
        QFETCH(int, asked);
        QFETCH(QStringList, avoided);
        QFETCH(QStringList, keepAsked);

        QueueSnapshot snapshot{entries, currentIndex == -2 ? std::nullopt : std::optional<qsizetype>(currentIndex)};
        const QSet<QString> removableSet(removable.cbegin(), removable.cend());
        // Kept as a list, so a repeated question or a different order fails the comparison.
        QStringList asks;
        const auto keep = [&](const QString &id) {
            asks.append(id);
            return keepAnswersTrue.contains(id);
        };
        RecordingPicker picker;
        const QueuePlan result = QueuePlanner::plan(snapshot, removableSet, keep, keepBehind, target, picker.function());

        QCOMPARE(result.removeIndices, removeIndices);
        QCOMPARE(asks, keepAsked);
        // When enough is upcoming, the picker must not be called at all, rather than called with
        // zero.
        if (asked < 0) {
            QCOMPARE(picker.calls, 0);
            QVERIFY(result.append.isEmpty());
        } else {
            QCOMPARE(picker.calls, 1);
            QCOMPARE(picker.askedFor, qsizetype(asked));
            QCOMPARE(picker.avoided, QSet<QString>(avoided.cbegin(), avoided.cend()));
            QCOMPARE(result.append.size(), qsizetype(asked));
        }
    }

    void usesOnlyTheFirstNeededIdsInOrder()
    {
        RecordingPicker picker;
        picker.extra = 4;
        // Nothing follows "a", so 3 songs are needed; the picker returns 7 and the plan takes the
        // first three.
        const QueuePlan result = QueuePlanner::plan({ids({"a"}), 0}, {}, {}, 0, 3, picker.function());
        QCOMPARE(result.append, ids({"n0", "n1", "n2"}));

        // A picker that finds too few is accepted as it is: 10 asked for, one appended.
        const auto fewer = [](qsizetype, const QSet<QString> &) { return ids({"x"}); };
        QCOMPARE(QueuePlanner::plan({}, {}, {}, 0, 10, fewer).append, ids({"x"}));
    }

    void planComparesFieldByField()
    {
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QueuePlan{{2, 1}, ids({"x"})}), (QueuePlan{{2, 1}, ids({"x"})}));
        QVERIFY((QueuePlan{{1, 2}, {}}) != (QueuePlan{{2, 1}, {}}));
        QVERIFY((QueueSnapshot{ids({"a"}), std::nullopt}) != (QueueSnapshot{ids({"a"}), 0}));
    }
};

QTEST_GUILESS_MAIN(TestQueuePlanner)
#include "tst_queueplanner.moc"
