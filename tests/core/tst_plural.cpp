/*
 * Checks that a count and its noun are joined into one text, with an s added when no plural is
 * given, and that the word alone equals what follows the number.
 */
#include "plural.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPlural : public QObject
{
    Q_OBJECT
private slots:
    void countTexts_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("singular");
        QTest::addColumn<QString>("plural");
        QTest::addColumn<QString>("text");
        // The cast is needed because a value must have exactly its column's type; a plain int
        // would not be accepted for qint64.
        QTest::newRow("one") << qint64(1) << u"song"_s << QString() << u"1 song"_s;
        QTest::newRow("none") << qint64(0) << u"song"_s << QString() << u"0 songs"_s;
        QTest::newRow("two") << qint64(2) << u"song"_s << QString() << u"2 songs"_s;
        QTest::newRow("eleven") << qint64(11) << u"lookup"_s << QString() << u"11 lookups"_s;
        // The whole number decides, not its last digit, so 21 takes the plural.
        QTest::newRow("twenty-one") << qint64(21) << u"song"_s << QString() << u"21 songs"_s;
        QTest::newRow("large") << qint64(123456) << u"song"_s << QString() << u"123456 songs"_s;
        // Minus one takes the singular, as 1 does.
        QTest::newRow("minus one") << qint64(-1) << u"day"_s << QString() << u"-1 day"_s;
        QTest::newRow("plural given, one") << qint64(1) << u"match"_s << u"matches"_s << u"1 match"_s;
        QTest::newRow("plural given, many") << qint64(3) << u"match"_s << u"matches"_s << u"3 matches"_s;
        QTest::newRow("plural given, none") << qint64(0) << u"entry"_s << u"entries"_s << u"0 entries"_s;
    }
    void countTexts()
    {
        QFETCH(qint64, n);
        QFETCH(QString, singular);
        QFETCH(QString, plural);
        QFETCH(QString, text);
        QCOMPARE(Plural::count(n, singular, plural), text);
        // section() from field 1 returns all that follows the first space: "3 matches" gives
        // "matches".
        QCOMPARE(Plural::word(n, singular, plural), text.section(u' ', 1));
    }
};

QTEST_GUILESS_MAIN(TestPlural)
#include "tst_plural.moc"
