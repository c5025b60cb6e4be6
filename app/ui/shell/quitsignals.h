#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, a service manager's stop, Ctrl+C in the terminal
// that started the app) quit the app the way its Quit command does. The handler only
// writes the signal's number into a socket pair; the GUI thread reads it and calls the
// quit given to setQuit().
//
// Signals that come while the quit is under way join it: a logout sends SIGTERM and at
// once SIGHUP, and a session's end may signal the app's process group more than once. The
// process ends at once, with the status 128 + the signal's number, on a second SIGINT
// (Ctrl+C pressed again) or on any signal once the quit has had its time and still runs.
//
// A signal the process was started with ignored (SIGHUP under nohup, SIGINT in a script's
// background job) stays ignored.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers, first thing in main(), before the application object: a
    // signal from then on waits in the socket pair until an object below reads it.
    // `quitTime` is the longest the quit may take, counted from the first signal and again
    // from when the quit is taken up. False when the socket pair or a handler could not be
    // made (the reason went to the log). Once installed, the handlers stay for the rest of
    // the process; a second call changes nothing.
    static bool install(std::chrono::milliseconds quitTime);

    // Reads the signals once the application object exists (one object for the whole run).
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    // What a signal does from now on. A signal that came before there was a quit to call,
    // or before this object existed, is taken up by this one as soon as the event loop runs.
    void setQuit(std::function<void()> quit);

    // The signal that started the quit, or 0 when none has come.
    [[nodiscard]] static int received();

private:
    void readSignal();
    void takeUpQuit();

    std::function<void()> m_quit;
    QSocketNotifier *m_notifier = nullptr;
    bool m_asked = false; // a signal came and nothing has quit for it yet
};
