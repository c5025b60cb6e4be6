/*
 * Packs a script error's number and text into one string for a D-Bus error reply, and unpacks it
 * again.
 */
#include "standinbus.h"

Q_LOGGING_CATEGORY(lcMusicStandIn, "com.velstrad.Tavorin.MusicStandIn")

namespace StandInBus {

QString encodeScriptError(const ScriptError &error)
{
    return QString::number(error.number) + u'|' + error.message;
}

std::optional<ScriptError> decodeScriptError(const QString &message)
{
    const qsizetype bar = message.indexOf(u'|');
    // Here -1 means no bar and 0 means nothing before it; "-1728|x" gives 5 and goes on.
    if (bar <= 0)
        return std::nullopt;
    bool ok = false;
    const int number = QStringView(message).left(bar).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return ScriptError{number, message.mid(bar + 1)};
}

} // namespace StandInBus
