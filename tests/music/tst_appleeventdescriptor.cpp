#include "appleeventdescriptor.h"

#include <QTest>

class TestAppleEventDescriptor : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<AppleEventDescriptor>("value");
        using D = AppleEventDescriptor;
        QTest::newRow("missing value") << D::missingValue();
        QTest::newRow("text with quotes and line breaks") << D::text(QStringLiteral("a \"b\"\\\n\u00e9\U0001F600"));
        QTest::newRow("integer") << D::integer(-2147483647 - 1);
        QTest::newRow("real") << D::real(213.5);
        QTest::newRow("date") << D::date(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 1), Qt::UTC));
        QTest::newRow("enum") << D::enumerated(D::fourCharCode(QStringLiteral("kRtC")));
        QTest::newRow("bytes") << D::data(QByteArray("\x00\xff\x89PNG", 6));
        QTest::newRow("nested list") << D::list({D::list({D::text(QStringLiteral("x")), D::boolean(true)}),
                                                 D::list({}), D()});
    }
    void roundTrip()
    {
        QFETCH(AppleEventDescriptor, value);
        const auto back = AppleEventDescriptor::deserialize(value.serialize());
        QVERIFY(back);
        QCOMPARE(*back, value);
    }

    void accessors()
    {
        using D = AppleEventDescriptor;
        const D missing = D::missingValue();
        QVERIFY(missing.isMissingValue());
        QCOMPARE(missing.descriptorType(), D::fourCharCode(QStringLiteral("type")));
        QCOMPARE(D::fourCharString(missing.typeCodeValue()), QStringLiteral("msng"));
        QCOMPARE(D::fourCharString(missing.enumCodeValue()), QStringLiteral("msng"));

        const D row = D::list({D::text(QStringLiteral("one")), D::integer(2)});
        QCOMPARE(row.numberOfItems(), 2);
        QCOMPARE(row.descriptorAtIndex(1)->stringValue(), QStringLiteral("one"));
        QCOMPARE(row.descriptorAtIndex(2)->int32Value(), 2);
        QVERIFY(!row.descriptorAtIndex(0));
        QVERIFY(!row.descriptorAtIndex(3));
        QCOMPARE(D::text(QStringLiteral("x")).numberOfItems(), 0);
        QCOMPARE(D::real(62.6).int32Value(), 63);
        QVERIFY(!D::enumerated(1).stringValue());
    }

    void rejectsDamagedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = AppleEventDescriptor::list({AppleEventDescriptor::text(QStringLiteral("abc"))}).serialize();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << good.left(good.size() - 2);
        QTest::newRow("trailing bytes") << good + QByteArray("x");
        QTest::newRow("unknown type") << QByteArray("\x01zzzz", 5);
    }
    void rejectsDamagedBytes()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!AppleEventDescriptor::deserialize(bytes));
    }
};

QTEST_GUILESS_MAIN(TestAppleEventDescriptor)
#include "tst_appleeventdescriptor.moc"
