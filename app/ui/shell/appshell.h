#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class AppModel;
class QQmlApplicationEngine;
class QQuickWindow;
class StoredKeys;

// The running application: the player stand-in as the script host (started when it is
// not on the session bus), the one app model, the QML engine and the main window, and the
// model's start-up. The tavorin executable makes one; the end-to-end test and the start-up
// benchmark make it the same way.
class AppShell : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString standIn;            // the stand-in program; empty: found as standInProgram() says
        QString library;            // a library file for the stand-in's first start; empty: its demo
        bool installed = false;     // the program runs from where it was installed, not from its build
    };

    // How long the quit waits for the player to take up again what a Guru preview paused.
    static constexpr std::chrono::milliseconds quitResumeDeadline{1500};

    explicit AppShell(const Options &options, QObject *parent = nullptr);
    ~AppShell() override;

    // The given program. Else, for an installed program, the stand-in installed with it (in
    // the app's libexec folder) and no other: when that is missing, the log says so. Else
    // the one beside this executable, else the build tree's, else music-standin from PATH.
    [[nodiscard]] static QString standInProgram(const QString &given, bool installed);

    // Loads the main window and starts the model; false when the window could not be made.
    bool start();
    [[nodiscard]] AppModel &model() const { return *m_model; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    [[nodiscard]] QQmlApplicationEngine &engine() const { return *m_engine; }
    // Saves what must survive the process (the queue session); runs at quit, once.
    void terminate();
    // Quits for certain (the app's Quit command, Qt.quit() in its QML): every window closes
    // and the event loop ends, whatever a window answers to its close.
    static void quit();

    // Saves a picture of the window once the library has loaded and the window had a
    // moment to settle (or after a time limit), then quits the application.
    void screenshotWhenSettled(const QString &path);

private:
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<StoredKeys> m_keys;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    bool m_terminated = false;
};
