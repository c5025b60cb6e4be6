// The Add to Library warning about versions the library already holds, on the real app:
// the main window on the app model with the player stand-in, under Xvfb with OpenGL,
// driven by keys and the mouse, with screenshots in $SCREENSHOT_DIR. Any QML warning fails
// the test.
#include "../qmlwarnings.h"
#include "../quickitems.h"
#include "versionsfixture.h"

#include "addversionswarning.h"
#include "versionslistview.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

class TestVersionsWindow : public QObject
{
    Q_OBJECT

private:
    AppModel &model() const { return *m_base->model; }
    QObject *sheet() const { return m_window->findChild<QObject *>(QStringLiteral("addVersions")); }
    bool sheetOpen() const { return sheet() && sheet()->property("opened").toBool(); }
    QQuickItem *inSheet(const QString &name) const
    {
        auto *content = sheet() ? sheet()->property("contentItem").value<QQuickItem *>() : nullptr;
        return content ? findQuickItem(content, name) : nullptr;
    }
    AddVersionsWarning *warning() const { return m_window->findChild<AddVersionsWarning *>(); }
    void settle(int ms = 300) { QTest::qWait(ms); }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY2(target->isVisible(), qPrintable(target->objectName()));
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseMove(m_window, centre);
        settle(150);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
        settle(150);
    }
    void shoot(const QString &file)
    {
        settle(400);
        QVERIFY(saveScreenshot(m_window, m_shots, file));
    }
    // The warning raised by Add to Library of the streamed song, the sheet up.
    void raise()
    {
        model().addToLibrary(false);
        QTRY_VERIFY(sheetOpen());
        settle();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        m_base = std::make_unique<UiModelFixture>(400);
        QVERIFY(m_base->load());
        QStringList ids = model().tracks().keys();
        std::sort(ids.begin(), ids.end());
        m_versions = ids.mid(10, 3);
        QVERIFY(VersionsFixture::make(*m_base, m_versions));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_window);
        settle(600);
    }
    void init() { QmlWarnings::list().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }
    void cleanupTestCase()
    {
        m_engine.reset();
        m_base.reset();
    }

    // The sheet with the list of the three versions; Escape drops the warning, and so
    // does Cancel; nothing is added.
    void cancelWithEscapeAndButton()
    {
        raise();
        QCOMPARE(warning()->title(), QStringLiteral("You already have 3 versions of this song"));
        QQuickItem *list = inSheet(QStringLiteral("addVersionsList"));
        QVERIFY(list && list->isVisible());
        QTRY_COMPARE(list->findChild<VersionsListView *>()->count(), 3);
        shoot(QStringLiteral("info-addversions.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!sheetOpen());
        QVERIFY(!model().addVersionsWarning());

        raise();
        click(inSheet(QStringLiteral("cancelAddVersions")));
        QTRY_VERIFY(!sheetOpen());
        QVERIFY(!model().addVersionsWarning());
        QCOMPARE(model().addState().kind, AppModel::AddState::Kind::idle);
    }

    // A row's "Apple Music" selects that version in the player and closes the sheet.
    void rowActionCloses()
    {
        raise();
        QQuickItem *list = inSheet(QStringLiteral("addVersionsList"));
        QVERIFY(list);
        QQuickItem *row = findQuickItem(list, QStringLiteral("version:") + m_versions[0]);
        QVERIFY(row);
        click(findQuickItem(row, QStringLiteral("versionInMusic")));
        QTRY_VERIFY(!sheetOpen());
        QVERIFY(!model().addVersionsWarning());
        const qint64 wanted = m_base->standIn->withModel([this](PlayerModel &p) { return p.libraryTrack(m_versions[0])->databaseID; });
        QTRY_COMPARE(m_base->standIn->withModel([](PlayerModel &p) { return p.revealedTrackID(); }), wanted);
    }

    // Once nothing plays the sheet shows no list, and Return (Add Anyway) adds nothing:
    // the sheet stays up until Escape.
    void nothingPlayingAnyMore()
    {
        raise();
        VersionsFixture::stop(*m_base);
        QTRY_VERIFY(!inSheet(QStringLiteral("addVersionsList"))->isVisible());
        shoot(QStringLiteral("info-addversions-nothing-playing.png"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(model().addVersionsWarning());
        QVERIFY(sheetOpen());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!sheetOpen());
        QVERIFY(!model().addVersionsWarning());
    }

    // Return adds the playing song after all: the sheet closes and the library gains it.
    void addAnywayWithReturn()
    {
        VersionsFixture::playStreamed(*m_base);
        const int before = model().trackCount();
        raise();
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!sheetOpen());
        QVERIFY(!model().addVersionsWarning());
        // Music's add copies the song into the library; the copy plays on.
        QTRY_VERIFY_WITH_TIMEOUT(model().libraryCopy().contains(VersionsFixture::streamedID), 20000);
        QCOMPARE(model().nowPlaying()->id, model().libraryCopy().value(VersionsFixture::streamedID));
        QCOMPARE(model().trackCount(), before + 1);
        VersionsFixture::stop(*m_base);
    }

private:
    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QStringList m_versions;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestVersionsWindow>(argc, argv, QStringLiteral("tst_versionswindow"));
}

#include "tst_versionswindow.moc"
