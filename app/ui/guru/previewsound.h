#pragma once

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <chrono>

Q_DECLARE_LOGGING_CATEGORY(previewLog)

// Whether a Guru preview can be heard, asked of the sound server before each preview, off
// the GUI thread and within a bound.
//
// Qt 6.4's sound output connects to its sound server on the thread that first uses it and
// waits there for its answer, about half a minute when the server hangs; it never
// reconnects once that failed, nor once the server went away under it. So nothing of Qt
// Multimedia is used before the server has answered here: the server is asked on a
// connection of this module's own, on the previews' sound thread, and only when it answers
// within the bound does that thread make Qt's output (its first use) and look for a device.
// The connection stays, and tells when the server goes away.
//
// Once Qt's output found no device, or the server went away (or refuses connections while
// nothing listens on its socket), or Qt's output said a stream broke, no preview plays again
// in this process: the sound is off. (Qt's output does not
// survive its server going away: a write that fails keeps the output's lock, so deleting
// the output, and Qt's own teardown at the process's end, wait for good, and each failed
// write says a line, a hundred a second. The clip playing then is paused and deleted on its
// own thread only, and the quit ends the process without Qt's teardown.) A server that is
// there but does not answer in time stops only the preview asked for, or the one playing
// when its output stands still.
namespace PreviewSound {

enum class Answer {
    plays,     // the server answers and Qt's output has a device
    off,       // no sound output for the rest of the run
    noAnswer,  // the server did not answer in time
};

// How long a preview waits for the sound server's answer; the GUI thread never waits.
inline constexpr std::chrono::milliseconds serverBound{3000};
// Sets that wait (tests of a server that hangs).
void setServerBound(std::chrono::milliseconds bound);
// How long the GUI thread's task awaits the sound thread's answer, which is given within
// `serverBound` once that thread is free (Qt's first connection may hold it longer).
inline constexpr std::chrono::milliseconds answerBound{5000};

// On the GUI thread: asks, and resumes with the answer or, after `answerBound`, with
// noAnswer. Says in the log, once, that the sound is off or that the server stopped
// answering (again once it has answered since).
QCoro::Task<Answer> ask();

// On the GUI thread: the sound server stopped answering (asked, or under a clip playing).
// The log says so once, until it answers an ask again.
void tellNoAnswer();

// Whether the sound is off for the rest of the run.
[[nodiscard]] bool isOff();

// From any thread: the sound has gone (the server went away, or Qt's output said so).
// The first time, the log says so once and `onOff`, given to watch(), is called on the
// GUI thread.
enum class Why { wentAway, noOutput };
void turnOff(Why why);

// What is called on the GUI thread once the sound is off.
void watch(void (*onOff)());

// Quitting: waits until the deadline for the sound thread to be idle. False when it is
// still held (the caller ends the process without Qt's teardown).
bool idleBeforeExit(QDeadlineTimer deadline);

// What the sound thread waits on now: the sound server's answer to a preview's ask, or Qt's
// sound output connecting to it.
enum class Waiting { nothing, serverAnswer, qtOutput };
[[nodiscard]] Waiting soundThreadWaitsOn();

} // namespace PreviewSound
