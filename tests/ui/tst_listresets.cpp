// A list whose rows are replaced by a shorter list, or that goes with the app at quit,
// while its view is still making rows: the view must not be left asking for a row the list
// no longer has ("DelegateModel::cancel: index out range"). A view that makes the rows it
// keeps ready past its edges (its cacheBuffer) makes them asynchronously, frame by frame;
// a row that leaves the list meanwhile stays asked for, and the next time the view lets
// its rows go (a new list, the window closing) it gives that row up by a place the list
// may no longer have. So no list or grid of the app makes rows ahead of a list model.
#include "keyedlistmodel.h"
#include "mainwindowfixture.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "scenes.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QList<QVariantMap> rows(int count, int generation)
{
    QList<QVariantMap> list;
    for (int i = 0; i < count; ++i)
        list.append({{QStringLiteral("key"), QStringLiteral("%1-%2").arg(generation).arg(i)},
                     {QStringLiteral("title"), QStringLiteral("Song %1 of list %2").arg(i).arg(generation)}});
    return list;
}

// Every list and grid view among the window's items, those of closed popups included.
QList<QQuickItem *> itemViews(QQuickWindow *window)
{
    QSet<QQuickItem *> found;
    for (QObject *root : {static_cast<QObject *>(window), static_cast<QObject *>(window->contentItem())}) {
        for (QQuickItem *item : root->findChildren<QQuickItem *>()) {
            if (item->inherits("QQuickItemView"))
                found.insert(item);
        }
    }
    return found.values();
}

// The views of the window that make rows ahead of a list that can change under them: of a
// list model (rows removed, a reset, the model going at quit), or whose rows hold views of
// their own, which would then make their rows asynchronously too.
QStringList viewsMakingRowsAhead(const QString &windowID, QQuickWindow *window)
{
    QStringList found;
    for (QQuickItem *view : itemViews(window)) {
        if (view->property("cacheBuffer").toInt() <= 0)
            continue;
        const QString name = windowID + u": "_s + (view->objectName().isEmpty() ? QString::fromLatin1(view->metaObject()->className())
                                                                                : view->objectName());
        if (qobject_cast<QAbstractItemModel *>(view->property("model").value<QObject *>()))
            found << name + u" makes rows ahead of a list model"_s;
        const auto *content = view->property("contentItem").value<QQuickItem *>();
        const QList<QQuickItem *> inRows = content ? content->findChildren<QQuickItem *>() : QList<QQuickItem *>();
        if (std::any_of(inRows.cbegin(), inRows.cend(), [](const QQuickItem *item) { return item->inherits("QQuickItemView"); }))
            found << name + u" makes rows ahead that hold views"_s;
    }
    return found;
}

} // namespace

class TestListResets : public QObject
{
    Q_OBJECT

    // The app's windows over the model of a whole library, opened once for the program and
    // closed by the quit of its last test.
    bool openApp()
    {
        if (!m_engine)
            openMainWindow(m_base, m_engine, m_window, 3000, OtherWindows::asInTheApp);
        return m_engine && m_window && !QTest::currentTestFailed();
    }

    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
    }

    void cleanupTestCase()
    {
        if (m_engine)
            closeMainWindow(m_base, m_engine);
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
        QTest::newRow("differences, then another list") << int(KeyedListModel::Updates::Differences) << true << 0 << false;
        QTest::newRow("small differences or a new list, then the grid (Guru)")
            << int(KeyedListModel::Updates::SmallDifferencesOrReset) << true << 0 << false;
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
        auto engine = std::make_unique<QQmlApplicationEngine>();
        engine->rootContext()->setContextProperty(QStringLiteral("listRows"), &model);
        engine->loadData(QByteArray(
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
        QCOMPARE(engine->rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window, 30000));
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
        QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));

        // The quit: the window goes with its engine, and the list after it.
        engine.reset();
        warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }

    // Every list and grid of the app's windows, over the model of a whole library: none
    // makes rows ahead of a list that can change under it.
    void everyListMakesItsRowsAsTheyComeIntoView()
    {
        QVERIFY(openApp());
        QStringList found = viewsMakingRowsAhead(u"main"_s, m_window);
        for (const char *id : {"settings", "crowd", "vibes", "vibePilot", "mini", "guruDiscover", "years", "help", "about"}) {
            const QString windowID = QString::fromLatin1(id);
            QVERIFY2(Scenes::shared().open(windowID), id);
            auto *window = qobject_cast<QQuickWindow *>(Scenes::shared().window(windowID));
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window, 30000));
            found << viewsMakingRowsAhead(windowID, window);
            window->close();
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }

    // The library search as a person types: results that grow and shrink in quick turns
    // with the list scrolled, the last query finding nothing; then the app quits with the
    // popover open, the windows going before the app's model as at the app's end. No row
    // is left asked for, the quit included.
    void searchWhileTypingThenQuit()
    {
        QVERIFY(openApp());
        QQuickWindow *window = m_window;
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QmlWarnings::take();
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = findQuickItem(window->contentItem(), u"librarySearchField"_s)) && field->isVisible());
        QQuickItem *results = findQuickItem(window->contentItem(), u"librarySearchResults"_s);
        QVERIFY(results);

        const QStringList queries{u"a"_s, u"e"_s, u"lo"_s, u"the"_s, u"ma"_s, u"love"_s, u"in"_s, u"night"_s, u"o"_s, u"re"_s};
        QRandomGenerator random(20261215);
        int found = 0;
        for (int turn = 1; turn <= 120 && QmlWarnings::text().isEmpty(); ++turn) {
            field->setProperty("text", queries.at(random.bounded(int(queries.size()))));
            found = std::max(found, results->property("count").toInt());
            QTest::qWait(random.bounded(0, 12));
            const int count = results->property("count").toInt();
            if (count > 0)
                QMetaObject::invokeMethod(results, "positionViewAtIndex", Q_ARG(int, random.bounded(count)), Q_ARG(int, 1 /* Beginning */));
            QTest::qWait(random.bounded(0, 12));
        }
        QVERIFY2(found > 20, "the queries find more songs than the list shows at once");
        field->setProperty("text", u"qzxv qzxv"_s);
        QTRY_COMPARE(results->property("count").toInt(), 0);
        QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));

        closeMainWindow(m_base, m_engine);
        m_window = nullptr;
        warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestListResets>(argc, argv, u"TavorinListResetsTest"_s);
}

#include "tst_listresets.moc"
