// State files that cannot be written: the user is told once, in the status line, what was
// not saved and why; what was decided stays in memory; the write is tried again at the next
// change and every minute until it succeeds, and then the user is told it is saved.
#include "modelharness.h"
#include "../vibe/pendingvibes.h"

#include "jsonfile.h"
#include "savenotice.h"
#include "vibejournal.h"
#include "vibestore.h"

#include <QFile>
#include <QSignalSpy>

#include <cerrno>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The statuses the model posted, as they came.
class StatusLog
{
public:
    explicit StatusLog(AppModel &model)
    {
        QObject::connect(&model, &AppModel::statusChanged, &m_context, [this, &model] {
            if (model.status())
                m_posted.append(*model.status());
        });
    }
    [[nodiscard]] QList<AppStatus> of(AppStatus::Kind kind) const
    {
        QList<AppStatus> found;
        for (const AppStatus &status : m_posted) {
            if (status.kind == kind)
                found.append(status);
        }
        return found;
    }

private:
    QObject m_context;
    QList<AppStatus> m_posted;
};

// How a write is stopped, and started again.
class Breakage
{
public:
    Breakage(QString how, QString folder) : m_how(std::move(how)), m_folder(std::move(folder)) {}
    ~Breakage() { repair(); }

    void breakFiles(const QStringList &names)
    {
        if (m_how == u"read-only folder") {
            QDir().mkpath(m_folder);
            QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), 0555) == 0);
            return;
        }
        const int code = m_how == u"full disk" ? ENOSPC : EROFS;
        JsonFile::setFailureForTests([names, code](const QString &path) {
            return names.contains(QFileInfo(path).fileName()) ? code : 0;
        });
    }
    void repair()
    {
        JsonFile::setFailureForTests({});
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
    }

private:
    QString m_how;
    QString m_folder;
};

// A 256 KiB file system of its own at the folder, when the system lets this process
// mount one; filled to the last byte on demand.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(QString folder) : m_folder(std::move(folder))
    {
        m_mounted = ::mount("tavorin-test", QFile::encodeName(m_folder).constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    [[nodiscard]] bool mounted() const { return m_mounted; }
    // Writes a filler until the disk is full.
    bool fill()
    {
        QFile filler(m_folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        return true;
    }
    void empty() { QFile::remove(m_folder + QStringLiteral("/filler")); }

private:
    QString m_folder;
    bool m_mounted = false;
};

QString detailFor(const QString &how)
{
    if (how == u"full disk")
        return u"The disk is full. Tavorin keeps your changes and saves them once there is room."_s;
    if (how == u"read-only disk")
        return u"The disk is read-only. Tavorin keeps your changes and tries again every minute."_s;
    return u"Tavorin isn't allowed to write to its folder. It keeps your changes and tries again every minute."_s;
}

} // namespace

class TestSaveFailures : public QObject
{
    Q_OBJECT
private slots:
    void init() { JsonFile::forgetUnsaved(); }
    void cleanup()
    {
        JsonFile::setFailureForTests({});
        JsonFile::forgetUnsaved();
    }

    // Settings changed while they cannot be written: one message, the changes kept, and
    // on disk once the write can succeed, at the minute's retry or at the next change.
    void settingsAreToldKeptAndSavedLater_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("byNextChange");
        QTest::newRow("full disk, saved at the minute") << u"full disk"_s << false;
        QTest::newRow("full disk, saved by the next change") << u"full disk"_s << true;
        QTest::newRow("read-only disk, saved at the minute") << u"read-only disk"_s << false;
        QTest::newRow("read-only folder, saved at the minute") << u"read-only folder"_s << false;
    }
    void settingsAreToldKeptAndSavedLater()
    {
        QFETCH(QString, how);
        QFETCH(bool, byNextChange);
        if (how == u"read-only folder" && ::geteuid() == 0)
            QSKIP("a folder's permissions do not stop the superuser's writes");
        ModelHarness h;
        h.load();
        h.advanceSeconds(1);
        StatusLog log(*h.model);
        Breakage breakage(how, h.dataFolder());
        breakage.breakFiles({u"settings.json"_s});

        h.model->cycleFilter(NameKey::fromRawValue("pop"));
        h.advanceSeconds(1);
        QVERIFY(h.model->status());
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::error);
        QCOMPARE(h.model->status()->title, u"Couldn't save your settings"_s);
        QCOMPARE(h.model->status()->detail.value_or(QString()), detailFor(how));

        // Another change fails too, and a minute's retry: the user was told already.
        h.model->cycleFilter(NameKey::fromRawValue("rock"));
        h.advanceSeconds(1);
        h.advanceSeconds(61);
        QCOMPARE(log.of(AppStatus::Kind::error).size(), 1);
        QCOMPARE(JsonFile::unsaved().size(), 1);
        QVERIFY(AppModel::readSettings()->filter != h.model->filter());

        breakage.repair();
        if (byNextChange) {
            h.model->cycleFilter(NameKey::fromRawValue("pop"));
            h.advanceSeconds(1);
        } else {
            h.advanceSeconds(61);
        }
        QVERIFY(JsonFile::unsaved().isEmpty());
        QCOMPARE(AppModel::readSettings()->filter, h.model->filter());
        QVERIFY(h.model->status());
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::success);
        QCOMPARE(h.model->status()->title, u"Saved your settings"_s);
        QCOMPARE(log.of(AppStatus::Kind::error).size(), 1);
    }

    // 400 decisions while the journal's appends and the store's saves all fail: the user
    // is told once, and once the disk has room the minute's retry writes the store: a
    // reload finds every decision.
    void vibeDecisionsAreKeptUntilTheyCanBeSaved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a full small file system") << u"full file system"_s;
        QTest::newRow("a journal that cannot be opened, a store write failing as a full disk") << u"injected"_s;
    }
    void vibeDecisionsAreKeptUntilTheyCanBeSaved()
    {
        QFETCH(QString, how);
        ModelHarness h;
        const QString folder = h.dataFolder() + u"/vibes"_s;
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<SmallFileSystem> small;
        if (how == u"full file system") {
            small = std::make_unique<SmallFileSystem>(folder);
            if (!small->mounted())
                QSKIP("no small file system can be mounted here");
        }
        VibeStore &store = *h.model->vibeStore();
        store.setFilePath(folder + u"/vibe-suggestions.json"_s);
        store.setData(withPendingSuggestions(store.data(), 100));
        store.save();
        QVERIFY(QFile::exists(store.filePath()));
        StatusLog log(*h.model);
        const QString journal = VibeJournal::pathBeside(store.filePath());
        if (small) {
            QVERIFY(small->fill());
        } else {
            QVERIFY(QDir().mkpath(journal)); // a folder under the journal's name
            JsonFile::setFailureForTests([](const QString &path) {
                return path.endsWith(u"/vibe-suggestions.json") ? ENOSPC : 0;
            });
        }

        for (const auto &[id, song] : store.data().songs.asKeyValueRange()) {
            for (const VibeSuggestion &suggestion : song.suggestions)
                store.decide(suggestion.name, id, SuggestionStatus::accepted);
        }
        QCOMPARE(acceptedIn(store.data()), 400);
        h.advanceSeconds(1);
        // The store's save runs on its own thread.
        QTRY_COMPARE(JsonFile::unsaved().size(), 2);
        h.settle();
        QVERIFY(h.model->status());
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::error);
        QCOMPARE(h.model->status()->title, u"Couldn't save your vibe decisions"_s);
        if (small)
            QCOMPARE(h.model->status()->detail.value_or(QString()), detailFor(u"full disk"_s));
        h.advanceSeconds(61);
        QCOMPARE(log.of(AppStatus::Kind::error).size(), 1);
        QCOMPARE(acceptedIn(h.model->vibeStore()->data()), 400);

        // Room again.
        if (small) {
            small->empty();
        } else {
            JsonFile::setFailureForTests({});
            QVERIFY(QDir(journal).removeRecursively());
        }
        h.advanceSeconds(61);
        QVERIFY(JsonFile::unsaved().isEmpty());
        QCOMPARE(h.model->status()->title, u"Saved your vibe decisions"_s);
        QCOMPARE(log.of(AppStatus::Kind::error).size(), 1);

        VibeStore reloaded(&h.clock, nullptr);
        reloaded.setFilePath(store.filePath());
        reloaded.load();
        QCOMPARE(acceptedIn(reloaded.data()), 400);
    }

    // Quitting with a file still unsaved: one more try; what fails is logged and told at
    // the next start, once. What the last try saves is not told.
    void quittingTriesOnceMoreAndTellsTheNextStart()
    {
        ModelHarness h;
        h.load();
        h.advanceSeconds(1);
        Breakage breakage(u"full disk"_s, h.dataFolder());
        breakage.breakFiles({u"settings.json"_s});
        h.model->cycleFilter(NameKey::fromRawValue("pop"));
        h.advanceSeconds(1);
        QCOMPARE(JsonFile::unsaved().size(), 1);

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^Not saved at quit: .*settings\\.json \\(No space left on device\\)$"_s));
        h.model->applicationWillTerminate();
        QCOMPARE(JsonFile::unsaved().size(), 1);

        SaveNotice next(&h.clock, [&h](const AppStatus &status) { h.model->setStatus(status); });
        next.tellWhatTheLastQuitLeft();
        QVERIFY(h.model->status());
        QCOMPARE(h.model->status()->title, u"Changes weren't saved when Tavorin last quit"_s);
        QCOMPARE(h.model->status()->detail.value_or(QString()),
                 u"Not saved: your settings (settings.json). Check that the disk has room and that Tavorin may write "
                 u"to its folder."_s);
        h.model->setStatus(std::nullopt);
        next.tellWhatTheLastQuitLeft();
        QVERIFY(!h.model->status());

        // The last try succeeds: nothing is noted for the next start.
        breakage.repair();
        h.model->applicationWillTerminate();
        QVERIFY(JsonFile::unsaved().isEmpty());
        QCOMPARE(AppModel::readSettings()->filter, h.model->filter());
        next.tellWhatTheLastQuitLeft();
        QVERIFY(!h.model->status() || h.model->status()->kind != AppStatus::Kind::error);
    }

    // The words for each kind of state file and each common reason.
    void wordsForWhatAndWhy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("what");
        QTest::newRow("settings") << u"/d/settings.json"_s << u"your settings"_s;
        QTest::newRow("vibe store") << u"/d/vibe-suggestions.json"_s << u"your vibe decisions"_s;
        QTest::newRow("vibe journal") << u"/d/vibe-suggestions.journal"_s << u"your vibe decisions"_s;
        QTest::newRow("crowd data") << u"/d/crowd.json"_s << u"the crowd data"_s;
        QTest::newRow("song IDs") << u"/d/song-ids.json"_s << u"the song IDs"_s;
        QTest::newRow("queue session") << u"/d/queue-session.json"_s << u"the play queue"_s;
        QTest::newRow("feature usage") << u"/d/feature-usage.json"_s << u"the feature usage counts"_s;
        QTest::newRow("a backup") << u"/d/Backups/library-backup-20260115T143005.json"_s << u"a library backup"_s;
    }
    void wordsForWhatAndWhy()
    {
        QFETCH(QString, path);
        QFETCH(QString, what);
        QCOMPARE(SaveNotice::whatIs(path), what);
        QCOMPARE(SaveNotice::whyAndWhatNow(EIO, u"Input/output error"_s),
                 u"The system said: Input/output error. Tavorin keeps your changes and tries again every minute."_s);
    }
};

QTEST_GUILESS_MAIN(TestSaveFailures)
#include "tst_savefailures.moc"
