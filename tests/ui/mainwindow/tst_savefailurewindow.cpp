// The main window when files cannot be saved: a lasting notice says once, whole and in the
// app's look, what was not saved, why and what happens now, above the status capsule and
// whatever it shows; once a write can succeed again it says the files are saved. The start
// after a quit that left files and a tag edit unsaved tells them, and the notices stay
// through the loading until they are closed. A vibe save that failed after its window
// closed is told here too. Any QML warning fails the test. Screenshots go to $SCREENSHOT_DIR for
// people to look at.
#include "capsuleitems.h"
#include "jsonfile.h"
#include "mainwindowfixture.h"
#include "musictrack.h"
#include "playermodel.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "vibereviewlist.h"
#include "vibestore.h"
#include "unsavedplaylists.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

class TestSaveFailureWindow : public QObject
{
    Q_OBJECT

private:
    QQuickItem *item(const QString &name) const { return findQuickItem(m_window->contentItem(), name); }

    QQuickItem *capsuleShowing(const QString &title) const { return ::capsuleShowing(m_window->contentItem(), title); }

    QRectF sceneRect(const QQuickItem *item) const
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    void closeNotices()
    {
        for (const QVariant &notice : m_base->model->property("notices").toList())
            m_base->model->dismissNotice(notice.toMap().value(u"id"_s).toString());
    }

    // A capsule showing the title and detail, whole; the detail may wrap, never be cut.
    void verifyCapsuleShows(const QString &title, const QString &detail)
    {
        QQuickItem *capsule = nullptr;
        QTRY_VERIFY((capsule = capsuleShowing(title)) != nullptr);
        QTRY_COMPARE(capsule->opacity(), 1.0);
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
            const QRectF r = sceneRect(capsule);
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
    // Started as the app starts, after a quit that left two files unsaved and with a
    // weekly backup due: the model starts first, the window is made while the library loads.
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        m_base = std::make_unique<UiModelFixture>(300);
        QSettings defaults(u"velstrad"_s, u"Tavorin"_s);
        defaults.setValue(u"unsavedAtQuit"_s, QStringList{u"your settings (settings.json)"_s,
                                                         u"your vibe decisions (vibe-suggestions.json)"_s});
        defaults.setValue(u"autoBackup"_s, u"weekly"_s);
        // A tag edit the quit could not get to Music, as the quit notes it.
        const QJsonObject edit{{u"song"_s, u"0123456789ABCDEF"_s},
                               {u"title"_s, u"Harbour Lights"_s},
                               {u"artist"_s, u"Mara Lind"_s},
                               {u"tags"_s, u"[tags: +Dreamy; ~Pop;]"_s},
                               {u"why"_s, u"Music didn't answer in time"_s}};
        defaults.setValue(u"tagsUnsavedAtQuit"_s, QJsonDocument(QJsonArray{edit}).toJson(QJsonDocument::Compact));
        defaults.sync();
        QObject::connect(m_base->model.get(), &AppModel::statusChanged, this, [this] {
            if (m_base->model->status())
                m_statuses.append(m_base->model->status()->title);
        });
        m_base->model->startApp();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_window);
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

    // The start after a quit that left two files unsaved: the note is on screen, whole,
    // once the library has loaded and the start's statuses (the backup's) have come and
    // gone, and beside a status posted later; it goes when its close button is clicked.
    void theNextStartShowsWhatTheLastQuitLeft()
    {
        const QString title = u"Changes weren't saved when Tavorin last quit"_s;
        QTRY_VERIFY_WITH_TIMEOUT(!m_base->model->isLoading() && m_base->model->trackCount() > 0, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m_statuses.cbegin(), m_statuses.cend(),
                                             [](const QString &t) { return t.startsWith(u"Backup saved"); }),
                                 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_base->model->status(), 30000); // the backup's status has gone
        verifyCapsuleShows(title, u"Not saved: your settings (settings.json) and your vibe decisions "
                                  u"(vibe-suggestions.json). Check that the disk has room and that Tavorin may write to "
                                  u"its folder."_s);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!QSettings(u"velstrad"_s, u"Tavorin"_s).contains(u"unsavedAtQuit"_s));
        shoot(u"savefailure-last-quit.png"_s);

        // A status now: shown below the note, which stays.
        m_base->model->flash(u"Library rescanned: 300 songs"_s);
        verifyCapsuleShows(u"Library rescanned: 300 songs"_s, QString());
        if (QTest::currentTestFailed())
            return;
        QQuickItem *note = capsuleShowing(title);
        QQuickItem *status = capsuleShowing(u"Library rescanned: 300 songs"_s);
        QVERIFY(note && status && note != status);
        QTRY_VERIFY(sceneRect(note).bottom() < sceneRect(status).top());
        shoot(u"savefailure-last-quit-and-a-status.png"_s);

        // Closed by its own button.
        QQuickItem *close = findQuickItem(capsuleShowing(title), u"dismiss"_s);
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, sceneRect(close).center().toPoint());
        QTRY_VERIFY(!capsuleShowing(title));
        const QList<AppStatus> left = m_base->model->notices();
        QVERIFY(std::none_of(left.cbegin(), left.cend(), [&](const AppStatus &notice) { return notice.title == title; }));
        QVERIFY(capsuleShowing(u"Library rescanned: 300 songs"_s) || !m_base->model->status());
    }

    // The same start tells the tag edit that the last quit could not get to Music, in a
    // notice of its own that stays until it is closed.
    void theNextStartShowsTheTagsTheLastQuitLeft()
    {
        const QString title = u"Tags weren't saved when Tavorin last quit"_s;
        QTRY_VERIFY_WITH_TIMEOUT(!m_base->model->isLoading() && m_base->model->trackCount() > 0, 60000);
        verifyCapsuleShows(title, u"The tags you set on \u201CHarbour Lights\u201D by Mara Lind just before quitting "
                                  u"didn't reach Music: Music didn't answer in time. Set them again on the song."_s);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!QSettings(u"velstrad"_s, u"Tavorin"_s).contains(u"tagsUnsavedAtQuit"_s));
        shoot(u"savefailure-last-quit-tags.png"_s);
        QQuickItem *close = findQuickItem(capsuleShowing(title), u"dismiss"_s);
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, sceneRect(close).center().toPoint());
        QTRY_VERIFY(!capsuleShowing(title));
    }

    // Accept All High in Look Up Vibes, the window closed while the save goes on, and
    // Music refuses one song's write (its Comments hold an unfinished tag block): the
    // main window tells it, whole, until it is closed.
    void aVibeSaveThatFailedAfterItsWindowClosed()
    {
        m_base->model->dismissStatus();
        closeNotices();
        const QList<TagDefinition> vibes = m_base->model->vibeDefinitions();
        QVERIFY(!vibes.isEmpty());
        QString songID;
        for (auto song = m_base->model->tracks().cbegin(); song != m_base->model->tracks().cend(); ++song) {
            if (song->isEnabled && song->isPlayable && m_base->model->vibeKeys(song.key()).isEmpty()) {
                songID = song.key();
                break;
            }
        }
        QVERIFY(!songID.isEmpty());
        VibeLookupStore data = VibeLookupStore::make(QDateTime::currentDateTimeUtc());
        VibeSongRecord record;
        VibeLookupRecord looked;
        looked.date = QDateTime::currentDateTimeUtc();
        looked.knows = VibeKnows::song;
        record.lookups = {looked};
        VibeSuggestion high;
        high.name = vibes.first().name;
        high.confidence = VibeConfidence::high;
        record.suggestions = {high};
        data.songs.insert(songID, record);
        m_base->model->vibeStore()->setData(data);
        const qint64 databaseID = m_base->model->tracks().value(songID).databaseID;
        m_base->standIn->withModel([&](PlayerModel &m) { m.track(databaseID)->comment = u"Live [tags: +Chill;"_s; });

        VibeReviewList review;
        review.setAppModel(m_base->model.get());
        review.setShown(false); // the window closed while the save runs
        review.accept({songID}, true);
        QTRY_VERIFY_WITH_TIMEOUT(review.savingDone(), 30000);
        verifyCapsuleShows(u"Look Up Vibes couldn't add vibes to 1 song"_s,
                           u"\u201C"_s + m_base->model->tracks().value(songID).title
                               + u"\u201D: This song's Comments has an unfinished [tags: block. Fix it in Music (Get "
                                 u"Info \u2192 Comments) first."_s);
        if (QTest::currentTestFailed())
            return;
        shoot(u"savefailure-vibes-window-closed.png"_s);
        closeNotices();
    }

    // The start after a quit that cut two Guru playlist saves short, one of them already
    // asked of the catalogue: once the player has been asked, one notice tells both, whole.
    void thePlaylistsTheLastQuitCutShort()
    {
        m_base->model->dismissStatus();
        closeNotices();
        UnsavedPlaylists::noteAtQuit({{u"Discover \u2013 Midnight Rivers"_s, 10, true},
                                      {u"Discover \u2013 Golden Hearts"_s, 10, false}});
        m_base->model->tellGuruSavesTheLastQuitLeft();
        verifyCapsuleShows(u"Playlists weren't saved when Tavorin last quit"_s,
                           u"\u201CDiscover \u2013 Golden Hearts\u201D never reached Apple Music, and \u201CDiscover "
                           u"\u2013 Midnight Rivers\u201D hadn't come from it. Save again what isn't in Music in a few "
                           u"minutes."_s);
        if (QTest::currentTestFailed())
            return;
        shoot(u"savefailure-last-quit-playlists.png"_s);
        closeNotices();
    }

    // A filter change on a full disk: told in a notice; once there is room, the next
    // change is saved and the notice says so.
    void aSettingsSaveOnAFullDisk()
    {
        m_base->model->dismissStatus();
        closeNotices();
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
        closeNotices();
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


private:
    QStringList m_statuses; // the titles of the statuses the model posted, as they came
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
