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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

class TstLaunchChores : public QObject
{
    Q_OBJECT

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

    // A save of the preferences killed part-way leaves its store's temporary and lock
    // beside the preferences; the start removes those, plain files of those names only,
    // and keeps the user's files and anything else there.
    void preferencesLeftoversAreRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // "file", "stale lock", "folder" or "link"
        QTest::addColumn<bool>("removed");
        QTest::newRow("the save's temporary") << u"Tavorin.conf.TAEgzY"_s << u"file"_s << true;
        QTest::newRow("another of its temporaries") << u"Tavorin.conf.qWzxRb"_s << u"file"_s << true;
        QTest::newRow("the lock of the killed save") << u"Tavorin.conf.lock"_s << u"stale lock"_s << true;
        QTest::newRow("the user's copy") << u"Tavorin.conf.bak"_s << u"file"_s << false;
        QTest::newRow("the user's copy named in six letters") << u"Tavorin.conf.backup"_s << u"file"_s << false;
        QTest::newRow("in capitals") << u"Tavorin.conf.BACKUP"_s << u"file"_s << false;
        QTest::newRow("another store's temporary") << u"Other.conf.AbCdEf"_s << u"file"_s << false;
        QTest::newRow("another store's lock") << u"Other.conf.lock"_s << u"stale lock"_s << false;
        QTest::newRow("five letters") << u"Tavorin.conf.TAEgz"_s << u"file"_s << false;
        QTest::newRow("seven letters") << u"Tavorin.conf.TAEgzYx"_s << u"file"_s << false;
        QTest::newRow("a digit") << u"Tavorin.conf.TAE9zY"_s << u"file"_s << false;
        QTest::newRow("more after it") << u"Tavorin.conf.TAEgzY.bak"_s << u"file"_s << false;
        QTest::newRow("a folder named as a temporary") << u"Tavorin.conf.TAEgzY"_s << u"folder"_s << false;
        QTest::newRow("a link named as a temporary") << u"Tavorin.conf.TAEgzY"_s << u"link"_s << false;
        QTest::newRow("a folder named as the lock") << u"Tavorin.conf.lock"_s << u"folder"_s << false;
        QTest::newRow("a link named as the lock") << u"Tavorin.conf.lock"_s << u"link"_s << false;
    }
    void preferencesLeftoversAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        ModelHarness h;
        const QString preferences = userDefaults().fileName();
        const QDir folder = QFileInfo(preferences).absoluteDir();
        QVERIFY(folder.mkpath(u"."_s));
        UserDefaults::set(u"probe"_s, true);
        QVERIFY(QFileInfo(preferences).isFile());
        const QString path = folder.filePath(name);
        // What a link leads to: a file a killed save could have left.
        const QString elsewhere = h.folders.path() + u"/elsewhere"_s;
        const auto cleanUp = qScopeGuard([&] {
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
            QFile::remove(elsewhere);
        });
        if (kind == u"folder") {
            QVERIFY(folder.mkdir(name));
        } else if (kind == u"link") {
            QVERIFY(writeLock(elsewhere, endedProcess(), "tavorin"));
            QVERIFY(QFile::link(elsewhere, path));
        } else if (kind == u"stale lock") {
            QVERIFY(writeLock(path, endedProcess(), "tavorin"));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nprobe=");
        }
        // Beside a temporary, the lock that the killed save also left, as it happens.
        const QString lock = preferences + u".lock"_s;
        const bool withLock = kind == u"file" && removed;
        if (withLock)
            QVERIFY(writeLock(lock, endedProcess(), "tavorin"));

        const QStringList gone = SaveLeftovers::remove(AppModel::dataFolder(), h.model->crowd()->path());
        QStringList expected = removed ? QStringList{name} : QStringList();
        if (withLock)
            expected.append(u"Tavorin.conf.lock"_s);
        QCOMPARE(gone, expected);
        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
        QVERIFY(!QFileInfo::exists(lock) || kind == u"folder" || kind == u"link");
        if (kind == u"folder")
            QVERIFY(QFileInfo(path).isDir());
        if (kind == u"link") {
            QVERIFY(QFileInfo(path).isSymLink());
            QVERIFY(QFileInfo(elsewhere).isFile());
        }
        QVERIFY(QFileInfo(preferences).isFile());
        QCOMPARE(userDefaults().value(u"probe"_s).toBool(), true);
    }

    // While a running program holds the preferences' lock its save is under way: the
    // temporary beside the preferences may be that save's, and both stay. Once that program
    // has ended without finishing, the next start removes them.
    void preferencesLeftoversOfARunningSaveAreKept()
    {
        ModelHarness h;
        const QString preferences = userDefaults().fileName();
        QVERIFY(QDir().mkpath(QFileInfo(preferences).absolutePath()));
        UserDefaults::set(u"probe"_s, true);
        const QString temporary = preferences + u".TAEgzY"_s;
        const QString lock = preferences + u".lock"_s;
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nprobe=");
        file.close();
        QProcess running;
        running.start(u"sleep"_s, {u"600"_s});
        QVERIFY(running.waitForStarted());
        const auto stop = qScopeGuard([&] {
            running.kill();
            running.waitForFinished();
            QFile::remove(temporary);
            QFile::remove(lock);
        });
        QVERIFY(writeLock(lock, running.processId(), "sleep"));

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
