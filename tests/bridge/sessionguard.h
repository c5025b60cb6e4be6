#pragma once

#include <QFileInfo>
#include <QString>
#include <QTest>

// Session tests need the private desktop session of scripts/with-session (session bus,
// sound server). Inside it (REQUIRE_SESSION=1) a missing piece fails the test; outside
// it the test is skipped. A macro, because QFAIL and QSKIP return from the test function.
#define TAVORIN_REQUIRE_SESSION(available, what)                                              \
    do {                                                                                      \
        if (!(available)) {                                                                   \
            if (qEnvironmentVariableIntValue("REQUIRE_SESSION") == 1)                         \
                QFAIL(what " is missing from the test session");                              \
            QSKIP(what " is not available; run inside scripts/with-session");                 \
        }                                                                                     \
    } while (false)

// True when the session's PulseAudio server has its socket: PULSE_SERVER's when it names
// one, else the usual one under XDG_RUNTIME_DIR.
inline bool soundServerRunning()
{
    const QString server = qEnvironmentVariable("PULSE_SERVER");
    const QString socket = server.startsWith(u"unix:")
        ? server.mid(5)
        : qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/pulse/native";
    return QFileInfo::exists(socket);
}
