// Original-year writes and the year questions, and the agreement of the year histogram
// with the selection.

#include "modelharness.h"

#include <QSignalSpy>

namespace {

// Shared library for the tests. The tests address a song by its row, through idOf, h.song and
// h.track, so moving a row changes what they check.
QList<ModelSong> songs()
{
    QList<ModelSong> list = ModelHarness::defaultSongs(6);
    list[0].year = 0;                                  // Year empty
    list[1].year = 2011;                               // a remaster
    // Gives song 1 an original year of 1990 beside its Year of 2011; a save has to replace this
    // marker, not add a second.
    list[1].comment = QStringLiteral("Remaster [rel: 1990]");
    list[2].year = 1930;                               // counted under 1950
    list[3].year = 999;                                // no year
    list[4].year = 1975;
    list[4].comment = QString(250, QLatin1Char('c'));  // no room for a marker
    list[5].year = 2001;
    return list;
}

// The tests compare whole question lists, so both the input and the expected value are built here
// with identical fields.
AppModel::YearQuestion question(int index, int year)
{
    return {ModelHarness::idOf(index), QStringLiteral("Song %1").arg(index), year, std::nullopt, YearConfidence::high,
            std::nullopt};
}

// Sorted so that the order in which matching() returns songs has no effect; expected lists must be
// in ascending ID order too.
QStringList ids(const QList<IndexedTrack> &songs)
{
    QStringList list;
    for (const IndexedTrack &song : songs)
        list.append(song.id());
    list.sort();
    return list;
}

} // namespace

// Each test builds its own ModelHarness and calls load() before using the model, so one test's
// writes don't reach the next.
class TstYears : public QObject
{
    Q_OBJECT

private slots:
    // outcome is the field the save reports having written, and "" means none; storedYear and
    // storedComment are checked in every row, including those that must change nothing.
    void savingAnOriginalYear_data()
    {
        QTest::addColumn<int>("song");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("storedYear");
        QTest::addColumn<QString>("storedComment");
        QTest::newRow("empty Year") << 0 << 1983 << "Year" << 1983 << QString();
        QTest::newRow("remaster") << 1 << 1983 << "Comments" << 2011 << "Remaster [rel: 1983]";
        QTest::newRow("same year") << 5 << 2001 << "" << 2001 << QString();
        // 2005 is after the stored 2001, so it can't be the earlier release and nothing is
        // written.
        QTest::newRow("later year") << 5 << 2005 << "" << 2001 << QString();
        QTest::newRow("not a year") << 0 << 999 << "" << 0 << QString();
        QTest::newRow("in the future") << 0 << 2031 << "" << 0 << QString();
    }
    void savingAnOriginalYear()
    {
        QFETCH(int, song);
        QFETCH(int, year);
        QFETCH(QString, outcome);
        QFETCH(int, storedYear);
        QFETCH(QString, storedComment);
        ModelHarness h(songs());
        h.load();
        const std::optional<QString> result = h.run(h.model->saveOriginalYear(year, ModelHarness::idOf(song)));
        // value_or makes a missing result and an empty text equal; the stored values below show
        // whether anything changed.
        QCOMPARE(result.value_or(QString()), outcome);
        QCOMPARE(h.song(song).year, storedYear);
        QCOMPARE(h.song(song).comment, storedComment);
        // The track's year is optional while the song's is a plain number, so a missing year is
        // compared as 0.
        QCOMPARE(h.track(song).year.value_or(0), storedYear);
        // 1983 is fixed because both rows that write use it; a writing row with another year needs
        // these two checks changed.
        if (outcome == "Comments")
            QCOMPARE(h.model->engine()->originalYears().value(ModelHarness::idOf(song)), 1983);
        if (outcome == "Year")
            QCOMPARE(h.model->releasedCounts().value(1983), 1);
    }

    void aRefusedYearIsReportedAsAFailure()
    {
        ModelHarness h(songs());
        h.load();
        // 1960 is earlier than song 4's 1975, so it must go into the comment, which is already 250
        // characters long.
        const std::optional<QString> result = h.run(h.model->saveOriginalYear(1960, ModelHarness::idOf(4)));
        QVERIFY(!result);
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::error);
        QVERIFY(h.model->status()->title.startsWith(QStringLiteral("Couldn't save the year for Song 4: Comments would be ")));
        QCOMPARE(h.track(4).comment, QString(250, QLatin1Char('c')));
    }

    void questionsSavedInOrder()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setYearQuestions({question(0, 1983), question(5, 1999), question(1, 1985)});
        h.model->saveYearQuestions({ModelHarness::idOf(0), ModelHarness::idOf(1)});
        // Checked before settle(), so it shows that the questions leave the list without waiting
        // for their writes.
        QCOMPARE(h.model->yearQuestions(), QList<AppModel::YearQuestion>{question(5, 1999)}); // both gone at once
        h.settle();
        QCOMPARE(h.song(0).year, 1983);
        QCOMPARE(h.song(1).comment, QStringLiteral("Remaster [rel: 1985]"));
    }

    void aQuestionWhoseWriteFailsStays()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setYearQuestions({question(4, 1960), question(5, 1999)});
        // Takes the first question, song 4, and tries to save it.
        h.model->answerYearQuestions(true, false);
        QCOMPARE(h.model->yearQuestions().size(), 1);
        h.settle();
        // The failed question returns at the end, behind song 5. The extra parentheses keep the
        // macro from splitting the list at its comma.
        QCOMPARE(h.model->yearQuestions(), (QList<AppModel::YearQuestion>{question(5, 1999), question(4, 1960)}));
    }

    void dismissingAndDiscarding()
    {
        ModelHarness h(songs());
        h.load();
        h.model->setYearQuestions({question(0, 1983), question(5, 1999)});
        h.model->dismissYearQuestions({ModelHarness::idOf(5)});
        QCOMPARE(h.model->yearQuestions(), QList<AppModel::YearQuestion>{question(0, 1983)});
        h.model->answerYearQuestions(false, true); // the sheet dismissed
        QVERIFY(h.model->yearQuestions().isEmpty());
        h.settle();
        // Song 0's question was dropped without a save, so its Year is still empty after settling.
        QCOMPARE(h.song(0).year, 0);
        h.model->answerYearQuestions(true, true); // nothing waits: nothing happens
    }

    void histogramAndSelectionAgree()
    {
        ModelHarness h(songs());
        h.load();
        QCOMPARE(h.model->releasedCounts().value(1950), 1); // 1930
        QCOMPARE(h.model->noYearCount(), 2);                 // empty and 999
        QueueEngine *engine = h.model->engine();
        h.model->setReleasedRange(1950, 1950); // the first column, and the songs without a year
        QCOMPARE(ids(engine->matching()), (QStringList{ModelHarness::idOf(0), ModelHarness::idOf(2), ModelHarness::idOf(3)}));
        h.model->setIncludeNoYear(false);
        QCOMPARE(ids(engine->matching()), QStringList{ModelHarness::idOf(2)});
        // Songs without a year are still left out, so songs 1 (2011), 2 (1930), 4 (1975) and 5
        // (2001) remain.
        h.model->setReleasedRange(1950, 2026);
        QCOMPARE(ids(engine->matching()).size(), 4);
        h.model->setOnlyNoYear(true); // what the histogram counts as without a year
        QCOMPARE(ids(engine->matching()), (QStringList{ModelHarness::idOf(0), ModelHarness::idOf(3)}));
        h.model->setOnlyNoYear(false);
        h.model->setUseOriginalYear(true); // song 1 by its marker, 1990
        // By its Year of 2011 song 1 would fall outside this range; 1975 and 2001 fall outside it
        // as well.
        h.model->setReleasedRange(1985, 1995);
        QCOMPARE(ids(engine->matching()), QStringList{ModelHarness::idOf(1)});
        QCOMPARE(h.model->releasedCounts().value(1990), 1);
    }
};

QTEST_MAIN(TstYears)
#include "tst_years.moc"
