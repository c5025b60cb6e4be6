#pragma once

// Records the messages of one logging category while in scope (from any thread) and
// passes every other message on. Bridge tests use it to check the exact log lines.

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    explicit LogCapture(const char *category)
        : m_category(category)
    {
        instance() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Every captured message, each as "<level>: <text>" with level "critical",
    // "warning", "info" or "debug".
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    static LogCapture *&instance()
    {
        static LogCapture *current = nullptr;
        return current;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogCapture *self = instance();
        if (self && context.category && qstrcmp(context.category, self->m_category) == 0) {
            static const char *const levels[] = {"debug", "warning", "critical", "fatal", "info"};
            QMutexLocker lock(&self->m_mutex);
            self->m_lines.append(QLatin1String(levels[type]) + QStringLiteral(": ") + text);
            return;
        }
        if (self && self->m_previous)
            self->m_previous(type, context, text);
    }

    const char *m_category;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
