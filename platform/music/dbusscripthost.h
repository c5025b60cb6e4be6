#pragma once

#include "scripthost.h"

#include <QMutex>
#include <QString>
#include <QStringList>

class QDBusConnection;

// Runs scripts in the music-standin program over the session bus: a blocking RunScript
// call, made from the caller's thread (the runner's worker) on a bus connection of its own,
// so it never waits on the thread that serves the program's other side.
//
// When the program is not on the bus, the first script starts it (programPath with
// programArguments, detached, so it keeps playing when the app quits) and waits up to
// launchTimeoutMs for it to appear, as sending an event to the player would launch it.
//
// Failures of the bus itself come back as AppleScript-style errors: -600 "Application
// isn't running." when the program cannot be started, -1712 "AppleEvent timed out." when
// it does not answer in time, -609 "Connection is invalid." for everything else.
class DBusScriptHost final : public ScriptHost
{
public:
    // A player still starting (reading a large library, on a busy machine) is waited for;
    // one that exits is given up on at once, whatever this says.
    static constexpr int launchTimeoutMs = 20000;
    static constexpr int callTimeoutMs = 120000; // AppleScript's own default event timeout

    explicit DBusScriptHost(QString programPath, QStringList programArguments = {});
    ~DBusScriptHost() override;

    DBusScriptHost(const DBusScriptHost &) = delete;
    DBusScriptHost &operator=(const DBusScriptHost &) = delete;

    ScriptResult runScript(const QString &source) override;

private:
    QDBusConnection connection();
    std::optional<ScriptError> launchProgram(QDBusConnection &bus);

    QString m_programPath;
    QStringList m_programArguments;
    QString m_connectionName;
    QMutex m_mutex; // one script at a time, and the lazily made connection
    bool m_connectionMade = false;
};
