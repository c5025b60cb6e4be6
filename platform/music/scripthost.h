#pragma once

#include "appleeventdescriptor.h"

#include <QString>

#include <expected>

// An error the scripting host reports for one script: AppleScript-style number and text
// (-2741 syntax error, -1728 no such object, -1743 automation refused, -10006 cannot set).
struct ScriptError
{
    int number = 0;
    QString message;
    friend bool operator==(const ScriptError &, const ScriptError &) = default;
};

using ScriptResult = std::expected<AppleEventDescriptor, ScriptError>;

// Compiles and runs one script source against the player and returns its reply.
// Blocking: the caller is the runner's worker thread, never the GUI thread.
// Implementations must be safe to call from one thread other than the one that made them.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;
    virtual ScriptResult runScript(const QString &source) = 0;
};

// What the player broadcasts whenever the playing track or its state changes.
struct PlayerNotification
{
    QString persistentID; // empty when stopped with no current track
    QString name;
    QString artist;
    QString album;
    QString playerState; // "Playing", "Paused" or "Stopped"
    friend bool operator==(const PlayerNotification &, const PlayerNotification &) = default;
};
