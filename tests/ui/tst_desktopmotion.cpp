// The desktop's reduce-motion switch as the app reads it from the settings portal: a portal
// in a process of its own (as a desktop runs it) on a bus of the test's own (a dbus-daemon
// started here, nothing activatable on it) answers with the keys of each case; the answer
// is waited for by the event loop, never by the reader; the portal's change signal is
// followed, key by key, also from a portal that started after the reader or anew; a portal
// that starts anew is read anew; no portal, no key or a value of the wrong type is no
// reduced motion. The reader that follows changes runs in a process of its own as well
// (this program, started with --follow): as in the app, it is the first in its process to
// use the bus's types.
#include "fakesettingsportal.h"
#include "motion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const auto followOption = "--follow";

// This program started with `--follow ADDRESS`: a reader on that bus and nothing else,
// telling on standard output "answered" when the portal's first answer came and
// "reduced 1" or "reduced 0" whenever its decision changes. It ends when its input does.
int followAlone(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    DesktopMotion motion(QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[2]), u"reader"_s));
    const auto say = [](const char *line) {
        std::puts(line);
        std::fflush(stdout);
    };
    QObject::connect(&motion, &DesktopMotion::answeredChanged, &app, [&] { say("answered"); });
    QObject::connect(&motion, &DesktopMotion::reducedChanged, &app,
                     [&] { say(motion.reduced() ? "reduced 1" : "reduced 0"); });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[256];
        if (::read(0, chunk, sizeof chunk) <= 0)
            app.quit();
    });
    if (motion.answered())
        say("answered");
    return app.exec();
}

// A reader in a process of its own, as the app has it; what it told so far.
class ReaderProcess
{
public:
    explicit ReaderProcess(const QString &busAddress)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(followOption), busAddress});
    }
    ~ReaderProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    ReaderProcess(const ReaderProcess &) = delete;
    ReaderProcess &operator=(const ReaderProcess &) = delete;

    bool answered()
    {
        take();
        return m_answered;
    }
    bool reduced()
    {
        take();
        return m_reduced;
    }
    // How often its decision changed.
    int changes()
    {
        take();
        return m_changes;
    }

private:
    void take()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line == "answered") {
                m_answered = true;
            } else if (line.startsWith("reduced ")) {
                m_reduced = line.endsWith('1');
                ++m_changes;
            }
        }
    }

    QProcess m_process;
    bool m_answered = false;
    bool m_reduced = false;
    int m_changes = 0;
};
} // namespace

class TestDesktopMotion : public QObject
{
    Q_OBJECT

    PrivateBus m_bus;

    QDBusConnection connect() { return m_bus.connect(); }
    static bool answered(const DesktopMotion &motion) { return QTest::qWaitFor([&] { return motion.answered(); }, 10000); }

private slots:
    void initTestCase()
    {
        const QString problem = m_bus.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // What the portal holds, and whether motion is then reduced.
    void firstAnswer_data()
    {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QVariantMap>("appearance");
        QTest::addColumn<QVariantMap>("gnome");
        QTest::addColumn<bool>("reduced");
        const QVariantMap none;
        const auto reducedMotion = [](const QVariant &value) { return QVariantMap{{u"reduced-motion"_s, value}}; };
        const auto animations = [](const QVariant &value) { return QVariantMap{{u"enable-animations"_s, value}}; };
        QTest::newRow("no portal") << false << none << none << false;
        QTest::newRow("neither key") << true << QVariantMap{{u"color-scheme"_s, 1u}} << none << false;
        QTest::newRow("reduced-motion 1") << true << reducedMotion(1u) << none << true;
        QTest::newRow("reduced-motion 0") << true << reducedMotion(0u) << none << false;
        QTest::newRow("reduced-motion 2, unknown") << true << reducedMotion(2u) << none << false;
        QTest::newRow("reduced-motion as text") << true << reducedMotion(u"1"_s) << none << false;
        QTest::newRow("reduced-motion wrapped in a variant")
            << true << reducedMotion(QVariant::fromValue(QDBusVariant(1u))) << none << true;
        QTest::newRow("animations off") << true << none << animations(false) << true;
        QTest::newRow("animations on") << true << none << animations(true) << false;
        QTest::newRow("animations as text") << true << none << animations(u"false"_s) << false;
        QTest::newRow("the standard key wins: no preference, animations off")
            << true << reducedMotion(0u) << animations(false) << false;
        QTest::newRow("the standard key wins: reduced, animations on") << true << reducedMotion(1u) << animations(true)
                                                                       << true;
    }
    void firstAnswer()
    {
        QFETCH(bool, portal);
        QFETCH(QVariantMap, appearance);
        QFETCH(QVariantMap, gnome);
        QFETCH(bool, reduced);
        FakeSettingsPortal fake(m_bus.address());
        if (portal) {
            for (auto key = appearance.cbegin(); key != appearance.cend(); ++key)
                QVERIFY(fake.put(DesktopMotion::appearance, key.key(), key.value()));
            for (auto key = gnome.cbegin(); key != gnome.cend(); ++key)
                QVERIFY(fake.put(DesktopMotion::gnomeInterface, key.key(), key.value()));
            QVERIFY(fake.publish());
        }
        DesktopMotion motion(connect());
        QVERIFY(answered(motion));
        QCOMPARE(motion.reduced(), reduced);
        QCOMPARE(fake.reads(), portal ? 1 : 0);
    }

    // The reader asks and goes on; the answer is taken when it comes.
    void aLateAnswerKeepsNothingWaiting()
    {
        FakeSettingsPortal fake(m_bus.address());
        QVERIFY(fake.put(DesktopMotion::appearance, u"reduced-motion"_s, 1u));
        QVERIFY(fake.hold());
        QVERIFY(fake.publish());
        QElapsedTimer made;
        made.start();
        DesktopMotion motion(connect());
        QVERIFY2(made.elapsed() < 1000, qPrintable(QString::number(made.elapsed())));
        QTRY_COMPARE(fake.reads(), 1);
        QTest::qWait(200);
        QVERIFY(!motion.answered());
        QVERIFY(!motion.reduced());
        QSignalSpy changed(&motion, &DesktopMotion::reducedChanged);
        QVERIFY(fake.release());
        QVERIFY(answered(motion));
        QVERIFY(motion.reduced());
        QCOMPARE(changed.size(), 1);
    }


    // Each key's change is followed, to reduced and back, as the portal signals it, by a
    // reader in a process of its own.
    void changesAreFollowed_data()
    {
        QTest::addColumn<QString>("nameSpace");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("reducing");
        QTest::addColumn<QVariant>("restoring");
        QTest::newRow("reduced-motion 1, then 0")
            << DesktopMotion::appearance << u"reduced-motion"_s << QVariant(1u) << QVariant(0u);
        QTest::newRow("enable-animations false, then true")
            << DesktopMotion::gnomeInterface << u"enable-animations"_s << QVariant(false) << QVariant(true);
    }
    void changesAreFollowed()
    {
        QFETCH(QString, nameSpace);
        QFETCH(QString, key);
        QFETCH(QVariant, reducing);
        QFETCH(QVariant, restoring);
        FakeSettingsPortal fake(m_bus.address());
        QVERIFY(fake.put(nameSpace, key, restoring));
        QVERIFY(fake.publish());
        ReaderProcess motion(m_bus.address());
        QTRY_VERIFY(motion.answered());
        QVERIFY(!motion.reduced());

        QVERIFY(fake.change(nameSpace, key, reducing));
        QTRY_VERIFY(motion.reduced());
        QVERIFY(fake.change(nameSpace, key, restoring));
        QTRY_VERIFY(!motion.reduced());
        QCOMPARE(motion.changes(), 2);
        QCOMPARE(fake.reads(), 1); // followed, not read again
    }

    // Keys that do not decide, a signal from another sender on the bus, and a change told
    // while the first answer is on its way, which that answer does not undo.
    void changesThatDoNotDecide()
    {
        FakeSettingsPortal fake(m_bus.address());
        QVERIFY(fake.put(DesktopMotion::appearance, u"reduced-motion"_s, 0u));
        QVERIFY(fake.publish());
        ReaderProcess motion(m_bus.address());
        QTRY_VERIFY(motion.answered());

        // Another key, or the other namespace's key while the standard one is set: no change.
        QVERIFY(fake.change(DesktopMotion::appearance, u"color-scheme"_s, 2u));
        QVERIFY(fake.change(DesktopMotion::gnomeInterface, u"enable-animations"_s, false));
        // The same signal from another sender on the bus is not the portal's.
        QVERIFY(fake.forge(DesktopMotion::appearance, u"reduced-motion"_s, 1u));
        // A change after those that is followed: everything before it was taken.
        QVERIFY(fake.change(DesktopMotion::appearance, u"reduced-motion"_s, 2u));
        QVERIFY(fake.change(DesktopMotion::gnomeInterface, u"enable-animations"_s, true));
        QVERIFY(fake.change(DesktopMotion::appearance, u"reduced-motion"_s, 1u));
        QTRY_VERIFY(motion.reduced());
        QCOMPARE(motion.changes(), 1);

        // While the first answer of another reader is held, a change arrives: it stands.
        QVERIFY(fake.put(DesktopMotion::appearance, u"reduced-motion"_s, 0u));
        QVERIFY(fake.hold());
        ReaderProcess late(m_bus.address());
        QTRY_COMPARE(fake.reads(), 2);
        QVERIFY(fake.change(DesktopMotion::appearance, u"reduced-motion"_s, 1u));
        QTRY_VERIFY(late.reduced());
        QVERIFY(fake.put(DesktopMotion::appearance, u"reduced-motion"_s, 0u)); // the answer as it was
        QVERIFY(fake.release());
        QTRY_VERIFY(late.answered());
        QVERIFY(late.reduced());
    }

    // A portal that starts after the reader, or anew (another process with another unique
    // name on the bus), is read, and its changes followed.
    void aPortalThatStartsIsFollowed()
    {
        ReaderProcess motion(m_bus.address());
        QTRY_VERIFY(motion.answered());
        QVERIFY(!motion.reduced());
        {
            FakeSettingsPortal fake(m_bus.address());
            QVERIFY(fake.put(DesktopMotion::gnomeInterface, u"enable-animations"_s, false));
            QVERIFY(fake.publish());
            QTRY_VERIFY(motion.reduced());
            QVERIFY(fake.change(DesktopMotion::gnomeInterface, u"enable-animations"_s, true));
            QTRY_VERIFY(!motion.reduced());
            QVERIFY(fake.change(DesktopMotion::appearance, u"reduced-motion"_s, 1u));
            QTRY_VERIFY(motion.reduced());
        }
        // Started anew with its settings as they were: read, and followed.
        FakeSettingsPortal again(m_bus.address());
        QVERIFY(again.put(DesktopMotion::appearance, u"reduced-motion"_s, 0u));
        QVERIFY(again.publish());
        QTRY_VERIFY(!motion.reduced());
        QVERIFY(again.change(DesktopMotion::gnomeInterface, u"enable-animations"_s, false));
        QVERIFY(again.change(DesktopMotion::appearance, u"reduced-motion"_s, 1u));
        QTRY_VERIFY(motion.reduced());
        QVERIFY(again.change(DesktopMotion::appearance, u"reduced-motion"_s, 0u));
        QTRY_VERIFY(!motion.reduced());
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], followOption) == 0)
        return followAlone(argc, argv);
    QCoreApplication app(argc, argv);
    TestDesktopMotion test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_desktopmotion.moc"
