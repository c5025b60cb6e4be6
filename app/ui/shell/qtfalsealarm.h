#pragma once

#include <QString>

// Qt 6.4's animation clock says "QUnifiedTimer::stopAnimationDriver: driver is not running"
// when its queued stop finds the clock already stopped: that happens whenever something
// that runs on the clock as a pause (any QML Timer, a SmoothedAnimation's delayed stop, a
// PauseAnimation) starts in the same event-loop turn in which the last running animation
// ended. The clock is in the state the stop wanted, so nothing is wrong; later Qt versions
// check for the pending start and say nothing.
//
// install() puts a message handler in front of the one in place that drops exactly that
// line and passes every other message on. Install it once, after any handler of one's own.
namespace QtFalseAlarm {

void install();

// Whether a message is the false alarm that install() drops.
[[nodiscard]] bool isFalseAlarm(const char *category, const QString &message);

} // namespace QtFalseAlarm
