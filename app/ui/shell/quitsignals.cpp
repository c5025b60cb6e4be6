#include "quitsignals.h"

#include "appmodel.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int quitSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};

// Shared with the handler, which may touch nothing else: [0] is written by the handler,
// [1] read by the GUI thread.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t quitting = 0;
volatile std::sig_atomic_t firstSignal = 0;

extern "C" void onQuitSignal(int signo)
{
    if (quitting) {
        // The quit is under way and the sender insists.
        _exit(128 + signo);
    }
    quitting = 1;
    firstSignal = signo;
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // Non-blocking: a full pipe already holds a signal for the GUI thread to read.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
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

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qCWarning(appLog, "SIGTERM, SIGINT and SIGHUP end the app without its quit: no socket pair (%s)",
                  std::strerror(errno));
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(qintptr(signalPipe[1]), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    // The handler runs alone: the others wait until it has returned.
    for (const int signo : quitSignalNumbers)
        sigaddset(&action.sa_mask, signo);
    action.sa_flags = SA_RESTART;
    m_installed = true;
    for (const int signo : quitSignalNumbers) {
        if (::sigaction(signo, &action, nullptr) != 0) {
            qCWarning(appLog, "%s ends the app without its quit: its handler was not installed (%s)", signalName(signo),
                      std::strerror(errno));
            m_installed = false;
        }
    }
}

QuitSignals::~QuitSignals()
{
    if (signalPipe[0] < 0)
        return;
    // From here on a signal ends the process as it would without the app's handlers.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signo : quitSignalNumbers)
        ::sigaction(signo, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

int QuitSignals::received() { return int(firstSignal); }

void QuitSignals::setQuit(std::function<void()> quit)
{
    m_quit = std::move(quit);
    if (m_asked && m_quit) {
        // The signal came before: its quit as soon as the event loop runs.
        QTimer::singleShot(0, this, [this] {
            if (std::exchange(m_asked, false) && m_quit)
                m_quit();
        });
    }
}

void QuitSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(signalPipe[1], &byte, 1) == 1) {
    }
    if (!firstSignal)
        return;
    qCInfo(appLog, "Quitting on %s", signalName(int(firstSignal)));
    if (!m_quit) {
        m_asked = true;
        return;
    }
    m_asked = false;
    m_quit();
}
