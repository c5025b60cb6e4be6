#pragma once

// A desktop settings portal of the test's own, on a bus of the test's own: a dbus-daemon
// started for the test with nothing activatable on it (a name nobody holds is never
// started), and org.freedesktop.portal.Settings answering from a table of values.

#include "motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using SettingsTable = QMap<QString, QVariantMap>;

// The bus: started by start(), ended with the object.
class PrivateBus
{
public:
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    // Empty when the bus runs, else what went wrong.
    QString start()
    {
        qDBusRegisterMetaType<SettingsTable>();
        if (!m_folder.isValid())
            return QStringLiteral("no temporary folder");
        QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the bus's configuration");
        // No service files: a name nobody holds is never started.
        config.write(QStringLiteral("<busconfig>\n"
                                    "  <type>session</type>\n"
                                    "  <listen>unix:dir=%1</listen>\n"
                                    "  <auth>EXTERNAL</auth>\n"
                                    "  <policy context=\"default\">\n"
                                    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                    "    <allow eavesdrop=\"true\"/>\n"
                                    "    <allow own=\"*\"/>\n"
                                    "  </policy>\n"
                                    "</busconfig>\n")
                         .arg(m_folder.path())
                         .toUtf8());
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                       QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                                       QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(10000))
            return QStringLiteral("dbus-daemon did not start");
        if (!QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, 10000))
            return QStringLiteral("dbus-daemon gave no address");
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return m_address.isEmpty() ? QStringLiteral("dbus-daemon gave no address") : QString();
    }

    // A new connection of its own to the bus.
    QDBusConnection connect()
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("private-bus-%1").arg(++m_connections));
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;
};

// org.freedesktop.portal.Settings over a table of values. `holdReplies` keeps each ReadAll
// unanswered until release().
class FakeSettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    SettingsTable table;
    int reads = 0;
    bool holdReplies = false;
    QList<QDBusMessage> held;
    QDBusConnection bus;

    explicit FakeSettingsPortal(const QDBusConnection &connection) : bus(connection) {}

    bool publish()
    {
        return bus.registerObject(DesktopMotion::path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && bus.registerService(DesktopMotion::service);
    }
    void withdraw()
    {
        bus.unregisterService(DesktopMotion::service);
        bus.unregisterObject(DesktopMotion::path);
    }
    void change(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        table[nameSpace][key] = value;
        QDBusMessage signal = QDBusMessage::createSignal(DesktopMotion::path, DesktopMotion::interface, QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        bus.send(signal);
    }
    void release()
    {
        for (const QDBusMessage &call : std::exchange(held, {}))
            bus.send(call.createReply(QVariant::fromValue(answerFor(call.arguments().value(0).toStringList()))));
    }

public slots:
    SettingsTable ReadAll(const QStringList &namespaces, const QDBusMessage &message)
    {
        ++reads;
        if (holdReplies) {
            message.setDelayedReply(true);
            held.append(message);
            return {};
        }
        return answerFor(namespaces);
    }

private:
    SettingsTable answerFor(const QStringList &namespaces) const
    {
        SettingsTable answer;
        for (const QString &space : namespaces) {
            if (table.contains(space))
                answer.insert(space, table.value(space));
        }
        return answer;
    }
};
