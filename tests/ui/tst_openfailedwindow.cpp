// Opening a folder or a link on a desktop without a program for it: the window where the
// action was taken says so, with the folder's path or the link to select or copy, and no
// other window does; Qt is not left to log that it found no launcher. The desktop here has
// none: PATH holds no opener and no browser, or, where a test says so, an opener that
// finds no program and ends with an error. Any QML or Qt warning fails the test.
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
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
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
    static QString focusName(QQuickWindow *window)
    {
        QQuickItem *item = window->activeFocusItem();
        return item ? item->objectName() : u"(none)"_s;
    }
    // Whether the item is the popup's or inside it.
    static bool within(QQuickItem *item, QObject *popup)
    {
        auto *popupItem = qvariant_cast<QQuickItem *>(popup->property("contentItem"));
        popupItem = popupItem ? popupItem->parentItem() : nullptr;
        for (; item; item = item->parentItem()) {
            if (item == popupItem)
                return true;
        }
        return false;
    }
    static QQuickWindow *settingsWindow()
    {
        QQuickWindow *settings = nullptr;
        if (!Scenes::shared().open(u"settings"_s))
            return nullptr;
        const bool shown = QTest::qWaitFor(
            [&settings] {
                settings = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"settings"_s));
                return settings && settings->isVisible();
            },
            20000);
        return shown ? settings : nullptr;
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

    // An opener is installed but finds no program for the address and ends with an error
    // (xdg-open's 3): the window where it was asked says so, as when there is no opener.
    void anOpenerThatFindsNoProgram_data()
    {
        QTest::addColumn<QString>("where"); // "main" (the menu's Show Backups) or "settings" (a link)
        QTest::newRow("the backups folder from the main window's menu") << u"main"_s;
        QTest::newRow("a link in the settings window") << u"settings"_s;
    }
    void anOpenerThatFindsNoProgram()
    {
        QFETCH(QString, where);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString asked = bin.filePath(u"asked"_s);
        QFile opener(bin.filePath(u"xdg-open"_s));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // What it was asked to open, beside itself; then no program for it.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"${0%/*}/asked\"\nexit 3\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("PATH", bin.path().toLocal8Bit());
        const auto restore = qScopeGuard([this] { qputenv("PATH", m_emptyPath.path().toLocal8Bit()); });

        const bool inMain = where == u"main";
        QQuickWindow *window = inMain ? m_window : settingsWindow();
        QVERIFY(window);
        QVERIFY(activate(window));
        QObject *note = noteOf(window);
        QVERIFY(note);
        QVERIFY(!note->property("opened").toBool());
        const QUrl link(u"https://www.last.fm/api/account/create"_s);
        const QString address = inMain ? QDir::toNativeSeparators(LibraryBackup::backupsFolder()) : link.toString();
        if (inMain)
            Scenes::shared().commands()->trigger(u"showBackups"_s);
        else
            QVERIFY(DesktopOpener::open(link)); // the opener started; its end tells the rest
        QTRY_VERIFY_WITH_TIMEOUT(note->property("opened").toBool(), 20000);
        QCOMPARE(textOf(window, u"openFailedTitle"_s),
                 inMain ? u"Couldn't open the folder: this desktop has no program that opens folders"_s
                        : u"Couldn't open the link: this desktop has no web browser"_s);
        QCOMPARE(textOf(window, u"openFailedAddress"_s), address);
        QFile record(asked);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(record.readAll()).trimmed(), inMain ? LibraryBackup::backupsFolder() : link.toString());
        if (!inMain)
            QVERIFY(!noteOf(m_window)->property("opened").toBool());
        QTRY_COMPARE(note->property("opacity").toReal(), 1.0); // faded in
        QVERIFY(saveScreenshot(window, m_shots, u"open-failed-opener-ends-with-error-%1.png"_s.arg(where)));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!note->property("opened").toBool());
        if (!inMain)
            window->close();
    }

    // Show Backups in Folder before the first backup: the folder is made and opened, so
    // the user sees where backups go.
    void backupsFolderBeforeTheFirstBackup()
    {
        const QString folder = LibraryBackup::backupsFolder();
        QVERIFY2(folder.startsWith(QDir::tempPath()), qPrintable(folder)); // the test's own
        QVERIFY(QDir(folder).removeRecursively());
        QList<QUrl> opened;
        DesktopOpener::setLauncher([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });
        const auto restore = qScopeGuard([] { DesktopOpener::setLauncher({}); });
        Scenes::shared().commands()->trigger(u"showBackups"_s);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    // The note over the welcome sheet takes the keyboard on its first control, Copy: Tab goes
    // to Close and round to Copy, Escape closes the note, and the sheet has the keyboard again.
    void theNoteOverTheWelcomeSheetByKeyboard()
    {
        m_base->model->setShowingWelcome(true);
        const auto hide = qScopeGuard([this] { m_base->model->setShowingWelcome(false); });
        QObject *sheet = m_window->findChild<QObject *>(u"welcome"_s);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(activate(m_window));
        QTRY_VERIFY(within(m_window->activeFocusItem(), sheet));
        QObject *note = noteOf(m_window);
        QVERIFY(!DesktopOpener::open(QUrl::fromLocalFile(LibraryBackup::backupsFolder())));
        QTRY_VERIFY(note->property("opened").toBool());
        QTRY_VERIFY(within(m_window->activeFocusItem(), note));
        QTRY_COMPARE(focusName(m_window), u"openFailedCopy"_s);

        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_COMPARE(focusName(m_window), u"openFailedClose"_s);
        QTRY_COMPARE(note->property("opacity").toReal(), 1.0); // faded in
        QVERIFY(saveScreenshot(m_window, m_shots, u"open-failed-over-welcome-close-focused.png"_s));
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_COMPARE(focusName(m_window), u"openFailedCopy"_s); // round again, never into the sheet
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(LibraryBackup::backupsFolder()));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!note->property("opened").toBool());
        QVERIFY(sheet->property("opened").toBool());
        QTRY_VERIFY(within(m_window->activeFocusItem(), sheet));
        QVERIFY(saveScreenshot(m_window, m_shots, u"open-failed-over-welcome-closed.png"_s));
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

    // A window torn down while the note shows over a sheet (the popups are closed as they
    // are deleted): nothing is handed the focus in a window that is going, and nothing
    // crashes. The last test: the window does not come back.
    void tornDownWithTheNoteOverTheWelcomeSheet()
    {
        m_base->model->setShowingWelcome(true);
        QObject *sheet = m_window->findChild<QObject *>(u"welcome"_s);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(activate(m_window));
        QTRY_VERIFY(within(m_window->activeFocusItem(), sheet));
        QVERIFY(!DesktopOpener::open(QUrl::fromLocalFile(LibraryBackup::backupsFolder())));
        QTRY_VERIFY(noteOf(m_window)->property("opened").toBool());
        QTRY_VERIFY(within(m_window->activeFocusItem(), noteOf(m_window)));
        closeMainWindow(m_base, m_engine);
        m_window = nullptr;
    }

private:
    QTemporaryDir m_emptyPath;
    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

int main(int argc, char *argv[]) { return runWindowTest<TestOpenFailedWindow>(argc, argv, u"TavorinOpenFailedTest"_s); }
#include "tst_openfailedwindow.moc"
