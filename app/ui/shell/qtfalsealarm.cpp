#include "qtfalsealarm.h"

#include <QLatin1String>
#include <QtGlobal>

namespace {

QtMessageHandler previousHandler = nullptr;

void dropFalseAlarm(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QtFalseAlarm::isFalseAlarm(type, context.category, message))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

bool QtFalseAlarm::isFalseAlarm(QtMsgType type, const char *category, const QString &message)
{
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

void QtFalseAlarm::install()
{
    const QtMessageHandler current = qInstallMessageHandler(dropFalseAlarm);
    // A second call keeps the handler it found the first time.
    if (current != dropFalseAlarm)
        previousHandler = current;
}
