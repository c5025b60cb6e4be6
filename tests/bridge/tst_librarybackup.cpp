#include "awaittask.h"
#include "jsonfile.h"
#include "librarybackup.h"
#include "standinfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using D = AppleEventDescriptor;

namespace {

const QString firstID = QStringLiteral("0123456789ABCDEF");
const QString secondID = QStringLiteral("FEDCBA9876543210");

// A file that can't be opened reads as empty, so a missing backup shows up as a failed comparison
// in the calling test.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists plain files only, so a folder that bears a backup's name doesn't appear here and has to be
// checked separately.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// An eight-column reply, each column holding the given items.
D columns(const QList<QList<D>> &columns)
{
    QList<D> lists;
    for (const QList<D> &column : columns)
        lists.append(D::list(column));
    return D::list(lists);
}

// Returns the text of the error that the conversion throws. If nothing is thrown, the fallback
// text differs from the expected description, so the caller's comparison fails instead of passing
// unnoticed.
QString unexpectedDescription(const D &reply)
{
    try {
        (void)LibraryBackup::entriesFromReply(reply);
    } catch (const AppleScriptError &error) {
        return error.description();
    }
    return QStringLiteral("no error");
}

} // namespace

class TestLibraryBackup : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can replace the folder and cleanup() can delete it, contents
    // included, between tests of the same object.
    std::unique_ptr<QTemporaryDir> m_data;

private slots:
    // Each test gets a data folder of its own, so backups never reach the user's folder.
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        QVERIFY(m_data->isValid());
        // Must be set before the folder is asked for. The comparison after it also proves that
        // backupsFolder() follows the variable at each call: a path remembered from an earlier
        // test would name a folder that is already gone.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
        QCOMPARE(LibraryBackup::backupsFolder(), m_data->path() + QStringLiteral("/Tavorin/Backups"));
    }
    void cleanup() { m_data.reset(); }

    void backupsFolderIsNotCreated()
    {
        (void)LibraryBackup::backupsFolder();
        // Looks at the parent of the backups folder, so creating even the first part of the path
        // fails the test. Later tests rely on this when they take a missing folder as proof that
        // nothing was written.
        QVERIFY(!QFileInfo::exists(m_data->path() + QStringLiteral("/Tavorin")));
    }

    void writesEverySong()
    {
        StandInFixture f;
        // The quotes in the name must survive both the script reply and the JSON escaping. The two
        // songs differ in rating, rating kind, favorited and disliked, so swapped columns would
        // show.
        MusicTrack first = StandInFixture::song(firstID, QStringLiteral("Blue \"Monday\""), QStringLiteral("New Order"));
        first.rating = 80;
        first.ratingComputed = true;
        first.favorited = true;
        first.comment = QStringLiteral("Great take [tags: +Pop; ~Rock;] [rel: 1983]");
        f.addSong(first);
        MusicTrack second = StandInFixture::song(secondID, QStringLiteral("Ceremony"), QStringLiteral("Joy Division"));
        second.disliked = true;
        f.addSong(second);

        const QString path = awaitTask(LibraryBackup::make(&f.clock));
        QCOMPARE(path, LibraryBackup::backupsFolder() + QStringLiteral("/library-backup-20260601T120000.json"));
        // Comparing the whole list shows that one script reads the library, however many songs it
        // has. The order of its eight properties is the column order that the hand-built replies
        // in this file follow too.
        QCOMPARE(f.scripts(),
                 QStringList{QStringLiteral(
                     "tell application \"Music\" to tell library playlist 1 of source 1 to return "
                     "{persistent ID of every track, name of every track, artist of every track, "
                     "rating of every track, rating kind of every track, favorited of every track, "
                     "disliked of every track, comment of every track}")});

        const QByteArray text = contentsOf(path);
        // Pretty-printed, keys in sorted order.
        QVERIFY(text.startsWith("{\n    \"createdAt\": \"2026-06-01T12:00:00Z\",\n    \"entries\": [\n"));
        // The count comes after the entries because keys are sorted by name: createdAt, entries,
        // trackCount. The text ends in a newline.
        QVERIFY(text.endsWith("    ],\n    \"trackCount\": 2\n}\n"));
        QVERIFY(text.contains("            \"artist\": \"New Order\",\n            \"comment\": "));

        const QJsonObject backup = QJsonDocument::fromJson(text).object();
        // Objects compare by key and value whatever their order, so this checks the content, while
        // the text checks above cover the layout. The second song never had a rating set and is
        // expected as 0 of kind "user".
        const QJsonArray expected{
            QJsonObject{{"persistentID", firstID}, {"name", "Blue \"Monday\""}, {"artist", "New Order"},
                        {"rating", 80}, {"ratingKind", "computed"}, {"favorited", true}, {"disliked", false},
                        {"comment", "Great take [tags: +Pop; ~Rock;] [rel: 1983]"}},
            QJsonObject{{"persistentID", secondID}, {"name", "Ceremony"}, {"artist", "Joy Division"},
                        {"rating", 0}, {"ratingKind", "user"}, {"favorited", false}, {"disliked", true},
                        {"comment", ""}},
        };
        QCOMPARE(backup.value("entries").toArray(), expected);
        QCOMPARE(backup.value("trackCount").toInteger(), 2);
        // The backup must be the sole file in the folder, so a temporary file left over from
        // writing would fail here.
        QCOMPARE(filesIn(LibraryBackup::backupsFolder()), QStringList{QFileInfo(path).fileName()});
    }

    void emptyLibrary()
    {
        StandInFixture f;
        const QString path = awaitTask(LibraryBackup::make(&f.clock));
        const QJsonObject backup = QJsonDocument::fromJson(contentsOf(path)).object();
        // The default of -1 tells a missing or non-numeric count apart from a real 0.
        QCOMPARE(backup.value("trackCount").toInteger(-1), 0);
        // Needed before the emptiness check, because toArray() also gives an empty array when the
        // key is absent or holds something else.
        QVERIFY(backup.value("entries").isArray());
        QVERIFY(backup.value("entries").toArray().isEmpty());
    }

    void missingValues()
    {
        const D missing = D::missingValue();
        // One row in which only the persistent ID has a value. The row must still become an entry,
        // with the rating falling back to 0 and its kind to "user".
        const QList<LibraryBackup::Entry> entries = LibraryBackup::entriesFromReply(columns(
            {{D::text(firstID)}, {missing}, {missing}, {missing}, {missing}, {missing}, {missing}, {missing}}));
        QCOMPARE(entries.size(), 1);
        const LibraryBackup::Entry &entry = entries.first();
        QCOMPARE(entry, (LibraryBackup::Entry{firstID, {}, {}, 0, QStringLiteral("user"), false, false, {}}));
        // An empty comment is written as an empty string, never null.
        QCOMPARE(entry.toJson().value("comment"), QJsonValue(QString()));
        QCOMPARE(entry.toJson().value("name").type(), QJsonValue::String);
    }

    void wrongShapes_data()
    {
        QTest::addColumn<D>("reply");
        const QList<D> one{D::text(firstID)};
        QTest::newRow("7 lists") << columns(QList<QList<D>>(7, one));
        QTest::newRow("9 lists") << columns(QList<QList<D>>(9, one));
        // Eight columns of two rows, except that column 5, favorited, has one. The number of
        // columns is right, so only a check of their lengths can catch this.
        QList<QList<D>> shorter(8, QList<D>{D::text(firstID), D::text(secondID)});
        shorter[5] = one;
        QTest::newRow("one list shorter") << columns(shorter);
        QTest::newRow("not a list") << D::text("x");
    }
    void wrongShapes()
    {
        QFETCH(D, reply);
        QCOMPARE(unexpectedDescription(reply), QStringLiteral("Unexpected reply from Music: backup columns don't line up"));

        // Through make(): the error reaches the caller and no file is left.
        StandInFixture f;
        // The filter swaps in the malformed reply after the script has been sent, so make() goes
        // through its normal path up to the conversion.
        f.recorder->setReplyFilter([reply](const QString &, ScriptResult) -> ScriptResult { return reply; });
        bool failed = false;
        try {
            awaitTask(LibraryBackup::make(&f.clock));
        } catch (const AppleScriptError &error) {
            failed = error.kind() == AppleScriptError::Kind::unexpectedResult;
        }
        QVERIFY(failed);
        // A missing folder, not just an empty one, shows that make() converts the reply before it
        // creates anything on disk.
        QVERIFY(!QFileInfo::exists(LibraryBackup::backupsFolder()));
    }

    void playerErrorWritesNothing()
    {
        StandInFixture f;
        f.standIn->setAutomationAllowed(false);
        // Stays false both when nothing is thrown and when the error is of another kind, so either
        // case fails the check after the block.
        bool refused = false;
        try {
            awaitTask(LibraryBackup::make(&f.clock));
        } catch (const AppleScriptError &error) {
            refused = error.kind() == AppleScriptError::Kind::notAuthorised;
        }
        QVERIFY(refused);
        QVERIFY(!QFileInfo::exists(LibraryBackup::backupsFolder()));
    }

    void folderThatCannotBeMade()
    {
        StandInFixture f;
        // An ordinary file sits where the Tavorin folder has to go, so creating the folder fails
        // whatever rights the user running the test has.
        QFile blocker(m_data->path() + QStringLiteral("/Tavorin"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        bool failed = false;
        try {
            awaitTask(LibraryBackup::make(&f.clock));
        } catch (const JsonFile::WriteError &error) {
            failed = error.description().startsWith(QStringLiteral("Couldn't save library-backup-"));
        }
        QVERIFY(failed);
        // The backup belongs to the one attempt that was told it failed: it waits for no
        // retry, and a retry once the folder can be made writes no backup later.
        for (const JsonFile::Unsaved &waiting : JsonFile::unsaved())
            QVERIFY2(!waiting.path.contains(QStringLiteral("library-backup-")), qPrintable(waiting.path));
        // With the blocker gone the folder could be made, so a backup still waiting would now be
        // written by the retry. Without this step the last check would prove nothing.
        QVERIFY(blocker.remove());
        JsonFile::retryUnsaved();
        QVERIFY(!QFileInfo::exists(LibraryBackup::backupsFolder()));
    }

    void namesSortInTheOrderOfMaking_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("name");
        QTest::newRow("UTC") << QDateTime(QDate(2026, 1, 15), QTime(14, 30, 5), Qt::UTC)
                             << "library-backup-20260115T143005.json";
        // The offset is three hours, so 23:59:59 local time becomes 20:59:59 UTC on the same date.
        // The next row goes back over midnight: 00:30 on the 16th becomes 21:30 on the 15th.
        QTest::newRow("just before midnight east of UTC")
            << QDateTime(QDate(2026, 1, 15), QTime(23, 59, 59), QTimeZone(3 * 3600))
            << "library-backup-20260115T205959.json";
        QTest::newRow("just after midnight east of UTC: still the day before")
            << QDateTime(QDate(2026, 1, 16), QTime(0, 30, 0), QTimeZone(3 * 3600))
            << "library-backup-20260115T213000.json";
        QTest::newRow("milliseconds are dropped")
            << QDateTime(QDate(2026, 12, 31), QTime(9, 5, 7, 999), Qt::UTC)
            << "library-backup-20261231T090507.json";
    }
    // Names use UTC and fixed-width fields, so sorting them as text sorts them by time, even if
    // the user's time zone changes between two backups.
    void namesSortInTheOrderOfMaking()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, name);
        QCOMPARE(LibraryBackup::fileName(when), name);
    }

    // The fixture's clock stands still between the first two backups, so both get the same name.
    // The count of 2 proves that the second one replaced the first one's contents.
    void sameSecondReplacesWhole()
    {
        StandInFixture f;
        f.addSong(StandInFixture::song(firstID, QStringLiteral("First")));
        const QString earlier = awaitTask(LibraryBackup::make(&f.clock));
        f.standIn->withModel([](PlayerModel &model) {
            model.addTrack(StandInFixture::song(secondID, QStringLiteral("Second")));
        });
        const QString later = awaitTask(LibraryBackup::make(&f.clock));
        QCOMPARE(later, earlier);
        QCOMPARE(filesIn(LibraryBackup::backupsFolder()).size(), 1);
        QCOMPARE(QJsonDocument::fromJson(contentsOf(later)).object().value("trackCount").toInteger(), 2);

        // A new second gives a new file.
        f.clock.advance(1000);
        QCOMPARE(QFileInfo(awaitTask(LibraryBackup::make(&f.clock))).fileName(),
                 QStringLiteral("library-backup-20260601T120001.json"));
        QCOMPARE(filesIn(LibraryBackup::backupsFolder()).size(), 2);
    }

    void pruneKeepsTheNewestFive()
    {
        // Asking for the folder doesn't create it, so the test does; mkpath(".") makes the folder
        // itself along with its parents.
        const QDir folder(LibraryBackup::backupsFolder());
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        QStringList backups;
        // Seven backups, one a day and oldest first, so with five kept, indexes 0 and 1 are the
        // ones to go.
        for (int day = 1; day <= 7; ++day)
            backups.append(LibraryBackup::fileName(QDateTime(QDate(2026, 2, day), QTime(8, 0), Qt::UTC)));
        // Near misses that prune() must leave alone: another name, the right prefix with the wrong
        // ending, and a backup's name in different letter case.
        const QStringList others{"notes.json", "library-backup-notes.txt", "Library-Backup-20200101T000000.json"};
        for (const QString &name : backups + others) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A folder with a backup's name is not a backup.
        QVERIFY(folder.mkdir(QStringLiteral("library-backup-20200101T000000.json")));

        const QStringList removed = LibraryBackup::prune();
        QCOMPARE(removed, (QStringList{folder.filePath(backups[0]), folder.filePath(backups[1])}));
        // Both lists are sorted the same way before comparing, so the result depends on which
        // names remain and not on how the folder was listed.
        QStringList left = backups.mid(2) + others;
        left.sort();
        QStringList found = filesIn(folder.path());
        found.sort();
        QCOMPARE(found, left);
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("library-backup-20200101T000000.json"))).isDir());

        // Nothing more to do, and a missing folder is no error.
        QVERIFY(LibraryBackup::prune().isEmpty());
        QVERIFY(QDir(m_data->path() + QStringLiteral("/Tavorin")).removeRecursively());
        QVERIFY(LibraryBackup::prune().isEmpty());
    }
};

// Runs the tests with a core application, which provides an event loop but needs no display.
QTEST_GUILESS_MAIN(TestLibraryBackup)
#include "tst_librarybackup.moc"
