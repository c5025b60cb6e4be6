#pragma once

#include <QString>
#include <QtGlobal>

// Lines Qt 6.4 prints when nothing is wrong:
// - its animation clock's warning "QUnifiedTimer::stopAnimationDriver: driver is not
//   running", when its queued stop finds the clock already stopped: that happens whenever
//   something that runs on the clock as a pause (any QML Timer, a SmoothedAnimation's
//   delayed stop, a PauseAnimation) starts in the same event-loop turn in which the last
//   running animation ended. The clock is in the state the stop wanted; later Qt versions
//   check for the pending start and say nothing.
// - its FFmpeg media backend's ">>>> listing codecs", a debugging line left in the release
//   that comes the first time a process plays a sound (a Guru preview).
//
// install() puts a message handler in front of the one in place that drops exactly those
// lines and passes every other message on. Install it once, after any handler of one's own.
namespace QtFalseAlarm {

void install();

// Whether a message is one of the lines that install() drops.
[[nodiscard]] bool isFalseAlarm(QtMsgType type, const char *category, const QString &message);

} // namespace QtFalseAlarm
