// The Guru Discover window's layout under Xvfb as the window is resized a pixel at a time,
// with seed titles that fit, shrink and are cut, in the list and the grid, with as many
// songs as fit and with a fixed number: every size settles, the main thread keeps
// answering, and the window still closes afterwards.
#include "guruwindowtest.h"

#include <QScopeGuard>

#include <algorithm>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace GuruWindowParts;

namespace {

// Asks the main thread, from a thread of its own, to run a queued call, again and again;
// one that is not answered within the limit means the main thread is busy without end, and
// the program stops there with what the test was doing, since the busy thread cannot.
class MainThreadWatch : public QThread
{
public:
    explicit MainThreadWatch(QObject *mainThreadObject, int limitMs) : m_target(mainThreadObject), m_limitMs(limitMs) {}
    ~MainThreadWatch() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        wait();
    }
    void doing(const QString &what)
    {
        std::lock_guard lock(m_mutex);
        m_doing = what;
    }

protected:
    void run() override
    {
        for (;;) {
            auto answered = std::make_shared<QSemaphore>();
            QMetaObject::invokeMethod(m_target, [answered] { answered->release(); }, Qt::QueuedConnection);
            QElapsedTimer waited;
            waited.start();
            while (!answered->tryAcquire(1, 100)) {
                std::lock_guard lock(m_mutex);
                if (m_stop)
                    return; // the main thread is waiting for this one to end
                if (waited.elapsed() >= m_limitMs)
                    qFatal("The main thread has not answered a queued call for %d s, while: %s", m_limitMs / 1000,
                           qPrintable(m_doing));
            }
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; }))
                return;
        }
    }

private:
    QObject *m_target;
    const int m_limitMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QString m_doing;
};

} // namespace

class TestGuruLayoutWindow : public GuruWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpWindows("-gurulayoutwindow");
        // A busy machine draws a frame in well under a second; a minute without an answer
        // is a main thread that no longer comes back to its events.
        m_watch = std::make_unique<MainThreadWatch>(this, 60'000);
        m_watch->start();
        openWindow();
        discoverAndShow();
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase()
    {
        tearDownWindows();
        m_watch.reset();
    }

    // Widths a pixel apart where the headline shrinks, and coarser steps across the rest of
    // the window's range, at three heights, all settle: the band above the results, the
    // results' measure and the songs the engine fits to it come to rest, and the main
    // thread answers throughout.
    void everySizeSettles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("length"); // 0: as many as fit
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("step");
        const QString fits = u"Golden Hearts"_s;
        const QString shrinks = u"Golden Hearts of the Northern Rivers"_s;
        const QString cut = u"The Extraordinarily Long and Winding Title of a Song That Never Seems to End (Deluxe Anniversary Edition, Remastered)"_s;
        QTest::newRow("shrinking title, grid, filling") << shrinks << u"grid"_s << 0 << 700 << 950 << 1;
        QTest::newRow("shrinking title, list, 25") << shrinks << u"list"_s << 25 << 680 << 1000 << 3;
        QTest::newRow("short title, list, filling") << fits << u"list"_s << 0 << 680 << 1800 << 13;
        QTest::newRow("short title, grid, 100") << fits << u"grid"_s << 100 << 680 << 1800 << 13;
        QTest::newRow("cut title, grid, filling") << cut << u"grid"_s << 0 << 680 << 1800 << 13;
    }

    void everySizeSettles()
    {
        QFETCH(QString, title);
        QFETCH(QString, layout);
        QFETCH(int, length);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, step);
        Track seed = m_f->h.model->tracks().value(ModelHarness::idOf(5));
        seed.title = title;
        engine().setSeeds({seed});
        view()->setLayout(layout);
        if (length == 0)
            view()->chooseFill();
        else
            view()->chooseLength(length);
        const auto restore = qScopeGuard([&] {
            engine().setSeeds({m_f->h.model->tracks().value(ModelHarness::idOf(5))});
            m_watch->doing(u"restoring the window"_s);
        });
        QVERIFY(settleUntil([&] { return view()->headline() == u"More like "_s + title; }));
        QVERIFY(bandItem());

        static constexpr int heights[] = {560, 700, 900};
        for (int width = from; width <= to; width += step) {
            const int height = heights[(width / step) % 3];
            m_watch->doing(QString(QTest::currentDataTag()) + u" at "_s + QString::number(width) + u'x'
                           + QString::number(height));
            QVERIFY(drawnAt(width, height));
        }
        // The last size, left alone: nothing moves any more, the songs fitted to it included.
        m_watch->doing(QString(QTest::currentDataTag()) + u", resting"_s);
        QVERIFY2(restsFor(1500), qPrintable(QString(QTest::currentDataTag())));
        shoot(u"guru-sizes-"_s + QString(QTest::currentDataTag()).replace(u", "_s, u"-"_s).replace(u' ', u'-') + u".png"_s);
    }

    // A wide window with the pane open shows a grid of cards; the list layout clicked and,
    // a moment later, a length chosen from the Length menu: once the list has changed, every
    // row drawn stands in its own place (the row at index i at i row heights down), none over
    // another, and stays there without a scroll.
    void listRowsInPlaceAfterLayoutAndLength_data()
    {
        QTest::addColumn<int>("pauseMs"); // between the layout's click and the length's
        QTest::addColumn<QString>("length");
        QTest::newRow("75 songs at once") << 0 << u"75 songs"_s;
        QTest::newRow("75 songs after 0.3 s") << 300 << u"75 songs"_s;
        QTest::newRow("75 songs after 0.7 s") << 700 << u"75 songs"_s;
        QTest::newRow("50 songs after 0.5 s") << 500 << u"50 songs"_s;
    }
    void listRowsInPlaceAfterLayoutAndLength()
    {
        QFETCH(int, pauseMs);
        QFETCH(QString, length);
        m_watch->doing(u"switching to the list and choosing "_s + length);
        resizeWindow(1600, 1000);
        view()->setShowingBreakdown(true);
        view()->setLayout(u"grid"_s);
        view()->chooseFill();
        QVERIFY(restsFor(1000));
        QVERIFY(shown(u"grid"_s));
        const qsizetype before = engine().list().size();

        QQuickItem *pills = item(u"layoutPills"_s);
        QVERIFY(pills);
        QTest::mouseClick(m_window, Qt::LeftButton, {},
                          pills->mapToScene(QPointF(pills->width() * 0.25, pills->height() / 2)).toPoint());
        QTRY_COMPARE(view()->layout(), u"list"_s);
        if (pauseMs > 0)
            settle(pauseMs);
        QQuickItem *lengthPill = item(u"lengthPill"_s);
        QVERIFY(lengthPill);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(lengthPill));
        QQuickItem *choice = nullptr;
        QVERIFY(settleUntil([&] {
            for (QQuickItem *entry : visibleItems(QString())) {
                if (entry->inherits("QQuickMenuItem") && entry->property("text").toString() == length)
                    choice = entry;
            }
            return choice != nullptr;
        }, 5000));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(choice));
        const int wanted = length.section(u' ', 0, 0).toInt();
        QVERIFY(pump([&] { return !engine().isWorking() && engine().options().length == wanted && engine().list().size() != before; }));

        // Every frame for a while after the change: rows in place once their moves are over.
        auto *list = qobject_cast<QQuickItem *>(item(u"list"_s));
        QVERIFY(list && list->isVisible());
        auto *content = list->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        const qreal spacing = list->property("spacing").toReal();
        const auto misplaced = [&]() -> QString {
            QList<QQuickItem *> rows;
            for (QQuickItem *row : content->childItems()) {
                if (row->isVisible() && row->objectName().startsWith(u"row:"_s))
                    rows << row;
            }
            for (QQuickItem *row : rows) {
                const int index = row->property("index").toInt();
                const qreal expected = index * (row->height() + spacing);
                if (std::abs(row->y() - expected) > 0.5)
                    return u"row %1 at y %2, not %3"_s.arg(index + 1).arg(row->y()).arg(expected);
            }
            for (QQuickItem *a : rows) {
                for (QQuickItem *b : rows) {
                    if (a != b && a->y() < b->y() + b->height() && b->y() < a->y() + a->height())
                        return u"rows %1 and %2 overlap"_s.arg(a->property("index").toInt() + 1).arg(b->property("index").toInt() + 1);
                }
            }
            return {};
        };
        // The moves' own animations end within 350 ms of the last change, later on a busy
        // machine: the rows are waited for in their places, then watched staying there.
        QTRY_VERIFY2_WITH_TIMEOUT(misplaced().isEmpty(), qPrintable(misplaced()), 10000);
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 1500) {
            const QString wrong = misplaced();
            if (!wrong.isEmpty())
                shoot(u"guru-list-misplaced-"_s + QString::number(pauseMs) + u".png"_s);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            settle(50);
        }
        shoot(u"guru-list-after-length-"_s + QString::number(pauseMs) + u".png"_s);
        view()->setShowingBreakdown(false);
    }

    // The list of 75 songs from the window's smallest size to a wide one, with and without
    // the breakdown pane: in every row on show each part lies inside the row and the window,
    // the percentage shows whole, a song in the library shows its mark, and a hovered row's
    // remove button lies inside the row. Rows in the library with two source chips are the
    // widest there are, and are among those checked; rows the list's edge cuts are checked
    // across.
    void listRowPartsFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("pane");
        QTest::newRow("680x560") << 680 << 560 << false;
        QTest::newRow("680x560, pane") << 680 << 560 << true;
        QTest::newRow("760x600") << 760 << 600 << false;
        QTest::newRow("900x640, pane") << 900 << 640 << true;
        QTest::newRow("1040x700") << 1040 << 700 << false;
        QTest::newRow("1600x900") << 1600 << 900 << false;
    }
    void listRowPartsFit()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, pane);
        m_watch->doing(u"checking the list's rows at "_s + QString(QTest::currentDataTag()));
        view()->setLayout(u"list"_s);
        view()->setShowingBreakdown(pane);
        view()->chooseLength(75);
        QVERIFY(pump([&] { return !engine().isWorking() && engine().list().size() == 75; }));
        resizeWindow(width, height);
        QVERIFY(restsFor(800));
        auto *list = item(u"list"_s);
        QVERIFY(list && list->isVisible());
        // Each size starts from the list's top: the size before may have scrolled it to show
        // a row of the widest kind (which rows those are depends on the picks).
        list->setProperty("contentY", -list->property("topMargin").toReal());
        QTRY_COMPARE_WITH_TIMEOUT(qRound(list->property("contentY").toReal()), qRound(-list->property("topMargin").toReal()), 10000);

        const QRectF window(0, 0, m_window->width(), m_window->height());
        const QRectF listRect = sceneRect(list);
        const auto inside = [](const QRectF &outer, const QRectF &inner) {
            return inner.left() >= outer.left() - 0.5 && inner.right() <= outer.right() + 0.5
                && inner.top() >= outer.top() - 0.5 && inner.bottom() <= outer.bottom() + 0.5;
        };
        // Every drawn part of a row, its own parts included, against the row and the window.
        const auto misplacedPart = [&](QQuickItem *row) -> QString {
            const QRectF rowRect = sceneRect(row);
            QString wrong;
            const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
                for (QQuickItem *part : at->childItems()) {
                    if (!wrong.isEmpty() || !part->isVisible() || part->opacity() == 0)
                        continue;
                    const QRectF r = sceneRect(part);
                    if (r.width() > 0 && r.height() > 0 && (!inside(rowRect, r) || !inside(window, r))) {
                        QString what = part->objectName().isEmpty() ? QString::fromLatin1(part->metaObject()->className())
                                                                     : part->objectName();
                        if (const QVariant text = part->property("text"); text.isValid())
                            what += u" \""_s + text.toString() + u'"';
                        wrong = u"%1 at x %2 to %3, outside its row (x %4 to %5) or the window"_s.arg(what)
                                    .arg(r.left()).arg(r.right()).arg(rowRect.left()).arg(rowRect.right());
                        return;
                    }
                    walk(part);
                }
            };
            walk(row);
            return wrong;
        };

        auto *content = list->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        // The picks differ from run to run: the list is scrolled just enough to show the first
        // row of the widest kind whole (not at all when it is on show already).
        const auto widestKind = [](const DiscoverCandidate &candidate) {
            return candidate.libraryID.has_value() && candidate.sources.size() >= 2;
        };
        const auto picks = engine().list();
        const auto firstWidest = std::find_if(picks.cbegin(), picks.cend(), widestKind);
        QVERIFY2(firstWidest != picks.cend(), "none of the 75 picks is in the library with two sources");
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, int(firstWidest - picks.cbegin())),
                                  Q_ARG(int, 4 /* ListView.Contain */));
        QVERIFY(restsFor(800));
        QVERIFY(settleUntil([&] {
            const QList<QQuickItem *> rows = content->childItems();
            return std::any_of(rows.cbegin(), rows.cend(), [&](QQuickItem *row) {
                return row->isVisible() && row->objectName() == u"row:"_s + firstWidest->song.id
                    && listRect.contains(sceneRect(row));
            });
        }));

        int checked = 0;
        int widest = 0;
        QQuickItem *hoverRow = nullptr;
        for (QQuickItem *row : content->childItems()) {
            if (!row->isVisible() || !row->objectName().startsWith(u"row:"_s) || !listRect.intersects(sceneRect(row)))
                continue;
            const QString key = row->objectName().mid(4);
            qsizetype at = 0;
            while (at < engine().list().size() && engine().list().at(at).song.id != key)
                ++at;
            QVERIFY(at < engine().list().size());
            const DiscoverCandidate &candidate = engine().list().at(at);
            ++checked;
            const QString wrong = misplacedPart(row);
            if (!wrong.isEmpty())
                shoot(u"guru-row-parts-"_s + QString(QTest::currentDataTag()).replace(u", "_s, u"-"_s) + u".png"_s);
            QVERIFY2(wrong.isEmpty(), qPrintable(u"row "_s + QString::number(at + 1) + u": "_s + wrong));
            QQuickItem *percent = findQuickItem(row, u"percent"_s);
            QVERIFY(percent && percent->isVisible());
            QVERIFY(!percent->property("truncated").toBool());
            QVERIFY2(percent->implicitWidth() <= percent->width() + 0.5, qPrintable(percent->property("text").toString()));
            QVERIFY(inside(sceneRect(findQuickItem(row, u"meter"_s)), sceneRect(percent)));
            QQuickItem *owned = findQuickItem(row, u"ownedMark"_s);
            QVERIFY(owned);
            QCOMPARE(owned->isVisible(), candidate.libraryID.has_value());
            if (candidate.libraryID && candidate.sources.size() >= 2) {
                ++widest;
                if (!hoverRow)
                    hoverRow = row;
            }
        }
        QVERIFY(checked >= 2);
        QVERIFY2(widest > 0, "no row on show is in the library with two sources");

        // The pointer over a wide row: its remove button shows inside the row.
        const QPoint over = sceneRect(hoverRow).intersected(listRect).center().toPoint();
        QTest::mouseMove(m_window, over);
        QQuickItem *remove = findQuickItem(hoverRow, u"remove"_s);
        QVERIFY(remove);
        QVERIFY(settleUntil([&] { return remove->opacity() == 1; }));
        QVERIFY2(inside(sceneRect(hoverRow), sceneRect(remove)) && inside(window, sceneRect(remove)),
                 qPrintable(u"the remove button at x %1 to %2, the row x %3 to %4"_s.arg(sceneRect(remove).left())
                                .arg(sceneRect(remove).right()).arg(sceneRect(hoverRow).left()).arg(sceneRect(hoverRow).right())));
        const QString wrong = misplacedPart(hoverRow);
        QVERIFY2(wrong.isEmpty(), qPrintable(u"hovered: "_s + wrong));
        shoot(u"guru-row-parts-"_s + QString(QTest::currentDataTag()).replace(u", "_s, u"-"_s) + u".png"_s,
              over);
        view()->setShowingBreakdown(false);
    }

    // After all that, the window still closes from the keyboard.
    void closesFromTheKeyboard()
    {
        m_watch->doing(u"closing with Ctrl+W"_s);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return !m_window->isVisible(); }));
    }

private:
    // The band between the top bar and the results, by what it holds.
    QQuickItem *bandItem() const
    {
        QQuickItem *tile = item(u"seedTile"_s);
        return tile ? tile->parentItem() : nullptr;
    }

    // Resizes the window and waits for a frame drawn at the new size.
    bool drawnAt(int width, int height)
    {
        int frames = 0;
        const QMetaObject::Connection counting
            = connect(m_window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        const auto disconnect = qScopeGuard([&] { QObject::disconnect(counting); });
        m_window->resize(width, height);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (frames > 0 && m_window->width() == width && m_window->height() == height
                && qRound(m_window->contentItem()->width()) == width)
                return true;
            if (frames == 0)
                QThread::usleep(200);
        }
        return false;
    }

    // Waits until the band's height, the results' measure and the list's length have stayed
    // the same for `quietMs` while frames are drawn (the engine fits the list to the window
    // a moment after a change).
    bool restsFor(int quietMs, int limitMs = 60'000)
    {
        QQuickItem *band = bandItem();
        const auto state = [&] {
            return QVariantList{band->height(), view()->resultsSize(), view()->fitCount(),
                                qsizetype(engine().list().size())};
        };
        QVariantList last = state();
        QElapsedTimer quiet;
        quiet.start();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < limitMs) {
            settle(50);
            const QVariantList now = state();
            if (now != last) {
                last = now;
                quiet.restart();
            } else if (quiet.elapsed() >= quietMs) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<MainThreadWatch> m_watch;
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruLayoutWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_gurulayoutwindow.moc"
