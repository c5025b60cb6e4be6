// Quitting right after Next Song: the player scripts the quit calls off end the switch
// with the app. The queue has not failed, and nothing is logged as a warning or error.
//
// The quit shuts the process's script runner for good, so the whole case is one test
// function: what comes after the quit is checked in the same run.
#include "queueharness.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every warning, critical or fatal message while it lives, passed on as usual too.
class LogWatch
{
public:
    LogWatch() { s_previous = qInstallMessageHandler(&LogWatch::handle); }
    ~LogWatch() { qInstallMessageHandler(s_previous); }
    LogWatch(const LogWatch &) = delete;
    LogWatch &operator=(const LogWatch &) = delete;

    [[nodiscard]] QString lines() const { return s_lines.join(u'\n'); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            s_lines.append(QString::fromUtf8(context.category ? context.category : "default") + u": "_s + message);
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

} // namespace

class TestQuitDuringNext : public QObject
{
    Q_OBJECT

private slots:
    void nextSongThenQuitIsNoFailure();
};

void TestQuitDuringNext::nextSongThenQuitIsNoFailure()
{
    QueueHarness h;
    h.startRunning();
    // An edit of Up Next: Next Song switches to the idle twin, which takes a fill and a
    // switch, two scripts one after the other.
    const Track next = h.playNextEdit();
    QVERIFY(h.engine.switchPending());
    const int fills = h.host->count(QueueHarness::fillScript);

    LogWatch log;
    h.engine.runChained([&h] { return h.engine.next(); }); // Next Song
    QVERIFY(h.engine.isBusy());
    // Ctrl+Q at once: the app's event loop has ended and the runner shuts, as main() does.
    QVERIFY(AppleScriptRunner::shared().shutDown(std::chrono::seconds(30)));
    h.settle();
    QVERIFY(h.host->count(QueueHarness::fillScript) <= fills + 1);
    QCOMPARE(h.host->count(QueueHarness::switchScript), 0); // the switch was called off

    // What still reaches the engine while the process ends (the player's notification,
    // another Next) is refused before it reaches the player, quietly too.
    h.tick();
    h.chain([&h] { return h.engine.next(); });

    QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines()));
    QVERIFY2(h.engine.status().kind != QueueEngine::StatusKind::failed, qPrintable(h.engine.status().message));
    QVERIFY2(h.logLines(u"Error"_s).isEmpty(), qPrintable(h.logLines(u"Error"_s).join(u'\n')));
    QVERIFY(h.player().currentID != next.id);
}

QTEST_GUILESS_MAIN(TestQuitDuringNext)
#include "tst_quitduringnext.moc"
