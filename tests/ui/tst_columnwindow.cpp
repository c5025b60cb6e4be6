// The now-playing column and the this-song panel in the main window on the app model with
// the demo library, under Xvfb with OpenGL, while a list plays: driven by the mouse (a
// drag that reorders Up Next, a row's menu, pills that tag the shown song, a streamed
// song). Screenshots go to $SCREENSHOT_DIR; the test asserts what a property can tell.
#include "quickitems.h"
#include "claudestripview.h"
#include "columnfixture.h"
#include "thissongview.h"
#include "uifonts.h"
#include "upnextview.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <ranges>


class TestColumnWindow : public QObject
{
    Q_OBJECT

private:
    static QQuickItem *find(QQuickItem *root, const QString &name) { return findQuickItem(root, name); }
    QQuickItem *item(const QString &name) const { return find(m_window->contentItem(), name); }
    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    // Scrolls the right side so that the item is in view: a resting pointer keeps its
    // control in place there, so the panel may have scrolled since the last click.
    void reveal(QQuickItem *target)
    {
        QQuickItem *area = item(QStringLiteral("panelArea"));
        if (!area || !area->isAncestorOf(target))
            return;
        const QRectF r = target->mapRectToItem(area, QRectF(0, 0, target->width(), target->height()));
        const qreal contentY = area->property("contentY").toReal();
        if (r.top() < 0)
            area->setProperty("contentY", std::max<qreal>(0, contentY + r.top() - 8));
        else if (r.bottom() > area->height())
            area->setProperty("contentY", contentY + r.bottom() - area->height() + 8);
        settle(150);
    }
    void click(const QString &name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target && target->isVisible(), qPrintable(name));
        reveal(target);
        QTest::mouseClick(m_window, button, {}, centreOf(target));
        settle();
    }
    void settle(int ms = 400) { QTest::qWait(ms); }
    void shoot(const QString &file, bool moveAway = true)
    {
        if (moveAway) {
            QTest::mouseMove(m_window, QPoint(m_window->width() - 10, m_window->height() - 10));
            settle(300);
        }
        QVERIFY(saveScreenshot(m_window, m_shots, file));
    }
    UpNextView *upNext() const { return m_window->findChild<UpNextView *>(); }
    ThisSongView *songView() const { return m_window->findChild<ThisSongView *>(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        m_base = std::make_unique<UiModelFixture>();
        QVERIFY(m_base->load());
        m_base->reset();
        m_songs = std::make_unique<ColumnFixture>(*m_base);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_window);
        // Tall enough for a few rows of Up Next under the cover.
        m_window->resize(1280, 1000);

        // A list plays: the first song plays, a hundred follow in Up Next.
        m_songs->play(0);
        m_songs->queue(1, 100);
        settle(800);
        QCOMPARE(upNext()->count(), int(m_songs->upNextIDs().size()));
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        m_songs.reset();
        m_base.reset();
    }

    void columnWithUpNext()
    {
        QVERIFY(item(QStringLiteral("playingRow"))->isVisible());
        QVERIFY(item(QStringLiteral("row:") + m_songs->songID(1)));
        QCOMPARE(songView()->songID(), m_songs->songID(0));
        shoot(QStringLiteral("column-upnext.png"));
    }

    void dragReorderReachesTheEngine()
    {
        const QString moved = m_songs->upNextIDs().at(0);
        QQuickItem *row = item(QStringLiteral("row:") + moved);
        QVERIFY(row);
        const QPoint from = centreOf(row);
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        // Down two rows (56 points each), in small steps as a hand does.
        for (int dy = 4; dy <= 2 * 56; dy += 8) {
            QTest::mouseMove(m_window, from + QPoint(0, dy));
            QTest::qWait(10);
        }
        QTest::mouseMove(m_window, from + QPoint(0, 2 * 56));
        shoot(QStringLiteral("column-drag.png"), false);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, from + QPoint(0, 2 * 56));
        settle(500);
        QCOMPARE(m_songs->upNextIDs().indexOf(moved), 2);
        shoot(QStringLiteral("column-after-drag.png"));
    }

    void rowContextMenu()
    {
        const QString id = m_songs->upNextIDs().at(1);
        click(QStringLiteral("row:") + id, Qt::RightButton);
        // The second row can move to the front; the first cannot.
        QQuickItem *playNext = item(QStringLiteral("menu:playNext"));
        QVERIFY(playNext && playNext->isVisible());
        QVERIFY(playNext->isEnabled());
        shoot(QStringLiteral("column-row-menu.png"), false);
        QTest::keyClick(m_window, Qt::Key_Escape);
        settle();
    }

    void tagsBeingSet()
    {
        // Selecting a queued song shows it in the panel, in blue.
        const QString id = m_songs->upNextIDs().at(0);
        click(QStringLiteral("row:") + id);
        QCOMPARE(songView()->songID(), id);
        QVERIFY(songView()->isOther());
        QQuickItem *pill = nullptr;
        for (const QString &key : m_base->model->shownNames(QStringLiteral("Vibe"))
                                      | std::views::transform([](const NameKey &k) { return k.rawValue(); })) {
            pill = item(QStringLiteral("songPill:") + key);
            if (pill && m_base->model->pillStateOf(key) == QLatin1String("off"))
                break;
        }
        QVERIFY(pill);
        const QString key = pill->objectName().mid(9);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(pill));
        settle();
        QCOMPARE(m_base->model->pillStateOf(key), QStringLiteral("include"));
        QVERIFY(songView()->tagBlock().contains(QStringLiteral("+")));
        shoot(QStringLiteral("panel-tags.png"));
        click(QStringLiteral("backToPlaying"));
        QVERIFY(!songView()->isOther());
    }

    void claudeSuggestions()
    {
        // Three open suggestions for the playing song: pills, then Accept All.
        const QString id = m_songs->songID(0);
        QStringList names;
        for (const NameKey &key : m_base->model->shownNames(QStringLiteral("Vibe"))) {
            if (m_base->model->pillStateOf(key.rawValue()) == QLatin1String("off"))
                names << m_base->model->displayName(key);
            if (names.size() == 3)
                break;
        }
        VibeLookupStore store = m_base->model->vibeStore()->data();
        for (const QString &name : names) {
            VibeSuggestion suggestion;
            suggestion.name = name;
            suggestion.status = SuggestionStatus::pending;
            store.songs[id].suggestions.append(suggestion);
        }
        m_base->model->vibeStore()->setData(store);
        settle();
        auto *strip = m_window->findChild<ClaudeStripView *>();
        QVERIFY(strip);
        QTRY_COMPARE(strip->mode(), QStringLiteral("suggestions"));
        QCOMPARE(strip->suggestions().size(), 3);
        shoot(QStringLiteral("panel-claude.png"));
        click(QStringLiteral("acceptAll"));
        for (const QString &name : names)
            QTRY_COMPARE(m_base->model->pillStateOf(NameKey(name).rawValue()), QStringLiteral("include"));
        QTRY_COMPARE(strip->mode(), QStringLiteral("status"));
    }

    void streamedSong()
    {
        m_songs->playStreamed();
        settle();
        QVERIFY(item(QStringLiteral("streamedRow"))->isVisible());
        QVERIFY(songView()->streamedShown());
        QVERIFY(!songView()->pillsEnabled());
        shoot(QStringLiteral("column-streamed.png"));
    }

private:
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<ColumnFixture> m_songs;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QDir m_shots;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestColumnWindow>(argc, argv, QStringLiteral("TavorinColumnTest"));
}

#include "tst_columnwindow.moc"
