// A quit key pressed once is taken whenever it is pressed: the real tavorin program, quit
// by one Ctrl+Q in the first seconds after its main window shows (while it loads and
// builds its menus), with the Welcome sheet up, and right after Next Song while Feeding
// (the song changes, and the menus with it). Each quit must end the process within the
// bound; the key is pressed once, as a person who started the app by mistake presses it.
// The program runs under Xvfb on the private session bus, against the Music stand-in the
// first start starts; the keys are real X input.
#include "programrun.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace programrun;

class TestQuitKeys : public ProgramTest
{
    Q_OBJECT

    // Presses the keys once and checks that the program ends within the bound, without a
    // warning.
    static void quitEnds(Program &app, WId main, const QStringList &sequence, int gapMs)
    {
        keys(sequence, gapMs);
        qint64 took = 0;
        const bool ended = app.endsWithin(quitBoundMs, &took);
        if (!ended)
            qInfo().noquote() << "main window" << main << app.whyStillRunning();
        QVERIFY2(ended, qPrintable(u"still running %1 ms after Ctrl+Q"_s.arg(took)));
        QVERIFY(app.endedWith(0));
        const QByteArrayList warnings = app.warnings();
        QVERIFY2(warnings.isEmpty(), warnings.join('\n').constData());
    }

private slots:
    // Ctrl+Q a while after the main window showed and took the keys; with the Welcome sheet
    // up, as soon as the sheet is seen.
    void quitSoonAfterTheWindowShows_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("welcome");
        QTest::newRow("at once") << 0 << false;
        QTest::newRow("after 0.3 s") << 300 << false;
        QTest::newRow("after 0.6 s") << 600 << false;
        QTest::newRow("after 1 s") << 1000 << false;
        QTest::newRow("after 2 s") << 2000 << false;
        QTest::newRow("the Welcome sheet up") << 0 << true;
    }
    void quitSoonAfterTheWindowShows()
    {
        QFETCH(int, afterMs);
        QFETCH(bool, welcome);
        QTemporaryDir folder;
        if (!welcome)
            Program::skipWelcome(folder.filePath(u"config"_s));
        LibraryProgram app(folder.filePath(u"data"_s), folder.filePath(u"config"_s), library());
        QVERIFY(app.start());
        const WId main = app.window();
        QVERIFY2(main, "the main window is on screen with the keys");
        if (welcome) {
            QVERIFY2(QTest::qWaitFor([&] { return welcomeShown(main); }, startTimeoutMs), "the Welcome sheet is up");
            QVERIFY(focus(main));
        }
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < afterMs)
            QTest::qWait(10);
        quitEnds(app, main, {u"ctrl+q"_s}, 40);
    }

    // Next Song by its key while Feeding, and Ctrl+Q that long after it, while the song and
    // the menus change.
    void quitRightAfterNextSong_data()
    {
        QTest::addColumn<int>("gapMs");
        for (const int gap : {1, 25, 50, 75, 100})
            QTest::addRow("%d ms after Next Song", gap) << gap;
    }
    void quitRightAfterNextSong()
    {
        QFETCH(int, gapMs);
        QTemporaryDir folder;
        Program::skipWelcome(folder.filePath(u"config"_s));
        LibraryProgram app(folder.filePath(u"data"_s), folder.filePath(u"config"_s), library());
        QVERIFY(app.start());
        const WId main = app.window();
        QVERIFY2(main, "the main window is on screen with the keys");
        QVERIFY2(startFeeding(main), "Feeding, so that Next Song changes the song");
        QVERIFY(focus(main));
        quitEnds(app, main, {u"ctrl+alt+n"_s, u"ctrl+q"_s}, gapMs);
    }
};

QTEST_GUILESS_MAIN(TestQuitKeys)
#include "tst_quitkeys.moc"
