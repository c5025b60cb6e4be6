#pragma once

// A desktop settings portal for the tests, in a process of its own as a desktop runs it
// (the settings-portal program), on a bus of the test's own: a dbus-daemon started for the
// test with nothing activatable on it (a name nobody holds is never started).

#include "motion.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

    [[nodiscard]] QString address() const { return m_address; }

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

// The portal's process: org.freedesktop.portal.Settings over a table of values, the name
// taken at publish(), given up when the process ends (stop(), or with the object). Each
// order returns once the portal has carried it out; while it waits, the test's event loop
// runs.
class FakeSettingsPortal
{
public:
    explicit FakeSettingsPortal(const QString &busAddress)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SETTINGS_PORTAL_PATH), {busAddress});
    }
    ~FakeSettingsPortal() { stop(); }
    FakeSettingsPortal(const FakeSettingsPortal &) = delete;
    FakeSettingsPortal &operator=(const FakeSettingsPortal &) = delete;

    // The table holds the value; nothing is told.
    [[nodiscard]] bool put(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        return order(QStringLiteral("put %1 %2 %3").arg(nameSpace, key, typed(value)));
    }
    // The table holds the value, and the portal's SettingChanged signal tells it.
    [[nodiscard]] bool change(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        return order(QStringLiteral("set %1 %2 %3").arg(nameSpace, key, typed(value)));
    }
    // The same signal, from another connection that holds no name; returns once the bus
    // has passed it on.
    [[nodiscard]] bool forge(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        return order(QStringLiteral("forge %1 %2 %3").arg(nameSpace, key, typed(value)));
    }
    // The portal's name is taken.
    [[nodiscard]] bool publish() { return order(QStringLiteral("publish")); }
    // ReadAll calls wait for their answer until release(), which answers from the table
    // as it is then.
    [[nodiscard]] bool hold() { return order(QStringLiteral("hold")); }
    [[nodiscard]] bool release() { return order(QStringLiteral("release")); }

    // ReadAll calls that reached the portal so far.
    [[nodiscard]] int reads()
    {
        take();
        return m_reads;
    }

    // The process ends, and its name with it.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    // The value as the program's orders write it: its type letter (v for a value wrapped in
    // a variant of its own), then the value.
    static QString typed(const QVariant &value)
    {
        if (value.userType() == qMetaTypeId<QDBusVariant>())
            return u'v' + typed(value.value<QDBusVariant>().variant());
        switch (value.userType()) {
        case QMetaType::UInt:
            return QStringLiteral("u ") + QString::number(value.toUInt());
        case QMetaType::Int:
            return QStringLiteral("i ") + QString::number(value.toInt());
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("b true") : QStringLiteral("b false");
        default:
            return QStringLiteral("s ") + value.toString();
        }
    }

    bool order(const QString &line)
    {
        if (m_process.state() != QProcess::Running && !m_process.waitForStarted(10000))
            return false;
        const int before = m_answers.size();
        m_process.write((line + u'\n').toUtf8());
        if (!QTest::qWaitFor(
                [&] {
                    take();
                    return m_answers.size() > before || m_process.state() == QProcess::NotRunning;
                },
                10000)) {
            return false;
        }
        const QString answer = m_answers.value(before);
        if (answer != u"ok")
            qWarning("settings portal, %s: %s", qPrintable(line), qPrintable(answer));
        return answer == u"ok";
    }

    // What the program wrote so far.
    void take()
    {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line == u"read")
                ++m_reads;
            else
                m_answers.append(line);
        }
    }

    QProcess m_process;
    QStringList m_answers;
    int m_reads = 0;
};
