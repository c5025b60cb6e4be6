// Automatic library backups: when one is due, what is flashed, and the pruning of the
// backups folder to the newest five; the manual backup never prunes.

#include "hooksfixture.h"

#include "librarybackup.h"

#include <QLocale>

using namespace HooksFixture;

namespace {

constexpr qint64 day = 24 * 3600;
const QString madeNow = QStringLiteral("library-backup-20260601T120000.json"); // the virtual clock's now

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A file in the backups folder, last modified `age` seconds before the harness's now.
void placeFile(ModelHarness &h, const QString &name, qint64 age)
{
    QDir().mkpath(LibraryBackup::backupsFolder());
    QFile file(LibraryBackup::backupsFolder() + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.flush(); // a later flush would date the file again
    QVERIFY(file.setFileTime(h.clock.now().addSecs(-age), QFileDevice::FileModificationTime));
}

// Seven backups of earlier days, the oldest first in name order, the newest `age` old.
QStringList placeOldBackups(ModelHarness &h, qint64 age)
{
    QStringList names;
    for (int i = 0; i < 7; ++i) {
        const QDateTime made = h.clock.now().addSecs(-age - (6 - i) * day);
        names.append(LibraryBackup::fileName(made));
        placeFile(h, names.last(), age + (6 - i) * day);
    }
    return names;
}

void setSchedule(const QVariant &schedule)
{
    QSettings defaults(QStringLiteral("velstrad"), QStringLiteral("Tavorin"));
    if (schedule.isValid())
        defaults.setValue(QStringLiteral("autoBackup"), schedule);
    else
        defaults.remove(QStringLiteral("autoBackup"));
}

} // namespace

class TstBackups : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;

private slots:
    // The backups folder lives under the home folder while Qt's test mode is on: every
    // test gets a home of its own.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", QFile::encodeName(m_home->path()));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup() { m_home.reset(); }

    void dueWhenTheScheduleSaysSo_data()
    {
        QTest::addColumn<QVariant>("schedule");
        QTest::addColumn<qint64>("newestAge"); // seconds; -1: no backup yet
        QTest::addColumn<bool>("made");
        QTest::newRow("no schedule") << QVariant() << qint64(-1) << false;
        QTest::newRow("off") << QVariant(QStringLiteral("off")) << qint64(-1) << false;
        QTest::newRow("unknown schedule") << QVariant(QStringLiteral("daily")) << qint64(-1) << false;
        QTest::newRow("not a text") << QVariant(true) << qint64(-1) << false;
        QTest::newRow("weekly, none yet") << QVariant(QStringLiteral("weekly")) << qint64(-1) << true;
        QTest::newRow("weekly, exactly 7 days") << QVariant(QStringLiteral("weekly")) << 7 * day << true;
        QTest::newRow("weekly, a second short") << QVariant(QStringLiteral("weekly")) << 7 * day - 1 << false;
        QTest::newRow("monthly, 29 days") << QVariant(QStringLiteral("monthly")) << 29 * day << false;
        QTest::newRow("monthly, 30 days") << QVariant(QStringLiteral("monthly")) << 30 * day << true;
    }
    void dueWhenTheScheduleSaysSo()
    {
        QFETCH(QVariant, schedule);
        QFETCH(qint64, newestAge);
        QFETCH(bool, made);
        ModelHarness h;
        setSchedule(schedule);
        QStringList files;
        if (newestAge >= 0) {
            files.append(QStringLiteral("library-backup-20200101T000000.json"));
            placeFile(h, files.last(), newestAge);
        }
        h.run(h.model->autoBackupIfDue());
        if (made) {
            files.append(madeNow);
            QCOMPARE(statusLine(*h.model), QStringLiteral("success: Backup saved: 8 songs \u2192 ") + madeNow);
        } else {
            QCOMPARE(statusLine(*h.model), QStringLiteral("none"));
        }
        QCOMPARE(filesIn(LibraryBackup::backupsFolder()), files);
    }

    void anAutomaticBackupKeepsTheNewestFive()
    {
        ModelHarness h;
        setSchedule(QStringLiteral("weekly"));
        const QStringList old = placeOldBackups(h, 8 * day);
        placeFile(h, QStringLiteral("notes.json"), 30 * day); // another name: never pruned
        h.run(h.model->autoBackupIfDue());
        QCOMPARE(filesIn(LibraryBackup::backupsFolder()),
                 QStringList(old.mid(3)) << madeNow << QStringLiteral("notes.json"));
    }

    // A saved list of deleted 1-star songs, or any other file, does not put the backup off.
    void onlyBackupsDateTheLastBackup()
    {
        ModelHarness h;
        setSchedule(QStringLiteral("weekly"));
        placeFile(h, QStringLiteral("notes.json"), 0);
        placeFile(h, QStringLiteral("deleted-1star-20260601T110000Z.json"), 0);
        placeFile(h, QStringLiteral("library-backup-20260101T000000.txt"), 0); // not json: no date
        QCOMPARE(AppModel::lastBackupDate(), std::optional<QDateTime>());
        placeFile(h, QStringLiteral("library-backup-20260531T120000.json"), day);
        QCOMPARE(AppModel::lastBackupDate(), std::optional<QDateTime>(h.clock.now().addSecs(-day)));
        h.run(h.model->autoBackupIfDue());
        QCOMPARE(filesIn(LibraryBackup::backupsFolder()).size(), 4); // not due
    }

    void noFolderNoDate()
    {
        ModelHarness h;
        QCOMPARE(AppModel::lastBackupDate(), std::optional<QDateTime>());
    }

    void aFailedBackupIsAnErrorAndStillPrunes()
    {
        ModelHarness h;
        setSchedule(QStringLiteral("monthly"));
        const QStringList old = placeOldBackups(h, 40 * day);
        h.failScriptsContaining(QStringLiteral("rating kind of every track"));
        h.run(h.model->autoBackupIfDue());
        QCOMPARE(statusLine(*h.model),
                 QStringLiteral("error: Backup failed: Music returned error -1728: Can't get the playlist."));
        QCOMPARE(filesIn(LibraryBackup::backupsFolder()), old.mid(2));
    }

    void aManualBackupNeverPrunes()
    {
        ModelHarness h(ModelHarness::defaultSongs(1204));
        const QStringList old = placeOldBackups(h, day);
        h.run(h.model->makeBackup());
        QCOMPARE(statusLine(*h.model), QStringLiteral("success: Backup saved: 1,204 songs \u2192 ") + madeNow);
        QCOMPARE(filesIn(LibraryBackup::backupsFolder()), QStringList(old) << madeNow);
    }
};

QTEST_MAIN(TstBackups)
#include "tst_backups.moc"
