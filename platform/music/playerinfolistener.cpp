#include "playerinfolistener.h"

#include "standinbus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include <algorithm>

PlayerInfoListener::PlayerInfoListener(QObject *parent)
    : PlayerInfoListener(QDBusConnection::sessionBus(), parent)
{
}

PlayerInfoListener::PlayerInfoListener(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected()) {
        qCWarning(lcMusicStandIn) << "No session bus, player notifications will not arrive:"
                                  << m_bus.lastError().message();
        // Leaves m_listening false and m_watcher null; nothing tries the connection again later.
        return;
    }
    // Watch first, then ask: a change between the two is then seen, not lost.
    m_watcher = new QDBusServiceWatcher(StandInBus::serviceName, m_bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &PlayerInfoListener::onOwnerChanged);
    // An error reply, as when nobody owns the name yet, leaves m_owner empty, and messages are
    // dropped until the watcher reports an owner.
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(StandInBus::serviceName);
    if (owner.isValid())
        m_owner = owner.value();

    // Subscribed for every sender on purpose: the sender is checked here against the owner
    // of the name, whatever the bus and the match rules deliver.
    m_listening = m_bus.connect(QString(), StandInBus::objectPath, StandInBus::interfaceName,
                                StandInBus::playerInfoSignal, this, SLOT(onPlayerInfo(QDBusMessage)));
    if (!m_listening)
        qCWarning(lcMusicStandIn) << "Cannot subscribe to the player notification:"
                                  << m_bus.lastError().message();
}

bool PlayerInfoListener::isWellFormed(const PlayerNotification &n)
{
    static const QStringList states{QStringLiteral("Playing"), QStringLiteral("Paused"), QStringLiteral("Stopped")};
    if (!states.contains(n.playerState))
        return false;
    // An empty ID passes whatever the state; a stopped player has no track to name.
    if (n.persistentID.isEmpty())
        return true;
    if (n.persistentID.size() != 16)
        return false;
    // The ranges are spelled out because QChar::isDigit also accepts the digits of other scripts.
    // "00000000000000AF" passes, "00000000000000AG" does not.
    return std::all_of(n.persistentID.cbegin(), n.persistentID.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

// When the program leaves the bus newOwner is empty, which makes onPlayerInfo drop everything
// until the name is taken again.
void PlayerInfoListener::onOwnerChanged(const QString &name, const QString &, const QString &newOwner)
{
    if (name == StandInBus::serviceName)
        m_owner = newOwner;
}

void PlayerInfoListener::onPlayerInfo(const QDBusMessage &message)
{
    // A received signal carries its sender's unique name, such as ":1.42", so it is compared with
    // the owner's unique name and not with the service name. The empty test keeps a message
    // without a sender from matching an absent owner.
    if (m_owner.isEmpty() || message.service() != m_owner) {
        qCWarning(lcMusicStandIn) << "Ignored a player notification from" << message.service()
                                  << "which does not own" << StandInBus::serviceName;
        return;
    }
    const QList<QVariant> args = message.arguments();
    // Checked before the arguments are read, which keeps args[0] to args[4] in range and stops
    // toString from quietly converting other types.
    if (message.signature() != QLatin1String("sssss") || args.size() != 5) {
        qCWarning(lcMusicStandIn) << "Ignored a player notification with signature" << message.signature();
        return;
    }
    const PlayerNotification notification{args[0].toString(), args[1].toString(), args[2].toString(),
                                          args[3].toString(), args[4].toString()};
    if (!isWellFormed(notification)) {
        qCWarning(lcMusicStandIn) << "Ignored a malformed player notification: persistent ID"
                                  << notification.persistentID << "state" << notification.playerState;
        return;
    }
    emit playerInfo(notification);
}
