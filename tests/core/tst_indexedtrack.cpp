#include "indexedtrack.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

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

        QTest::newRow("own genre by key") << u"Synth-Pop"_s << QString() << u"synth pop"_s
                                          << SongNameState::library;
        QTest::newRow("other name") << u"Synth-Pop"_s << QString() << u"pop"_s
                                    << SongNameState::untagged;
        QTest::newRow("mark overrides genre")
            << u"Synth-Pop"_s << u"[tags: ~SynthPop; +Pop;]"_s << u"synthpop"_s
            << SongNameState::isNot;
        QTest::newRow("tagged") << u"Synth-Pop"_s << u"[tags: ~SynthPop; +Pop;]"_s << u"POP"_s
                                << SongNameState::has;
        QTest::newRow("empty genre is not the empty key")
            << QString() << QString() << QString() << SongNameState::untagged;
        QTest::newRow("empty genre, other key")
            << QString() << QString() << u"pop"_s << SongNameState::untagged;
        QTest::newRow("malformed block: still the genre")
            << u"Pop"_s << u"x [tags: +Rock"_s << u"pop"_s << SongNameState::library;
        QTest::newRow("malformed block: no marks")
            << u"Pop"_s << u"x [tags: +Rock"_s << u"rock"_s << SongNameState::untagged;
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
        QCOMPARE(entry.hasName(key),
                 state == SongNameState::library || state == SongNameState::has);
    }

    void derivedFields_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<int>("marks");
        QTest::newRow("no block") << u"Nice"_s << false << 0;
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
        t.ratingIsComputed = true;
        QCOMPARE(IndexedTrack(t, QTimeZone::utc()).stars(), Stars::unrated);
        QCOMPARE(IndexedTrack(t, QTimeZone::utc()).yearAdded(), std::nullopt);

        // The time zone decides the year near midnight on New Year's Eve.
        t.dateAdded = QDateTime(QDate(2020, 12, 31), QTime(23, 30), Qt::UTC);
        QCOMPARE(IndexedTrack(t, QTimeZone::utc()).yearAdded(), 2020);
        QCOMPARE(IndexedTrack(t, QTimeZone(2 * 3600)).yearAdded(), 2021);
    }
};

QTEST_GUILESS_MAIN(TstIndexedTrack)
#include "tst_indexedtrack.moc"
