/*
 * Exercises the AppleScript runner: the order and thread of scripts, reply conversion, errors and
 * their log lines, host changes, and the ways a program can end. A test queues answers on a host,
 * sends sources through the shared runner, and takes the outcome with awaitTask() or by letting
 * the event loop run, while the host notes from the worker what happened. The runner is one object
 * for the whole program, so init() gives it a fresh host and cleanup() takes that away. Shutting
 * it down can't be undone, which fixes the place of the last test. One test starts this program
 * again as a child, because what it checks happens while the application object is destroyed.
 */
#include "applescriptrunner.h"
#include "awaittask.h"
#include "logcapture.h"
#include "standinfixture.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <deque>

namespace {

// A host that answers each script with the next scripted result and records what ran
// where. Used for the runner's own rules: error information the player stand-in never
// produces (no message), and the order of slow scripts.
class ScriptedHost : public ScriptHost
{
public:
    struct Answer
    {
        // Holds either a reply or an error made by failure().
        ScriptResult result;
        // Time the worker is held before the answer is returned; 0 means no sleep.
        unsigned long sleepMs = 0;
    };

    // Answers go out first in, first out, whatever the script says, so push them in the order the
    // scripts are expected to run.
    void push(ScriptResult result, unsigned long sleepMs = 0)
    {
        QMutexLocker lock(&m_mutex);
        m_answers.push_back({std::move(result), sleepMs});
    }

    ScriptResult runScript(const QString &source) override
    {
        // With no answer queued the script still succeeds, with a default-made descriptor.
        Answer answer{AppleEventDescriptor(), 0};
        {
            // This lock ends before the sleep. Held longer, it would block events() on the test's
            // thread, which tests poll to learn that a slow script has started.
            QMutexLocker lock(&m_mutex);
            m_events.append(QStringLiteral("start ") + source);
            m_threads.append(QThread::currentThread());
            if (!m_answers.empty()) {
                answer = std::move(m_answers.front());
                m_answers.pop_front();
            }
        }
        if (answer.sleepMs)
            QThread::msleep(answer.sleepMs); // a slow player, not a measurement
        QMutexLocker lock(&m_mutex);
        // Written after the sleep, so two scripts running at once would show as two starts in a
        // row.
        m_events.append(QStringLiteral("end ") + source);
        return answer.result;
    }

    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    // One entry per script, in the order they started, so the indexes match the "start" entries of
    // events().
    QList<QThread *> threads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

private:
    // Guards the three containers below, which the worker changes while the test's thread reads or
    // fills them.
    mutable QMutex m_mutex;
    std::deque<Answer> m_answers;
    QStringList m_events;
    QList<QThread *> m_threads;
};

// What became of a host: whether a script was running on it when it went, and on which
// thread it went.
struct HostLife
{
    // Released once per script begun, so a test can wait until the worker is really inside the
    // host.
    QSemaphore started;
    // True from the start of a script until it has read the host's reply text.
    std::atomic<bool> inScript{false};
    // Set last by the destructor, so whoever sees it true also finds the two values below filled
    // in.
    std::atomic<bool> gone{false};
    std::atomic<bool> goneDuringScript{false};
    std::atomic<QThread *> goneOn{nullptr};
};

// A slow player whose every script reads the host's own state at its end, and which
// notes in its life what became of it.
class WitnessedHost : public ScriptHost
{
public:
    // The life is shared with the test, which reads it after the host has been destroyed.
    explicit WitnessedHost(std::shared_ptr<HostLife> life) : m_life(std::move(life)) {}
    ~WitnessedHost() override
    {
        m_life->goneDuringScript = m_life->inScript.load();
        m_life->goneOn = QThread::currentThread();
        m_life->gone = true;
    }

    ScriptResult runScript(const QString &source) override
    {
        // Set before the semaphore is released, so a test that got past started finds the script
        // marked as running.
        m_life->inScript = true;
        m_life->started.release();
        // Long enough for the test to call setHost() while this script is still running.
        QThread::msleep(300); // a slow player, not a measurement
        // Reads a member after the sleep on purpose: a host freed too early would be used after
        // its end here, which a memory checker reports. For the source "running" the reply is
        // "answered running".
        const QString reply = m_reply + QStringLiteral(" ") + source;
        m_life->inScript = false;
        return AppleEventDescriptor::text(reply);
    }

private:
    std::shared_ptr<HostLife> m_life;
    QString m_reply = QStringLiteral("answered");
};

// Builds the error side of a ScriptResult, which the runner turns into a thrown AppleScriptError.
ScriptResult failure(int number, const QString &message)
{
    return std::unexpected(ScriptError{number, message});
}

// Runs a script that returns its reply as text, capturing the error thrown, if any.
std::optional<AppleScriptError> errorOf(const QString &source)
{
    // A reply is dropped and gives std::nullopt. An exception of another type is not caught here
    // and reaches the test.
    try {
        awaitTask(AppleScriptRunner::shared().run<QString>(source, stringOrEmpty));
    } catch (const AppleScriptError &error) {
        return error;
    }
    return std::nullopt;
}

// LogCapture compares the whole category name, so this has to equal the runner's; otherwise
// lines() stays empty.
const char *const logCategory = "com.velstrad.Tavorin.AppleScript";

// The test program run with this argument ends with runs pending (see endWithRunsPending).
const char *const endWithRunsPendingArgument = "--end-with-runs-pending";

// Counts the coroutine frames destroyed, and the awaits that came back.
struct Frames
{
    // Each showReply() call accounts for two: its own frame and that of the readReply() it awaits.
    int destroyed = 0;
    // Goes up only after an await has returned normally, so it tells a frame that was destroyed
    // while suspended from one that ran to its end.
    int resumed = 0;
};
// A local of a coroutine: its destructor runs when the body finishes or when the suspended frame
// is destroyed, and counts in both cases.
struct FrameWitness
{
    Frames *frames;
    ~FrameWitness() { ++frames->destroyed; }
};

// Takes the source by value, so the text lives in the coroutine frame; a reference could dangle
// once the caller has moved on. The Frames must outlive the coroutine.
QCoro::Task<QString> readReply(Frames *frames, QString source)
{
    const FrameWitness witness{frames};
    QString reply = co_await AppleScriptRunner::shared().run<QString>(std::move(source), stringOrEmpty);
    ++frames->resumed;
    co_return reply;
}

// The outer of two nested coroutines, so that destroying a waiting caller has to reach through a
// chain and not just a single frame.
QCoro::Task<> showReply(Frames *frames, QString source)
{
    const FrameWitness witness{frames};
    co_await readReply(frames, std::move(source));
    ++frames->resumed;
}

// A program that ends without its event loop while two runs wait: one answered on the
// worker, whose outcome was never delivered, and one still running. Their callers (two
// coroutines each, their tasks dropped) must be destroyed as the application object goes,
// never resumed; the script that ends afterwards finds no caller.
int endWithRunsPending(int argc, char **argv)
{
    // Declared outside the block below, because the witnesses write to it while the application
    // object is being destroyed.
    Frames frames;
    auto host = std::make_shared<ScriptedHost>();
    host->push(AppleEventDescriptor::text("answered"));
    // Must outlast the rest of the block, so that this script is still running when the
    // application object goes.
    host->push(AppleEventDescriptor::text("slow"), 400);
    {
        QCoreApplication app(argc, argv);
        AppleScriptRunner::shared().setHost(host);
        // QCoro tasks start at once, so the script is submitted here although the returned task is
        // dropped; the coroutine then stays suspended with nobody awaiting it.
        showReply(&frames, QStringLiteral("answered"));
        showReply(&frames, QStringLiteral("slow"));
        const QDeadlineTimer deadline(10000);
        // Once "slow" has started, the one worker is done with "answered". The wait sleeps instead
        // of processing events, since the event loop would deliver the first outcome and resume
        // its caller.
        while (!host->events().contains(QStringLiteral("start slow")) && !deadline.hasExpired())
            QThread::msleep(5);
    }
    // Longer than the slow script's 400 ms, so its end falls within the life of the process, when
    // its caller is already gone.
    QThread::msleep(600); // the slow script ends
    // endingWithRunsPendingDestroysTheirCallers() looks for this text in the output, so change
    // both together.
    std::printf("%d frames destroyed, %d resumed\n", frames.destroyed, frames.resumed);
    // Two calls with two frames each make 4; a single resumed await fails the run.
    return frames.destroyed == 4 && frames.resumed == 0 ? 0 : 1;
}

} // namespace

// Lets the descriptor be a column type in the conversions() table.
Q_DECLARE_METATYPE(AppleEventDescriptor)

class TestAppleScriptRunner : public QObject
{
    Q_OBJECT

private:
    // Kept besides the runner's own reference, so a test can still push answers and read events
    // after the runner has dropped the host.
    std::shared_ptr<ScriptedHost> m_host;

private slots:
    void init()
    {
        // Runs before each test function and each data row, so unused answers and old events don't
        // carry over.
        m_host = std::make_shared<ScriptedHost>();
        AppleScriptRunner::shared().setHost(m_host);
    }
    void cleanup() { AppleScriptRunner::shared().setHost(nullptr); }

    void quoted_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain text is wrapped") << "Pop" << "\"Pop\"";
        QTest::newRow("empty text") << "" << "\"\"";
        QTest::newRow("backslash then quote gives six characters")
            << "\\\"" << "\"\\\\\\\"\"";
        QTest::newRow("a quote inside") << "Say \"hi\"" << "\"Say \\\"hi\\\"\"";
        QTest::newRow("line break passes unchanged") << "a\nb" << "\"a\nb\"";
        QTest::newRow("other characters pass") << "Björk – ☆ 'x'" << "\"Björk – ☆ 'x'\"";
    }
    void quoted()
    {
        QFETCH(QString, value);
        QFETCH(QString, literal);
        QCOMPARE(AppleScriptRunner::quoted(value), literal);
    }

    void summary_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("summary");
        const QString joiner = QStringLiteral(" \u23CE ");
        QTest::newRow("one line") << "tell application \"Music\" to play"
                                  << "tell application \"Music\" to play";
        // The three empty lines at the front, one of them ended by CR LF, leave no joiner behind.
        QTest::newRow("blank lines first") << "\n\n\r\nset x to 1\nreturn x"
                                           << "set x to 1" + joiner + "return x";
        // Only the first four lines are kept; e and f are dropped without a mark.
        QTest::newRow("six lines give four") << "a\nb\nc\nd\ne\nf"
                                             << "a" + joiner + "b" + joiner + "c" + joiner + "d";
        // Splits at CR LF, CR, U+2028 and U+2029 into five lines, of which e falls to the limit of
        // four.
        QTest::newRow("every line break kind")
            << "a\r\nb\rc\u2028d\u2029e"
            << "a" + joiner + "b" + joiner + "c" + joiner + "d";
        QTest::newRow("vertical tab, form feed, next line")
            << "a\x0B" "b\x0C" "c\u0085d" << "a" + joiner + "b" + joiner + "c" + joiner + "d";
        QTest::newRow("500 characters give 300") << QString(500, QLatin1Char('x'))
                                                 << QString(300, QLatin1Char('x'));
        // "e" + combining acute is one user-perceived character of two code units.
        const QString accented = QStringLiteral("e\u0301");
        // 400 accented letters are 800 code units, and the 300 kept are 600. A cut at 300 code
        // units would keep only 150 letters.
        QTest::newRow("characters, not code units") << accented.repeated(400) << accented.repeated(300);
        // A line of two spaces isn't empty, so it stays and counts as one of the four.
        QTest::newRow("whitespace line is kept") << "a\n  \nb" << "a" + joiner + "  " + joiner + "b";
    }
    void summary()
    {
        QFETCH(QString, source);
        QFETCH(QString, summary);
        QCOMPARE(AppleScriptRunner::summary(source), summary);
    }

    void conversions_data()
    {
        using D = AppleEventDescriptor;
        // Each row sends one descriptor through all the converters below, so it also fixes the
        // neutral value a converter gives for a type it can't read.
        QTest::addColumn<D>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasDate");
        QTest::addColumn<int>("integer");
        QTest::addColumn<double>("real");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing value") << D::missingValue() << "" << false << 0 << 0.0 << false
                                       << "msng" << true;
        // Differs from missing value only in its code, so isMissingValue() has to look at the code
        // and not just at the kind of descriptor.
        QTest::newRow("other type code is not missing")
            << D::typeCode(fourCharCodeOf("kMdS")) << "" << false << 0 << 0.0 << false << "kMdS" << false;
        // A descriptor without a code gives four NUL characters, not an empty string; the later
        // rows expect the same.
        QTest::newRow("text") << D::text("Pop") << "Pop" << false << 0 << 0.0 << false << QString(4, QChar(0)) << false;
        QTest::newRow("integer") << D::integer(60) << "60" << false << 60 << 60.0 << true
                                 << QString(4, QChar(0)) << false;
        // As an integer 245.9 is rounded to 246, where cutting off the fraction would give 245. A
        // number other than zero reads as true.
        QTest::newRow("real") << D::real(245.9) << "245.9" << false << 246 << 245.9 << true
                              << QString(4, QChar(0)) << false;
        QTest::newRow("boolean") << D::boolean(true) << "true" << false << 1 << 1.0 << true
                                 << QString(4, QChar(0)) << false;
        QTest::newRow("enumerated") << D::enumerated(fourCharCodeOf("kRtC")) << "" << false << 0
                                    << 0.0 << false << "kRtC" << false;
        // Only the date converter finds something here; as text a date is empty.
        QTest::newRow("date") << D::date(QDateTime(QDate(2026, 1, 15), QTime(14, 30, 5), Qt::UTC))
                              << "" << true << 0 << 0.0 << false << QString(4, QChar(0)) << false;
    }
    void conversions()
    {
        QFETCH(AppleEventDescriptor, value);
        QFETCH(QString, text);
        QFETCH(bool, hasDate);
        QFETCH(int, integer);
        QFETCH(double, real);
        QFETCH(bool, boolean);
        QFETCH(QString, code);
        QFETCH(bool, missing);
        QCOMPARE(stringOrEmpty(value), text);
        QCOMPARE(optionalDate(value).has_value(), hasDate);
        QCOMPARE(integerOrZero(value), integer);
        QCOMPARE(realOrZero(value), real);
        QCOMPARE(booleanOrFalse(value), boolean);
        QCOMPARE(fourCharString(value), code);
        QCOMPARE(isMissingValue(value), missing);
    }

    void listItemsReadsPositions()
    {
        using D = AppleEventDescriptor;
        // An empty list and a value that is no list both give no items; a lone text isn't taken as
        // a list of one.
        QVERIFY(listItems(D::list({})).isEmpty());
        QVERIFY(listItems(D::text("not a list")).isEmpty());
        QVERIFY(listItems(D::missingValue()).isEmpty());
        // The missing value keeps its place, so "x" stays at index 2. Leaving it out would shift
        // the items behind it, and callers that read by position would get the wrong ones.
        const QList<D> items{D::integer(1), D::missingValue(), D::text("x")};
        QCOMPARE(listItems(D::list(items)), items);
    }

    void fourCharCodesAsText()
    {
        // The highest byte is the first character: 6B, 4D, 64, 53 read as k, M, d, S.
        QCOMPARE(fourCharString(AppleEventDescriptor::enumerated(0x6B4D6453)), QStringLiteral("kMdS"));
        // Invalid UTF-8 bytes decode to the replacement character.
        QCOMPARE(fourCharString(AppleEventDescriptor::enumerated(0x41FF4243)),
                 QStringLiteral("A\uFFFDBC"));
    }

    void errors_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        // The kind travels as an int, so the enum needs no metatype declaration.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("logged");
        using K = AppleScriptError::Kind;
        QTest::newRow("player error") << -1728 << "Can't get track 9." << int(K::failed)
                                      << "Music returned error -1728: Can't get track 9."
                                      << "-1728: Can't get track 9.";
        QTest::newRow("no number gives 0") << 0 << "Something broke" << int(K::failed)
                                           << "Music returned error 0: Something broke"
                                           << "0: Something broke";
        // An empty message is replaced by "unknown error" in both the description and the log.
        QTest::newRow("no message") << -10006 << "" << int(K::failed)
                                    << "Music returned error -10006: unknown error"
                                    << "-10006: unknown error";
        // This number alone selects the other kind and its fixed description; the player's own
        // message then appears only in the log.
        QTest::newRow("automation refused, whatever the message")
            << -1743 << "Not authorized to send Apple events to Music." << int(K::notAuthorised)
            << "Tavorin isn't allowed to control Music: Music refused its commands. Quit Music and "
               "try again; Tavorin starts it anew in this desktop session."
            << "-1743: Not authorized to send Apple events to Music.";
    }
    void errors()
    {
        QFETCH(int, number);
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFETCH(QString, description);
        QFETCH(QString, logged);
        m_host->push(failure(number, message));
        // Has to exist before the script runs, as the error is logged on the way.
        LogCapture log(logCategory);
        // Three lines, so the log entry shows the script as summary() shortens it: joined by the
        // return sign, with the indent of the middle line kept.
        const auto error = errorOf(QStringLiteral("tell application \"Music\"\n    play\nend tell"));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(error->description(), description);
        QCOMPARE(log.lines(),
                 QStringList{QStringLiteral("critical: AppleScript error ") + logged
                             + QStringLiteral(" \u00B7 script: tell application \"Music\" \u23CE "
                                              "    play \u23CE end tell")});
    }

    void otherDescriptions()
    {
        QCOMPARE(AppleScriptError::unexpectedResult(QStringLiteral("song details")).description(),
                 QStringLiteral("Unexpected reply from Music: song details"));
        QCOMPARE(AppleScriptError::compileFailed().description(),
                 QStringLiteral("Internal error: an AppleScript failed to compile."));
    }

    void conversionErrorPassesUnchanged()
    {
        // Not related to AppleScriptError, so a runner that wrapped or replaced the exception
        // would miss the catch below.
        struct Refused : std::runtime_error
        {
            using std::runtime_error::runtime_error;
        };
        m_host->push(AppleEventDescriptor::integer(3));
        LogCapture log(logCategory);
        bool caught = false;
        try {
            // The script succeeds and the converter throws on the worker; the exception has to
            // reach the awaiting thread with its type and text intact.
            awaitTask(AppleScriptRunner::shared().run<int>(
                QStringLiteral("return 3"), [](const AppleEventDescriptor &) -> int {
                    throw Refused("shape");
                }));
        } catch (const Refused &refused) {
            caught = QString::fromUtf8(refused.what()) == QLatin1String("shape");
        }
        QVERIFY(caught);
        // No script failed, so nothing is logged.
        QVERIFY(log.lines().isEmpty());

        // The runner is unchanged afterwards.
        m_host->push(AppleEventDescriptor::integer(4));
        QCOMPARE(awaitTask(AppleScriptRunner::shared().run<int>(QStringLiteral("return 4"),
                                                                      integerOrZero)),
                 4);
    }

    void noHostFailsClearly()
    {
        // Takes away the host that init() installed.
        AppleScriptRunner::shared().setHost(nullptr);
        LogCapture log(logCategory);
        const auto error = errorOf(QStringLiteral("tell application \"Music\" to play"));
        QVERIFY(error);
        QCOMPARE(error->kind(), AppleScriptError::Kind::failed);
        QCOMPARE(error->code(), -600);
        // Only the start is compared, which leaves the wording of the message free.
        QVERIFY(error->description().startsWith(QStringLiteral("Music returned error -600: ")));
        QCOMPARE(log.lines().size(), 1);
    }

    void scriptsRunInSubmissionOrderOnOneWorker()
    {
        // Slow on purpose: run side by side, the second script would finish first.
        m_host->push(AppleEventDescriptor::text("first"), 150);
        m_host->push(AppleEventDescriptor::text("second"));
        QThread *const gui = QThread::currentThread();
        // Filled on the worker, hence the mutex below; resumedOn is filled only where the callers
        // resume.
        QList<QThread *> conversionThreads;
        QList<QThread *> resumedOn;
        QMutex mutex;
        // The captures live in the lambda object, not in the coroutine frame, so call must outlive
        // both tasks. The source is a parameter and is copied into the frame.
        const auto call = [&](QString source) -> QCoro::Task<QString> {
            const QString reply = co_await AppleScriptRunner::shared().run<QString>(
                source, [&](const AppleEventDescriptor &d) {
                    QMutexLocker lock(&mutex);
                    conversionThreads.append(QThread::currentThread());
                    return stringOrEmpty(d);
                });
            resumedOn.append(QThread::currentThread());
            co_return reply;
        };
        // Both are submitted before either is awaited; the first is slow.
        auto first = call(QStringLiteral("slow"));
        auto second = call(QStringLiteral("quick"));
        // Awaited in reverse, so the order found below can come only from the order of submission.
        QCOMPARE(awaitTask(std::move(second)), QStringLiteral("second"));
        QCOMPARE(awaitTask(std::move(first)), QStringLiteral("first"));
        QCOMPARE(m_host->events(), (QStringList{"start slow", "end slow", "start quick", "end quick"}));

        const QList<QThread *> scriptThreads = m_host->threads();
        QCOMPARE(scriptThreads.size(), 2);
        QCOMPARE(scriptThreads[0], scriptThreads[1]);
        QVERIFY(scriptThreads[0] != gui);
        // Each reply is converted on the thread that ran its script; only the callers resume on
        // the GUI thread.
        QCOMPARE(conversionThreads, scriptThreads);
        QCOMPARE(resumedOn, (QList<QThread *>{gui, gui}));
    }

    void standInErrors()
    {
        StandInFixture f;
        LogCapture log(logCategory);
        const auto syntax = errorOf(QStringLiteral("tell application \"Music\" to return {1,"));
        QVERIFY(syntax);
        QCOMPARE(syntax->kind(), AppleScriptError::Kind::failed);
        QCOMPARE(syntax->code(), -2741);
        QVERIFY(!syntax->message().isEmpty());
        QCOMPARE(syntax->description(), QStringLiteral("Music returned error -2741: ") + syntax->message());

        // No song was added, so the filter matches no track, which is an error and not an empty
        // reply.
        const auto missing = errorOf(QStringLiteral(
            "tell application \"Music\" to return name of (first track of library playlist 1 of "
            "source 1 whose persistent ID is \"0000000000000000\")"));
        QVERIFY(missing);
        QCOMPARE(missing->code(), -1728);

        // Comes after the other two cases, which need a player that accepts commands.
        f.standIn->setAutomationAllowed(false);
        const auto refused = errorOf(QStringLiteral("tell application \"Music\" to play"));
        QVERIFY(refused);
        QCOMPARE(refused->kind(), AppleScriptError::Kind::notAuthorised);

        const QStringList lines = log.lines();
        // One line per failed script, in the order they were sent.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith(QStringLiteral("critical: AppleScript error -2741: ")));
        QVERIFY(lines[0].endsWith(QStringLiteral(" \u00B7 script: tell application \"Music\" to return {1,")));
        QVERIFY(lines[2].startsWith(QStringLiteral("critical: AppleScript error -1743: ")));
    }

    void quotedTextRoundTrips_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("backslash and quote") << "\\\"";
        QTest::newRow("quotes and backslashes") << "say \"hi\" C:\\dir\\";
        QTest::newRow("line break") << "one\ntwo";
        QTest::newRow("accents and symbols") << "Café – ♥ 日本";
    }
    void quotedTextRoundTrips()
    {
        QFETCH(QString, value);
        StandInFixture f;
        const QString back = awaitTask(AppleScriptRunner::shared().run<QString>(
            QStringLiteral("return ") + AppleScriptRunner::quoted(value), stringOrEmpty));
        QCOMPARE(back, value);
    }

    void voidRunIgnoresTheReply()
    {
        m_host->push(AppleEventDescriptor::text("ignored"));
        // There is no converter to call, hence the empty braces.
        awaitTask(AppleScriptRunner::shared().run<void>(QStringLiteral("tell application \"Music\" to play"), {}));
        // One start and one end: the script ran, and only once.
        QCOMPARE(m_host->events().size(), 2);
    }

    // A program ending with runs pending frees their callers without resuming them; under
    // the leak checker, a coroutine left suspended fails the program.
    void endingWithRunsPendingDestroysTheirCallers()
    {
        QProcess child;
        // Puts error output, such as a leak report, into the text shown when the test fails.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same program; main() sees the argument and runs endWithRunsPending() instead
        // of the tests.
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(endWithRunsPendingArgument)});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        // The exit code is checked besides the printed counts, since a leak checker can fail a
        // program whose counts are right.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("4 frames destroyed, 0 resumed"), output.constData());
    }

    // A job at quit, with the event loop ended: its scripts run on the worker, one after
    // the other, after those submitted before it, and the caller has its outcome when it
    // returns. Behind a script that outlasts the deadline the caller is let go at the
    // deadline, and the job runs once the worker is free.
    void aJobBeforeExitRunsAfterWhatWasQueued()
    {
        m_host->push(AppleEventDescriptor::text("earlier"), 150);
        m_host->push(AppleEventDescriptor::text("read"));
        m_host->push(AppleEventDescriptor::text("written"));
        // Submitted here, ahead of the job, but awaited only after the job is done.
        auto earlier = AppleScriptRunner::shared().run<QString>(QStringLiteral("earlier"), stringOrEmpty);
        auto replies = std::make_shared<QStringList>();
        // True means that the job finished within the time given, so the replies can be read right
        // away.
        QVERIFY(AppleScriptRunner::shared().finishBeforeExit(
            [replies](const AppleScriptRunner::ScriptCall &run) {
                replies->append(stringOrEmpty(run(QStringLiteral("read"))));
                replies->append(stringOrEmpty(run(QStringLiteral("write"))));
            },
            std::chrono::seconds(30)));
        QCOMPARE(*replies, (QStringList{QStringLiteral("read"), QStringLiteral("written")}));
        QCOMPARE(m_host->events(), (QStringList{"start earlier", "end earlier", "start read", "end read", "start write",
                                                "end write"}));
        QCOMPARE(awaitTask(std::move(earlier)), QStringLiteral("earlier"));

        // Holds the worker for 3 s, far beyond the job's 100 ms, so the job can't start in time.
        m_host->push(AppleEventDescriptor::text("slow"), 3000);
        auto slow = AppleScriptRunner::shared().run<QString>(QStringLiteral("slow"), stringOrEmpty);
        // Shared with the job, which here runs after finishBeforeExit() has given up on it.
        auto ran = std::make_shared<QSemaphore>();
        QVERIFY(!AppleScriptRunner::shared().finishBeforeExit(
            [ran](const AppleScriptRunner::ScriptCall &) { ran->release(); }, std::chrono::milliseconds(100)));
        // Shows that the call came back at its deadline and didn't wait for the script ahead.
        QVERIFY(!m_host->events().contains(QStringLiteral("end slow")));
        QCOMPARE(awaitTask(std::move(slow)), QStringLiteral("slow"));
        // The job wasn't dropped at the deadline; it runs after the slow script.
        QVERIFY(ran->tryAcquire(1, 30000));
    }

    // A host replaced or removed while a script runs on it: setHost() returns once that
    // script has ended, after which its owner may free the host at once (a borrowed one,
    // as the tests' in-process stand-in), or the host goes with the call, on the caller's
    // thread (an owned one). The script's caller has its reply; a script still queued
    // runs on the host installed when its turn comes.
    void aHostReplacedDuringAScriptIsDoneWithOnReturn_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::addColumn<bool>("replaced"); // else removed
        QTest::newRow("borrowed host removed") << false << false;
        QTest::newRow("borrowed host replaced") << false << true;
        QTest::newRow("owned host removed") << true << false;
        QTest::newRow("owned host replaced") << true << true;
    }
    void aHostReplacedDuringAScriptIsDoneWithOnReturn()
    {
        QFETCH(bool, owned);
        QFETCH(bool, replaced);
        const auto life = std::make_shared<HostLife>();
        std::unique_ptr<WitnessedHost> borrowed;
        if (owned) {
            // The runner gets the only lasting reference, so the host is destroyed when the runner
            // lets go of it.
            AppleScriptRunner::shared().setHost(std::make_shared<WitnessedHost>(life));
        } else {
            borrowed = std::make_unique<WitnessedHost>(life);
            // The deleter does nothing, so the runner can drop its pointer while borrowed stays
            // the owner.
            AppleScriptRunner::shared().setHost(std::shared_ptr<ScriptHost>(borrowed.get(), [](ScriptHost *) {}));
        }
        // Used only in the rows that install m_host below; otherwise it stays queued.
        m_host->push(AppleEventDescriptor::text("the new host's reply"));
        LogCapture log(logCategory);
        QStringList ends;
        const auto call = [&](QString source) -> QCoro::Task<> {
            try {
                const QString reply = co_await AppleScriptRunner::shared().run<QString>(source, stringOrEmpty);
                ends.append(reply);
            } catch (const AppleScriptError &error) {
                ends.append(QString::number(error.code()));
            }
        };
        // The dropped tasks still run; each notes its reply or its error code in ends.
        call(QStringLiteral("running"));
        call(QStringLiteral("queued"));
        // Makes sure that the first script is on the old host, with most of its 300 ms left,
        // before the host is changed.
        QVERIFY(life->started.tryAcquire(1, 30000));

        AppleScriptRunner::shared().setHost(replaced ? std::shared_ptr<ScriptHost>(m_host) : nullptr);
        QVERIFY2(!life->inScript, "setHost() returned while a script still ran on the host it replaced");
        // Does nothing for an owned host, which must already have gone inside setHost().
        borrowed.reset(); // the owner frees it at once
        QVERIFY(life->gone);
        QVERIFY(!life->goneDuringScript);
        QCOMPARE(life->goneOn.load(), QThread::currentThread());

        // Runs the event loop, through which both callers get their outcomes.
        QTRY_COMPARE(ends.size(), 2);
        QCOMPARE(ends[0], QStringLiteral("answered running"));
        if (replaced) {
            QCOMPARE(ends[1], QStringLiteral("the new host's reply"));
            // The new host saw only the queued script; the running one wasn't sent again.
            QCOMPARE(m_host->events(), (QStringList{QStringLiteral("start queued"), QStringLiteral("end queued")}));
            QVERIFY(log.lines().isEmpty());
        } else {
            // With no host left, the queued script fails as in noHostFailsClearly() and is logged
            // once.
            QCOMPARE(ends[1], QStringLiteral("-600"));
            QCOMPARE(log.lines().size(), 1);
        }
    }

    // Quitting waits for the script on the worker and hands every outcome to its caller
    // although the event loop has ended, so that no caller stays suspended at exit: the
    // running script's reply, and "quitting" for one still queued. It ends the runner for
    // this program, so it comes last.
    void quittingHandsEveryCallerItsOutcome()
    {
        m_host->push(AppleEventDescriptor::text("running"), 100);
        QStringList ends;
        const auto call = [&](QString source) -> QCoro::Task<> {
            try {
                const QString reply = co_await AppleScriptRunner::shared().run<QString>(source, stringOrEmpty);
                ends.append(reply);
            } catch (const AppleScriptError &error) {
                ends.append(QString::number(error.code()));
            }
        };
        call(QStringLiteral("running"));
        call(QStringLiteral("queued"));
        // The first script must have started; one still queued at shutdown is cancelled instead of
        // answered.
        QTRY_VERIFY(m_host->events().contains(QStringLiteral("start running")));
        QVERIFY(AppleScriptRunner::shared().shutDown(std::chrono::seconds(5)));
        // Compared with no event loop in between, so the outcomes must have been handed over
        // before shutDown() returned.
        QCOMPARE(ends, (QStringList{QStringLiteral("running"), QStringLiteral("-128")})); // -128: cancelled
        QCOMPARE(AppleScriptRunner::shared().inFlight(), 0);
        // A job given after that is refused at once.
        QVERIFY(!AppleScriptRunner::shared().finishBeforeExit([](const AppleScriptRunner::ScriptCall &) {},
                                                              std::chrono::seconds(5)));
    }
};

int main(int argc, char **argv)
{
    // Checked before the application object is made, because endWithRunsPending() makes its own
    // and a program may have only one at a time.
    if (argc == 2 && qstrcmp(argv[1], endWithRunsPendingArgument) == 0)
        return endWithRunsPending(argc, argv);
    QCoreApplication app(argc, argv);
    TestAppleScriptRunner test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_applescriptrunner.moc"
