// A desktop settings portal in a process of its own, as a desktop runs it: it connects to
// the bus whose address is its one argument, answers org.freedesktop.portal.Settings
// (Read, ReadAll) at /org/freedesktop/portal/desktop from a table of values, and takes its
// orders on standard input, one a line:
//
//   put NAMESPACE KEY TYPE VALUE   the table holds the value (nothing is told)
//   set NAMESPACE KEY TYPE VALUE   the table holds the value, and SettingChanged tells it
//   publish                        the name org.freedesktop.portal.Desktop is taken
//   hold                           ReadAll calls wait for an answer until `release`
//   release                        the waiting calls are answered from the table as it is
//   forge NAMESPACE KEY TYPE VALUE SettingChanged sent from another connection of this
//                                  process, one that holds no name
//
// TYPE is u (uint32), i (int32), b (bool, true or false) or s (text); a v before it wraps
// the value in a variant of its own (vu: a uint32 in a variant in the signal's variant).
// Each order that went through is answered by a line "ok" on standard output, an order it
// cannot follow by "error: …"; each ReadAll that arrives writes "read".
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMap>
#include <QSocketNotifier>
#include <QVariant>

#include <cstdio>
#include <optional>
#include <unistd.h>
#include <utility>

using SettingsTable = QMap<QString, QVariantMap>;

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// The value of TYPE and VALUE, none when they make none.
std::optional<QVariant> valueOf(QString type, const QString &text)
{
    const bool wrapped = type.startsWith(u'v');
    if (wrapped)
        type.remove(0, 1);
    QVariant value;
    bool ok = true;
    if (type == u"u")
        value = text.toUInt(&ok);
    else if (type == u"i")
        value = text.toInt(&ok);
    else if (type == u"b" && (text == u"true" || text == u"false"))
        value = text == u"true";
    else if (type == u"s")
        value = text;
    else
        ok = false;
    if (!ok)
        return std::nullopt;
    return wrapped ? QVariant::fromValue(QDBusVariant(value)) : value;
}
} // namespace

class SettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    SettingsPortal(const QDBusConnection &bus, const QString &address) : m_bus(bus), m_address(address) {}

    // One order; empty when it went through, else what was wrong.
    QString order(const QString &line)
    {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            return QStringLiteral("no order");
        const QString &what = words.first();
        if (what == u"publish") {
            if (!m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots))
                return QStringLiteral("the object path is taken");
            return m_bus.registerService(service) ? QString() : QStringLiteral("the name is taken");
        }
        if (what == u"hold") {
            m_hold = true;
            return {};
        }
        if (what == u"release") {
            m_hold = false;
            for (const QDBusMessage &call : std::exchange(m_held, {}))
                m_bus.send(call.createReply(QVariant::fromValue(answerFor(call.arguments().value(0).toStringList()))));
            return {};
        }
        if (what != u"put" && what != u"set" && what != u"forge")
            return QStringLiteral("unknown order");
        if (words.size() != 5)
            return QStringLiteral("needs NAMESPACE KEY TYPE VALUE");
        const std::optional<QVariant> value = valueOf(words[3], words[4]);
        if (!value)
            return QStringLiteral("no value of that type");
        if (what != u"forge")
            m_table[words[1]][words[2]] = *value;
        if (what == u"put")
            return {};
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
        signal << words[1] << words[2] << QVariant::fromValue(QDBusVariant(*value));
        if (what == u"set")
            return m_bus.send(signal) ? QString() : QStringLiteral("the signal was not sent");
        // The call after it comes back once the bus has passed the signal on.
        QDBusConnection other = QDBusConnection::connectToBus(m_address, QStringLiteral("forger"));
        const bool sent = other.send(signal) && other.interface()->isServiceRegistered(service).isValid();
        return sent ? QString() : QStringLiteral("the signal was not sent");
    }

public slots:
    SettingsTable ReadAll(const QStringList &namespaces, const QDBusMessage &message)
    {
        say(QStringLiteral("read"));
        if (m_hold) {
            message.setDelayedReply(true);
            m_held.append(message);
            return {};
        }
        return answerFor(namespaces);
    }

    QDBusVariant Read(const QString &nameSpace, const QString &key, const QDBusMessage &message)
    {
        if (!m_table.value(nameSpace).contains(key)) {
            m_bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                QStringLiteral("Requested setting not found")));
            return {};
        }
        return QDBusVariant(m_table.value(nameSpace).value(key));
    }

private:
    SettingsTable answerFor(const QStringList &namespaces) const
    {
        SettingsTable answer;
        for (const QString &space : namespaces) {
            if (m_table.contains(space))
                answer.insert(space, m_table.value(space));
        }
        return answer;
    }

    QDBusConnection m_bus;
    QString m_address;
    SettingsTable m_table;
    bool m_hold = false;
    QList<QDBusMessage> m_held;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<SettingsTable>();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: settings-portal BUS-ADDRESS\n", stderr);
        return 2;
    }
    const QDBusConnection bus = QDBusConnection::connectToBus(arguments[1], QStringLiteral("portal"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "settings-portal: no bus at %s\n", qPrintable(arguments[1]));
        return 1;
    }
    SettingsPortal portal(bus, arguments[1]);

    // Orders come a line at a time; the portal goes when its input ends.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(chunk, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            const QString problem = portal.order(line);
            say(problem.isEmpty() ? QStringLiteral("ok") : QStringLiteral("error: ") + problem);
        }
    });
    return app.exec();
}

#include "settingsportalprogram.moc"
