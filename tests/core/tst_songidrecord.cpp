/*
 * Checks the song record and its JSON form, along with smaller value types the same code uses:
 * confidence and version marker names, hexadecimal identifiers and catalog candidates. A record
 * goes through toJson and fromJson on its own, then as part of a whole file through SongIDFile,
 * where one damaged entry is skipped but a broken file is reported as unreadable. The table-driven
 * tests take their rows from the function of the same name ending in _data.
 */
#include "catalogcandidate.h"
#include "persistentidformat.h"
#include "versionmarker.h"
#include "songidrecord.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QDateTime utc(const QString &text) { return QDateTime::fromString(text, Qt::ISODate); }

SongIDRecord full()
{
    return SongIDRecord{u"1440833098"_s,   u"GBAYE0601498"_s, SongIDRecord::Source::search,
                        MatchConfidence::likely, false,    u"Song"_s,
                        u"Ada"_s,          u""_s,             utc(u"1999-01-01T00:00:00Z"_s),
                        QStringList{u"Pop"_s}, utc(u"2026-06-01T12:00:05Z"_s)};
}

} // namespace

class TstSongIDRecord : public QObject
{
    Q_OBJECT

private slots:
    void minimalRecordHasTwoMembers()
    {
        SongIDRecord r;
        r.checkedAt = utc(u"2026-06-01T12:00:00Z"_s);
        const QJsonObject o = r.toJson();
        // QJsonObject returns its keys sorted, so the expected list has to be in alphabetical
        // order. Optional members that are unset are left out, not written as null.
        QCOMPARE(o.keys(), (QStringList{u"checkedAt"_s, u"notFound"_s}));
        QCOMPARE(o.value(u"checkedAt"_s).toString(), u"2026-06-01T12:00:00Z"_s);
        QVERIFY(!r.hasDetails());
    }

    void roundTrip()
    {
        const SongIDRecord r = full();
        QVERIFY(r.hasDetails());
        QCOMPARE(SongIDRecord::fromJson(r.toJson()), std::optional(r));
        const QHash<QString, SongIDRecord> records{{u"00000000000000FF"_s, r}};
        const QByteArray bytes = SongIDFile::encode(records);
        // The file is encoded as compact JSON on a single line; decode also takes the indented
        // form, which damagedRecords feeds it.
        QVERIFY(!bytes.contains('\n'));
        const auto decoded = SongIDFile::decode(bytes);
        QVERIFY(decoded.readable);
        QCOMPARE(decoded.skipped, 0);
        QCOMPARE(decoded.records, records);
    }

    void damagedRecords_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("unknown confidence") << u"confidence"_s << QJsonValue(u"certain"_s);
        QTest::newRow("unknown source") << u"source"_s << QJsonValue(u"radio"_s);
        // Undefined is the table's sign for a missing member: damagedRecords removes the key when
        // it sees it, while the other rows overwrite the value.
        QTest::newRow("no checkedAt") << u"checkedAt"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no notFound") << u"notFound"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("wrong type") << u"genres"_s << QJsonValue(u"Pop"_s);
        QTest::newRow("unreadable date") << u"releaseDate"_s << QJsonValue(u"yesterday"_s);
    }
    void damagedRecords()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QJsonObject bad = full().toJson();
        if (value.isUndefined())
            bad.remove(member);
        else
            bad.insert(member, value);
        // A record is refused as a whole when one member is bad; the reader does not fall back to
        // a default for it.
        QVERIFY(!SongIDRecord::fromJson(bad));
        // One damaged record costs that record only.
        const QJsonObject file{{u"A"_s, bad}, {u"B"_s, full().toJson()}};
        const auto decoded = SongIDFile::decode(QJsonDocument(file).toJson());
        QVERIFY(decoded.readable);
        QCOMPARE(decoded.skipped, 1);
        QCOMPARE(decoded.records.keys(), QStringList{u"B"_s});
    }

    void nullAndUnknownMembers()
    {
        QJsonObject o = full().toJson();
        // For an optional member null counts as absent, and a member the reader does not know is
        // passed over, so neither damages the record.
        o.insert(u"isrc"_s, QJsonValue::Null);
        o.insert(u"extra"_s, 3);
        const auto r = SongIDRecord::fromJson(o);
        QVERIFY(r);
        QVERIFY(!r->isrc);
    }

    void unreadableFile()
    {
        // Valid JSON with an array at the top is as unreadable as text cut off in the middle; both
        // fail the whole file instead of counting skipped records.
        QVERIFY(!SongIDFile::decode("[1,2]").readable);
        QVERIFY(!SongIDFile::decode("{\"A\":").readable);
    }

    void confidenceOrderAndRaw()
    {
        QVERIFY(MatchConfidence::unverified < MatchConfidence::likely);
        QVERIFY(MatchConfidence::likely < MatchConfidence::sure);
        // The order is strict: a value is not less than itself.
        QVERIFY(!(MatchConfidence::likely < MatchConfidence::likely));
        QCOMPARE(matchConfidenceFromRaw(u"sure"_s), std::optional(MatchConfidence::sure));
        // Raw names are matched with their exact case.
        QVERIFY(!matchConfidenceFromRaw(u"Sure"_s));
        QCOMPARE(versionMarkerFromRaw(u"mix"_s), std::optional(VersionMarker::mix));
        QVERIFY(!versionMarkerFromRaw(u"remix"_s));
    }

    // The result is 16 upper-case digits, padded with zeros: 17 is 0x11 and gives
    // 0000000000000011. The largest input is 2^64 - 1; one more is refused, not wrapped round to
    // zero.
    void hexFromDecimal_data()
    {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("hex"); // empty: none
        QTest::newRow("255") << u"255"_s << u"00000000000000FF"_s;
        QTest::newRow("zero") << u"0"_s << u"0000000000000000"_s;
        QTest::newRow("minus zero") << u"-0"_s << u"0000000000000000"_s;
        QTest::newRow("plus 17") << u"+17"_s << u"0000000000000011"_s;
        QTest::newRow("largest") << u"18446744073709551615"_s << u"FFFFFFFFFFFFFFFF"_s;
        QTest::newRow("2^64") << u"18446744073709551616"_s << QString();
        QTest::newRow("negative") << u"-5"_s << QString();
        QTest::newRow("letter") << u"12a"_s << QString();
        QTest::newRow("space") << u"12 3"_s << QString();
        QTest::newRow("lone sign") << u"+"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void hexFromDecimal()
    {
        QFETCH(QString, decimal);
        QFETCH(QString, hex);
        // A refusal is an empty optional, which value_or turns into the empty string that stands
        // for none in the table.
        QCOMPARE(PersistentIDFormat::hex(decimal).value_or(QString()), hex);
    }

    void candidatesDifferInPreview()
    {
        CatalogCandidate a{u"1"_s, u"T"_s, u"A"_s, u""_s, 1.0, 2000, {}, {}, {}};
        // The copy differs in the preview address alone, so comparison has to take that member
        // into account.
        CatalogCandidate b = a;
        b.previewURL = u"https://x/p.m4a"_s;
        QVERIFY(a != b);
    }
};

QTEST_GUILESS_MAIN(TstSongIDRecord)
#include "tst_songidrecord.moc"
