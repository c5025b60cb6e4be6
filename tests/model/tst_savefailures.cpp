// State files and preferences that cannot be written: the user is told once, in a lasting
// notice that no status hides, what was not saved and why; what was decided stays in
// memory; the write is tried again at the next change and every minute until it succeeds,
// and then the user is told it is saved.
#include "modelharness.h"
#include "../vibe/pendingvibes.h"
#include "../files/pipewatch.h"

#include "jsonfile.h"
#include "savenotice.h"
#include "userdefaults.h"
#include "vibejournal.h"
#include "vibestore.h"

#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The notices the model showed, each once, as they came.
class NoticeLog
{
public:
    explicit NoticeLog(AppModel &model)
    {
        QObject::connect(&model, &AppModel::noticesChanged, &m_context, [this, &model] {
            for (const AppStatus &notice : model.notices()) {
                if (std::none_of(m_shown.cbegin(), m_shown.cend(), [&](const AppStatus &s) { return s.id == notice.id; }))
                    m_shown.append(notice);
            }
        });
    }
    [[nodiscard]] QList<AppStatus> of(AppStatus::Kind kind) const
    {
        QList<AppStatus> found;
        for (const AppStatus &notice : m_shown) {
            if (notice.kind == kind)
                found.append(notice);
        }
        return found;
    }

private:
    QObject m_context;
    QList<AppStatus> m_shown;
};

// The one notice shown now (the view's copy: kind, title, detail, id), or an empty map.
QVariantMap shownNotice(const AppModel &model)
{
    const QVariantList notices = model.property("notices").toList();
    return notices.size() == 1 ? notices.first().toMap() : QVariantMap();
}

// A folder that cannot be written: mounted over itself read-only for the superuser, whom
// permissions do not stop, and without write permission for anyone else.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(QString folder) : m_folder(std::move(folder))
    {
        QDir().mkpath(m_folder);
        const QByteArray path = QFile::encodeName(m_folder);
        if (::geteuid() == 0) {
            m_mounted = ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0;
            if (m_mounted
                && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                release();
        } else {
            m_chmodded = ::chmod(path.constData(), 0555) == 0;
        }
    }
    ~ReadOnlyFolder() { release(); }
    [[nodiscard]] bool readOnly() const { return m_mounted || m_chmodded; }
    // The error a write there meets.
    [[nodiscard]] int code() const { return m_mounted ? EROFS : EACCES; }
    void release()
    {
        const QByteArray path = QFile::encodeName(m_folder);
        if (std::exchange(m_mounted, false))
            ::umount2(path.constData(), MNT_DETACH);
        if (std::exchange(m_chmodded, false))
            ::chmod(path.constData(), 0755);
    }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_chmodded = false;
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
            m_readOnly = std::make_unique<ReadOnlyFolder>(m_folder);
            if (!m_readOnly->readOnly())
                QSKIP("this system lets no folder be made read-only here");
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
        m_readOnly.reset();
    }
    [[nodiscard]] int code() const { return m_readOnly ? m_readOnly->code() : 0; }

private:
    QString m_how;
    QString m_folder;
    std::unique_ptr<ReadOnlyFolder> m_readOnly;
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

QString detailFor(const QString &how, int code = 0)
{
    if (how == u"full disk")
        return u"The disk is full. Tavorin keeps your changes and saves them once there is room."_s;
    if (how == u"read-only disk" || code == EROFS)
        return u"The disk is read-only. Tavorin keeps your changes and tries again every minute."_s;
    return u"Tavorin isn't allowed to write to its folder. It keeps your changes and tries again every minute."_s;
}

// A preference as the store's file on disk holds it, read from a copy: this process's
// stores of the file answer from memory.
QVariant onDisk(const QString &file, const QString &key)
{
    QTemporaryDir copyFolder;
    const QString copy = copyFolder.filePath(u"copy.conf"_s);
    if (!QFile::copy(file, copy))
        return {};
    return QSettings(copy, QSettings::IniFormat).value(key);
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
        ModelHarness h;
        h.load();
        h.advanceSeconds(1);
        NoticeLog log(*h.model);
        Breakage breakage(how, h.dataFolder());
        breakage.breakFiles({u"settings.json"_s});
        if (QTest::currentTestFailed())
            return;

        h.model->cycleFilter(NameKey::fromRawValue("pop"));
        h.advanceSeconds(1);
        QCOMPARE(shownNotice(*h.model).value(u"kind"_s), u"error"_s);
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Couldn't save your settings"_s);
        QCOMPARE(shownNotice(*h.model).value(u"detail"_s), detailFor(how, breakage.code()));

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
        QCOMPARE(shownNotice(*h.model).value(u"kind"_s), u"success"_s);
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Saved your settings"_s);
        QCOMPARE(log.of(AppStatus::Kind::error).size(), 1);
        // The answer goes by itself.
        h.advanceSeconds(5);
        QVERIFY(h.model->notices().isEmpty());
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
        NoticeLog log(*h.model);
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
        QCOMPARE(shownNotice(*h.model).value(u"kind"_s), u"error"_s);
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Couldn't save your vibe decisions"_s);
        if (small)
            QCOMPARE(shownNotice(*h.model).value(u"detail"_s), detailFor(u"full disk"_s));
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
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Saved your vibe decisions"_s);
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

        // The next start (this process's notice of what waits aside).
        SaveNotice next(&h.clock, [&h](const QString &topic, const AppStatus &notice) { h.model->setNotice(topic, notice); });
        h.model->setNotice(SaveNotice::unsavedTopic, std::nullopt);
        next.tellWhatTheLastQuitLeft();
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Changes weren't saved when Tavorin last quit"_s);
        QCOMPARE(shownNotice(*h.model).value(u"detail"_s),
                 u"Not saved: your settings (settings.json). Check that the disk has room and that Tavorin may write "
                 u"to its folder."_s);
        h.model->dismissNotice(shownNotice(*h.model).value(u"id"_s).toString());
        next.tellWhatTheLastQuitLeft();
        QVERIFY(h.model->notices().isEmpty());

        // The last try succeeds: nothing is noted for the next start.
        breakage.repair();
        h.model->applicationWillTerminate();
        QVERIFY(JsonFile::unsaved().isEmpty());
        QCOMPARE(AppModel::readSettings()->filter, h.model->filter());
        next.tellWhatTheLastQuitLeft();
        QVERIFY(h.model->notices().isEmpty());
    }

    // The start after such a quit: the note is shown and stays through the loading and the
    // statuses that come with it (here a backup's) until the user closes it.
    void theNextStartKeepsWhatTheLastQuitLeftInView()
    {
        ModelHarness h;
        userDefaults().setValue(u"unsavedAtQuit"_s, QStringList{u"your settings (settings.json)"_s});
        userDefaults().setValue(u"autoBackup"_s, u"weekly"_s);
        QStringList statuses;
        QObject context;
        QObject::connect(h.model.get(), &AppModel::statusChanged, &context, [&] {
            if (h.model->status())
                statuses.append(h.model->status()->title);
        });

        h.run(h.model->start());
        h.advanceSeconds(10);
        QVERIFY(!h.model->isLoading());
        QVERIFY2(std::any_of(statuses.cbegin(), statuses.cend(), [](const QString &t) { return t.startsWith(u"Backup saved"); }),
                 qPrintable(statuses.join(u" | "_s)));
        QVERIFY(!h.model->status()); // the backup's status came and went
        const QVariantMap note = shownNotice(*h.model);
        QCOMPARE(note.value(u"kind"_s), u"error"_s);
        QCOMPARE(note.value(u"title"_s), u"Changes weren't saved when Tavorin last quit"_s);
        QCOMPARE(note.value(u"detail"_s), u"Not saved: your settings (settings.json). Check that the disk has room and "
                                          u"that Tavorin may write to its folder."_s);
        QVERIFY(!userDefaults().contains(u"unsavedAtQuit"_s));

        // A status posted now does not hide it either; closing it does.
        h.model->flash(u"Library rescanned"_s);
        QCOMPARE(shownNotice(*h.model).value(u"id"_s), note.value(u"id"_s));
        QVERIFY(QMetaObject::invokeMethod(h.model.get(), "dismissNotice", Q_ARG(QString, note.value(u"id"_s).toString())));
        QVERIFY(h.model->property("notices").toList().isEmpty());
    }

    // Preferences (here the names' sort mode) changed while their folder cannot be written:
    // told like a state file, kept in memory where every reader sees them, and on disk
    // once the folder can be written, by the minute's retry or by the next change. The store's
    // file may not exist yet: what waits is kept all the same.
    void preferencesAreToldKeptAndSavedLater_data()
    {
        QTest::addColumn<bool>("fileBefore");
        QTest::addColumn<bool>("byNextChange");
        QTest::newRow("a file there before, saved at the minute") << true << false;
        QTest::newRow("a file there before, saved by the next change") << true << true;
        QTest::newRow("no file yet, saved at the minute") << false << false;
    }
    void preferencesAreToldKeptAndSavedLater()
    {
        QFETCH(bool, fileBefore);
        QFETCH(bool, byNextChange);
        ModelHarness h;
        h.load();
        h.advanceSeconds(1);
        const QString file = userDefaults().fileName();
        if (fileBefore)
            userDefaults().setValue(u"welcomeShown"_s, true);
        else
            QFile::remove(file);
        QCOMPARE(QFile::exists(file), fileBefore);
        NoticeLog log(*h.model);
        ReadOnlyFolder readOnly(QFileInfo(file).absolutePath());
        if (!readOnly.readOnly())
            QSKIP("this system lets no folder be made read-only here");

        h.model->setSortMode(AppModel::SortOrder::alphabetical, u"Genre"_s);
        h.settle();
        QCOMPARE(shownNotice(*h.model).value(u"kind"_s), u"error"_s);
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Couldn't save your preferences"_s);
        QCOMPARE(shownNotice(*h.model).value(u"detail"_s), detailFor(u"read-only folder"_s, readOnly.code()));
        QCOMPARE(JsonFile::unsaved().size(), 1);
        QVERIFY(!onDisk(file, u"nameSortModes"_s).toMap().contains(u"Genre"_s));
        // Kept: the store reads it back, also once no store of it is open.
        QCOMPARE(AppModel::loadSortModes().value(u"Genre"_s), AppModel::SortOrder::alphabetical);

        // Another change and a minute's retry that fail too: told once.
        h.model->setSortMode(AppModel::SortOrder::mostUsed, u"Genre"_s);
        h.advanceSeconds(61);
        QCOMPARE(log.of(AppStatus::Kind::error).size(), 1);
        QCOMPARE(JsonFile::unsaved().size(), 1);
        QCOMPARE(AppModel::loadSortModes().value(u"Genre"_s), AppModel::SortOrder::mostUsed);

        readOnly.release();
        if (byNextChange) {
            h.model->setSortMode(AppModel::SortOrder::alphabetical, u"Genre"_s);
            h.settle();
        } else {
            h.advanceSeconds(61);
        }
        QVERIFY(JsonFile::unsaved().isEmpty());
        QCOMPARE(onDisk(file, u"nameSortModes"_s).toMap().value(u"Genre"_s), byNextChange ? u"alphabetical"_s : u"mostUsed"_s);
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Saved your preferences"_s);
        QCOMPARE(log.of(AppStatus::Kind::error).size(), 1);
    }

    // A preference set to what the store already holds (as its file keeps it: a flag or a
    // number as text) is no change: nothing is written, so nothing fails while the folder
    // cannot be written, nor at quit.
    void anUnchangedPreferenceIsNoFailure_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("a flag") << QVariant(false);
        QTest::newRow("a number") << QVariant(640.0);
        QTest::newRow("a text") << QVariant(u"{{0, 0}, {1280, 800}}"_s);
        QTest::newRow("a list") << QVariant(QStringList{u"pop"_s, u"rock"_s});
        QTest::newRow("a map") << QVariant(QVariantMap{{u"Genre"_s, u"alphabetical"_s}});
    }
    void anUnchangedPreferenceIsNoFailure()
    {
        QFETCH(QVariant, value);
        ModelHarness h;
        const QString file = userDefaults().fileName();
        userDefaults().setValue(u"aPreference"_s, value);
        QVERIFY(QFile::exists(file));
        ReadOnlyFolder readOnly(QFileInfo(file).absolutePath());
        if (!readOnly.readOnly())
            QSKIP("this system lets no folder be made read-only here");
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        UserDefaults::set(u"aPreference"_s, value);
        h.model->applicationWillTerminate();
        h.settle();
        QVERIFY(JsonFile::unsaved().isEmpty());
        QVERIFY(h.model->notices().isEmpty());
    }

    // Preferences whose file is not a file (a pipe the user put there, or a link to one), or
    // whose lock's name holds what is not a file (a pipe, a link, a folder, where their save
    // would wait for ever): the start never waits on it and keeps the defaults in memory, the
    // user is told what was found there, and where, as any failed save of the preferences,
    // and changes stay in memory while their saves fail. What is in the way is left as it is:
    // nothing is made, replaced or removed beside it. Once nothing is under the name any
    // more, the minute's retry writes what memory kept into a new file, which is the store's
    // file from then on.
    void preferencesThatAreNoFileAreKeptInMemory_data()
    {
        QTest::addColumn<bool>("atTheLock");
        QTest::addColumn<QString>("kind"); // "pipe", "link to a pipe" or "folder"
        QTest::addColumn<QString>("said");
        QTest::newRow("a pipe") << false << u"pipe"_s << u"Is a pipe, not a file"_s;
        QTest::newRow("a link to a pipe") << false << u"link to a pipe"_s << u"Is a pipe, not a file"_s;
        QTest::newRow("a pipe at the lock") << true << u"pipe"_s << u"%1, where their lock is made while they are saved, is a pipe, not a file"_s;
        QTest::newRow("a link at the lock") << true << u"link to a pipe"_s << u"%1, where their lock is made while they are saved, is a link, not a file"_s;
        QTest::newRow("a folder at the lock") << true << u"folder"_s << u"%1, where their lock is made while they are saved, is a folder, not a file"_s;
    }
    void preferencesThatAreNoFileAreKeptInMemory()
    {
        QFETCH(bool, atTheLock);
        QFETCH(QString, kind);
        QFETCH(QString, said);
        ModelHarness h;
        const QString config = h.folders.configFolder();
        const QString file = userDefaults().fileName();
        QCOMPARE(file, config + u"/velstrad/Tavorin.conf"_s);
        const QString inTheWay = atTheLock ? file + u".lock"_s : file;
        said = said.arg(inTheWay);
        const bool link = kind == u"link to a pipe";
        const QString pipe = kind == u"folder" ? QString() : link ? h.folders.path() + u"/pipe"_s : inTheWay;
        const QDir folder(QFileInfo(file).absolutePath());
        QVERIFY(folder.mkpath(u"."_s));
        h.model.reset();
        if (atTheLock) // the preferences as a run before left them
            QSettings(file, QSettings::NativeFormat).setValue(u"probe"_s, u"kept"_s);
        if (kind == u"folder")
            QVERIFY(folder.mkdir(QFileInfo(inTheWay).fileName()));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        if (link)
            QVERIFY(QFile::link(pipe, inTheWay));
        const auto undo = qScopeGuard([&] {
            if (kind == u"folder")
                folder.rmdir(QFileInfo(inTheWay).fileName());
            QFile::remove(inTheWay);
            QFile::remove(file);
            UserDefaults::openStore(config);
        });
        const QStringList before = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QCOMPARE(before, (atTheLock ? QStringList{u"Tavorin.conf"_s, u"Tavorin.conf.lock"_s}
                                    : QStringList{QFileInfo(inTheWay).fileName()}));
        const auto nothingBeside = [&] {
            QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
            struct stat info {};
            QCOMPARE(::lstat(QFile::encodeName(inTheWay).constData(), &info), 0);
            QCOMPARE(S_ISLNK(info.st_mode), link);
            if (kind == u"folder") {
                QVERIFY(S_ISDIR(info.st_mode));
                QVERIFY(QDir(inTheWay).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
            } else {
                QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &info), 0);
                QVERIFY(S_ISFIFO(info.st_mode));
            }
        };

        // The start: the store's file is looked at before anything reads the preferences.
        std::optional<PipeWatch> watch;
        if (!pipe.isEmpty())
            watch.emplace(pipe);
        UserDefaults::openStore(config);
        h.model = std::make_unique<AppModel>(&h.clock);
        h.model->setObserverStarter([&h](NowPlayingObserver &observer, NowPlayingObserver::Callback callback) {
            observer.start(h.standIn.get(), std::move(callback));
        });
        NoticeLog log(*h.model);
        h.load();
        h.advanceSeconds(1);
        QVERIFY2(!watch || !watch->end(), "the start waited on the pipe");
        QCOMPARE(shownNotice(*h.model).value(u"kind"_s), u"error"_s);
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Couldn't save your preferences"_s);
        QCOMPARE(shownNotice(*h.model).value(u"detail"_s),
                 QString(u"The system said: "_s + said + u". Tavorin keeps your changes and tries again every minute."_s));
        QCOMPARE(JsonFile::unsaved(), (QList<JsonFile::Unsaved>{{file, said, kind == u"folder" ? EISDIR : EINVAL}}));
        QVERIFY(h.model->showingWelcome());
        // What the file holds is read, when only the lock's name is in the way.
        QCOMPARE(userDefaults().value(u"probe"_s).toString(), atTheLock ? u"kept"_s : QString());
        nothingBeside();

        // A change: kept in memory, where every reader sees it; its save fails, as does the
        // minute's retry, and neither is told again.
        std::optional<PipeWatch> laterWatch;
        if (!pipe.isEmpty())
            laterWatch.emplace(pipe);
        h.model->setSortMode(AppModel::SortOrder::alphabetical, u"Genre"_s);
        h.settle();
        QCOMPARE(AppModel::loadSortModes().value(u"Genre"_s), AppModel::SortOrder::alphabetical);
        h.advanceSeconds(61);
        QCOMPARE(AppModel::loadSortModes().value(u"Genre"_s), AppModel::SortOrder::alphabetical);
        QCOMPARE(JsonFile::unsaved().size(), 1);
        QVERIFY(log.of(AppStatus::Kind::error).isEmpty()); // the one told at the start stays
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Couldn't save your preferences"_s);
        QVERIFY2(!laterWatch || !laterWatch->end(), "a save waited on the pipe");
        nothingBeside();

        // The name is free again: the retry makes the file, and the store reads it from then on.
        QVERIFY(kind == u"folder" ? folder.rmdir(QFileInfo(inTheWay).fileName()) : QFile::remove(inTheWay));
        h.advanceSeconds(61);
        QVERIFY(JsonFile::unsaved().isEmpty());
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Saved your preferences"_s);
        QVERIFY(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink());
        QCOMPARE(onDisk(file, u"nameSortModes"_s).toMap().value(u"Genre"_s), u"alphabetical"_s);
        QCOMPARE(onDisk(file, u"probe"_s).toString(), atTheLock ? u"kept"_s : QString());
        QCOMPARE(userDefaults().fileName(), file);
        h.model->setSortMode(AppModel::SortOrder::mostUsed, u"Genre"_s);
        h.settle();
        QCOMPARE(onDisk(file, u"nameSortModes"_s).toMap().value(u"Genre"_s), u"mostUsed"_s);
        QVERIFY(!QFileInfo::exists(file + u".lock"_s));
    }

    // A quit while the preferences cannot be written: the note of what was not saved goes
    // to the data folder instead, and the next start tells it.
    void aQuitThatCannotWriteThePreferencesStillTellsTheNextStart()
    {
        ModelHarness h;
        h.load();
        h.advanceSeconds(1);
        const QString file = userDefaults().fileName();
        userDefaults().setValue(u"welcomeShown"_s, true);
        {
            ReadOnlyFolder readOnly(QFileInfo(file).absolutePath());
            if (!readOnly.readOnly())
                QSKIP("this system lets no folder be made read-only here");
            h.model->setSortMode(AppModel::SortOrder::alphabetical, u"Genre"_s);
            h.settle();
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^Not saved at quit: .*Tavorin\\.conf \\(.+\\)$"_s));
            h.model->applicationWillTerminate();
        }
        QVERIFY(!onDisk(file, u"unsavedAtQuit"_s).isValid());
        QVERIFY(QFile::exists(h.dataFolder() + u"/unsaved-at-quit.json"_s));

        // The next start, with the folder writable again.
        SaveNotice next(&h.clock, [&h](const QString &topic, const AppStatus &notice) { h.model->setNotice(topic, notice); });
        h.model->setNotice(SaveNotice::unsavedTopic, std::nullopt);
        next.tellWhatTheLastQuitLeft();
        QCOMPARE(shownNotice(*h.model).value(u"title"_s), u"Changes weren't saved when Tavorin last quit"_s);
        QCOMPARE(shownNotice(*h.model).value(u"detail"_s),
                 u"Not saved: your preferences (Tavorin.conf). Check that the disk has room and that Tavorin may write "
                 u"to its folder."_s);
        QVERIFY(!QFile::exists(h.dataFolder() + u"/unsaved-at-quit.json"_s));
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
        QTest::newRow("preferences") << u"/c/velstrad/Tavorin.conf"_s << u"your preferences"_s;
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
