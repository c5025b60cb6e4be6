/*
 * Assembles script text from lines without looking at their content, each builder resting on the
 * simpler ones before it.
 */
#include "scripttext.h"

namespace ScriptText {

QString lines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

QString indented(int spaces, const QString &line)
{
    return QString(spaces, QLatin1Char(' ')) + line;
}

QString tellMusic(const QStringList &body)
{
    QStringList script{QStringLiteral("tell application \"Music\"")};
    for (const QString &line : body)
        script.append(indented(4, line));
    script.append(QStringLiteral("end tell"));
    return lines(script);
}

// With one statement the script has four lines: the tell line, the assignment of t, the statement,
// and end tell.
QString onTrack(const QString &specifier, const QStringList &statements)
{
    return tellMusic(QStringList{QStringLiteral("set t to ") + specifier} + statements);
}

QString flagWord(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace ScriptText
