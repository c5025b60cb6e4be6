/*
 * Tests ReleaseMarker, which reads and writes a release year as "[rel: 1983]" inside a song's
 * comment text. Three data-driven tests cover reading, writing and the length limit; Qt Test runs
 * each once per row of its _data method. Writing takes out the existing markers, tidies spaces and
 * puts the new marker at the end, or returns an error if the result is longer than
 * TagBlock::commentLimit.
 */
#include "releasemarker.h"
#include "tagblock.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstReleaseMarker : public QObject
{
    Q_OBJECT

private slots:
    void year_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<std::optional<int>>("year");
        // A typed empty value, because the streamed type has to match the column's; std::nullopt
        // is of another type.
        const std::optional<int> none;

        QTest::newRow("after user text") << u"Great song [rel: 1983]"_s << std::optional(1983);
        QTest::newRow("no space") << u"[rel:1983]"_s << std::optional(1983);
        QTest::newRow("several spaces") << u"[rel:   1983]"_s << std::optional(1983);
        QTest::newRow("line break and no-break space")
            << u"Note\n[rel:\n\u00A01983]"_s << std::optional(1983);
        QTest::newRow("before a tag block")
            << u"[rel: 1983] [tags: +Pop;]"_s << std::optional(1983);
        QTest::newRow("leading zero") << u"[rel: 0999]"_s << std::optional(999);
        QTest::newRow("first marker counts") << u"[rel: 1975] [rel: 1983]"_s
                                             << std::optional(1975);
        QTest::newRow("capitals") << u"[REL: 1983]"_s << none;
        QTest::newRow("three digits") << u"[rel: 983]"_s << none;
        QTest::newRow("five digits") << u"[rel: 19830]"_s << none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("digits of another script are no year")
            << u"[rel: \u0661\u0669\u0668\u0663]"_s << none;
        // The first marker's digits settle the result: since they give no year, the valid 1983
        // after them is not used.
        QTest::newRow("no later marker tried after such digits")
            << u"[rel: \u0661\u0669\u0668\u0663] [rel: 1983]"_s << none;
        // Half of a surrogate pair anywhere else does not hide the year.
        const QString high(QChar(0xD800));
        const QString low(QChar(0xDC00));
        QTest::newRow("unpaired high surrogate after the marker")
            << u"Great song [rel: 1983] "_s + high << std::optional(1983);
        QTest::newRow("unpaired low surrogate before the marker")
            << low + u"Great song [rel: 1983]"_s << std::optional(1983);
        QTest::newRow("unpaired surrogate inside the marker is no year") << u"[rel: 19"_s + high + u"83]"_s << none;
        QTest::newRow("unpaired surrogate in a tag block") << u"[tags: +"_s + high + u";] [rel: 1983]"_s << std::optional(1983);
    }

    void year()
    {
        QFETCH(QString, comment);
        QFETCH(std::optional<int>, year);
        QCOMPARE(ReleaseMarker::year(comment), year);
    }

    void write_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<std::optional<int>>("year");
        QTest::addColumn<QString>("result");
        const std::optional<int> none;

        QTest::newRow("appended") << u"Great song"_s << std::optional(1983)
                                  << u"Great song [rel: 1983]"_s;
        QTest::newRow("into empty") << QString() << std::optional(1983) << u"[rel: 1983]"_s;
        QTest::newRow("replaced") << u"Great song [rel: 1975]"_s << std::optional(1983)
                                  << u"Great song [rel: 1983]"_s;
        QTest::newRow("removed") << u"Great song [rel: 1975]"_s << none << u"Great song"_s;
        QTest::newRow("removed, only marker") << u"[rel: 1975]"_s << none << QString();
        QTest::newRow("runs of spaces collapse") << u"Great  song   here"_s << std::optional(1983)
                                                 << u"Great song here [rel: 1983]"_s;
        QTest::newRow("marker in the middle") << u"a [rel: 1975] b"_s << std::optional(1983)
                                              << u"a b [rel: 1983]"_s;
        QTest::newRow("every marker removed")
            << u"[rel: 1975] x [rel:1990]"_s << std::optional(1983) << u"x [rel: 1983]"_s;
        QTest::newRow("after a tag block")
            << u"Nice [tags: +Pop;]"_s << std::optional(1983) << u"Nice [tags: +Pop;] [rel: 1983]"_s;
        // The line break is not trimmed at the end, so the separating space follows it.
        QTest::newRow("final line break kept") << u"Line one\n"_s << std::optional(1983)
                                               << u"Line one\n [rel: 1983]"_s;
        // Tabs, spaces and U+3000 are trimmed at the ends; inside, runs of spaces collapse but
        // tabs stay.
        QTest::newRow("tabs inside untouched, ends trimmed")
            << u"\t a\t\tb \u3000"_s << std::optional(2001) << u"a\t\tb [rel: 2001]"_s;
        // year() reads no year from these digits, yet write() still treats the marker as one to
        // remove; otherwise the comment would carry two.
        QTest::newRow("marker with other digits removed")
            << u"Caf\u00E9 [rel: \u0661\u0669\u0668\u0663]"_s << std::optional(1983)
            << u"Caf\u00E9 [rel: 1983]"_s;
        QTest::newRow("year of any size") << u"x"_s << std::optional(12345) << u"x [rel: 12345]"_s;
        const QString high(QChar(0xD800));
        QTest::newRow("unpaired surrogate elsewhere: the marker is replaced, not repeated")
            << u"Great  song [rel: 1975] "_s + high << std::optional(1983) << u"Great song "_s + high + u" [rel: 1983]"_s;
        QTest::newRow("unpaired surrogate elsewhere: removed")
            << high + u" [rel: 1975]"_s << none << high;
        // The tag block has no closing bracket of its own, so the marker's bracket is the first
        // one after it; only the marker may be taken out.
        QTest::newRow("block running on to the marker keeps its text")
            << u"[tags: +Pop; [rel: 1983]"_s << std::optional(1990)
            << u"[tags: +Pop; [rel: 1990]"_s;
    }

    void write()
    {
        QFETCH(QString, comment);
        QFETCH(std::optional<int>, year);
        QFETCH(QString, result);
        const auto written = ReleaseMarker::write(year, comment);
        // QVERIFY returns from the test on failure, so the dereferences below run only with a
        // value.
        QVERIFY(written);
        QCOMPARE(*written, result);
        // year() accepts exactly four digits, so a written 12345 cannot be read back and is left
        // out of the round trip.
        if (year && *year >= 1000 && *year <= 9999)
            QCOMPARE(ReleaseMarker::year(*written), year);
    }

    void writeLimit_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<std::optional<int>>("year");
        QTest::addColumn<qsizetype>("length"); // 0: written

        const QString ascii250 = QString(250, u'x');
        // " [rel: 1983]" is 12 units with its leading space, so 250 + 12 = 262, over the limit of
        // 255.
        QTest::newRow("250 units plus a marker") << ascii250 << std::optional(1983)
                                                 << qsizetype(262);
        // 121 emoji (242 units) + a combining accent = 243 units, + 12 = 255.
        const QString emoji243 = u"\U0001F3B8"_s.repeated(121) + u"e\u0301"_s.sliced(1);
        // The limit counts UTF-16 units, not characters: the 122 code points here take up 243
        // units. The accent is cut from an "e" so that it stands alone.
        QTest::newRow("exactly 255 with emoji and a combining mark")
            << emoji243 << std::optional(1983) << qsizetype(0);
        QTest::newRow("256 with emoji") << emoji243 + u"!"_s << std::optional(1983)
                                        << qsizetype(256);
        // The limit applies to the whole result, even when no year is added and the comment was
        // too long before.
        QTest::newRow("too long already, removing only")
            << QString(300, u'x') << std::optional<int>() << qsizetype(300);
    }

    void writeLimit()
    {
        QFETCH(QString, comment);
        QFETCH(std::optional<int>, year);
        QFETCH(qsizetype, length);
        const auto written = ReleaseMarker::write(year, comment);
        // This branch expects a result of exactly the limit, which fits its one row; a shorter
        // comment that can be written belongs in write_data.
        if (length == 0) {
            QVERIFY(written);
            QCOMPARE(written->size(), TagBlock::commentLimit);
        } else {
            QVERIFY(!written);
            QCOMPARE(written.error(), TagWriteError::tooLong(length, 255));
        }
    }
};

QTEST_GUILESS_MAIN(TstReleaseMarker)
#include "tst_releasemarker.moc"
