// Starting the real tavorin program a second time through a bind mount of the running app's
// data folder: the mount shares the folder (and so its lock) but no path with it, and the
// second start still reaches the running app, brings its window forward and ends with 0. The
// second start runs in a mount namespace of its own where the folder is bound (see
// bindmount.h); the programs run under Xvfb on the private session bus, against the Music
// stand-in the first starts.
#include "bindmount.h"
#include "programrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace programrun;

namespace {

// The start's exit code when the mount could not be made (it says why on standard error).
constexpr int mountFailed = 125;
constexpr int mountForbidden = 126;

// The program started, when a bind plan is given, in a mount namespace of its own with that
// folder bound.
struct App : LibraryProgram
{
    using LibraryProgram::LibraryProgram;
    void bindFirst(const BindMount::Plan &plan)
    {
        process().setChildProcessModifier([plan] {
            const BindMount::Failure failure = BindMount::enter(plan);
            if (failure.step) {
                BindMount::tell(STDERR_FILENO, failure);
                ::_exit(failure.forbidden() ? mountForbidden : mountFailed);
            }
        });
    }
};

} // namespace

class TestSecondStartMount : public ProgramTest
{
    Q_OBJECT

private slots:
    // The data home bound at another place (or the app's own folder bound into another data
    // home): the second start shares the running app's lock, reaches it, brings its window
    // forward and ends with 0, and the running app goes on.
    void aSecondStartThroughABindMountBringsTheRunningWindowForward_data()
    {
        QTest::addColumn<QString>("bound"); // what is bound: "data home" or "app folder"
        QTest::newRow("the data home bound elsewhere") << u"data home"_s;
        QTest::newRow("the app's folder bound into another data home") << u"app folder"_s;
    }
    void aSecondStartThroughABindMountBringsTheRunningWindowForward()
    {
        QFETCH(QString, bound);
        QTemporaryDir folder;
        const QString config = folder.filePath(u"config"_s);
        Program::skipWelcome(config);
        const QString data = folder.filePath(u"data"_s);
        const QString secondData = folder.filePath(u"mounted"_s);
        QVERIFY(QDir().mkpath(data + u"/Tavorin"_s));
        BindMount::Plan plan;
        if (bound == u"data home") {
            QVERIFY(QDir().mkpath(secondData));
            plan = BindMount::plan(data, secondData);
        } else {
            QVERIFY(QDir().mkpath(secondData + u"/Tavorin"_s));
            plan = BindMount::plan(data + u"/Tavorin"_s, secondData + u"/Tavorin"_s);
        }

        App first(data, config, library());
        QVERIFY(first.start());
        QVERIFY2(first.window(), first.messages().constData());

        App second(secondData, config, library());
        second.bindFirst(plan);
        QVERIFY(second.start());
        QVERIFY2(second.endsWithin(20000), second.messages().constData());
        if (second.process().exitCode() == mountForbidden)
            QSKIP(qPrintable(u"this machine lets no bind mount be made for the second start: "_s
                             + QString::fromUtf8(second.messages().trimmed())));
        QVERIFY2(second.process().exitCode() != mountFailed, second.messages().constData());
        QVERIFY2(second.messages().contains("its window was brought forward"), second.messages().constData());
        QVERIFY2(!second.messages().contains("did not answer"), second.messages().constData());
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(first.process().state(), QProcess::Running);
        // The mount went with the second start.
        QVERIFY(QDir(bound == u"data home" ? secondData : secondData + u"/Tavorin"_s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSecondStartMount)
#include "tst_secondstartmount.moc"
