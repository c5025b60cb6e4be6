// Launch chores (starting names offered once, the song-identity pass), the library copy
// of a streamed song and the order of a song's versions, the sections the Edit Names
// sheet reads, and the in-place edit of the shown status.

#include "hooksfixture.h"
#include "../files/pipewatch.h"

#include "librarybackup.h"
#include "palette.h"
#include "queuesession.h"
#include "saveleftovers.h"
#include "crowdstore.h"
#include "featureusage.h"
#include "seedfile.h"
#include "userdefaults.h"

#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A save of the preferences killed part-way, for real: this program, started again with
// TAVORIN_TEST_DIE_AT set ("linkat" or "rename"), saves a store of the preferences file named
// by TAVORIN_TEST_PREFERENCES and is killed (SIGKILL, which nothing can catch) as its save
// reaches that step, the same calls of every other program and step going on as usual.
// QSaveFile writes the new file unnamed, links it under a temporary name ("linkat") and
// renames that over the file ("rename"), holding the store's lock all along.
namespace {
const char *dieAt = nullptr;
QByteArray dyingFor; // the preferences file

void dieIfAt(const char *step, const char *target)
{
    if (dieAt && std::strcmp(dieAt, step) == 0 && target && QByteArray(target).startsWith(dyingFor))
        ::raise(SIGKILL);
}
} // namespace

extern "C" __attribute__((visibility("default"))) int rename(const char *from, const char *to) noexcept
{
    dieIfAt("rename", to);
    using Real = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

extern "C" __attribute__((visibility("default"))) int linkat(int fromFolder, const char *from, int toFolder,
                                                             const char *to, int flags) noexcept
{
    dieIfAt("linkat", to);
    using Real = int (*)(int, const char *, int, const char *, int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "linkat"));
    return real(fromFolder, from, toFolder, to, flags);
}

using namespace HooksFixture;
using namespace Qt::StringLiterals;

namespace {

QSettings defaults() { return QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")); }

QStringList seedKeys()
{
    QStringList keys;
    for (const TagDefinition &definition : SeedFile::load()->definitions())
        keys.append(definition.id().rawValue());
    return keys;
}

QStringList raw(const QList<NameKey> &keys)
{
    QStringList texts;
    for (const NameKey &key : keys)
        texts.append(key.rawValue());
    return texts;
}

void writeSettings(ModelHarness &h, const QStringList &shown, const QStringList &deleted)
{
    AppModel::Settings settings;
    for (const QString &key : shown)
        settings.shown.append(NameKey::fromRawValue(key));
    for (const QString &key : deleted)
        settings.deletedSeeds.append(NameKey::fromRawValue(key));
    h.writeSettingsFile(QJsonDocument(settings.toJson()).toJson());
}

Track version(std::optional<int> year, const QString &album)
{
    Track track;
    track.year = year;
    track.album = album;
    return track;
}

// The preferences' lock file as the store's lock leaves it, naming this process: its
// number and program name as QLockFile writes them, host and boot included.
QList<QByteArray> lockLines(const QString &path)
{
    QLockFile lock(path);
    if (!lock.tryLock(0))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    lock.unlock();
    return lines;
}

// Writes the lock as a program of that number and name left it.
bool writeLock(const QString &path, qint64 pid, const QByteArray &program)
{
    QList<QByteArray> lines = lockLines(path);
    if (lines.size() < 3)
        return false;
    lines[0] = QByteArray::number(pid);
    lines[1] = program;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(lines.join('\n')) > 0;
}

// A process number that no running program has any more.
qint64 endedProcess()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    if (!ended.waitForStarted())
        return 0;
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    return pid;
}

// Waits until a file made now is made later than the file at path, by the clock that stamps
// files: the next file made is then told from that one by its time.
bool clockPassed(const QString &path)
{
    struct statx before {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &before)
        != 0)
        return false;
    const statx_timestamp made = (before.stx_mask & STATX_BTIME) != 0 ? before.stx_btime : before.stx_ctime;
    const QByteArray probe = QFile::encodeName(QFileInfo(path).absolutePath() + u"/.clock-probe"_s);
    const auto later = [&] {
        struct statx now {};
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        const bool read = ::statx(AT_FDCWD, probe.constData(), 0, STATX_BTIME | STATX_CTIME, &now) == 0;
        ::unlink(probe.constData());
        const statx_timestamp stamp = (now.stx_mask & STATX_BTIME) != 0 ? now.stx_btime : now.stx_ctime;
        return read && (stamp.tv_sec > made.tv_sec || (stamp.tv_sec == made.tv_sec && stamp.tv_nsec > made.tv_nsec));
    };
    return QTest::qWaitFor(later, 5000);
}

// Makes what the user put beside the preferences: a file (a copy of them), a link to a file
// elsewhere, or a folder.
bool makeTheUsers(const QString &path, const QString &kind, const QString &elsewhere)
{
    if (kind == u"folder")
        return QDir().mkdir(path);
    if (kind == u"link") {
        QFile target(elsewhere);
        return target.open(QIODevice::WriteOnly) && target.write("[General]\nprobe=true\n") > 0 && QFile::link(elsewhere, path);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("[General]\nprobe=true\n") > 0;
}

bool stillThere(const QString &path, const QString &kind)
{
    const QFileInfo info(path);
    if (kind == u"folder")
        return info.isDir() && !info.isSymLink();
    if (kind == u"link")
        return info.isSymLink();
    return info.isFile() && !info.isSymLink();
}

void removeAll(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

constexpr const char *dieAtVariable = "TAVORIN_TEST_DIE_AT";
constexpr const char *preferencesVariable = "TAVORIN_TEST_PREFERENCES";

} // namespace

class TstLaunchChores : public QObject
{
    Q_OBJECT

public:
    // Started again as the program whose save of the preferences is killed (see dieIfAt).
    static void initMain()
    {
        static const QByteArray step = qgetenv(dieAtVariable);
        if (step.isEmpty())
            return;
        dieAt = step.constData();
        dyingFor = QFile::encodeName(qEnvironmentVariable(preferencesVariable));
        {
            QSettings store(qEnvironmentVariable(preferencesVariable), QSettings::NativeFormat);
            store.setValue(u"probe"_s, u"the killed save's"_s);
            store.sync();
        }
        std::_Exit(3); // the save never reached that step
    }

private slots:
    void startingNamesAreOfferedOnce_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("seenBefore");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("appended");
        // The newest seed name stands for one that a new version brings.
        QTest::newRow("a new seed name is appended") << true << true << false << true;
        QTest::newRow("a deleted seed name is not") << true << true << true << false;
        QTest::newRow("first run of the feature with settings") << true << false << false << true;
        QTest::newRow("fresh install: the default names stand") << false << false << false << false;
    }
    void startingNamesAreOfferedOnce()
    {
        QFETCH(bool, settings);
        QFETCH(bool, seenBefore);
        QFETCH(bool, deleted);
        QFETCH(bool, appended);
        ModelHarness h;
        const QStringList seeds = seedKeys();
        const QString added = seeds.last();
        if (settings)
            writeSettings(h, {QStringLiteral("pop")}, deleted ? QStringList{added} : QStringList());
        if (seenBefore)
            defaults().setValue(QStringLiteral("seenStartingNames"),
                                QStringList(seeds.mid(0, seeds.size() - 1)) << QStringLiteral("retired"));
        h.load();
        const QStringList shown = raw(h.model->shown());
        if (settings)
            QCOMPARE(shown.contains(added), appended);
        if (appended)
            QCOMPARE(shown.last(), added);
        if (settings && !seenBefore) { // every seed name not shown yet, in seed order
            QStringList rest = seeds;
            rest.removeAll(QStringLiteral("pop"));
            QCOMPARE(shown, QStringList{QStringLiteral("pop")} + rest);
        }
        if (!settings)
            QCOMPARE(h.model->shown(), Palette::defaultShown(h.model->names(), 10));
        const QStringList seen = defaults().value(QStringLiteral("seenStartingNames")).toStringList();
        for (const QString &key : seeds)
            QVERIFY(seen.contains(key));
        QCOMPARE(seen.contains(QStringLiteral("retired")), seenBefore); // seen names stay seen
    }

    // A save killed part-way leaves its temporary beside the file; the start removes those
    // of the app's own files and keeps every file of the user's, however it is named.
    // A folder is given as "data", "backups", or the file whose folder it is; "%1" in a
    // name stands for that file's name.
    void saveLeftoversAreRemoved_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        const auto leftover = [](const char *tag, const QString &folder, const QString &name) {
            QTest::newRow(tag) << folder << name << true;
        };
        const auto kept = [](const char *tag, const QString &folder, const QString &name) {
            QTest::newRow(tag) << folder << name << false;
        };
        leftover("settings", u"data"_s, u".settings.json.tavorin-save-OkzbxT"_s);
        leftover("vibe suggestions", u"data"_s, u".vibe-suggestions.json.tavorin-save-a1B2c3"_s);
        leftover("vibe journal", u"data"_s, u".vibe-suggestions.journal.tavorin-save-Zz9Zz9"_s);
        leftover("song IDs", u"data"_s, u".song-ids.json.tavorin-save-ABCDEF"_s);
        leftover("queue session", u"session"_s, u".%1.tavorin-save-q1w2e3"_s);
        leftover("crowd data", u"crowd"_s, u".%1.tavorin-save-q1w2e3"_s);
        leftover("feature usage", u"usage"_s, u".%1.tavorin-save-q1w2e3"_s);
        leftover("library backup", u"backups"_s, u".library-backup-20260101T120000.json.tavorin-save-Xy12Ab"_s);
        leftover("deleted songs list", u"backups"_s, u".deleted-1star-2026-01-01T120000.json.tavorin-save-Xy12Ab"_s);

        kept("user's settings backup", u"data"_s, u"settings.json.backup"_s);
        kept("user's vibe suggestions backup", u"data"_s, u"vibe-suggestions.json.backup"_s);
        kept("user's copy of a backup", u"backups"_s, u"library-backup-20260101T120000.json.backup"_s);
        kept("user's copy of the session", u"session"_s, u"%1.backup"_s);
        kept("six letters after the name", u"data"_s, u"settings.json.OkzbxT"_s);
        kept("the settings", u"data"_s, u"settings.json"_s);
        kept("another file's temporary", u"data"_s, u".notes.json.tavorin-save-OkzbxT"_s);
        kept("a backup folder file not ours", u"backups"_s, u".holiday.json.tavorin-save-Xy12Ab"_s);
        kept("five letters", u"data"_s, u".settings.json.tavorin-save-Okzbx"_s);
        kept("not a letter", u"data"_s, u".settings.json.tavorin-save-Okz-xT"_s);
        kept("more after it", u"data"_s, u".settings.json.tavorin-save-OkzbxT.bak"_s);
    }
    void saveLeftoversAreRemoved()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, removed);
        ModelHarness h;
        const QHash<QString, QString> files{{u"session"_s, QueueSession::filePath()},
                                            {u"crowd"_s, h.model->crowd()->path()},
                                            {u"usage"_s, FeatureUsage::defaultPath()}};
        QDir dir(folder == u"data" ? AppModel::dataFolder() : LibraryBackup::backupsFolder());
        if (files.contains(folder)) {
            const QFileInfo file(files.value(folder));
            dir = file.absoluteDir();
            name = name.arg(file.fileName());
        }
        QVERIFY(dir.mkpath(u"."_s));
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
        file.write("{\"half\":");
        file.close();
        const auto cleanUp = qScopeGuard([&] { QFile::remove(path); });

        const QStringList gone = SaveLeftovers::remove(AppModel::dataFolder(), h.model->crowd()->path());
        QCOMPARE(gone, removed ? QStringList{name} : QStringList());
        QCOMPARE(QFileInfo::exists(path), !removed);
    }

    // A file of the app's that is a link (here through a second link) is saved at the end
    // of the chain: its temporaries there go, and nothing else there does.
    void saveLeftoversBesideALinkedFileAreRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("the final file's temporary") << u".real.json.tavorin-save-aB3dE9"_s << true;
        QTest::newRow("the middle link's name") << u".middle.json.tavorin-save-aB3dE9"_s << false;
        QTest::newRow("the app's name, beside the target") << u".settings.json.tavorin-save-aB3dE9"_s << false;
        QTest::newRow("another file's temporary") << u".notes.json.tavorin-save-aB3dE9"_s << false;
        QTest::newRow("five letters") << u".real.json.tavorin-save-aB3dE"_s << false;
        QTest::newRow("the user's copy") << u"real.json.backup"_s << false;
    }
    void saveLeftoversBesideALinkedFileAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        ModelHarness h;
        const QDir outside(h.folders.path() + u"/outside"_s);
        QVERIFY(outside.mkpath(u"."_s));
        QVERIFY(QDir().mkpath(AppModel::dataFolder()));
        QFile real(outside.filePath(u"real.json"_s));
        QVERIFY(real.open(QIODevice::WriteOnly));
        real.write("{}");
        real.close();
        QVERIFY(QFile::link(u"real.json"_s, outside.filePath(u"middle.json"_s)));
        QVERIFY(QFile::link(outside.filePath(u"middle.json"_s), AppModel::settingsPath()));
        QFile leftover(outside.filePath(name));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("{\"half\":");
        leftover.close();

        const QStringList gone = SaveLeftovers::remove(AppModel::dataFolder(), h.model->crowd()->path());
        QCOMPARE(gone, removed ? QStringList{name} : QStringList());
        QCOMPARE(QFileInfo::exists(outside.filePath(name)), !removed);
        QVERIFY(QFileInfo(AppModel::settingsPath()).isSymLink());
        QVERIFY(QFileInfo(outside.filePath(u"middle.json"_s)).isSymLink());
        QVERIFY(QFileInfo::exists(outside.filePath(u"real.json"_s)));
    }

    // Links are followed as the system follows them: settings.json -> lnk/../my-settings.json
    // with lnk -> elsewhere/sub is saved as elsewhere/my-settings.json, so the temporaries
    // of that file go, and one of the same name beside the link stays.
    void saveLeftoversBesideALinkThroughALinkedFolder_data()
    {
        QTest::addColumn<QString>("folder"); // "elsewhere" or "data"
        QTest::addColumn<bool>("removed");
        QTest::newRow("beside the file the links lead to") << u"elsewhere"_s << true;
        QTest::newRow("beside the link, where the text seems to lead") << u"data"_s << false;
    }
    void saveLeftoversBesideALinkThroughALinkedFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, removed);
        ModelHarness h;
        const QDir elsewhere(h.folders.path() + u"/elsewhere"_s);
        QVERIFY(elsewhere.mkpath(u"sub"_s));
        const QDir data(AppModel::dataFolder());
        QVERIFY(data.mkpath(u"."_s));
        QVERIFY(QFile::link(elsewhere.filePath(u"sub"_s), data.filePath(u"lnk"_s)));
        QVERIFY(QFile::link(u"lnk/../my-settings.json"_s, AppModel::settingsPath()));
        const QString name = u".my-settings.json.tavorin-save-aB3dE9"_s;
        const QString leftover = (folder == u"data" ? data : elsewhere).filePath(name);
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"half\":");
        file.close();
        const auto cleanUp = qScopeGuard([&] { QFile::remove(leftover); });

        const QStringList gone = SaveLeftovers::remove(AppModel::dataFolder(), h.model->crowd()->path());
        QCOMPARE(gone, removed ? QStringList{name} : QStringList());
        QCOMPARE(QFileInfo::exists(leftover), !removed);
        QVERIFY(QFileInfo(AppModel::settingsPath()).isSymLink());
    }

    // A state file that leads to a pipe is never waited on at start: the start goes on, the
    // log says what was found, the file is told as an unreadable one is, and the pipe stays.
    void aStateFileThatIsAPipeIsNotWaitedOn_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("status");
        const QString pipe = u"\\(Is a pipe, not a file\\)"_s;
        QTest::newRow("settings") << u"settings"_s
                                  << u"settings.json was not used \\(it could not be read: Is a pipe, not a file\\); kept it as"_s
                                  << u"warning: Settings couldn't be read"_s;
        QTest::newRow("crowd data") << u"crowd"_s << u"crowd.json could not be read "_s + pipe + u"; kept it as"_s
                                    << u"warning: Crowd data couldn't be read"_s;
        QTest::newRow("vibe suggestions") << u"vibes"_s
                                          << u"vibe-suggestions.json exists but cannot be read "_s + pipe
                                          << QString();
        QTest::newRow("song IDs") << u"song IDs"_s << u"song-ids.json could not be read "_s + pipe << QString();
        QTest::newRow("queue session") << u"session"_s << u"queue-session.json could not be read "_s + pipe
                                       << QString();
    }
    void aStateFileThatIsAPipeIsNotWaitedOn()
    {
        QFETCH(QString, file);
        QFETCH(QString, logged);
        QFETCH(QString, status);
        ModelHarness h;
        const QHash<QString, QString> paths{
            {u"settings"_s, AppModel::settingsPath()},
            {u"crowd"_s, h.model->crowd()->path()},
            {u"vibes"_s, h.model->vibeStore()->filePath()},
            {u"song IDs"_s, h.model->songIDs()->path()},
            {u"session"_s, QueueSession::filePath()},
        };
        const QString path = paths.value(file);
        const QString pipe = h.folders.path() + u"/pipe"_s;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logged));

        PipeWatch watch(pipe);
        h.load();
        (void)QueueSession::load(&h.clock);
        QVERIFY2(!watch.end(), "the start waited on the pipe");
        if (!status.isEmpty())
            QCOMPARE(statusLine(*h.model), status);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    // The start removes beside the preferences only what a save of them killed part-way
    // left, and only with the proof of it: the lock that save made, naming a process that
    // has ended, and a temporary made by that save (after the lock, and written within
    // moments of it). Whatever the user keeps there stays, however it is named: with no save
    // ever killed, made before a killed save, or made a minute after one.
    void theUsersFilesBesideThePreferencesStay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // "file", "link" or "folder"
        QTest::addColumn<QString>("when"); // "no save killed", "before a killed save", "after a killed save"
        const QList<std::pair<const char *, const char *>> theUsers{
            {"Tavorin.conf.Backup", "file"}, {"Tavorin.conf.MyCopy", "file"}, {"Tavorin.conf.backup", "file"},
            {"Tavorin.conf.BACKUP", "file"}, {"Tavorin.conf.bak", "file"},    {"Tavorin.conf.TAEgzY", "file"},
            {"Tavorin.conf.TAEgzY", "link"}, {"Tavorin.conf.TAEgzY", "folder"}, {"Other.conf.AbCdEf", "file"},
            {"Tavorin.conf.TAEgzY.bak", "file"}};
        for (const char *when : {"no save killed", "before a killed save", "after a killed save"}) {
            for (const auto &[name, kind] : theUsers)
                QTest::addRow("%s (%s), %s", name, kind, when) << QString::fromLatin1(name) << QString::fromLatin1(kind)
                                                               << QString::fromLatin1(when);
        }
        QTest::newRow("a folder named as the lock") << u"Tavorin.conf.lock"_s << u"folder"_s << u"no save killed"_s;
        QTest::newRow("a link named as the lock") << u"Tavorin.conf.lock"_s << u"link"_s << u"no save killed"_s;
        QTest::newRow("a file named as the lock") << u"Tavorin.conf.lock"_s << u"file"_s << u"no save killed"_s;
    }
    void theUsersFilesBesideThePreferencesStay()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, when);
        ModelHarness h;
        const QString preferences = userDefaults().fileName();
        const QDir folder = QFileInfo(preferences).absoluteDir();
        QVERIFY(folder.mkpath(u"."_s));
        UserDefaults::set(u"probe"_s, true);
        QVERIFY(QFileInfo(preferences).isFile());
        const QString path = folder.filePath(name);
        const QString lock = preferences + u".lock"_s;
        const QString elsewhere = h.folders.path() + u"/elsewhere"_s;
        const auto cleanUp = qScopeGuard([&] {
            removeAll(path);
            QFile::remove(elsewhere);
            QFile::remove(lock);
        });
        const bool killed = when != u"no save killed";
        if (when == u"after a killed save") {
            // The killed save's lock, made a minute before the user's file.
            QVERIFY(writeLock(lock, endedProcess(), "tavorin"));
            struct timespec minuteAgo {};
            QCOMPARE(::clock_gettime(CLOCK_REALTIME, &minuteAgo), 0);
            minuteAgo.tv_sec -= 60;
            const struct timespec times[2]{minuteAgo, minuteAgo};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(lock).constData(), times, 0), 0);
        }
        QVERIFY(makeTheUsers(path, kind, elsewhere));
        if (when == u"before a killed save") {
            QVERIFY(clockPassed(path));
            QVERIFY(writeLock(lock, endedProcess(), "tavorin"));
        }

        const QStringList gone = SaveLeftovers::remove(AppModel::dataFolder(), h.model->crowd()->path());
        QCOMPARE(gone, killed ? QStringList{u"Tavorin.conf.lock"_s} : QStringList());
        QVERIFY2(stillThere(path, kind), qPrintable(name));
        if (kind == u"link")
            QVERIFY(QFileInfo(elsewhere).isFile());
        if (name != u"Tavorin.conf.lock")
            QVERIFY(!QFileInfo::exists(lock));
        QVERIFY(QFileInfo(preferences).isFile());
        QCOMPARE(userDefaults().value(u"probe"_s).toBool(), true);
    }

    // A save of the preferences killed for real, in a program of its own, as it links its
    // new file under a temporary name (only the lock is left: the unnamed file goes with the
    // process) or as it renames that over the preferences (the temporary is left too). The
    // next start removes that save's lock and temporary, and nothing of the user's beside
    // them; the preferences are as they were before the killed save.
    void aKilledSavesOwnLeftoversGo_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("killed as it names its temporary") << u"linkat"_s;
        QTest::newRow("killed as it renames its temporary") << u"rename"_s;
    }
    void aKilledSavesOwnLeftoversGo()
    {
        QFETCH(QString, step);
        ModelHarness h;
        const QString preferences = userDefaults().fileName();
        const QDir folder = QFileInfo(preferences).absoluteDir();
        QVERIFY(folder.mkpath(u"."_s));
        UserDefaults::set(u"probe"_s, true);
        const QString elsewhere = h.folders.path() + u"/elsewhere"_s;
        const QList<std::pair<QString, QString>> theUsers{
            {u"Tavorin.conf.Backup"_s, u"file"_s}, {u"Tavorin.conf.MyCopy"_s, u"file"_s},
            {u"Tavorin.conf.backup"_s, u"file"_s}, {u"Tavorin.conf.bak"_s, u"file"_s},
            {u"Tavorin.conf.LinkIt"_s, u"link"_s}, {u"Tavorin.conf.Folder"_s, u"folder"_s}};
        const auto cleanUp = qScopeGuard([&] {
            for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                removeAll(folder.filePath(entry));
            QFile::remove(elsewhere);
        });
        for (const auto &[name, kind] : theUsers)
            QVERIFY(makeTheUsers(folder.filePath(name), kind, elsewhere));
        QVERIFY(clockPassed(folder.filePath(theUsers.last().first)));
        const QStringList before = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

        QProcess save;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(dieAtVariable), step);
        env.insert(QString::fromLatin1(preferencesVariable), preferences);
        save.setProcessEnvironment(env);
        save.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(save.waitForFinished(60000));
        if (step == u"linkat" && save.exitStatus() == QProcess::NormalExit && save.exitCode() == 3)
            QSKIP("This file system makes no unnamed files: the save names its temporary as it makes it");
        QCOMPARE(save.exitStatus(), QProcess::CrashExit);
        QStringList left = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &entry : before)
            left.removeOne(entry);
        QVERIFY2(left.contains(u"Tavorin.conf.lock"_s), qPrintable(left.join(u", ")));
        QCOMPARE(left.size(), step == u"rename" ? 2 : 1);

        const QStringList gone = SaveLeftovers::remove(AppModel::dataFolder(), h.model->crowd()->path());
        QCOMPARE(QStringList(gone).size(), left.size());
        for (const QString &entry : std::as_const(left))
            QVERIFY2(gone.contains(entry), qPrintable(entry));
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
        for (const auto &[name, kind] : theUsers)
            QVERIFY2(stillThere(folder.filePath(name), kind), qPrintable(name));
        QCOMPARE(userDefaults().value(u"probe"_s).toBool(), true);
    }

    // While a running program holds the preferences' lock its save is under way: the
    // temporary it made beside the preferences stays, with the lock. Once that program has
    // ended without finishing, the next start removes them.
    void preferencesLeftoversOfARunningSaveAreKept()
    {
        ModelHarness h;
        const QString preferences = userDefaults().fileName();
        QVERIFY(QDir().mkpath(QFileInfo(preferences).absolutePath()));
        UserDefaults::set(u"probe"_s, true);
        const QString temporary = preferences + u".TAEgzY"_s;
        const QString lock = preferences + u".lock"_s;
        QProcess running;
        running.start(u"sleep"_s, {u"600"_s});
        QVERIFY(running.waitForStarted());
        const auto stop = qScopeGuard([&] {
            running.kill();
            running.waitForFinished();
            QFile::remove(temporary);
            QFile::remove(lock);
        });
        // The save: its lock first, then its temporary.
        QVERIFY(writeLock(lock, running.processId(), "sleep"));
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nprobe=");
        file.close();

        QCOMPARE(SaveLeftovers::remove(AppModel::dataFolder(), h.model->crowd()->path()), QStringList());
        QVERIFY(QFileInfo(temporary).isFile());
        QVERIFY(QFileInfo(lock).isFile());

        running.kill();
        QVERIFY(running.waitForFinished());
        QCOMPARE(SaveLeftovers::remove(AppModel::dataFolder(), h.model->crowd()->path()),
                 (QStringList{u"Tavorin.conf.TAEgzY"_s, u"Tavorin.conf.lock"_s}));
        QVERIFY(!QFileInfo::exists(temporary));
        QVERIFY(!QFileInfo::exists(lock));
    }

    void saveLeftoverFoldersAreKept()
    {
        ModelHarness h;
        const QDir data(AppModel::dataFolder());
        QVERIFY(data.mkpath(u".settings.json.tavorin-save-QQQQQQ"_s));
        SaveLeftovers::remove(AppModel::dataFolder(), h.model->crowd()->path());
        QVERIFY(QFileInfo(data.filePath(u".settings.json.tavorin-save-QQQQQQ"_s)).isDir());
        QDir(data.filePath(u".settings.json.tavorin-save-QQQQQQ"_s)).removeRecursively();
    }

    void songIdentitiesWaitForAccess()
    {
        // Without access to the catalogue the pass does not start, at launch or later.
        ModelHarness h;
        h.load();
        QVERIFY(!h.model->songIDsUpdatedThisLaunch());
        defaults().setValue(QStringLiteral("songIDsAtLaunch"), false);
        h.model->updateSongIDsAtLaunch();
        QVERIFY(!h.model->songIDsUpdatedThisLaunch());
    }

    void libraryCopyOfAStream_data()
    {
        QTest::addColumn<QList<int>>("candidates");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("copy");
        // 0: "Hits", 259.0 s, no stars; 1: "HITS", 260.5 s, four stars; 2: "Hits (Remastered)";
        // 3: "Hits", 262.0 s; 4: "hits", 257.8 s.
        QTest::newRow("the one with stars") << QList<int>{0, 1} << 259.8 << ModelHarness::idOf(1);
        QTest::newRow("none with stars: the first") << QList<int>{4, 0} << 259.8 << ModelHarness::idOf(4);
        QTest::newRow("album names are compared whole") << QList<int>{2} << 259.8 << QString();
        QTest::newRow("more than 2 seconds apart") << QList<int>{3} << 259.8 << QString();
        QTest::newRow("exactly 2 seconds apart") << QList<int>{4} << 259.8 << ModelHarness::idOf(4);
        QTest::newRow("an ID no longer in the library") << QList<int>{9, 0} << 259.0 << ModelHarness::idOf(0);
    }
    void libraryCopyOfAStream()
    {
        QFETCH(QList<int>, candidates);
        QFETCH(double, duration);
        QFETCH(QString, copy);
        QList<AlbumSong> songs{albumSong(0, QStringLiteral("Song"), QStringLiteral("Hits"), QStringLiteral("A")),
                               albumSong(1, QStringLiteral("Song"), QStringLiteral("HITS"), QStringLiteral("A")),
                               albumSong(2, QStringLiteral("Song"), QStringLiteral("Hits (Remastered)"), QStringLiteral("A")),
                               albumSong(3, QStringLiteral("Song"), QStringLiteral("Hits"), QStringLiteral("A")),
                               albumSong(4, QStringLiteral("Song"), QStringLiteral("hits"), QStringLiteral("A"))};
        const QList<double> lengths{259.0, 260.5, 259.8, 262.0, 257.8};
        for (qsizetype i = 0; i < songs.size(); ++i)
            songs[i].duration = lengths.at(i);
        songs[1].rating = 80;
        const auto h = loadedWith(songs);
        const std::optional<QString> found = h->model->libraryCopyAmong(idsAt(candidates), QStringLiteral("hits"), duration);
        QCOMPARE(found.value_or(QString()), copy);
    }

    void aStreamWithoutLengthHasNoCopy()
    {
        ModelHarness h;
        h.load();
        for (const double duration : {0.0, -1.0, std::nan("")})
            QCOMPARE(h.model->findLibraryCopy(QStringLiteral("Artist 0"), QStringLiteral("Song 0"),
                                              QStringLiteral("Artist 0 Album"), duration),
                     std::nullopt);
    }

    void versionOrder()
    {
        QList<Track> versions{version(std::nullopt, QStringLiteral("B")), version(2019, QStringLiteral("C")),
                              version(1969, QStringLiteral("abc")), version(1969, QStringLiteral("Abd"))};
        std::stable_sort(versions.begin(), versions.end(), AppModel::versionSortsBefore);
        QStringList albums;
        for (const Track &track : versions)
            albums.append(track.album);
        QCOMPARE(albums, (QStringList{"Abd", "abc", "C", "B"})); // no year last; capitals first
    }

    void sectionsForTheEditNamesSheet()
    {
        ModelHarness h;
        h.load();
        QCOMPARE(AppModel::sectionOrder(), (QStringList{"Genre", "Vibe", "Origin"}));
        QCOMPARE(h.model->tagGroup(QStringLiteral("chill")), std::optional<QString>(QStringLiteral("Feel")));
        QCOMPARE(h.model->tagGroup(QStringLiteral("Chill")), std::nullopt); // keys are lowercased
        QCOMPARE(h.model->tagGroup(QStringLiteral("nosuchname")), std::nullopt);
        QVERIFY(!h.model->tagGroupOf(QStringLiteral("nosuchname")).isValid());
    }

    void aRebuildSortsOnlySortedSections()
    {
        ModelHarness h;
        h.load();
        AppModel &model = *h.model;
        const QList<NameKey> vibes{NameKey(QStringLiteral("Chill")), NameKey(QStringLiteral("Party")),
                                   NameKey(QStringLiteral("Dreamy"))};
        model.replaceShown(QStringLiteral("Vibe"), vibes);
        model.setSortMode(AppModel::SortOrder::alphabetical, QStringLiteral("Genre"));
        model.replaceShown(QStringLiteral("Genre"), {NameKey(QStringLiteral("Rock")), NameKey(QStringLiteral("Pop"))});
        model.rebuildPalette();
        QCOMPARE(raw(model.shownNames(QStringLiteral("Genre"))), (QStringList{"pop", "rock"}));
        QCOMPARE(model.shownNames(QStringLiteral("Vibe")), vibes);
    }

    void movingAHiddenNameShowsIt()
    {
        ModelHarness h;
        h.load();
        const NameKey chill(QStringLiteral("Chill"));
        h.model->setShown(chill, false);
        h.model->moveName(chill, QStringLiteral("Origin"));
        QVERIFY(h.model->shown().contains(chill));
        QCOMPARE(h.model->sectionOf().value(chill), QStringLiteral("Origin"));
    }

    void editingTheDetailKeepsTheStatusAndItsTimer()
    {
        ModelHarness h;
        const AppStatus working = AppStatus::make(AppStatus::Kind::working, QStringLiteral("Fetching\u2026"));
        h.model->setStatus(working);
        h.model->clearStatus(working.id, 10.0);
        h.advanceSeconds(6);
        h.model->setStatusDetail(QStringLiteral("3 of 12"));
        QCOMPARE(h.model->status()->id, working.id);
        QCOMPARE(h.model->status()->detail, std::optional<QString>(QStringLiteral("3 of 12")));
        QCOMPARE(h.model->status()->title, working.title);
        h.advanceSeconds(4);
        QCOMPARE(h.model->status(), std::nullopt); // ten seconds after its post
        h.model->setStatusDetail(QStringLiteral("late"));
        QCOMPARE(h.model->status(), std::nullopt);
    }
};

QTEST_MAIN(TstLaunchChores)
#include "tst_launchchores.moc"
