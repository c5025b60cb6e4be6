// Starting the real tavorin program where a start must find the running one, or must say
// why it cannot go on: a second start through a link to the running app's data folder
// brings the running window forward and ends; something that is not a lock file where the
// app's lock or the preferences' lock is made (a folder, a pipe) is told, with its place,
// and left as it is, and no start waits on it. The program runs under Xvfb on the private
// session bus, against the Music stand-in it starts.
#include "programrun.h"
#include "../files/pipewatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace programrun;

namespace {

// Saves a picture of the window when TAVORIN_SECOND_START_PICTURES names a folder.
void picture(WId window, const QString &name)
{
    savePicture(window, u"TAVORIN_SECOND_START_PICTURES"_s, name);
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestSecondStart : public ProgramTest
{
    Q_OBJECT

private slots:
    // The running app's data folder reached through a link (the data home a link to the
    // folder, or the app's own folder a link to another): the second start shares its lock,
    // reaches it, brings its window forward and ends.
    void aSecondStartThroughALinkBringsTheRunningWindowForward_data()
    {
        QTest::addColumn<QString>("linked"); // what the link is: "data home" or "app folder"
        QTest::newRow("a link to the data home") << u"data home"_s;
        QTest::newRow("a link to the app's folder") << u"app folder"_s;
    }
    void aSecondStartThroughALinkBringsTheRunningWindowForward()
    {
        QFETCH(QString, linked);
        QTemporaryDir folder;
        const QString config = folder.filePath(u"config"_s);
        Program::skipWelcome(config);
        const QString data = folder.filePath(u"data"_s);
        QString secondData = folder.filePath(u"link"_s);
        QVERIFY(QDir().mkpath(data + u"/Tavorin"_s));
        if (linked == u"data home") {
            QVERIFY(QFile::link(data, secondData));
        } else {
            QVERIFY(QDir().mkpath(secondData));
            QVERIFY(QFile::link(data + u"/Tavorin"_s, secondData + u"/Tavorin"_s));
        }
        LibraryProgram first(data, config, library());
        QVERIFY(first.start());
        const WId main = first.window();
        QVERIFY2(main, "the first start's window is on screen");

        LibraryProgram second(secondData, config, library());
        QVERIFY(second.start());
        QVERIFY2(second.endsWithin(20000), second.messages().constData());
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(second.messages().contains("its window was brought forward"), second.messages().constData());
        QVERIFY2(!second.messages().contains("did not answer"), second.messages().constData());
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    // Something other than a lock file where the app makes its lock (a folder or a pipe the
    // user put there), or a lock that names no process (cut short as it was made): every
    // start says what is there and where, in a window and on standard error, and ends when
    // that is closed; nothing waits on the pipe, and it is left as it is.
    void somethingWhereTheAppsLockGoesIsTold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << u"folder"_s;
        QTest::newRow("a pipe") << u"pipe"_s;
        QTest::newRow("an empty lock") << u"empty"_s;
    }
    void somethingWhereTheAppsLockGoesIsTold()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString config = folder.filePath(u"config"_s);
        Program::skipWelcome(config);
        const QString data = folder.filePath(u"data"_s);
        const QString appFolder = data + u"/Tavorin"_s;
        const QString lock = appFolder + u"/tavorin.lock"_s;
        QVERIFY(QDir().mkpath(appFolder));
        if (kind == u"folder")
            QVERIFY(QDir().mkdir(lock));
        else if (kind == u"pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        else
            QVERIFY(QFile(lock).open(QIODevice::WriteOnly));

        for (int start = 1; start <= 2; ++start) {
            // A start that waits on the pipe is let go after a minute, and then fails here.
            std::optional<PipeWatch> watch;
            if (kind == u"pipe")
                watch.emplace(lock, std::chrono::seconds(60));
            LibraryProgram app(data, config, library());
            QVERIFY(app.start());
            const QString expected = kind == u"empty" ? QString(u"The lock "_s + lock + u" names no running Tavorin"_s)
                                                      : QString(lock + u" is a "_s + kind + u", not a file."_s);
            const QByteArray said = expected.toUtf8();
            QVERIFY2(app.waitForMessage(said, startTimeoutMs), app.messages().constData());
            const WId told = app.window();
            QVERIFY2(told, "the start shows why it ends");
            picture(told, u"lock-"_s + kind + u"-"_s + QString::number(start));
            QVERIFY2(!app.messages().contains("end process"), app.messages().constData());
            // Return closes the note, which ends the start. While the note is still on screen
            // a while after a press, the key is pressed again, as a person would, and said.
            keyAt(told, u"Return"_s);
            for (int press = 2; press <= 4 && !app.endsWithin(15000); ++press) {
                const bool noteShown = windowsOf(app.pid(), u"^Tavorin$"_s).contains(told);
                qInfo("start %d: still running 15 s after Return, its note %s; the focus on window %s (the note is %llu): "
                      "Return again",
                      start, noteShown ? "on screen" : "gone", xdotool({u"getwindowfocus"_s}).trimmed().constData(),
                      quint64(told));
                if (noteShown)
                    keyAt(told, u"Return"_s);
            }
            QVERIFY2(app.endsWithin(5000), qPrintable(u"the start ends when its note is closed; "_s + app.whyStillRunning()));
            QCOMPARE(app.process().exitCode(), 1);
            if (watch)
                QVERIFY2(!watch->end(), "the start waited on the pipe");
        }
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(lock).constData(), &info), 0);
        QVERIFY(kind == u"folder" ? S_ISDIR(info.st_mode) : kind == u"pipe" ? S_ISFIFO(info.st_mode) : S_ISREG(info.st_mode));
        QCOMPARE(entriesOf(appFolder), QStringList{u"tavorin.lock"_s});
    }

    // Something other than a lock file where the preferences' save makes its lock: the app
    // starts and runs with its preferences in memory, tells what is there and where, quits at
    // once, and starts again; nothing waits on the pipe, and it is left as it is.
    void somethingWhereThePreferencesLockGoesIsTold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << u"folder"_s;
        QTest::newRow("a pipe") << u"pipe"_s;
    }
    void somethingWhereThePreferencesLockGoesIsTold()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString config = folder.filePath(u"config"_s);
        Program::skipWelcome(config);
        const QString data = folder.filePath(u"data"_s);
        const QString lock = config + u"/velstrad/Tavorin.conf.lock"_s;
        if (kind == u"folder")
            QVERIFY(QDir().mkdir(lock));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        const QStringList before = entriesOf(config + u"/velstrad"_s);

        for (int start = 1; start <= 2; ++start) {
            // A start that waits on the pipe is let go after a minute, and then fails here.
            std::optional<PipeWatch> watch;
            if (kind == u"pipe")
                watch.emplace(lock, std::chrono::seconds(60));
            LibraryProgram app(data, config, library());
            QVERIFY(app.start());
            const QByteArray said = "critical|com.velstrad.Tavorin.files: Couldn't save your preferences: The system said: "
                + (lock + u", where their lock is made while they are saved, is a "_s + kind + u", not a file."_s).toUtf8();
            QVERIFY2(app.waitForMessage(said, startTimeoutMs), app.messages().constData());
            const WId main = app.window();
            QVERIFY2(main, "the main window is on screen with the keys");
            // Quit, with the keys; pressed again while the window may not have taken them yet.
            for (int tries = 0; tries < 6 && app.process().state() != QProcess::NotRunning; ++tries) {
                focus(main);
                keys({u"ctrl+q"_s});
                if (!app.endsWithin(5000))
                    qInfo("the quit was not taken yet: Ctrl+Q again");
            }
            QVERIFY2(app.endsWithin(10000), app.messages().constData());
            QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.process().exitCode(), 0);
            QVERIFY2(!app.messages().contains("did not answer"), app.messages().constData());
            if (watch)
                QVERIFY2(!watch->end(), "the start waited on the pipe");
        }
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(lock).constData(), &info), 0);
        QVERIFY(kind == u"folder" ? S_ISDIR(info.st_mode) : S_ISFIFO(info.st_mode));
        QCOMPARE(entriesOf(config + u"/velstrad"_s), before);
    }
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
