// The Guru Discover window's layout under Xvfb as the window is resized a pixel at a time,
// with seed titles that fit, shrink and are cut, in the list and the grid, with as many
// songs as fit and with a fixed number: every size settles, the main thread keeps
// answering, and the window still closes afterwards.
#include "guruwindowtest.h"

#include <QScopeGuard>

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
