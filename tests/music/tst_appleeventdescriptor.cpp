/*
 * Checks that descriptors survive being written to bytes and read back, that their accessors
 * convert as expected, and that malformed bytes are refused. The round trip takes one value per
 * row through several routes: plain bytes, bytes owned by someone else, output in pieces, and
 * item-by-item reading. The damaged rows start mostly from a good serialized value and change
 * bytes at fixed offsets, so they depend on the byte layout staying as it is.
 */
#include "appleeventdescriptor.h"

#include <QTest>

#include <cmath>
#include <memory>
#include <limits>

namespace {
// A list holding a list … `levels` deep, with one text at the bottom.
AppleEventDescriptor nested(int levels)
{
    AppleEventDescriptor d = AppleEventDescriptor::text(QStringLiteral("bottom"));
    // Each pass wraps the value so far in a one-item list, so nested(2) is {{"bottom"}}.
    for (int i = 0; i < levels; ++i)
        d = AppleEventDescriptor::list({d});
    return d;
}
} // namespace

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
        // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit
        // an int before the minus sign is applied.
        QTest::newRow("integer") << D::integer(-2147483647 - 1);
        QTest::newRow("real") << D::real(213.5);
        QTest::newRow("date") << D::date(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 1), Qt::UTC));
        QTest::newRow("enum") << D::enumerated(D::fourCharCode(QStringLiteral("kRtC")));
        QTest::newRow("bytes") << D::data(QByteArray("\x00\xff\x89PNG", 6));
        QTest::newRow("nested list") << D::list({D::list({D::text(QStringLiteral("x")), D::boolean(true)}),
                                                 D::list({}), D()});
        // Plain double comparison says a NaN differs from itself, so this row passes only if
        // descriptor equality handles it specially.
        QTest::newRow("real: not a number") << D::real(std::numeric_limits<double>::quiet_NaN());
        // Plain comparison takes -0.0 and 0.0 as equal; a lost sign would show up where the
        // serialized bytes are compared.
        QTest::newRow("real: negative zero") << D::real(-0.0);
        QTest::newRow("real: largest") << D::real(std::numeric_limits<double>::max());
        // 1000 levels is the deepest nesting tested as readable; rejectsDamagedBytes_data has 1001
        // refused.
        QTest::newRow("as deep as a script nests lists") << nested(1000);
        // Columns as a library read writes them: one large enough to be handed on as it
        // stands, one small, among other items.
        D::ListWriter large;
        for (int i = 0; i < 20000; ++i)
            large.appendText(QStringLiteral("song %1").arg(i));
        D::ListWriter small;
        small.append(D::integer(7));
        small.appendText(u"x");
        QTest::newRow("columns in serial form") << D::list({D::integer(1), large.finish(), small.finish(), D::list({})});
    }
    void roundTrip()
    {
        QFETCH(AppleEventDescriptor, value);
        const auto back = AppleEventDescriptor::deserialize(value.serialize());
        QVERIFY(back);
        QCOMPARE(*back, value);
        // Read from bytes that another owner holds (a mapped reply), the same value, its
        // lists keeping the owner while they last.
        {
            auto held = std::make_shared<const QByteArray>(value.serialize());
            // A weak pointer sees whether the owner is still alive without keeping it alive
            // itself.
            const std::weak_ptr<const QByteArray> watch = held;
            // The view is taken before held is moved from in the next statement, after which held
            // no longer points to the bytes.
            const QByteArrayView bytes(*held);
            auto fromHeld = AppleEventDescriptor::deserialize(bytes, std::move(held));
            QVERIFY(fromHeld);
            QCOMPARE(*fromHeld, value);
            QCOMPARE(fromHeld->serialize(), value.serialize());
            // Dropping the value must release the last reference to the bytes, or a mapped reply
            // would stay held for good.
            fromHeld.reset();
            QVERIFY(watch.expired());
        }
        // Handed on in pieces, the bytes are the same, made from the value or from bytes.
        for (const AppleEventDescriptor &d : {value, *back}) {
            QByteArray pieces;
            d.serialize([&pieces](QByteArrayView piece) { pieces.append(piece); });
            QCOMPARE(pieces, value.serialize());
        }
        // Read one at a time, the items decoded from bytes are the list's own.
        AppleEventDescriptor::ItemReader fromBytes(*back);
        AppleEventDescriptor::ItemReader fromValue(value);
        QCOMPARE(fromBytes.size(), value.numberOfItems());
        // The loop ends with the original's items, so the check after it catches extra items on
        // the decoded side.
        while (!fromValue.atEnd())
            QCOMPARE(fromBytes.next(), fromValue.next());
        QVERIFY(fromBytes.atEnd());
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
        // Indexes count from 1: in a list of two, 0 and 3 are both outside and give no descriptor.
        QVERIFY(!row.descriptorAtIndex(0));
        QVERIFY(!row.descriptorAtIndex(3));
        QCOMPARE(D::text(QStringLiteral("x")).numberOfItems(), 0);
        // A real is rounded to the nearest integer, not cut off, which would give 62.
        QCOMPARE(D::real(62.6).int32Value(), 63);
        QVERIFY(!D::enumerated(1).stringValue());
    }

    void rejectsDamagedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = AppleEventDescriptor::list({AppleEventDescriptor::text(QStringLiteral("abc"))}).serialize();
        QTest::newRow("empty") << QByteArray();
        // Removes the last UTF-16 unit, the "c", while the stored length still says 3.
        QTest::newRow("truncated") << good.left(good.size() - 2);
        QTest::newRow("trailing bytes") << good + QByteArray("x");
        QTest::newRow("unknown type") << QByteArray("\x02zzzz", 5);
        // good: version, 'list', count 1, 'utxt', length 3, "abc" in UTF-16.
        QTest::newRow("another version") << QByteArray(good).replace(0, 1, "\x01");
        // Offset 5 is the item count: one version byte and four type bytes come before it.
        QTest::newRow("more items than bytes") << QByteArray(good).replace(5, 4, "\xff\xff\xff\x7f");
        // Offset 13 is the text length, after the count (5 to 8) and the item's type (9 to 12).
        // The replacement contains zeros, so it needs its own length to stay four bytes long.
        QTest::newRow("longer text than bytes") << QByteArray(good).replace(13, 4, QByteArray("\xff\xff\x00\x00", 4));
        QTest::newRow("a Boolean that is neither")
            << AppleEventDescriptor::boolean(true).serialize().replace(5, 1, "\x02");
        QTest::newRow("nested deeper than any script") << nested(1001).serialize();
    }
    void rejectsDamagedBytes()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!AppleEventDescriptor::deserialize(bytes));
    }
};

QTEST_GUILESS_MAIN(TestAppleEventDescriptor)
#include "tst_appleeventdescriptor.moc"
