#pragma once

#include "appleeventdescriptor.h"
#include "error.h"
#include "scripthost.h"

#include <QAbstractEventDispatcher>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <coroutine>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(appleScriptLog) // "com.velstrad.Tavorin.AppleScript"

// The error of every player script. Callers show description(); the four texts are
// what the user sees.
class AppleScriptError : public Error
{
public:
    enum class Kind { failed, unexpectedResult, notAuthorised, compileFailed };

    [[nodiscard]] static AppleScriptError failed(int code, const QString &message);
    [[nodiscard]] static AppleScriptError unexpectedResult(const QString &detail);
    [[nodiscard]] static AppleScriptError notAuthorised();
    [[nodiscard]] static AppleScriptError compileFailed();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int code() const { return m_code; }           // failed only
    [[nodiscard]] QString message() const { return m_text; }    // failed only
    [[nodiscard]] QString detail() const { return m_text; }     // unexpectedResult only
    [[nodiscard]] QString description() const override;

    // A run the runner refused or called off because the app itself is quitting (a
    // "failed" -128). It ends what the run was for, as the quit does: no failure to show
    // or to log. A -128 that the player returns (the user cancelled) is not one.
    [[nodiscard]] bool isCalledOffByQuit() const { return m_calledOffByQuit; }

    friend bool operator==(const AppleScriptError &a, const AppleScriptError &b)
    {
        return a.m_kind == b.m_kind && a.m_code == b.m_code && a.m_text == b.m_text
            && a.m_calledOffByQuit == b.m_calledOffByQuit;
    }

private:
    friend class AppleScriptRunner;
    AppleScriptError(Kind kind, int code, QString text)
        : m_kind(kind), m_code(code), m_text(std::move(text)) {}
    Kind m_kind;
    int m_code = 0;
    QString m_text;
    bool m_calledOffByQuit = false;
};

// Whether `error` is a player script called off by the app's own quit (see
// AppleScriptError::isCalledOffByQuit()): the one test every logger of a script failure
// makes before it logs, whatever type it caught the error as.
[[nodiscard]] bool isCalledOffByQuit(const std::exception &error);

// Reply conversions: the one way every reply is read. They never fail; a missing value
// reads as the empty text, 0, false or no date.
[[nodiscard]] bool isMissingValue(const AppleEventDescriptor &d);
[[nodiscard]] QList<AppleEventDescriptor> listItems(const AppleEventDescriptor &d);
[[nodiscard]] QString stringOrEmpty(const AppleEventDescriptor &d);
[[nodiscard]] std::optional<QDateTime> optionalDate(const AppleEventDescriptor &d);
[[nodiscard]] int integerOrZero(const AppleEventDescriptor &d);
[[nodiscard]] double realOrZero(const AppleEventDescriptor &d);
[[nodiscard]] bool booleanOrFalse(const AppleEventDescriptor &d);
// The text form of the enumeration code, with no missing-value test.
[[nodiscard]] QString fourCharString(const AppleEventDescriptor &d);

// A reply by columns (one list per property, all in the same row order), each column read
// one value at a time: a whole-library reply is decoded row by row into its records,
// never as a table of values on top of the reply's bytes.
using ReplyColumns = std::vector<AppleEventDescriptor::ItemReader>;
[[nodiscard]] ReplyColumns replyColumns(const AppleEventDescriptor &reply);
[[nodiscard]] bool sameLength(const ReplyColumns &columns);

// Runs player scripts, one at a time in submission order, on one worker thread.
//
// One instance lives for the whole process (shared()). The script host is installed at
// start-up: the session-bus host in the app, the in-process stand-in in tests. Callers
// co_await run(); the script and the conversion of its reply both run on the worker,
// and the caller resumes on its own thread. Failures are thrown as AppleScriptError; an
// exception thrown by the conversion reaches the caller unchanged.
class AppleScriptRunner
{
public:
    [[nodiscard]] static AppleScriptRunner &shared();

    // Installs the host that scripts run on from now on; nullptr removes it. A script runs
    // on the host installed when its turn on the worker comes. A host that is replaced or
    // removed while a script runs on it is waited for: from the return on, the runner
    // holds no reference to it and never calls it again, so its owner may free it at once
    // (a borrowed host, such as a test's in-process stand-in, is freed right after), and
    // an owned one goes here, on the caller's thread, never on the worker.
    void setHost(std::shared_ptr<ScriptHost> host);
    [[nodiscard]] std::shared_ptr<ScriptHost> host() const;

    // The one rule for splicing text into a script as a string literal.
    [[nodiscard]] static QString quoted(const QString &text);

    // The bounded one-line form of a script used in the failure log: the first four
    // non-empty lines joined by " ⏎ ", cut to 300 user-perceived characters.
    [[nodiscard]] static QString summary(const QString &source);

    // `calledOff`, when given, is asked on the worker just before the script would reach
    // the player: true refuses the run as the quit refuses it (see isCalledOffByQuit()).
    template<class T>
    QCoro::Task<T> run(QString source, std::function<T(const AppleEventDescriptor &)> transform,
                       std::function<bool()> calledOff = {});

    // Runs submitted whose callers have not resumed yet. Tests in virtual time wait for
    // none to be left before they move the clock.
    [[nodiscard]] int inFlight() const { return m_inFlight.load(); }

    // Quitting: takes no more scripts (later runs and those still queued fail at once
    // without reaching the player) and waits up to `deadline` for the script on the
    // worker. True when the worker is idle; false when a script is still running (its
    // reply may never come), and the process should end without waiting for it.
    bool shutDown(std::chrono::milliseconds deadline);

    // One script of a job given to finishBeforeExit(): the reply, or AppleScriptError.
    using ScriptCall = std::function<AppleEventDescriptor(const QString &source)>;
    // Quitting, once the event loop has ended and before shutDown(): runs `job` on the
    // worker after the scripts submitted before it, and waits up to `deadline` for it
    // without running the event loop (nothing else of the app moves meanwhile). The job
    // runs its scripts one after the other through the call it is given, on the worker,
    // and keeps what it finds in state it shares with the caller. True when the job ended
    // in time; false when it did not or the runner is shut down: a job still waiting or
    // running then is left to the ending process.
    // With `Turn::next` the job goes ahead of the scripts still queued: it runs as soon as
    // the script on the worker now has ended.
    enum class Turn { afterQueued, next };
    bool finishBeforeExit(std::function<void(const ScriptCall &)> job, std::chrono::milliseconds deadline,
                          Turn turn = Turn::afterQueued);
    [[nodiscard]] bool isShutDown() const { return m_closing->load(); }

private:
    AppleScriptRunner();
    // Never waits: a worker still blocked in a script is left to the ending process.
    ~AppleScriptRunner();

    // The error of a run refused because the app is quitting.
    [[nodiscard]] static AppleScriptError quitting();
    AppleScriptRunner(const AppleScriptRunner &) = delete;
    AppleScriptRunner &operator=(const AppleScriptRunner &) = delete;

    // The installed host, and the one a script runs on now: shared with the jobs on the
    // worker, which may outlive the runner.
    struct Hosts
    {
        QMutex mutex;
        QWaitCondition scriptEnded;
        std::shared_ptr<ScriptHost> installed;
        ScriptHost *running = nullptr; // the host of the script on the worker, if one runs
        QThread *worker = nullptr;     // the thread scripts run on, once one has run
    };

    // Runs the script on the installed host, on the worker; returns the reply or throws
    // AppleScriptError.
    static AppleEventDescriptor execute(const std::shared_ptr<Hosts> &hosts, const QString &source);
    // The script run on the installed host, which is held as in use until it returns.
    static ScriptResult runOnInstalledHost(Hosts &hosts, const QString &source);

    template<class T>
    struct Outcome
    {
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        std::exception_ptr error;
    };

    // A run handed to the worker whose caller has not resumed yet. The worker fills in the
    // outcome and posts the resumption to the event dispatcher of the caller's thread.
    // A run still pending when the application object goes will never be resumed (the
    // event loop has ended): its coroutine, and every coroutine awaiting it, is destroyed
    // then, never resumed (see reapAtExit()).
    struct Pending
    {
        std::coroutine_handle<> frame; // the run's own coroutine
        QObject *resumer = nullptr;    // the caller thread's event dispatcher
        QThread *thread = nullptr;     // the caller's thread
        bool settled = false;          // resumed or destroyed; guarded by Runs::mutex
    };
    template<class T>
    struct PendingOutcome : Pending
    {
        Outcome<T> outcome;
    };
    // The pending runs: shared with the jobs on the worker, which may outlive the runner.
    struct Runs
    {
        QMutex mutex;
        std::vector<std::shared_ptr<Pending>> pending;
    };

    // Records the suspended run in its pending entry. The run is submitted before it
    // suspends: its resumption comes from the caller's event loop, which runs only after.
    struct Suspend
    {
        Pending *pending;
        explicit Suspend(Pending *pending) : pending(pending) { }
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> frame) const noexcept { pending->frame = frame; }
        void await_resume() const noexcept {}
    };

    // Lists `pending` and starts `job` on the worker; the job's end posts the resumption.
    void submit(std::shared_ptr<Pending> pending, std::function<void()> job);
    // Resumes the caller of a run whose outcome came, unless it was destroyed meanwhile.
    static void resume(const std::shared_ptr<Runs> &runs, const std::shared_ptr<Pending> &pending);
    // The application object is going and its event loop will not run again: every run of
    // this thread still pending is destroyed with the coroutines awaiting it.
    static void reapAtExit();
    void reap(QThread *thread);

    std::shared_ptr<Hosts> m_hosts = std::make_shared<Hosts>();
    // One thread that never expires: the serial queue. Owned, but not deleted while a
    // script still runs on it (deleting a pool waits for its work).
    QThreadPool *m_queue;
    std::atomic<int> m_inFlight{0};
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Runs> m_runs = std::make_shared<Runs>();
    bool m_reapListed = false; // reapAtExit() is listed to run as the application object goes
};

template<class T>
QCoro::Task<T> AppleScriptRunner::run(QString source,
                                      std::function<T(const AppleEventDescriptor &)> transform,
                                      std::function<bool()> calledOff)
{
    if (isShutDown())
        throw quitting();
    auto work = [hosts = m_hosts, source = std::move(source), transform = std::move(transform),
                 calledOff = std::move(calledOff), closing = m_closing]() -> Outcome<T> {
        Outcome<T> outcome;
        if (closing->load() || (calledOff && calledOff())) {
            outcome.error = std::make_exception_ptr(quitting());
            return outcome;
        }
        try {
            const AppleEventDescriptor reply = execute(hosts, source);
            if constexpr (std::is_void_v<T>) {
                if (transform)
                    transform(reply);
                outcome.value = true;
            } else {
                outcome.value = transform(reply);
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    };
    ++m_inFlight;
    // The caller resumes with the outcome from its thread's event loop, also when the
    // worker finished before the caller got to co_await, so what a caller does right after
    // starting a script (its saving state, its busy flag) always comes before the
    // script's outcome.
    const auto pending = std::make_shared<PendingOutcome<T>>();
    submit(pending, [pending, work = std::move(work)] { pending->outcome = work(); });
    co_await Suspend(pending.get());
    --m_inFlight;
    Outcome<T> outcome = std::move(pending->outcome);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (std::is_void_v<T>)
        co_return;
    else
        co_return std::move(*outcome.value);
}
