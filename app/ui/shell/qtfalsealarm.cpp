/*
 * Sorts each message that reaches Qt's global message handler. A false alarm is dropped, a line
 * about the sound output goes to the listener, and the rest goes to the handler that was in place
 * before. Both tests look only at type, category and text, so they also work before install().
 */
#include "qtfalsealarm.h"

#include <QLatin1String>
#include <QtGlobal>

#include <atomic>

namespace {

QtMessageHandler previousHandler = nullptr;
// Atomic because messages may be printed on one thread while another sets the listener.
std::atomic<void (*)(QtFalseAlarm::SoundLine)> soundListener{nullptr};

void dropFalseAlarm(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QtFalseAlarm::isFalseAlarm(type, context.category, message))
        return;
    if (const QtFalseAlarm::SoundLine sound = QtFalseAlarm::soundLine(type, context.category, message);
        sound != QtFalseAlarm::SoundLine::none) {
        // Loaded once, so the pointer tested is the one called even if it is replaced meanwhile.
        if (const auto listener = soundListener.load())
            listener(sound);
        // Dropped even when no listener is set.
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

bool QtFalseAlarm::isFalseAlarm(QtMsgType type, const char *category, const QString &message)
{
    // A null category counts as "default", Qt's name for messages logged without one.
    if (QLatin1String(category ? category : "default") != QLatin1String("default"))
        return false;
    switch (type) {
    case QtWarningMsg:
        return message == QLatin1String("QUnifiedTimer::stopAnimationDriver: driver is not running");
    case QtDebugMsg:
        return message == QLatin1String(">>>> listing codecs");
    default:
        return false;
    }
}

QtFalseAlarm::SoundLine QtFalseAlarm::soundLine(QtMsgType type, const char *category, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return SoundLine::none;
    const QLatin1String in(category ? category : "default");
    if (in == QLatin1String("qt.multimedia.pulseaudio.output")) {
        // A write to a stream whose server has gone.
        if (message.startsWith(QLatin1String("pa_stream_begin_write error:"))
            || message.startsWith(QLatin1String("pa_stream_write error:")))
            return SoundLine::broken;
        return SoundLine::none;
    }
    if (in != QLatin1String("default"))
        return SoundLine::none;
    // Some come quoted (printed through QDebug).
    const QStringView text = message.startsWith(u'"') ? QStringView(message).mid(1) : QStringView(message);
    // A quoted "Stream error: x" has lost its opening quote here, so the prefix still matches.
    if (text.startsWith(QLatin1String("Stream error:")))
        return SoundLine::broken;
    if (text.startsWith(QLatin1String("PulseAudioService:")))
        return SoundLine::unreachable;
    return SoundLine::none;
}

void QtFalseAlarm::setSoundListener(void (*listener)(SoundLine)) { soundListener = listener; }

void QtFalseAlarm::install()
{
    // On a second call this returns dropFalseAlarm itself; storing that would make it call itself
    // without end.
    const QtMessageHandler current = qInstallMessageHandler(dropFalseAlarm);
    // A second call keeps the handler it found the first time.
    if (current != dropFalseAlarm)
        previousHandler = current;
}
