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
// And the lines of Qt's sound output about its sound server: that it cannot reach it or
// lost it ("PulseAudioService: …", again at each try) and that a stream broke ("Stream
// error: …", a failed write a hundred times a second). They tell of something wrong, which
// the app says once, in its own words: each is handed to the listener set with
// setSoundListener() (the Guru previews') instead of the log.
//
// install() puts a message handler in front of the one in place that drops exactly those
// lines and passes every other message on. Install it once, after any handler of one's own.
namespace QtFalseAlarm {

void install();

// Whether a message is one of the lines that install() drops as a false alarm.
[[nodiscard]] bool isFalseAlarm(QtMsgType type, const char *category, const QString &message);

// What a line of Qt's sound output tells about the sound.
enum class SoundLine {
    none,        // not such a line
    unreachable, // Qt's output cannot reach its sound server (or lost it)
    broken,      // a stream of Qt's output broke: the server went away under it
};
[[nodiscard]] SoundLine soundLine(QtMsgType type, const char *category, const QString &message);

// Called, from the thread that printed it, for each sound line that install() drops.
void setSoundListener(void (*listener)(SoundLine));

} // namespace QtFalseAlarm
