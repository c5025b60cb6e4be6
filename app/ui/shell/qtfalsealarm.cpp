#include "qtfalsealarm.h"

#include <QLatin1String>
#include <QtGlobal>

namespace {

QtMessageHandler previousHandler = nullptr;

void dropFalseAlarm(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && QtFalseAlarm::isFalseAlarm(context.category, message))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

bool QtFalseAlarm::isFalseAlarm(const char *category, const QString &message)
{
    const QLatin1String name(category ? category : "default");
    return name == QLatin1String("default")
           && message == QLatin1String("QUnifiedTimer::stopAnimationDriver: driver is not running");
}

void QtFalseAlarm::install()
{
    const QtMessageHandler current = qInstallMessageHandler(dropFalseAlarm);
    // A second call keeps the handler it found the first time.
    if (current != dropFalseAlarm)
        previousHandler = current;
}
