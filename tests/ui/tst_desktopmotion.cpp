// The desktop's reduce-motion switch as the app reads it from the settings portal: a fake
// portal on a bus of the test's own (a dbus-daemon started here, nothing activatable on
// it) answers with the keys of each case; the answer is waited for by the event loop,
// never by the reader; the portal's change signal is followed; a portal that starts anew
// is read anew; no portal, no key or a value of the wrong type is no reduced motion.
#include "fakesettingsportal.h"
#include "motion.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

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
        FakeSettingsPortal fake(connect());
        if (portal) {
            if (!appearance.isEmpty())
                fake.table.insert(DesktopMotion::appearance, appearance);
            if (!gnome.isEmpty())
                fake.table.insert(DesktopMotion::gnomeInterface, gnome);
            QVERIFY(fake.publish());
        }
        DesktopMotion motion(connect());
        QVERIFY(answered(motion));
        QCOMPARE(motion.reduced(), reduced);
        QCOMPARE(fake.reads, portal ? 1 : 0);
        if (portal)
            fake.withdraw();
    }

    // The reader asks and goes on; the answer is taken when it comes.
    void aLateAnswerKeepsNothingWaiting()
    {
        FakeSettingsPortal fake(connect());
        fake.table[DesktopMotion::appearance][u"reduced-motion"_s] = 1u;
        fake.holdReplies = true;
        QVERIFY(fake.publish());
        QElapsedTimer made;
        made.start();
        DesktopMotion motion(connect());
        QVERIFY2(made.elapsed() < 1000, qPrintable(QString::number(made.elapsed())));
        QTRY_COMPARE(fake.reads, 1);
        QTest::qWait(200);
        QVERIFY(!motion.answered());
        QVERIFY(!motion.reduced());
        QSignalSpy changed(&motion, &DesktopMotion::reducedChanged);
        fake.release();
        QVERIFY(answered(motion));
        QVERIFY(motion.reduced());
        QCOMPARE(changed.size(), 1);
        fake.withdraw();
    }

    // The portal's change signal is followed, key by key; a change told while the first
    // answer is on its way is not undone by that answer.
    void changesAreFollowed()
    {
        FakeSettingsPortal fake(connect());
        fake.table[DesktopMotion::appearance][u"reduced-motion"_s] = 0u;
        QVERIFY(fake.publish());
        DesktopMotion motion(connect());
        QVERIFY(answered(motion));
        QVERIFY(!motion.reduced());
        QSignalSpy changed(&motion, &DesktopMotion::reducedChanged);

        fake.change(DesktopMotion::appearance, u"reduced-motion"_s, 1u);
        QTRY_VERIFY(motion.reduced());
        QCOMPARE(changed.size(), 1);
        // Another key, or the other namespace's key while the standard one is set: no change.
        fake.change(DesktopMotion::appearance, u"color-scheme"_s, 2u);
        fake.change(DesktopMotion::gnomeInterface, u"enable-animations"_s, true);
        fake.change(DesktopMotion::appearance, u"reduced-motion"_s, 0u);
        QTRY_VERIFY(!motion.reduced());
        QCOMPARE(changed.size(), 2);

        // The same signal from another sender on the bus is not the portal's.
        QDBusConnection other = connect();
        QDBusMessage forged = QDBusMessage::createSignal(DesktopMotion::path, DesktopMotion::interface, u"SettingChanged"_s);
        forged << DesktopMotion::appearance << u"reduced-motion"_s << QVariant::fromValue(QDBusVariant(1u));
        QVERIFY(other.send(forged));
        fake.change(DesktopMotion::appearance, u"color-scheme"_s, 1u); // after the forged one
        QTest::qWait(300);
        QVERIFY(!motion.reduced());

        // While the first answer of another reader is held, a change arrives: it stands.
        fake.holdReplies = true;
        DesktopMotion late(connect());
        QTRY_COMPARE(fake.reads, 2);
        fake.change(DesktopMotion::appearance, u"reduced-motion"_s, 1u);
        QTRY_VERIFY(late.reduced());
        fake.table[DesktopMotion::appearance][u"reduced-motion"_s] = 0u; // the answer as it was
        fake.release();
        QVERIFY(answered(late));
        QVERIFY(late.reduced());
        fake.withdraw();
    }

    // A portal that starts after the reader, or anew, is read.
    void aPortalThatStartsIsRead()
    {
        DesktopMotion motion(connect());
        QVERIFY(answered(motion));
        QVERIFY(!motion.reduced());
        {
            FakeSettingsPortal fake(connect());
            fake.table[DesktopMotion::gnomeInterface][u"enable-animations"_s] = false;
            QVERIFY(fake.publish());
            QTRY_VERIFY(motion.reduced());
            fake.withdraw();
        }
        FakeSettingsPortal again(connect());
        again.table[DesktopMotion::gnomeInterface][u"enable-animations"_s] = true;
        QVERIFY(again.publish());
        QTRY_VERIFY(!motion.reduced());
        again.withdraw();
    }
};

QTEST_GUILESS_MAIN(TestDesktopMotion)
#include "tst_desktopmotion.moc"
