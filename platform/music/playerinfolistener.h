#pragma once

#include "scripthost.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;
class QDBusServiceWatcher;

// Receives the player notification of the music-standin program: the PlayerInfo signal,
// taken only from the connection that currently owns the stand-in's bus name (anyone on
// the bus can send a signal that looks like it), and only when its fields are well formed.
class PlayerInfoListener : public QObject
{
    Q_OBJECT
public:
    explicit PlayerInfoListener(QObject *parent = nullptr); // on the session bus
    explicit PlayerInfoListener(const QDBusConnection &bus, QObject *parent = nullptr);

    // False when the bus is not connected or the subscription failed.
    [[nodiscard]] bool isListening() const { return m_listening; }

    // Persistent ID empty or 16 hexadecimal digits; state "Playing", "Paused" or "Stopped".
    [[nodiscard]] static bool isWellFormed(const PlayerNotification &notification);

signals:
    void playerInfo(const PlayerNotification &notification);

private slots:
    void onPlayerInfo(const QDBusMessage &message);
    void onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    QString m_owner; // unique name of the stand-in, empty when it is not on the bus
    bool m_listening = false;
};
