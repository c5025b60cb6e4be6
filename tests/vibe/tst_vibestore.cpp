// The vibe store service: its file, decisions, balance and month, the facts it sends,
// and whole look-ups against the stand-in, each charged exactly once.
#include "pendingvibes.h"
#include "vibefixture.h"
#include "vibejournal.h"
#include "vibesettingsstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Failure = LlmModule::Failure;
using ErrorKind = VibeStore::LookupError::Kind;

namespace {

QList<TagDefinition> vibes()
{
    QList<TagDefinition> list;
    for (const char *name : {"Dreamy", "Late Night", "Upbeat", "Dark", "Warm", "Chill", "Brooding", "Euphoric"})
        list.append({QLatin1String(name), QStringLiteral("Vibe"), QStringLiteral("means it"), false, std::nullopt});
    return list;
}

QStringList vibeNames()
{
    QStringList names;
    for (const TagDefinition &vibe : vibes())
        names.append(vibe.name);
    return names;
}

Track song(const QString &id, const QString &title, const QString &artist = QStringLiteral("Band"))
{
    Track track;
    track.id = id;
    track.title = title;
    track.artist = artist;
    track.album = QStringLiteral("Record");
    track.genre = QStringLiteral("Pop");
    track.year = 2001;
    track.duration = 200;
    return track;
}

// A song the stand-in says it knows (and one it knows only by the artist) without web.
Track songKnowing(VibeKnows wanted, int from = 0)
{
    for (int i = from;; ++i) {
        const Track track = song(QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')).toUpper(),
                                 QStringLiteral("Song %1").arg(i));
        const QJsonObject answer = LlmModule::decide(track.title, track.artist, vibeNames(), false).answer;
        if (vibeKnowsFromRaw(answer.value(QStringLiteral("knows")).toString()) == wanted
            && (wanted != VibeKnows::song || !answer.value(QStringLiteral("vibes")).toArray().isEmpty()))
            return track;
    }
}

VibeLookupSettings settings()
{
    VibeLookupSettings s;
    s.minimumConfidence = VibeConfidence::low;
    s.suggestionsPerSong = 5;
    return s;
}

VibeStore::Result lookUp(VibeFixture &f, const Track &track, VibeLookupSettings s = settings(), qint64 searches = 0,
                         bool record = true)
{
    return f.run(f.store->lookUp(track, VibeStore::facts(track, {}, s), vibes(), s, std::nullopt, searches, {}, record));
}

std::optional<ErrorKind> failure(VibeFixture &f, const Track &track, VibeLookupSettings s = settings())
{
    try {
        lookUp(f, track, std::move(s));
    } catch (const VibeStore::LookupError &error) {
        return error.kind();
    }
    return std::nullopt;
}

double servedCost(const LlmModule &llm)
{
    double cost = 0;
    for (const LlmModule::Served &served : llm.served())
        cost += VibeUsage::cost(VibeUsage::fromApiUsage(served.usage), false, *vibeModelFromRaw(served.model));
    return cost;
}

// The store's folder as a crash would leave it at this moment: a copy of its files, while
// the store (whose destructor saves) lives on. Returns the copy's store file.
QString crashCopy(const QString &storeFile, const QTemporaryDir &into)
{
    const QDir from = QFileInfo(storeFile).dir();
    for (const QString &name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), into.filePath(name));
    return into.filePath(QFileInfo(storeFile).fileName());
}

VibeLookupStore loaded(const QString &path, Clock *clock)
{
    VibeStore store(clock, nullptr);
    store.setFilePath(path);
    store.load();
    return store.data();
}

SuggestionStatus statusOf(const VibeLookupStore &data, const QString &song, const QString &vibe)
{
    for (const VibeSuggestion &s : data.songs.value(song).suggestions)
        if (s.name == vibe)
            return s.status;
    return SuggestionStatus::pending;
}

// ---- A crash right after a burst of decisions: a child process of this program makes
// them through a store on the real clock, says when they are shown taken, and is killed.

constexpr const char *decideThenWaitArg = "--decide-then-wait";

// Writes a store of `songs` songs with four pending suggestions each.
void writePendingStore(const QString &path, int songs)
{
    VirtualClock clock(QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC));
    VibeStore store(&clock, nullptr);
    store.setFilePath(path);
    store.setData(withPendingSuggestions(store.data(), songs));
    store.save();
}

// The child: accepts every pending suggestion as Accept All does, says how many, then
// lives on (its batched save on the real clock) until it is killed.
int decideThenWait(const QString &path)
{
    SystemClock clock;
    VibeStore store(&clock, nullptr);
    store.setFilePath(path);
    store.load();
    const auto songs = store.data().songs;
    qint64 decided = 0;
    for (auto song = songs.cbegin(); song != songs.cend(); ++song) {
        for (const VibeSuggestion &suggestion : song->suggestions) {
            store.decide(suggestion.name, song.key(), SuggestionStatus::accepted);
            ++decided;
        }
    }
    QTextStream(stdout) << "decided " << decided << Qt::endl;
    return QCoreApplication::exec();
}

struct KillRound
{
    qint64 decided = -1; // as the child reported; -1: it never said
    qint64 found = -1;   // accepted in the store read after the kill
    bool whole = false;  // the file read as a store
};

// One round: a store of `songs` x 4 pending suggestions, the child accepts them all and is
// killed `afterMs` after it says so; a fresh store then reads what is left.
KillRound killRound(const QString &folder, int songs, int afterMs)
{
    const QString path = folder + QStringLiteral("/Tavorin/vibe-suggestions.json");
    QDir(folder + QStringLiteral("/Tavorin")).removeRecursively();
    writePendingStore(path, songs);
    KillRound round;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(decideThenWaitArg), path});
    if (!child.waitForStarted(10'000))
        return round;
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains('\n') && waited.elapsed() < 30'000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        said += child.readAllStandardOutput();
    }
    if (said.startsWith("decided "))
        round.decided = said.mid(8).trimmed().toLongLong();
    QThread::msleep(afterMs);
    child.kill();
    child.waitForFinished(10'000);
    VirtualClock clock(QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC));
    VibeStore again(&clock, nullptr);
    again.setFilePath(path);
    again.load();
    round.whole = again.keptAside().isEmpty();
    round.found = acceptedIn(again.data());
    return round;
}

// The kill rounds run by hand: `tst_vibestore --kill-rounds N` kills N children at
// random moments 0...1,500 ms after a burst of 1,000 accepts and prints what was lost.
int killRounds(int rounds)
{
    QTemporaryDir folder;
    QTextStream out(stdout);
    int lossy = 0;
    qint64 lost = 0;
    for (int i = 0; i < rounds; ++i) {
        const int afterMs = int(QRandomGenerator::global()->bounded(1501));
        const KillRound round = killRound(folder.path(), 250, afterMs);
        const qint64 missing = round.decided - round.found;
        lossy += missing != 0 || !round.whole ? 1 : 0;
        lost += missing;
        out << "round " << i + 1 << ": killed " << afterMs << " ms after " << round.decided << " accepts; found "
            << round.found << (round.whole ? "" : " (file not whole)") << Qt::endl;
    }
    out << rounds << " rounds, " << lossy << " lost decisions (" << lost << " in all)" << Qt::endl;
    return lossy == 0 ? 0 : 1;
}

} // namespace

class TestVibeStore : public QObject
{
    Q_OBJECT

private slots:
    void init() { requireKeyring(); }

    void recordedLookUpIsChargedOnce()
    {
        VibeFixture f;
        f.storeKey();
        VibeLookupSettings s = settings();
        f.store->setBalance(5.0);
        const Track known = songKnowing(VibeKnows::song);
        const VibeStore::Result result = lookUp(f, known, s);
        QCOMPARE(result.outcome.kind, VibeStore::Outcome::Kind::suggested);
        QVERIFY(!result.outcome.suggestions.isEmpty());
        QCOMPARE(result.record.facts, (QStringList{QStringLiteral("genre"), QStringLiteral("year")}));
        QCOMPARE(result.record.model, QStringLiteral("claude-haiku-5-5"));
        const double cost = servedCost(*f.llm);
        QVERIFY(cost > 0);
        QCOMPARE(result.record.cost, cost);
        QCOMPARE(f.store->data().month.cost, cost);
        QCOMPARE(*f.store->data().spentSinceBalance, cost);
        QCOMPARE(f.store->data().month.songsOwn, 1);
        QCOMPARE(f.store->data().pendingSuggestions(known.id), result.outcome.suggestions);
        // Saved: a fresh store reads the same data.
        VibeStore again(&f.clock, f.api.get());
        again.setFilePath(f.store->filePath());
        again.load();
        QCOMPARE(again.data(), f.store->data());
    }

    void unknownSongIsRecordedAndCharged()
    {
        VibeFixture f;
        f.storeKey();
        const Track artistOnly = songKnowing(VibeKnows::artistOnly);
        const VibeStore::Result result = lookUp(f, artistOnly);
        QCOMPARE(result.outcome, VibeStore::Outcome::unknown(VibeKnows::artistOnly));
        QVERIFY(f.store->data().hasLookups(artistOnly.id));
        QCOMPARE(f.store->data().month.cost, servedCost(*f.llm));
    }

    void searchesAddTheToolAndTheEstimate()
    {
        VibeFixture f;
        f.storeKey();
        VibeLookupSettings s = settings();
        s.monthlyCap = 0.0205;
        const Track track = songKnowing(VibeKnows::artistOnly);
        // 2 searches: 0.02 + 0.0004 fits under 0.0205; 3 would not.
        lookUp(f, track, s, 2);
        const QJsonObject sent = QJsonDocument::fromJson(f.llm->requests().last().body).object();
        QCOMPARE(sent.value(QStringLiteral("tools")).toArray().first().toObject().value(QStringLiteral("max_uses")).toInt(), 2);
        VibeStore fresh(&f.clock, f.api.get());
        try {
            f.run(fresh.lookUp(track, {}, vibes(), s, std::nullopt, 3, {}));
            QFAIL("passed the cap");
        } catch (const VibeStore::LookupError &error) {
            QCOMPARE(error.kind(), ErrorKind::capReached);
        }
    }

    // A refused call says whether the month has reached its cap or the next look-up would
    // pass it, and then how much is left: an amount under the cap is never rounded up to
    // read as the cap itself.
    void capIsCheckedBeforeSending_data()
    {
        QTest::addColumn<double>("spent");
        QTest::addColumn<VibeModel>("model");
        QTest::addColumn<qint64>("searches");
        QTest::addColumn<QString>("said"); // empty: sent
        const QString raise = QStringLiteral(" Raise it in Settings \u203A Vibe Lookup.");
        QTest::newRow("haiku at 0.9958") << 0.9958 << VibeModel::haiku << qint64(0) << QString();
        QTest::newRow("sonnet to exactly 1.00") << 0.9958 << VibeModel::sonnet << qint64(0) << QString();
        QTest::newRow("sonnet at 0.9959") << 0.9959 << VibeModel::sonnet << qint64(0)
                                          << QString(QStringLiteral("The next look-up would pass the monthly cap: $0.0041 of "
                                                                    "$1.00 left.") + raise);
        QTest::newRow("a web search at 0.99") << 0.99 << VibeModel::haiku << qint64(1)
                                              << QString(QStringLiteral("The next look-up would pass the monthly cap: $0.01 of "
                                                                        "$1.00 left.") + raise);
        QTest::newRow("at the cap") << 1.0 << VibeModel::haiku << qint64(0)
                                    << QString(QStringLiteral("Monthly cap reached ($1.00 of $1.00).") + raise);
        QTest::newRow("past the cap") << 1.25 << VibeModel::haiku << qint64(0)
                                      << QString(QStringLiteral("Monthly cap reached ($1.25 of $1.00).") + raise);
    }
    void capIsCheckedBeforeSending()
    {
        QFETCH(double, spent);
        QFETCH(VibeModel, model);
        QFETCH(qint64, searches);
        QFETCH(QString, said);
        VibeFixture f;
        f.storeKey();
        VibeLookupStore data = f.store->data();
        data.month.cost = spent;
        f.store->setData(data);
        VibeLookupSettings s = settings();
        s.monthlyCap = 1.0;
        s.model = model;
        std::optional<VibeStore::LookupError> refused;
        try {
            lookUp(f, songKnowing(VibeKnows::song), s, searches);
        } catch (const VibeStore::LookupError &e) {
            refused = e;
        }
        QCOMPARE(refused.has_value(), !said.isEmpty());
        QCOMPARE(f.llm->requests().isEmpty(), !said.isEmpty());
        if (refused) {
            QCOMPARE(refused->kind(), ErrorKind::capReached);
            QCOMPARE(refused->description(), said);
            QVERIFY(!QFile::exists(f.store->filePath()));
        }
    }

    void unusableAnswersAreChargedWithoutRecord_data()
    {
        QTest::addColumn<Failure>("reply");
        QTest::addColumn<ErrorKind>("error");
        QTest::addColumn<bool>("charged");
        QTest::addColumn<bool>("saved");
        QTest::newRow("refusal") << Failure::refusal << ErrorKind::refusal << true << true;
        QTest::newRow("cut off") << Failure::truncated << ErrorKind::truncated << true << true;
        QTest::newRow("no answer text") << Failure::noAnswer << ErrorKind::badAnswer << true << true;
        QTest::newRow("JSON but not an object") << Failure::notObject << ErrorKind::badAnswer << false << true;
        QTest::newRow("not JSON at all") << Failure::notJson << ErrorKind::badAnswer << false << false;
        QTest::newRow("network") << Failure::dropConnection << ErrorKind::call << false << false;
        QTest::newRow("refused key") << Failure::invalidKey << ErrorKind::call << false << false;
    }
    void unusableAnswersAreChargedWithoutRecord()
    {
        QFETCH(Failure, reply);
        QFETCH(ErrorKind, error);
        QFETCH(bool, charged);
        QFETCH(bool, saved);
        VibeFixture f;
        f.storeKey();
        f.llm->setFailure(reply, 3);
        const Track track = songKnowing(VibeKnows::song);
        QCOMPARE(failure(f, track), error);
        QVERIFY(!f.store->data().hasLookups(track.id));
        QCOMPARE(f.store->data().month.cost > 0, charged);
        if (charged)
            QCOMPARE(f.store->data().month.cost, servedCost(*f.llm));
        QCOMPARE(QFile::exists(f.store->filePath()), saved);
    }

    void pilotCallsAreOnlyCharged()
    {
        VibeFixture f;
        f.storeKey();
        const Track track = songKnowing(VibeKnows::song);
        const VibeStore::Result result = lookUp(f, track, settings(), 0, false);
        QVERIFY(!f.store->data().songs.contains(track.id));
        QCOMPARE(f.store->data().month.songsOwn, 0);
        QCOMPARE(f.store->data().month.cost, result.record.cost);
        QVERIFY(QFile::exists(f.store->filePath()));
    }

    void unreadableFileIsKeptAside()
    {
        VibeFixture f;
        QDir().mkpath(QFileInfo(f.store->filePath()).absolutePath());
        QFile file(f.store->filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"songs":{},"month":{"month":"2026-06","cost":1.75}})"); // an older layout
        file.close();
        // Decisions not yet in it go aside with it.
        QFile journal(VibeJournal::pathBeside(f.store->filePath()));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("{\"at\":\"2026-06-15T12:00:00Z\",\"song\":\"A\",\"status\":\"accepted\",\"vibe\":\"Dreamy\"}\n");
        journal.close();
        f.store->load();
        QCOMPARE(f.store->data(), VibeLookupStore::make(f.clock.now()));
        QVERIFY(!f.store->keptAside().isEmpty());
        QVERIFY(!QFile::exists(VibeJournal::pathBeside(f.store->filePath())));
        QVERIFY(QFile::exists(f.store->keptAside().chopped(5) + QStringLiteral(".journal")));
        QFile aside(f.store->keptAside());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QVERIFY(aside.readAll().contains("1.75"));
        f.store->setBalance(3.0); // saves a new file beside the kept one
        QVERIFY(QFile::exists(f.store->filePath()));
        QVERIFY(QFile::exists(f.store->keptAside()));
    }

    void loadRollsTheMonthAndKeepsTheBalance()
    {
        VibeFixture f;
        f.store->setBalance(5.0);
        VibeLookupStore data = f.store->data();
        data.month.cost = 1.0;
        data.month.month = QStringLiteral("2026-05");
        f.store->setData(data);
        f.store->save();
        VibeStore again(&f.clock, f.api.get());
        again.setFilePath(f.store->filePath());
        again.load();
        QCOMPARE(again.data().month, VibeMonth::make(QStringLiteral("2026-06")));
        QCOMPARE(again.data().balance, 5.0);
    }

    void decisionsSaveOnlyChanges()
    {
        VibeFixture f;
        VibeLookupStore data = f.store->data();
        data.songs[QStringLiteral("A")].suggestions.append(
            {QStringLiteral("Late Night"), VibeConfidence::high, QStringLiteral("r"), SuggestionStatus::pending,
             std::nullopt, QStringLiteral("claude-haiku-5-5")});
        f.store->setData(data);
        QSignalSpy changed(f.store.get(), &VibeStore::dataChanged);
        f.store->decide(QStringLiteral("Dreamy"), QStringLiteral("A"), SuggestionStatus::accepted);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(f.store->filePath()));
        f.store->decide(QStringLiteral("late-night"), QStringLiteral("A"), SuggestionStatus::rejected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.store->data().songs.value(QStringLiteral("A")).suggestions.first().decidedAt, f.clock.now());
        // Saved once the delay has passed.
        QVERIFY(f.store->savePending());
        f.clock.advance(VibeStore::saveDelayMs - 1);
        f.store->waitForWrites();
        QVERIFY(!QFile::exists(f.store->filePath()));
        f.clock.advance(1);
        f.store->waitForWrites();
        QVERIFY(!f.store->savePending());
        VibeStore again(&f.clock, f.api.get());
        again.setFilePath(f.store->filePath());
        again.load();
        QCOMPARE(again.data(), f.store->data());
    }

    // A burst of decisions is one save; none is lost when the store goes or the app quits
    // right after one, and a save written meanwhile takes the waiting decisions along.
    void decisionsSavedTogether_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("the delay passes") << "delay";
        QTest::newRow("the store goes at once") << "destroyed";
        QTest::newRow("a flush when quitting") << "flush";
        QTest::newRow("another save meanwhile") << "save";
    }
    void decisionsSavedTogether()
    {
        QFETCH(QString, end);
        VibeFixture f;
        VibeLookupStore data = f.store->data();
        const QStringList songs{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (const QString &id : songs) {
            for (const char *vibe : {"Dreamy", "Dark"})
                data.songs[id].suggestions.append({QString::fromLatin1(vibe), VibeConfidence::high, QStringLiteral("r"),
                                                   SuggestionStatus::pending, std::nullopt,
                                                   QStringLiteral("claude-haiku-5-5")});
        }
        f.store->setData(data);
        f.store->save();
        const QString path = f.store->filePath();
        for (const QString &id : songs) {
            f.store->decide(QStringLiteral("Dreamy"), id, SuggestionStatus::accepted);
            f.store->decide(QStringLiteral("Dark"), id, SuggestionStatus::rejected);
        }
        const VibeLookupStore decided = f.store->data();
        QCOMPARE(decided.pendingCount(), 0);
        if (end == u"delay") {
            f.clock.advance(VibeStore::saveDelayMs);
            f.store->waitForWrites();
        } else if (end == u"destroyed") {
            f.store.reset();
        } else if (end == u"flush") {
            f.store->flushSave();
        } else {
            f.store->setBalance(3.0);
        }
        if (f.store)
            QVERIFY(!f.store->savePending());
        VibeStore again(&f.clock, f.api.get());
        again.setFilePath(path);
        again.load();
        QCOMPARE(again.data().songs, decided.songs);
    }

    // A journal that leads to a pipe is refused at once, never waited on: the decision is
    // made all the same, the log says what was found, and the store's next save holds it.
    void aJournalThatIsAPipeIsNotWaitedOn()
    {
        VibeFixture f;
        VibeLookupStore data = f.store->data();
        data.songs[QStringLiteral("A")].suggestions.append({QStringLiteral("Dreamy"), VibeConfidence::high,
                                                            QStringLiteral("r"), SuggestionStatus::pending,
                                                            std::nullopt, QStringLiteral("claude-haiku-5-5")});
        f.store->setData(data);
        f.store->save();
        QTemporaryDir elsewhere;
        const QByteArray pipe = QFile::encodeName(elsewhere.filePath(QStringLiteral("pipe")));
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        QVERIFY(QFile::link(QFile::decodeName(pipe), VibeJournal::pathBeside(f.store->filePath())));

        // A reader opened on the pipe after far too long lets a write that waits go on, so
        // the test fails instead of hanging (and a write to the pipe then is not fatal).
        const auto oldPipeSignal = std::signal(SIGPIPE, SIG_IGN);
        std::atomic<bool> done{false};
        std::atomic<bool> waited{false};
        std::thread release([&] {
            for (int i = 0; i < 400 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            while (!done) {
                waited = true;
                const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (reader >= 0)
                    ::close(reader);
            }
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be opened: Is a pipe, not a file")));
        f.store->decide(QStringLiteral("Dreamy"), QStringLiteral("A"), SuggestionStatus::accepted);
        done = true;
        release.join();
        std::signal(SIGPIPE, oldPipeSignal);
        QVERIFY2(!waited, "the decision waited on the pipe");
        QCOMPARE(statusOf(f.store->data(), QStringLiteral("A"), QStringLiteral("Dreamy")), SuggestionStatus::accepted);
        f.store->flushSave();
        f.store->waitForWrites();
        QCOMPARE(statusOf(loaded(f.store->filePath(), &f.clock), QStringLiteral("A"), QStringLiteral("Dreamy")),
                 SuggestionStatus::accepted);
    }

    // The decisions journalled beside the file are replayed after a crash, whatever the
    // moment: before the batched save, with the last line cut short, after a save that
    // did not get to drop its lines, and with a decision made while a save was written.
    void journalReplaysAfterACrash_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("before the save") << "before";
        QTest::newRow("the last line cut short") << "torn";
        QTest::newRow("saved, its lines not dropped") << "undropped";
        QTest::newRow("decided while a save was written") << "during";
    }
    void journalReplaysAfterACrash()
    {
        QFETCH(QString, moment);
        VibeFixture f;
        const QString a = QStringLiteral("A");
        const QString b = QStringLiteral("B");
        VibeLookupStore data = f.store->data();
        for (const QString &id : {a, b})
            for (const char *vibe : {"Dreamy", "Dark"})
                data.songs[id].suggestions.append({QString::fromLatin1(vibe), VibeConfidence::high, QStringLiteral("r"),
                                                   SuggestionStatus::pending, std::nullopt,
                                                   QStringLiteral("claude-haiku-5-5")});
        f.store->setData(data);
        f.store->save();
        const QString journal = VibeJournal::pathBeside(f.store->filePath());
        QVERIFY(!QFile::exists(journal));

        // Decided twice over: the later decision is the one that counts.
        const QDateTime decidedAt = f.clock.now();
        f.store->decide(QStringLiteral("Dreamy"), a, SuggestionStatus::accepted);
        f.store->decide(QStringLiteral("Dreamy"), a, SuggestionStatus::rejected);
        f.store->decide(QStringLiteral("Dark"), b, SuggestionStatus::accepted);
        QTemporaryDir crashed;
        QString path;
        if (moment == u"before") {
            path = crashCopy(f.store->filePath(), crashed);
        } else if (moment == u"torn") {
            path = crashCopy(f.store->filePath(), crashed);
            QFile torn(crashed.filePath(QLatin1String(VibeJournal::fileName)));
            QVERIFY(torn.open(QIODevice::Append));
            torn.write("{\"at\":\"2026-06-15T12:00:00Z\",\"song\":\"B\",\"status\":\"rej");
        } else if (moment == u"undropped") {
            QTemporaryDir before;
            crashCopy(f.store->filePath(), before);
            f.store->flushSave();
            QVERIFY(!QFile::exists(journal)); // the save dropped the lines it holds
            path = crashCopy(f.store->filePath(), crashed);
            QFile::copy(before.filePath(QLatin1String(VibeJournal::fileName)),
                        crashed.filePath(QLatin1String(VibeJournal::fileName)));
        } else {
            f.clock.advance(VibeStore::saveDelayMs); // the save goes to the writer's thread
            f.store->decide(QStringLiteral("Dark"), a, SuggestionStatus::skipped);
            f.store->waitForWrites();
            QVERIFY(QFile::exists(journal)); // the line after the save's data stays
            path = crashCopy(f.store->filePath(), crashed);
        }

        VibeStore again(&f.clock, nullptr);
        again.setFilePath(path);
        if (moment == u"torn")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cut short")));
        again.load();
        QCOMPARE(statusOf(again.data(), a, QStringLiteral("Dreamy")), SuggestionStatus::rejected);
        QCOMPARE(statusOf(again.data(), b, QStringLiteral("Dark")), SuggestionStatus::accepted);
        QCOMPARE(statusOf(again.data(), b, QStringLiteral("Dreamy")), SuggestionStatus::pending);
        QCOMPARE(statusOf(again.data(), a, QStringLiteral("Dark")),
                 moment == u"during" ? SuggestionStatus::skipped : SuggestionStatus::pending);
        QCOMPARE(again.data().songs.value(a).suggestions.first().decidedAt, std::optional<QDateTime>(decidedAt));
        // Taken into the file at once and the journal emptied; the file alone now says it.
        QVERIFY(!QFile::exists(VibeJournal::pathBeside(path)));
        QCOMPARE(loaded(path, &f.clock).songs, again.data().songs);
        // A decision after a cut-short line starts a line of its own.
        again.decide(QStringLiteral("Dreamy"), b, SuggestionStatus::accepted);
        QTemporaryDir later;
        QCOMPARE(statusOf(loaded(crashCopy(path, later), &f.clock), b, QStringLiteral("Dreamy")),
                 SuggestionStatus::accepted);
    }

    // Every decision the window shows taken outlives a crash of the app, at any moment of
    // the batched save that follows a burst: a child process accepts 1,000 suggestions and
    // is killed.
    void decisionsOutliveAKill_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::newRow("killed at once") << 0;
        QTest::newRow("killed while the save waits") << 300;
        QTest::newRow("killed about when the save runs") << 520;
        QTest::newRow("killed after the save") << 900;
    }
    void decisionsOutliveAKill()
    {
        QFETCH(int, afterMs);
        QTemporaryDir folder;
        const KillRound round = killRound(folder.path(), 250, afterMs);
        QCOMPARE(round.decided, 1000);
        QVERIFY(round.whole);
        QCOMPARE(round.found, round.decided);
    }

    void factsFollowTheSettings()
    {
        Track track = song(QStringLiteral("A"), QStringLiteral("Song"));
        track.genre.clear();
        VibeCrowdFacts crowd;
        crowd.appleGenre = QStringLiteral("Rock");
        crowd.listeners = 10;
        crowd.songTags = QHash<QString, qint64>{{QStringLiteral("rock"), 5}, {QStringLiteral("pop"), 5},
                                                 {QStringLiteral("indie"), 9}};
        VibeLookupSettings s;
        s.sendArtistTags = false;
        const VibeSongFacts facts = VibeStore::facts(track, crowd, s);
        QCOMPARE(facts.genre, std::nullopt);
        QCOMPARE(facts.year, 2001);
        QCOMPARE(facts.appleGenre, QStringLiteral("Rock"));
        QCOMPARE(facts.songTags, (QStringList{QStringLiteral("indie"), QStringLiteral("pop"), QStringLiteral("rock")}));
        QCOMPARE(facts.listeners, 10);
        s.sendGenreAndYear = s.sendSongTags = s.sendPlayCounts = false;
        const VibeSongFacts bare = VibeStore::facts(track, crowd, s);
        QCOMPARE(bare, (VibeSongFacts{QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Record"), {}, 200.0,
                                      {}, {}, {}, {}, {}, {}}));
        QHash<QString, qint64> twelve;
        for (int i = 0; i < 12; ++i)
            twelve.insert(QStringLiteral("t%1").arg(i), i);
        QCOMPARE(VibeStore::topTags(twelve)->size(), 10);
        QCOMPARE(VibeStore::topTags(QHash<QString, qint64>()), std::nullopt);
    }

    void settingsStoreWritesOnlyChanges()
    {
        QTemporaryDir home;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
        VibeSettingsStore &store = VibeSettingsStore::shared();
        store.reload();
        QCOMPARE(store.value(), VibeLookupSettings());
        QSignalSpy changed(&store, &VibeSettingsStore::valueChanged);
        store.setValue(VibeLookupSettings());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QSettings().contains(QLatin1String(VibeSettingsStore::settingsKey)));
        VibeLookupSettings on;
        on.lookUpWhilePlaying = true;
        store.setValue(on);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(VibeLookupSettings::fromJson(QSettings().value(QLatin1String(VibeSettingsStore::settingsKey)).toByteArray()),
                 on);
        QSettings().setValue(QLatin1String(VibeSettingsStore::settingsKey), QByteArray("[broken"));
        store.reload();
        QCOMPARE(store.value(), VibeLookupSettings());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], decideThenWaitArg) == 0)
        return decideThenWait(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--kill-rounds") == 0)
        return killRounds(QByteArray(argv[2]).toInt());
    TestVibeStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_vibestore.moc"
