// The feature usage recorder: the 3-second delayed save, the preference, the file it reads,
// reset against a write already on its way, and the save at quitting.

#include "../queue/testfolders.h"
#include "clock.h"
#include "featureusage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened and an empty file both give empty bytes, so tests that care about
// the difference ask QFile::exists() as well.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A use passes from record() into the log in memory, then through a save delayed on the virtual
// clock to a writer that works in the background, and ends in a JSON file. The tests follow that
// path by moving the clock, waiting for the writer and reading the file back. A second recorder on
// the same path plays the next start of the app. Folder and clock are new for every test and every
// data row.
class TestUsageRecorder : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // Recorders hold a plain pointer to this clock. They are local to the test functions, so they
    // are gone before cleanup() destroys it.
    std::unique_ptr<VirtualClock> m_clock;

    [[nodiscard]] QString path() const { return m_folders->dataFolder() + u"/feature-usage.json"_s; }
    // Makes a recorder on the shared path; calling it again in the same test reads whatever the
    // earlier one saved. The time zone is fixed to UTC so that the calendar day of a use does not
    // depend on the machine.
    std::unique_ptr<FeatureUsage> recorder()
    {
        auto usage = std::make_unique<FeatureUsage>(path(), m_clock.get());
        usage->setTimeZone(QTimeZone::utc());
        return usage;
    }
    // Moving the clock makes a delayed save due, but the file is written in the background.
    // Waiting here lets a test check the file straight after the call, and a check that it is
    // absent means something too.
    void advance(qint64 ms, FeatureUsage &usage)
    {
        m_clock->advance(ms);
        usage.waitForWrites();
    }

private slots:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_clock = std::make_unique<VirtualClock>();
    }
    void cleanup()
    {
        m_clock.reset();
        m_folders.reset();
    }

    // A burst of uses is written once, 3 seconds after the last of them.
    void aBurstIsWrittenOnceAfterThreeSeconds()
    {
        auto usage = recorder();
        QCOMPARE(usage->level(FeatureID::starRating), UsageLevel::never);
        QSignalSpy changed(usage.get(), &FeatureUsage::logChanged);
        // The uses fall at 0, 1000 and 2000 ms, and the loop ends at 3000. A delay counted from
        // the first use would have written the file by now; counted from the last, it is due at
        // 2000 + 3000 = 5000.
        for (int i = 0; i < 3; ++i) {
            usage->record(FeatureID::starRating);
            advance(1000, *usage);
        }
        // The signal comes with each use and does not wait for the save.
        QCOMPARE(changed.count(), 3);
        QVERIFY(!QFile::exists(path()));
        // This reaches 4999 ms, one short of the due time; the next step of 1 ms completes it.
        advance(1999, *usage);
        QVERIFY(!QFile::exists(path()));
        advance(1, *usage);
        const std::optional<FeatureUsageLog> stored = FeatureUsageLog::fromJson(contents(path()));
        QVERIFY(stored);
        QCOMPARE(stored->use(FeatureID::starRating)->total, 3);
        // Days counts the different dates of use, so three uses on one day give a total of 3 and 1
        // day.
        QCOMPARE(stored->use(FeatureID::starRating)->days, 1);
        // Reading the file back must give the very log in memory, so nothing is lost or rounded in
        // the JSON.
        QCOMPARE(*stored, usage->log());
        QCOMPARE(usage->uses(FeatureID::starRating), 3);
        QCOMPARE(usage->level(FeatureID::starRating), UsageLevel::tried);
    }

    void aNewRecorderReadsTheFile()
    {
        {
            auto usage = recorder();
            usage->record(FeatureID::rescan);
            // With true the write is finished when save() returns, so the file is there without
            // moving the clock or waiting.
            usage->save(true); // quitting writes at once
            QVERIFY(QFile::exists(path()));
        }
        // The first recorder was destroyed at the end of the block, so these counts can have come
        // only from the file.
        auto again = recorder();
        QCOMPARE(again->uses(FeatureID::rescan), 1);
        QCOMPARE(again->triedCount(), 1);
    }

    void switchedOffCountsNothing_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("enabled");
        // An invalid QVariant stands for a key that was never stored; counting is on by default.
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        // Settings kept as text can return a Boolean as a string, so the word "false" must switch
        // counting off just like the Boolean.
        QTest::newRow("false as text") << QVariant(u"false"_s) << false;
        // A value that is neither true nor false leaves counting on.
        QTest::newRow("not a Boolean") << QVariant(7) << true;
    }
    void switchedOffCountsNothing()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, enabled);
        QSettings defaults(u"velstrad"_s, u"Tavorin"_s);
        if (stored.isValid())
            defaults.setValue(u"trackFeatureUse"_s, stored);
        defaults.sync();
        auto usage = recorder();
        QCOMPARE(usage->enabled(), enabled);
        usage->record(FeatureID::search);
        advance(3000, *usage);
        // Switched off, a use is neither counted in memory nor written, so no file appears even
        // after the full delay.
        QCOMPARE(usage->uses(FeatureID::search), enabled ? 1 : 0);
        QCOMPARE(QFile::exists(path()), enabled);

        QSignalSpy spy(usage.get(), &FeatureUsage::enabledChanged);
        usage->setEnabled(!enabled);
        // Setting the same value again must not send the signal a second time.
        usage->setEnabled(!enabled);
        QCOMPARE(spy.count(), 1);
        // A separate QSettings object reads the value, which shows that setEnabled() stored the
        // choice and did not just remember it.
        QCOMPARE(QSettings(u"velstrad"_s, u"Tavorin"_s).value(u"trackFeatureUse"_s).toBool(), !enabled);
    }

    // A damaged file is kept aside, byte for byte, with a log line, before any save writes
    // over it; a bad entry costs only itself, and the readable counts go on.
    void aDamagedFileIsKeptAsideAndCostsOnlyItsBadEntries_data()
    {
        // The good entry, with a total of 3. It is put beside a bad one in the later rows to show
        // whether it survives.
        const QByteArray search =
            "\"search\":{\"days\":1,\"first\":\"2026-03-05T09:40:11Z\",\"last\":\"2026-03-05T09:40:11Z\",\"recentDays\":[\"2026-03-05\"],\"total\":3}";
        // The parameters are pasted in as raw JSON, so a row can pass a quoted number or a
        // fraction. The return type is written out because + on byte arrays may yield a string
        // builder that refers to temporaries; a QByteArray owns its bytes.
        const auto undo = [](const QByteArray &days, const QByteArray &first, const QByteArray &total) -> QByteArray {
            return "\"undo\":{\"days\":" + days + ",\"first\":\"" + first
                + "\",\"last\":\"2026-03-05T09:40:11Z\",\"recentDays\":[\"2026-03-05\"],\"total\":" + total + "}";
        };
        const QByteArray whole = QByteArray("{\"uses\":{" + search + "," + undo("1", "2026-03-05T09:40:11Z", "1") + "}}");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("searchUses"); // what survives of the good entry
        // The cut falls inside the undo entry, after a complete search entry. The text is no
        // longer valid JSON as a whole, so search is lost with it and the expected count is 0.
        QTest::newRow("cut short") << whole.left(whole.size() - 20) << 0;
        QTest::newRow("garbage") << QByteArray("\xff\xfe\x01 garbage") << 0;
        QTest::newRow("not JSON") << QByteArray("{{{") << 0;
        // This is valid JSON, yet without "uses" it is treated as damaged too and kept aside.
        QTest::newRow("no uses") << QByteArray("{\"counts\":{}}") << 0;
        // From here on the JSON is sound and one undo entry is bad. That entry is dropped and
        // search keeps its 3.
        QTest::newRow("a total that is not a whole number")
            << QByteArray("{\"uses\":{" + search + "," + undo("1", "2026-03-05T09:40:11Z", "2.5") + "}}") << 3;
        QTest::newRow("days as text")
            << QByteArray("{\"uses\":{" + search + "," + undo("\"1\"", "2026-03-05T09:40:11Z", "1") + "}}") << 3;
        QTest::newRow("a negative total")
            << QByteArray("{\"uses\":{" + search + "," + undo("1", "2026-03-05T09:40:11Z", "-4") + "}}") << 3;
        // Times are accepted in whole seconds; a fraction makes the entry bad although it is a
        // valid ISO time.
        QTest::newRow("fractions of a second")
            << QByteArray("{\"uses\":{" + search + "," + undo("1", "2026-03-05T09:40:11.250Z", "1") + "}}") << 3;
    }
    void aDamagedFileIsKeptAsideAndCostsOnlyItsBadEntries()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, searchUses);
        // No recorder has run yet, so the data folder may not exist and opening the file for
        // writing would fail.
        QDir().mkpath(m_folders->dataFolder());
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // The expectation has to be set before the recorder is made, since reading the file brings
        // the warning. Qt Test fails the test if the message does not come, so this also checks
        // that the line is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^feature-usage\\.json: .+; kept the file as feature-usage-unreadable-.+\\.json$"_s));
        auto usage = recorder();
        QCOMPARE(usage->uses(FeatureID::search), searchUses);
        QCOMPARE(usage->uses(FeatureID::undo), 0);
        QVERIFY(!usage->keptAside().isEmpty());
        QCOMPARE(contents(usage->keptAside()), text);
        usage->record(FeatureID::undo);
        advance(3000, *usage);
        const std::optional<FeatureUsageLog> stored = FeatureUsageLog::fromJson(contents(path()));
        QVERIFY(stored);
        // The total is 1, not a continuation of the bad entry, because undo started again from
        // nothing.
        QCOMPARE(stored->use(FeatureID::undo)->total, 1);
        // A lost search entry is absent from the new file rather than stored with a count of 0.
        QCOMPARE(stored->use(FeatureID::search).has_value(), searchUses > 0);
        QCOMPARE(contents(usage->keptAside()), text); // the saved counts went to the file, not the kept one
        // The file is whole again: the next start keeps nothing aside and says nothing.
        auto next = recorder();
        QVERIFY(next->keptAside().isEmpty());
        QCOMPARE(next->uses(FeatureID::search), searchUses);
    }

    // Reset forgets the counts and the file; the pending save never runs, and a write
    // already handed to the writer cannot bring the file back.
    void resetWinsOverAWriteOnItsWay()
    {
        auto usage = recorder();
        // This puts a real file in place first, so that the first reset has something to delete.
        usage->record(FeatureID::share);
        usage->save(true);
        QVERIFY(QFile::exists(path()));
        // Whether the writer or the reset comes first depends on thread timing. One round could
        // succeed by luck, so the race is run fifty times.
        for (int round = 0; round < 50; ++round) {
            usage->record(FeatureID::share);
            usage->save(false); // on its way
            usage->reset();
            // The check must come after the writer has finished; a late write that brought the
            // file back would otherwise go unnoticed.
            usage->waitForWrites();
            QVERIFY2(!QFile::exists(path()), qPrintable(u"round %1"_s.arg(round)));
        }
        // The other case: nothing has been handed to the writer and the save is still waiting for
        // its 3 seconds. Moving the clock by the full delay shows that reset dropped it.
        usage->record(FeatureID::share);
        usage->reset();
        advance(3000, *usage); // the delayed save was cancelled
        QVERIFY(!QFile::exists(path()));
        QCOMPARE(usage->triedCount(), 0);
        usage->save(true); // quitting with nothing counted writes nothing
        QVERIFY(!QFile::exists(path()));
    }
};

QTEST_GUILESS_MAIN(TestUsageRecorder)
#include "tst_usagerecorder.moc"
