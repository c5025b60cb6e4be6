#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, a service manager's stop, Ctrl+C in the terminal
// that started the app) quit the app the way its Quit command does. The handler only
// writes the signal's number into a socket pair; the GUI thread reads it and calls the
// quit given to setQuit(). A second signal while the app quits ends the process at once,
// with the status 128 + the signal's number.
//
// One object for the whole run, made once the application object exists: it installs the
// handlers and undoes them when it goes.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    // Whether the handlers are in place (false when the socket pair or a handler could not
    // be made; the reason went to the log).
    [[nodiscard]] bool isInstalled() const { return m_installed; }

    // What a signal does from now on. A signal that came before there was a quit to call is
    // taken up by this one as soon as the event loop runs.
    void setQuit(std::function<void()> quit);

    // The signal that started the quit, or 0 when none has come.
    [[nodiscard]] static int received();

private:
    void readSignal();

    std::function<void()> m_quit;
    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
    bool m_asked = false; // a signal came and nothing has quit for it yet
};
