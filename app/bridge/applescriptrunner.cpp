#include "applescriptrunner.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <unordered_set>

Q_LOGGING_CATEGORY(appleScriptLog, "com.velstrad.Tavorin.AppleScript")

namespace {
constexpr int automationRefused = -1743;
constexpr int applicationNotRunning = -600;
constexpr int summaryLines = 4;
constexpr int summaryCharacters = 300;

// The first `count` user-perceived characters of `text`.
QString leftGraphemes(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    while (taken < count && finder.toNextBoundary() != -1)
        ++taken;
    return taken < count ? text : text.left(finder.position());
}

// The coroutines awaiting a task: QCoro keeps them in the task's promise, private. An
// explicit instantiation may name a private member, which reaches the list without
// changing QCoro; a QCoro that keeps it elsewhere fails to compile here.
using AwaitingList = std::vector<std::coroutine_handle<>> QCoro::detail::TaskPromiseBase::*;
AwaitingList awaitingList();
template<AwaitingList member>
struct AwaitingListAccess
{
    friend AwaitingList awaitingList() { return member; }
};
template struct AwaitingListAccess<&QCoro::detail::TaskPromiseBase::mAwaitingCoroutines>;

// The promise of a coroutine of a QCoro task, whatever its value type: each task's
// promise derives from TaskPromiseBase alone, and sits where the frame keeps a promise of
// ordinary alignment (every coroutine of this program is a QCoro task of such a value).
QCoro::detail::TaskPromiseBase &taskPromise(std::coroutine_handle<> frame)
{
    using Promise = QCoro::detail::TaskPromise<void>;
    static_assert(alignof(Promise) <= alignof(std::max_align_t));
    return std::coroutine_handle<Promise>::from_address(frame.address()).promise();
}

// Destroys a suspended task coroutine that nothing will resume, and every coroutine
// awaiting it, outermost first: an awaiting coroutine holds the task of the one it awaits,
// and that task, going with it, leaves the awaited coroutine for its last owner to
// destroy. A coroutine whose task is still held elsewhere is left to that task, which
// destroys it when it goes. Only destructors of locals run; no code after an await does.
void destroyWithAwaiters(std::coroutine_handle<> frame, std::unordered_set<void *> &destroyed)
{
    if (!destroyed.insert(frame.address()).second)
        return;
    QCoro::detail::TaskPromiseBase &promise = taskPromise(frame);
    const std::vector<std::coroutine_handle<>> awaiting = std::exchange(promise.*awaitingList(), {});
    for (const std::coroutine_handle<> awaiter : awaiting)
        destroyWithAwaiters(awaiter, destroyed);
    if (promise.setDestroyHandle())
        frame.destroy();
}
}

AppleScriptError AppleScriptError::failed(int code, const QString &message)
{
    return {Kind::failed, code, message};
}

AppleScriptError AppleScriptError::unexpectedResult(const QString &detail)
{
    return {Kind::unexpectedResult, 0, detail};
}

AppleScriptError AppleScriptError::notAuthorised() { return {Kind::notAuthorised, 0, {}}; }

AppleScriptError AppleScriptError::compileFailed() { return {Kind::compileFailed, 0, {}}; }

QString AppleScriptError::description() const
{
    switch (m_kind) {
    case Kind::failed:
        return QStringLiteral("Music returned error ") + QString::number(m_code)
            + QStringLiteral(": ") + m_text;
    case Kind::unexpectedResult:
        return QStringLiteral("Unexpected reply from Music: ") + m_text;
    case Kind::notAuthorised:
        return QStringLiteral("Tavorin isn't allowed to control Music: Music refused its commands. "
                              "Quit Music and try again; Tavorin starts it anew in this desktop session.");
    case Kind::compileFailed:
        return QStringLiteral("Internal error: an AppleScript failed to compile.");
    }
    return {};
}

bool isMissingValue(const AppleEventDescriptor &d)
{
    return d.descriptorType() == AppleEventDescriptor::typeType
        && d.typeCodeValue() == AppleEventDescriptor::missingValueCode;
}

QList<AppleEventDescriptor> listItems(const AppleEventDescriptor &d)
{
    if (d.numberOfItems() < 1)
        return {};
    // Positions 1 to numberOfItems() all yield an item, so the items are the descriptor's
    // own list: shared, not copied one by one (a library reply holds millions).
    return d.items();
}

QString stringOrEmpty(const AppleEventDescriptor &d)
{
    if (isMissingValue(d))
        return {};
    return d.stringValue().value_or(QString());
}

std::optional<QDateTime> optionalDate(const AppleEventDescriptor &d)
{
    if (isMissingValue(d))
        return std::nullopt;
    return d.dateValue();
}

int integerOrZero(const AppleEventDescriptor &d)
{
    return isMissingValue(d) ? 0 : d.int32Value();
}

double realOrZero(const AppleEventDescriptor &d)
{
    return isMissingValue(d) ? 0.0 : d.doubleValue();
}

bool booleanOrFalse(const AppleEventDescriptor &d)
{
    return isMissingValue(d) ? false : d.booleanValue();
}

QString fourCharString(const AppleEventDescriptor &d)
{
    return AppleEventDescriptor::fourCharString(d.enumCodeValue());
}

ReplyColumns replyColumns(const AppleEventDescriptor &reply)
{
    ReplyColumns columns;
    AppleEventDescriptor::ItemReader items(reply);
    columns.reserve(std::size_t(items.size()));
    while (!items.atEnd())
        columns.emplace_back(items.next());
    return columns;
}

bool sameLength(const ReplyColumns &columns)
{
    return std::all_of(columns.begin(), columns.end(), [&](const auto &column) {
        return column.size() == columns.front().size();
    });
}

AppleScriptRunner::AppleScriptRunner()
    : m_queue(new QThreadPool)
{
    m_queue->setObjectName(QStringLiteral("Tavorin.AppleScript"));
    m_queue->setMaxThreadCount(1);
    m_queue->setExpiryTimeout(-1);
}

AppleScriptRunner::~AppleScriptRunner()
{
    // A static destructor: the process is ending. A script blocked on a player that will
    // never answer must not hold the exit, so a busy pool is left behind, not waited for.
    m_closing->store(true);
    reap(QThread::currentThread());
    if (m_queue->waitForDone(0))
        delete m_queue;
}

bool AppleScriptRunner::shutDown(std::chrono::milliseconds deadline)
{
    m_closing->store(true);
    if (!m_queue->waitForDone(int(deadline.count())))
        return false;
    // Every run has its outcome now, but its caller resumes from the event loop, which
    // has ended: the outcomes are handed over here, so that no caller stays suspended
    // at exit. Runs they start meanwhile fail at once.
    for (int round = 0; m_inFlight.load() > 0 && round < 100; ++round)
        QCoreApplication::sendPostedEvents();
    return true;
}

bool AppleScriptRunner::finishBeforeExit(std::function<void(const ScriptCall &)> job, std::chrono::milliseconds deadline,
                                         Turn turn)
{
    if (isShutDown())
        return false;
    auto ended = std::make_shared<QSemaphore>();
    // The pool takes a higher priority first among the work still queued.
    const int priority = turn == Turn::next ? 1 : 0;
    m_queue->start([hosts = m_hosts, job = std::move(job), ended, closing = m_closing] {
        const ScriptCall call = [&hosts, &closing](const QString &source) {
            if (closing->load())
                throw quitting();
            return execute(hosts, source);
        };
        try {
            job(call);
        } catch (...) {
            // The job keeps its own outcome; what escapes it ends only the job.
        }
        ended->release();
    }, priority);
    return ended->tryAcquire(1, int(deadline.count()));
}

void AppleScriptRunner::submit(std::shared_ptr<Pending> pending, std::function<void()> job)
{
    pending->resumer = QAbstractEventDispatcher::instance();
    pending->thread = QThread::currentThread();
    {
        QMutexLocker lock(&m_runs->mutex);
        m_runs->pending.push_back(pending);
    }
    if (!m_reapListed && QCoreApplication::instance()) {
        qAddPostRoutine(&AppleScriptRunner::reapAtExit);
        m_reapListed = true;
    }
    m_queue->start([runs = m_runs, pending = std::move(pending), job = std::move(job)] {
        job();
        QMutexLocker lock(&runs->mutex);
        if (pending->settled)
            return; // destroyed with the program's end: no one waits for it
        QMetaObject::invokeMethod(pending->resumer, [runs, pending] { resume(runs, pending); },
                                  Qt::QueuedConnection);
    });
}

void AppleScriptRunner::resume(const std::shared_ptr<Runs> &runs, const std::shared_ptr<Pending> &pending)
{
    {
        QMutexLocker lock(&runs->mutex);
        if (pending->settled)
            return;
        pending->settled = true;
        std::erase(runs->pending, pending);
    }
    pending->frame.resume();
}

void AppleScriptRunner::reapAtExit()
{
    AppleScriptRunner &runner = shared();
    runner.m_reapListed = false;
    runner.reap(QThread::currentThread());
}

// Resuming a caller now would run it on in a program that is ending, past the objects it
// belongs to; its coroutines are destroyed instead, so none is left suspended and unfreed.
void AppleScriptRunner::reap(QThread *thread)
{
    std::vector<std::shared_ptr<Pending>> ending;
    {
        QMutexLocker lock(&m_runs->mutex);
        std::erase_if(m_runs->pending, [&](const std::shared_ptr<Pending> &pending) {
            if (pending->thread != thread)
                return false;
            pending->settled = true;
            ending.push_back(pending);
            return true;
        });
    }
    std::unordered_set<void *> destroyed;
    for (const std::shared_ptr<Pending> &pending : ending) {
        --m_inFlight;
        destroyWithAwaiters(pending->frame, destroyed);
    }
}

AppleScriptError AppleScriptRunner::quitting()
{
    AppleScriptError error = AppleScriptError::failed(-128, QStringLiteral("Tavorin is quitting."));
    error.m_calledOffByQuit = true;
    return error;
}

bool isCalledOffByQuit(const std::exception &error)
{
    const auto *script = dynamic_cast<const AppleScriptError *>(&error);
    return script && script->isCalledOffByQuit();
}

AppleScriptRunner &AppleScriptRunner::shared()
{
    static AppleScriptRunner instance;
    return instance;
}

void AppleScriptRunner::setHost(std::shared_ptr<ScriptHost> host)
{
    std::shared_ptr<ScriptHost> replaced; // goes after the lock, on this thread
    QMutexLocker lock(&m_hosts->mutex);
    replaced = std::exchange(m_hosts->installed, std::move(host));
    if (!replaced || replaced == m_hosts->installed)
        return;
    // A script on the worker that calls this cannot wait for itself.
    if (QThread::currentThread() == m_hosts->worker)
        return;
    while (m_hosts->running == replaced.get())
        m_hosts->scriptEnded.wait(&m_hosts->mutex);
}

std::shared_ptr<ScriptHost> AppleScriptRunner::host() const
{
    QMutexLocker lock(&m_hosts->mutex);
    return m_hosts->installed;
}

QString AppleScriptRunner::quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString AppleScriptRunner::summary(const QString &source)
{
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList lines = source.split(lineBreak, Qt::SkipEmptyParts);
    if (lines.size() > summaryLines)
        lines.resize(summaryLines);
    return leftGraphemes(lines.join(QStringLiteral(" \u23CE ")), summaryCharacters);
}

ScriptResult AppleScriptRunner::runOnInstalledHost(Hosts &hosts, const QString &source)
{
    std::shared_ptr<ScriptHost> host;
    {
        QMutexLocker lock(&hosts.mutex);
        host = hosts.installed;
        hosts.running = host.get();
        hosts.worker = QThread::currentThread();
    }
    const auto ended = qScopeGuard([&] {
        // The worker's hold on the host ends before a setHost() waiting for this script
        // goes on, so a host replaced meanwhile goes with that call, on its thread.
        host.reset();
        QMutexLocker lock(&hosts.mutex);
        hosts.running = nullptr;
        hosts.scriptEnded.wakeAll();
    });
    if (!host)
        return std::unexpected(ScriptError{
            applicationNotRunning, QStringLiteral("Music isn't running (no script host installed).")});
    return host->runScript(source);
}

AppleEventDescriptor AppleScriptRunner::execute(const std::shared_ptr<Hosts> &hosts, const QString &source)
{
    ScriptResult result = runOnInstalledHost(*hosts, source);
    if (result)
        return std::move(*result);

    const ScriptError &error = result.error();
    const QString message = error.message.isEmpty() ? QStringLiteral("unknown error") : error.message;
    qCCritical(appleScriptLog).noquote().nospace()
        << "AppleScript error " << error.number << ": " << message
        << " \u00B7 script: " << summary(source);
    if (error.number == automationRefused)
        throw AppleScriptError::notAuthorised();
    throw AppleScriptError::failed(error.number, message);
}
