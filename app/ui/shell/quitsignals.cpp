#include "quitsignals.h"

#include "appmodel.h"

#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int quitSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};

// Shared with the handler, which may touch nothing else. The socket pair is made once and
// stays open for the rest of the process: [0] is written by the handler, [1] read by the
// GUI thread. The handler may run on any thread, two at once for two signals sent in one
// breath, so what it changes is a lock-free atomic.
int signalPipe[2] = {-1, -1};
long long quitTimeNs = 0;
std::atomic<long long> quitDeadlineNs{0}; // 0: no signal has come
std::atomic<int> firstSignal{0};
static_assert(std::atomic<long long>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
bool installed = false;

long long monotonicNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1'000'000'000 + now.tv_nsec;
}

extern "C" void onQuitSignal(int signo)
{
    const int savedErrno = errno;
    const long long now = monotonicNs();
    long long deadline = 0;
    if (quitDeadlineNs.compare_exchange_strong(deadline, now + quitTimeNs)) {
        firstSignal.store(signo);
        const unsigned char byte = static_cast<unsigned char>(signo);
        // Non-blocking: a full pipe already holds a signal for the GUI thread to read.
        [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    } else if (signo == SIGINT || now >= deadline) {
        // Ctrl+C pressed again, or the quit has had its time: the sender insists.
        _exit(128 + signo);
    }
    // Otherwise the signal joins the quit under way.
    errno = savedErrno;
}

const char *signalName(int signo)
{
    switch (signo) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

} // namespace

bool QuitSignals::install(std::chrono::milliseconds quitTime)
{
    if (installed)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qCWarning(appLog, "SIGTERM, SIGINT and SIGHUP end the app without its quit: no socket pair (%s)",
                  std::strerror(errno));
        signalPipe[0] = signalPipe[1] = -1;
        return false;
    }
    quitTimeNs = std::chrono::nanoseconds(quitTime).count();

    struct sigaction action = {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    // The handler runs alone on its thread: the others wait there until it has returned.
    for (const int signo : quitSignalNumbers)
        sigaddset(&action.sa_mask, signo);
    action.sa_flags = SA_RESTART;
    installed = true;
    for (const int signo : quitSignalNumbers) {
        // One the process was started with ignored stays ignored.
        struct sigaction old = {};
        if (::sigaction(signo, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signo, &action, nullptr) != 0) {
            qCWarning(appLog, "%s ends the app without its quit: its handler was not installed (%s)", signalName(signo),
                      std::strerror(errno));
            installed = false;
        }
    }
    return installed;
}

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (signalPipe[1] < 0)
        return;
    // A signal that came before is in the socket pair already, and read once the event
    // loop runs.
    m_notifier = new QSocketNotifier(qintptr(signalPipe[1]), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
}

// The handlers and the socket pair stay: a signal from here to the process's end joins the
// quit, or ends the process once the quit has had its time.
QuitSignals::~QuitSignals() = default;

int QuitSignals::received() { return firstSignal.load(); }

void QuitSignals::setQuit(std::function<void()> quit)
{
    m_quit = std::move(quit);
    if (m_asked && m_quit) {
        // The signal came before: its quit as soon as the event loop runs.
        QTimer::singleShot(0, this, [this] {
            if (std::exchange(m_asked, false) && m_quit)
                takeUpQuit();
        });
    }
}

void QuitSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(signalPipe[1], &byte, 1) == 1) {
    }
    const int signo = firstSignal.load();
    if (!signo)
        return;
    // Only the first signal is written to the socket pair: this runs once.
    qCInfo(appLog, "Quitting on %s", signalName(signo));
    if (!m_quit) {
        m_asked = true;
        return;
    }
    m_asked = false;
    takeUpQuit();
}

void QuitSignals::takeUpQuit()
{
    // The quit's time counts from now: it may have waited for the app's start.
    quitDeadlineNs.store(monotonicNs() + quitTimeNs);
    m_quit();
}
