/*
 * Checks IndexedTrack, which takes a Track and a time zone, and optionally a calendar, and derives
 * a genre key, the marks in the comment's tag block, the stars and the year added. Some tests
 * state the expected values outright. Two others compare the entry with an independent source,
 * TagBlock::parse for the marks and a full QDateTime conversion for the year, so that any shortcut
 * in the entry must give the same answer.
 */
#include "indexedtrack.h"
#include "tagblock.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The rating of 60 is what derivedFields() expects to see as three stars.
Track track(const QString &genre, const QString &comment)
{
    Track t;
    t.id = u"00000000000000A1"_s;
    t.genre = genre;
    t.comment = comment;
    t.rating = 60;
    return t;
}

} // namespace

class TstIndexedTrack : public QObject
{
    Q_OBJECT

private slots:
    void nameState_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("name");
        QTest::addColumn<SongNameState>("state");

        // Keys ignore case, spaces and dashes: "Synth-Pop" and "synth pop" both become "synthpop".
        QTest::newRow("own genre by key") << u"Synth-Pop"_s << QString() << u"synth pop"_s
                                          << SongNameState::library;
        QTest::newRow("other name") << u"Synth-Pop"_s << QString() << u"pop"_s
                                    << SongNameState::untagged;
        // The genre has the same key as the name asked for, yet the ~ mark decides.
        QTest::newRow("mark overrides genre")
            << u"Synth-Pop"_s << u"[tags: ~SynthPop; +Pop;]"_s << u"synthpop"_s
            << SongNameState::isNot;
        QTest::newRow("tagged") << u"Synth-Pop"_s << u"[tags: ~SynthPop; +Pop;]"_s << u"POP"_s
                                << SongNameState::has;
        // A song without a genre must not match an empty name, even though both texts are empty.
        QTest::newRow("empty genre is not the empty key")
            << QString() << QString() << QString() << SongNameState::untagged;
        QTest::newRow("empty genre, other key")
            << QString() << QString() << u"pop"_s << SongNameState::untagged;
        // The block is not closed, so its marks are not used, but the genre still answers as
        // usual. The next row shows that +Rock has no effect.
        QTest::newRow("malformed block: still the genre")
            << u"Pop"_s << u"x [tags: +Rock"_s << u"pop"_s << SongNameState::library;
        QTest::newRow("malformed block: no marks")
            << u"Pop"_s << u"x [tags: +Rock"_s << u"rock"_s << SongNameState::untagged;
        // A piece without + or ~ is skipped and does not make the block malformed.
        QTest::newRow("ignored pieces are harmless")
            << u"Rock"_s << u"[tags: +Pop; junk;]"_s << u"pop"_s << SongNameState::has;
    }

    void nameState()
    {
        QFETCH(QString, genre);
        QFETCH(QString, comment);
        QFETCH(QString, name);
        QFETCH(SongNameState, state);

        const IndexedTrack entry(track(genre, comment), QTimeZone::utc());
        const NameKey key(name);
        QCOMPARE(entry.nameState(key), state);
        // The name counts as present through the genre or a + mark; isNot and untagged both give
        // false.
        QCOMPARE(entry.hasName(key),
                 state == SongNameState::library || state == SongNameState::has);
    }

    void derivedFields_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<int>("marks");
        QTest::newRow("no block") << u"Nice"_s << false << 0;
        // "+Pop" and "+pop" share one key, so three pieces leave two marks.
        QTest::newRow("block") << u"[tags: ~SynthPop; +Pop; +pop;]"_s << false << 2;
        QTest::newRow("ignored pieces") << u"[tags: +Pop; junk;]"_s << false << 1;
        QTest::newRow("missing bracket") << u"x [tags: +Pop"_s << true << 0;
    }

    void derivedFields()
    {
        QFETCH(QString, comment);
        QFETCH(bool, malformed);
        QFETCH(int, marks);

        const IndexedTrack entry(track(u"Synth-Pop"_s, comment), QTimeZone::utc());
        QCOMPARE(entry.genreKey().rawValue(), u"synthpop"_s);
        QCOMPARE(entry.hasMalformedTags(), malformed);
        QCOMPARE(entry.tagged().size(), marks);
        QCOMPARE(entry.stars(), Stars::three);
        QCOMPARE(entry.id(), entry.track().id);
        QCOMPARE(entry.track().comment, comment);
    }

    void starsAndYearAdded()
    {
        Track t = track(u"Pop"_s, QString());
        t.rating = 100;
        // A computed rating is not the user's own, so even 100 yields no stars.
        t.ratingIsComputed = true;
        QCOMPARE(IndexedTrack(t, QTimeZone::utc()).stars(), Stars::unrated);
        QCOMPARE(IndexedTrack(t, QTimeZone::utc()).yearAdded(), std::nullopt);

        // The time zone decides the year near midnight on New Year's Eve.
        t.dateAdded = QDateTime(QDate(2020, 12, 31), QTime(23, 30), Qt::UTC);
        QCOMPARE(IndexedTrack(t, QTimeZone::utc()).yearAdded(), 2020);
        // An offset of 7200 seconds moves 23:30 UTC to 01:30 on 1 January 2021.
        QCOMPARE(IndexedTrack(t, QTimeZone(2 * 3600)).yearAdded(), 2021);
    }
    // The entry reads plain blocks itself; whatever the text, it must read the marks the
    // tag block's own parser reads.
    void marksAgreeWithTheTagBlock_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::newRow("plain") << u"Live at the Roxy [tags: +Pop; ~Synth-Pop; +Late Night;] 1983"_s;
        // All three pieces share the key "pop", and the final + makes it a has.
        QTest::newRow("repeated name, last wins") << u"[tags: +Pop; ~pop; +POP]"_s;
        QTest::newRow("upper-case opening") << u"[TAGS:+Rock;~Jazz]"_s;
        QTest::newRow("spaces and dashes only") << u"[tags: + - ; ~ ; +a-b c]"_s;
        QTest::newRow("forbidden characters") << u"[tags: +Po+p; ~Ro~ck; +ok]"_s;
        QTest::newRow("no marks") << u"[tags: Pop; Rock]"_s;
        QTest::newRow("tab and line break") << u"[tags:\t+Pop;\n~Rock]"_s;
        QTest::newRow("non-ASCII names") << u"[tags: +Café; ~Ñu-Jazz; +Mo\u0308tley]"_s;
        QTest::newRow("non-ASCII user text only") << u"Grüße [tags: +Pop]"_s;
        QTest::newRow("second block ignored") << u"[tags: +Pop] [tags: +Rock]"_s;
        QTest::newRow("unclosed") << u"[tags: +Pop"_s;
        QTest::newRow("runs into a marker") << u"[tags: +Pop; [rel: 1983]"_s;
    }

    void marksAgreeWithTheTagBlock()
    {
        QFETCH(QString, comment);
        const ParsedComment parsed = TagBlock::parse(comment);
        QHash<NameKey, TagMark> expected;
        // insert() replaces an earlier value, so a later mark for the same key wins, as the entry
        // is expected to do.
        for (const TagEntry &entry : parsed.entries)
            expected.insert(entry.key(), entry.mark);

        // The genre Rock is chosen so that rows marking Rock also show the mark taking precedence:
        // "+Rock" must give has and not library, and "~Rock" must give isNot.
        const IndexedTrack entry(track(u"Rock"_s, comment), QTimeZone::utc());
        QCOMPARE(entry.tagged(), expected);
        QCOMPARE(entry.hasMalformedTags(), parsed.isMalformed);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(entry.nameState(it.key()),
                     *it == TagMark::has ? SongNameState::has : SongNameState::isNot);
    }

    // The year added away from New Year is taken without zone rules; it must be the year
    // the full conversion gives, in any zone and calendar.
    void yearAddedAgreesWithTheZone_data()
    {
        QTest::addColumn<QDateTime>("added");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QString>("calendar");
        // The moments lie on both sides of the year's edge. For example, 03:00 UTC on 1 January
        // 2020 is still 2019 in New York, and 13:00 UTC on 31 December 2020 is already 2021 at +14
        // hours. 10 January 2023 is 28 December 2022 in the Julian calendar, so the edge also
        // moves with the calendar.
        const QList<QDateTime> moments{
            QDateTime(QDate(2019, 6, 15), QTime(12, 0), Qt::UTC),
            QDateTime(QDate(2020, 1, 1), QTime(3, 0), Qt::UTC),
            QDateTime(QDate(2020, 12, 31), QTime(13, 0), Qt::UTC),
            QDateTime(QDate(2021, 1, 2), QTime(0, 30), Qt::UTC),
            QDateTime(QDate(1899, 7, 1), QTime(0, 0), Qt::UTC),
            QDateTime(QDate(2023, 1, 10), QTime(0, 0), Qt::UTC),
        };
        // The fixed offsets cover both ends of the range, while the named zones bring in rules
        // that change over time.
        const QList<QTimeZone> zones{QTimeZone::utc(), QTimeZone(14 * 3600), QTimeZone(-12 * 3600),
                                     QTimeZone("Pacific/Kiritimati"), QTimeZone("America/New_York")};
        for (const QDateTime &moment : moments) {
            for (const QTimeZone &zone : zones) {
                for (const QString &calendar : {u"Gregorian"_s, u"Julian"_s}) {
                    // The row name joins moment, zone and calendar, so a failure shows which of
                    // the 60 combinations it was.
                    const QByteArray row = moment.toString(Qt::ISODate).toUtf8() + ' '
                        + zone.id() + ' ' + calendar.toUtf8();
                    QTest::newRow(row.constData()) << moment << zone << calendar;
                }
            }
        }
    }

    void yearAddedAgreesWithTheZone()
    {
        QFETCH(QDateTime, added);
        QFETCH(QTimeZone, zone);
        QFETCH(QString, calendar);
        const QCalendar inCalendar(calendar);
        // An unknown calendar name gives an invalid QCalendar, so the row stops here before a
        // meaningless year is compared.
        QVERIFY(inCalendar.isValid());
        Track t = track(u"Pop"_s, QString());
        t.dateAdded = added;
        // The reference converts to the zone first and only then asks for the year in the
        // calendar, since the zone can change the date.
        QCOMPARE(IndexedTrack(t, zone, inCalendar).yearAdded(),
                 added.toTimeZone(zone).date().year(inCalendar));
    }
};

QTEST_GUILESS_MAIN(TstIndexedTrack)
#include "tst_indexedtrack.moc"
