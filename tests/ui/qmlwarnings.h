#pragma once

#include "qtfalsealarm.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The warnings of the QML engine and its views during a window test, for the test to fail
// on. Engine warnings arrive in "default", console output in "qml" and "js", the rest in
// "qt.qml…" and "qt.quick…". Install from initTestCase(): a handler put in place before
// QTest::qExec() is replaced by the test run's own, which passes nothing on, so it would
// never see a warning.
namespace QmlWarnings {

inline QStringList &list()
{
    static QStringList warnings;
    return warnings;
}

inline QtMessageHandler &previous()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // What the app drops, it never shows (see QtFalseAlarm).
    if (QtFalseAlarm::isFalseAlarm(type, context.category, message))
        return;
    const QLatin1String category(context.category ? context.category : "default");
    if (type != QtDebugMsg && type != QtInfoMsg
        && (category == QLatin1String("default") || category == QLatin1String("qml") || category == QLatin1String("js")
            || category.startsWith(QLatin1String("qt.qml")) || category.startsWith(QLatin1String("qt.quick"))))
        list() << message;
    if (previous())
        previous()(type, context, message);
}

inline void install()
{
    previous() = qInstallMessageHandler(collect);
}

// The collected warnings, one a line; empty when there were none.
inline QString text()
{
    return list().join(QLatin1Char('\n'));
}

// The collected warnings, emptying the list, so that one test's warnings fail that test
// and not every test after it.
inline QString take()
{
    const QString taken = text();
    list().clear();
    return taken;
}

} // namespace QmlWarnings
