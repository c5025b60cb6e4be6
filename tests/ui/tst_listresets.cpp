// A list whose rows are replaced by a shorter list while the view is still making the
// rows it keeps ready past its edges (asynchronously, frame by frame): the view must not
// be left asking for a row the new list no longer has ("DelegateModel::cancel: index out
// range"). Up Next, Guru's results and the care lists are fed such lists by a
// KeyedListModel, a new list each time the queue, a run or a sheet starts over.
#include "keyedlistmodel.h"
#include "qmlwarnings.h"
#include "quickitems.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>

namespace {

QList<QVariantMap> rows(int count, int generation)
{
    QList<QVariantMap> list;
    for (int i = 0; i < count; ++i)
        list.append({{QStringLiteral("key"), QStringLiteral("%1-%2").arg(generation).arg(i)},
                     {QStringLiteral("title"), QStringLiteral("Song %1 of list %2").arg(i).arg(generation)}});
    return list;
}

} // namespace

class TestListResets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
    }

    // A list of a hundred rows, scrolled, then shorter lists and long ones again in quick
    // turns, as a queue that starts over, a Guru run or a sheet's new rows give it.
    void shorterListWhileRowsAreMade_data()
    {
        QTest::addColumn<int>("updates");
        QTest::addColumn<bool>("switchAway"); // the view shows another list, as Guru's list and grid do
        QTest::addColumn<int>("buffer");      // what the view keeps ready past its edges
        QTest::addColumn<bool>("replaced");   // a new list follows at once, as a whole
        QTest::newRow("changed rows or a new list (care)")
            << int(KeyedListModel::Updates::ChangedRowsOrReset) << false << 600 << false;
        QTest::newRow("differences") << int(KeyedListModel::Updates::Differences) << false << 600 << false;
        // A view that gives up its list keeps nothing ready: a row it was making when the
        // list lost that row stays asked for until the view lets the list go.
        QTest::newRow("differences, then the grid (Guru)") << int(KeyedListModel::Updates::Differences) << true << 0 << false;
        // Up Next: songs leave it one by one while it plays, and a new list replaces it.
        QTest::newRow("differences, then a new list (Up Next)")
            << int(KeyedListModel::Updates::Differences) << false << 0 << true;
    }
    void shorterListWhileRowsAreMade()
    {
        QFETCH(int, updates);
        QFETCH(bool, switchAway);
        QFETCH(int, buffer);
        QFETCH(bool, replaced);
        KeyedListModel model({QStringLiteral("title")}, nullptr, KeyedListModel::Updates(updates));
        model.setRows(rows(100, 0));
        QQmlApplicationEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("listRows"), &model);
        engine.loadData(QByteArray(
            "import QtQuick\n"
            "Window {\n"
            "width: 400; height: 300; visible: true\n"
            "ListView {\n"
            "objectName: \"list\"\n"
            "anchors.fill: parent\n"
            "model: listRows\n"
            "reuseItems: true\n"
            "cacheBuffer: " + QByteArray::number(buffer) + "\n"
            "function switchTo(rows) { model = rows }\n"
            "delegate: Rectangle {\n"
            "required property string title\n"
            "width: ListView.view.width; height: 30\n"
            "color: \"#334\"\n"
            "Text { anchors.centerIn: parent; text: parent.title; color: \"white\" }\n"
            "}\n"
            "}\n"
            "}\n"));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *list = window->findChild<QQuickItem *>(QStringLiteral("list"));
        QVERIFY(list);
        QmlWarnings::take();

        QRandomGenerator random(20261214);
        for (int turn = 1; turn <= 120 && QmlWarnings::text().isEmpty(); ++turn) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, random.bounded(0, qMax(1, model.count()))),
                                      Q_ARG(int, 1 /* Beginning */));
            QTest::qWait(random.bounded(0, 12));
            model.setRows(rows(turn % 2 ? random.bounded(replaced ? 0 : 1, 15) : 100, turn));
            if (replaced) // in the same turn, before the view has seen the songs leave
                model.resetRows(rows(random.bounded(0, 30), -turn));
            if (switchAway) {
                QVERIFY(QMetaObject::invokeMethod(list, "switchTo", Q_ARG(QVariant, QVariant())));
                QTest::qWait(random.bounded(0, 12));
                QVERIFY(QMetaObject::invokeMethod(list, "switchTo", Q_ARG(QVariant, QVariant::fromValue<QObject *>(&model))));
            }
            QTest::qWait(random.bounded(0, 12));
        }
        const QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
};

QTEST_MAIN(TestListResets)
#include "tst_listresets.moc"
