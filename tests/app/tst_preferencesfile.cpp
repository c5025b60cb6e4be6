// Starting the real tavorin program with a pipe where its preferences are kept (the pipe
// itself, or a link to it): the start never waits on the pipe, the user is told what was
// found there, and the pipe is left as it is, with nothing made beside it.
#include "../files/pipewatch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestPreferencesFile : public QObject
{
    Q_OBJECT

private slots:
    void aPipeForThePreferencesDoesNotHoldTheStart_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a pipe") << false;
        QTest::newRow("a link to a pipe") << true;
    }
    void aPipeForThePreferencesDoesNotHoldTheStart()
    {
        QFETCH(bool, link);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QDir config(home.filePath(u"config"_s));
        QVERIFY(config.mkpath(u"velstrad"_s));
        const QString file = config.filePath(u"velstrad/Tavorin.conf"_s);
        const QString pipe = link ? home.filePath(u"pipe"_s) : file;
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        if (link)
            QVERIFY(QFile::link(pipe, file));

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_CONFIG_HOME"_s, config.path());
        env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        env.insert(u"TAVORIN_WEB_BASE"_s, u"http://127.0.0.1:9/"_s); // never the real services
        env.insert(u"QT_MESSAGE_PATTERN"_s, u"%{type}|%{category}: %{message}"_s);
        app.setProcessEnvironment(env);
        QByteArray messages;
        QObject::connect(&app, &QProcess::readyReadStandardError, &app, [&] { messages += app.readAllStandardError(); });
        const auto stop = qScopeGuard([&app] {
            if (app.state() != QProcess::NotRunning) {
                app.kill();
                app.waitForFinished(10000);
            }
        });

        PipeWatch watch(pipe);
        app.start(QStringLiteral(TAVORIN_PATH), {u"--standin"_s, u"/bin/false"_s});
        QVERIFY(app.waitForStarted());
        const QByteArray told = "critical|com.velstrad.Tavorin.files: Couldn't save your preferences: The system said: "
                                "Is a pipe, not a file.";
        // Room for a start on a busy machine; a start held by the pipe is let go after 20 s
        // and then fails here.
        const QDeadlineTimer deadline(60000);
        while (!messages.contains(told) && app.state() == QProcess::Running && !deadline.hasExpired())
            QTest::qWait(50);
        QVERIFY2(!watch.end(), "the start waited on the pipe");
        QVERIFY2(messages.contains(told), messages.constData());
        QCOMPARE(app.state(), QProcess::Running);
        app.kill();
        QVERIFY(app.waitForFinished(10000));

        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(S_ISLNK(info.st_mode), link);
        QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(config.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{u"velstrad"_s});
        QCOMPARE(QDir(config.filePath(u"velstrad"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{u"Tavorin.conf"_s});
    }
};

QTEST_GUILESS_MAIN(TestPreferencesFile)
#include "tst_preferencesfile.moc"
