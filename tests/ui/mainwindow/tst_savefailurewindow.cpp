// The main window when the settings cannot be saved: the status capsule says once, whole
// and in the app's look, what was not saved, why and what happens now; once a write can
// succeed again it says the settings are saved. Any QML warning fails the test.
// Screenshots go to $SCREENSHOT_DIR for people to look at.
#include "jsonfile.h"
#include "mainwindowfixture.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "savenotice.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

class TestSaveFailureWindow : public QObject
{
    Q_OBJECT

private:
    QQuickItem *item(const QString &name) const { return findQuickItem(m_window->contentItem(), name); }

    // The capsule's title and detail, shown whole; the detail may wrap, never be cut.
    void verifyCapsuleShows(const QString &title, const QString &detail)
    {
        QQuickItem *capsule = item(u"statusCapsule"_s);
        QVERIFY(capsule);
        QTRY_VERIFY(capsule->isVisible());
        QQuickItem *titleText = findQuickItem(capsule, u"statusTitle"_s);
        QQuickItem *detailText = findQuickItem(capsule, u"statusDetail"_s);
        QVERIFY(titleText && detailText);
        QTRY_COMPARE(titleText->property("text").toString(), title);
        QCOMPARE(detailText->property("text").toString(), detail);
        QCOMPARE(detailText->isVisible(), !detail.isEmpty());
        QVERIFY(!titleText->property("truncated").toBool());
        QVERIFY(!detailText->property("truncated").toBool());
        QVERIFY(!capsule->property("textsCut").toBool());
        // Inside the window once it has slid in.
        const auto inside = [&] {
            const QRectF r = capsule->mapRectToScene(QRectF(0, 0, capsule->width(), capsule->height()));
            return r.left() >= 0 && r.right() <= m_window->width() && r.bottom() <= m_window->height();
        };
        QTRY_VERIFY(inside());
    }

    void shoot(const QString &file)
    {
        QTest::mouseMove(m_window, QPoint(m_window->width() - 10, 10));
        QTest::qWait(600); // the capsule's slide-in is done
        QVERIFY(saveScreenshot(m_window, m_shots, file));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        openMainWindow(m_base, m_engine, m_window, 300, OtherWindows::none);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(800);
    }

    void cleanup()
    {
        JsonFile::setFailureForTests({});
        QVERIFY2(QmlWarnings::text().isEmpty(), qPrintable(QmlWarnings::text()));
    }

    void cleanupTestCase()
    {
        JsonFile::setFailureForTests({});
        JsonFile::forgetUnsaved();
        closeMainWindow(m_base, m_engine);
    }

    // A filter change on a full disk: told in the capsule; once there is room, the next
    // change is saved and the capsule says so.
    void aSettingsSaveOnAFullDisk()
    {
        JsonFile::setFailureForTests([](const QString &path) { return path.endsWith(u"/settings.json") ? ENOSPC : 0; });
        m_base->model->cycleFilter(NameKey::fromRawValue("rock"));
        verifyCapsuleShows(u"Couldn't save your settings"_s,
                           u"The disk is full. Tavorin keeps your changes and saves them once there is room."_s);
        if (QTest::currentTestFailed())
            return;
        shoot(u"savefailure-settings-disk-full.png"_s);

        JsonFile::setFailureForTests({});
        m_base->model->cycleFilter(NameKey::fromRawValue("rock"));
        verifyCapsuleShows(u"Saved your settings"_s, QString());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(JsonFile::unsaved().isEmpty());
        QCOMPARE(AppModel::readSettings()->filter, m_base->model->filter());
        shoot(u"savefailure-settings-saved.png"_s);
    }

    // Three files at once, for a reason without words of its own: the longest texts,
    // still whole.
    void threeFilesForAnotherReason()
    {
        m_base->model->dismissStatus();
        JsonFile::setFailureForTests([](const QString &path) {
            for (const char *name : {"/settings.json", "/vibe-suggestions.json", "/song-ids.json"}) {
                if (path.endsWith(QLatin1String(name)))
                    return EIO;
            }
            return 0;
        });
        m_base->model->vibeStore()->save();
        m_base->model->songIDs()->save();
        m_base->model->cycleFilter(NameKey::fromRawValue("pop"));
        verifyCapsuleShows(u"Couldn't save your vibe decisions, the song IDs and your settings"_s,
                           u"The system said: Input/output error. Tavorin keeps your changes and tries again every "
                           u"minute."_s);
        if (QTest::currentTestFailed())
            return;
        shoot(u"savefailure-three-files-io-error.png"_s);

        // The minute's retry, once the disk answers again, saves all three.
        JsonFile::setFailureForTests({});
        QVERIFY(JsonFile::retryUnsaved().isEmpty());
        verifyCapsuleShows(u"Saved your vibe decisions, the song IDs and your settings"_s, QString());
    }

    // The next start after a quit that left two files unsaved: told once, whole.
    void theNextStartTellsWhatTheLastQuitLeft()
    {
        m_base->model->dismissStatus();
        QSettings(u"velstrad"_s, u"Tavorin"_s).setValue(u"unsavedAtQuit"_s, QStringList{u"your settings (settings.json)"_s,
                                                             u"your vibe decisions (vibe-suggestions.json)"_s});
        SaveNotice next(&m_base->clock, [this](const AppStatus &status) { m_base->model->setStatus(status); });
        next.tellWhatTheLastQuitLeft();
        verifyCapsuleShows(u"Changes weren't saved when Tavorin last quit"_s,
                           u"Not saved: your settings (settings.json) and your vibe decisions (vibe-suggestions.json). "
                           u"Check that the disk has room and that Tavorin may write to its folder."_s);
        if (QTest::currentTestFailed())
            return;
        shoot(u"savefailure-last-quit.png"_s);
        QVERIFY(!QSettings(u"velstrad"_s, u"Tavorin"_s).contains(u"unsavedAtQuit"_s));
    }

private:
    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestSaveFailureWindow>(argc, argv, u"TavorinSaveFailureWindowTest"_s);
}

#include "tst_savefailurewindow.moc"
