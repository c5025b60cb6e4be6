// Opening a folder or a link on a desktop without a program for it: the window where the
// action was taken says so, with the folder's path or the link to select or copy, and no
// other window does; Qt is not left to log that it found no launcher. The desktop here has
// none: PATH holds no opener and no browser. Any QML or Qt warning fails the test.
// Screenshots go to $SCREENSHOT_DIR for people to look at.
#include "desktopopener.h"
#include "librarybackup.h"
#include "mainwindowfixture.h"
#include "menucommands.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "scenes.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestOpenFailedWindow : public QObject
{
    Q_OBJECT

private:
    static QObject *noteOf(QQuickWindow *window)
    {
        return window->findChild<QObject *>(u"openFailedNote"_s);
    }
    static QString textOf(QQuickWindow *window, const QString &name)
    {
        QQuickItem *found = findQuickItem(window->contentItem(), name);
        return found ? found->property("text").toString() : u"(no %1)"_s.arg(name);
    }
    static bool activate(QQuickWindow *window)
    {
        window->requestActivate();
        return QTest::qWaitForWindowActive(window);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        // A desktop without an opener: no xdg-open, no browser, none named.
        QVERIFY(m_emptyPath.isValid());
        qputenv("PATH", m_emptyPath.path().toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        QmlWarnings::install();
        m_shots = screenshotFolder();
        openMainWindow(m_base, m_engine, m_window, 300, OtherWindows::asInTheApp);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(800);
    }

    void cleanup()
    {
        QVERIFY2(QmlWarnings::text().isEmpty(), qPrintable(QmlWarnings::take()));
    }

    void cleanupTestCase()
    {
        closeMainWindow(m_base, m_engine);
    }

    // Show Backups in Folder from the main window's menu: the note names the folder's
    // path, whole and selectable, and Copy puts it on the clipboard.
    void backupsFolderWithoutAnOpener()
    {
        const QString folder = LibraryBackup::backupsFolder();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(activate(m_window));
        QObject *note = noteOf(m_window);
        QVERIFY(note);
        QVERIFY(!note->property("opened").toBool());
        QSignalSpy failed(&DesktopOpener::shared(), &DesktopOpener::failed);

        QVERIFY(Scenes::shared().commands());
        Scenes::shared().commands()->trigger(u"showBackups"_s);
        QCOMPARE(failed.size(), 1);
        QTRY_VERIFY(note->property("opened").toBool());
        QCOMPARE(textOf(m_window, u"openFailedTitle"_s),
                 u"Couldn't open the folder: this desktop has no program that opens folders"_s);
        QCOMPARE(textOf(m_window, u"openFailedAddress"_s), QDir::toNativeSeparators(folder));
        QQuickItem *address = findQuickItem(m_window->contentItem(), u"openFailedAddress"_s);
        QVERIFY(address->property("selectByMouse").toBool());
        // Wholly inside the window.
        QQuickItem *box = qvariant_cast<QQuickItem *>(note->property("background"));
        QVERIFY(box);
        const QRectF r = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        QVERIFY2(r.left() >= 0 && r.top() >= 0 && r.right() <= m_window->width() && r.bottom() <= m_window->height(),
                 qPrintable(u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        QTest::qWait(300); // the popup has faded in
        QVERIFY(saveScreenshot(m_window, m_shots, u"open-failed-backups-folder.png"_s));

        QQuickItem *copy = findQuickItem(m_window->contentItem(), u"openFailedCopy"_s);
        QVERIFY(copy && copy->isVisible());
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2)).toPoint());
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(folder));
        QQuickItem *close = findQuickItem(m_window->contentItem(), u"openFailedClose"_s);
        QVERIFY(close);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_VERIFY(!note->property("opened").toBool());
    }

    // A link opened from another window is told in that window, not in the main one.
    void aLinkInTheSettingsWindow()
    {
        QVERIFY(Scenes::shared().open(u"settings"_s));
        QQuickWindow *settings = nullptr;
        QTRY_VERIFY((settings = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"settings"_s)))
                    && settings->isVisible());
        QVERIFY(activate(settings));
        QTest::qWait(400);
        const QUrl link(u"https://www.last.fm/api/account/create"_s);
        QVERIFY(!DesktopOpener::open(link));
        QObject *note = noteOf(settings);
        QVERIFY(note);
        QTRY_VERIFY(note->property("opened").toBool());
        QVERIFY(!noteOf(m_window)->property("opened").toBool());
        QCOMPARE(textOf(settings, u"openFailedTitle"_s), u"Couldn't open the link: this desktop has no web browser"_s);
        QCOMPARE(textOf(settings, u"openFailedAddress"_s), link.toString());
        QTest::qWait(300);
        QVERIFY(saveScreenshot(settings, m_shots, u"open-failed-link-settings.png"_s));
        QTest::keyClick(settings, Qt::Key_Escape);
        settings->close();
    }

    // With a program for it, nothing is told.
    void anOpenerThatTakesIt()
    {
        QList<QUrl> opened;
        DesktopOpener::setLauncher([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });
        QSignalSpy failed(&DesktopOpener::shared(), &DesktopOpener::failed);
        Scenes::shared().commands()->trigger(u"showBackups"_s);
        DesktopOpener::setLauncher({});
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(LibraryBackup::backupsFolder())});
        QCOMPARE(failed.size(), 0);
        QVERIFY(!noteOf(m_window)->property("opened").toBool());
    }

private:
    QTemporaryDir m_emptyPath;
    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

QTEST_MAIN(TestOpenFailedWindow)
#include "tst_openfailedwindow.moc"
