#pragma once

// The player stand-in as the script runner's host, with a spy in between: it counts the
// scripts that hold a text, can keep them waiting, and can make them fail as the player would
// refuse them.

#include "musicstandin.h"
#include "scripthost.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QWaitCondition>

class ScriptSpy : public ScriptHost
{
public:
    explicit ScriptSpy(MusicStandIn &player) : m_player(player) {}

    ScriptResult runScript(const QString &source) override
    {
        {
            QMutexLocker locker(&m_mutex);
            if (!m_counted.isEmpty() && source.contains(m_counted))
                ++m_count;
            // The runner's worker waits here, never the GUI thread.
            while (!m_held.isEmpty() && source.contains(m_held))
                m_letGo.wait(&m_mutex);
            if (!m_failing.isEmpty() && source.contains(m_failing))
                return std::unexpected(ScriptError{m_failNumber, m_failMessage});
        }
        return m_player.runScript(source);
    }

    // Scripts holding this text fail with the player's error (empty: none fails).
    void failScriptsWith(const QString &text, int number = -1728, const QString &message = QStringLiteral("Can't get track."))
    {
        QMutexLocker locker(&m_mutex);
        m_failing = text;
        m_failNumber = number;
        m_failMessage = message;
    }
    // Scripts holding this text wait until they are let go.
    void holdScriptsWith(const QString &text)
    {
        QMutexLocker locker(&m_mutex);
        m_held = text;
    }
    void letGo()
    {
        QMutexLocker locker(&m_mutex);
        m_held.clear();
        m_letGo.wakeAll();
    }
    // Counts the scripts holding this text from now on.
    void count(const QString &text)
    {
        QMutexLocker locker(&m_mutex);
        m_counted = text;
        m_count = 0;
    }
    [[nodiscard]] int counted() const
    {
        QMutexLocker locker(&m_mutex);
        return m_count;
    }

private:
    MusicStandIn &m_player;
    mutable QMutex m_mutex;
    QWaitCondition m_letGo;
    QString m_held;
    QString m_failing;
    int m_failNumber = 0;
    QString m_failMessage;
    QString m_counted;
    int m_count = 0;
};
