/*
 * Takes one entry through SecretStore's whole life, waiting for each task to finish before the
 * next begins, and checks how a service name is changed for test runs. The suffix goes into the
 * environment before the first test.
 */
#include "../bridge/awaittask.h"
#include "secretstore.h"

#include <QTest>

// Needs the session wrapper's unlocked Secret Service.
class TestSecretStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv(SecretStore::suffixVariable, "-test"); }

    void roundTripOverwriteAndRemove()
    {
        SecretStore store;
        const QString service = QStringLiteral("com.velstrad.Tavorin.tests");
        const QString account = QStringLiteral("roundtrip");
        // An entry left by an interrupted run would break the nullopt check below, so the account
        // is cleared first.
        QVERIFY(awaitTask(store.remove(service, account)));
        QCOMPARE(awaitTask(store.read(service, account)), std::nullopt);
        QVERIFY(awaitTask(store.write(service, account, QStringLiteral("first"))));
        QCOMPARE(awaitTask(store.read(service, account)), std::optional<QString>(QStringLiteral("first")));
        QVERIFY(awaitTask(store.write(service, account, QStringLiteral("second ünïcode"))));
        QCOMPARE(awaitTask(store.read(service, account)), std::optional<QString>(QStringLiteral("second ünïcode")));
        QVERIFY(awaitTask(store.remove(service, account)));
        QCOMPARE(awaitTask(store.read(service, account)), std::nullopt);
        QVERIFY(awaitTask(store.remove(service, account))); // nothing to remove is fine
    }

    void theSuffixKeepsEntriesApart()
    {
        // With the suffix "-test" set in initTestCase(), "svc" becomes "svc-test".
        QCOMPARE(SecretStore::keyringService(QStringLiteral("svc")), QStringLiteral("svc-test"));
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
