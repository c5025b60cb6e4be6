// The app's keys under a desktop's own key bindings: the real tavorin program under openbox
// started with the settings its package ships (/etc/xdg/openbox/rc.xml), whose bindings
// take Ctrl+Alt+arrows for its desktops as GNOME, Xfce, Cinnamon and MATE do. The program
// runs under Xvfb on the private session bus, against the Music stand-in it starts; the
// keys are real X input (xdotool), so a key the window manager takes never reaches the app.
// Next Song by its key changes the song the player plays; Mini Player and Help by theirs
// open their windows.
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace programrun;

namespace {

const QString openboxDefaults = u"/etc/xdg/openbox/rc.xml"_s;

} // namespace

class TestDesktopKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    WindowManager m_openbox;
    std::unique_ptr<Program> m_app;

    // The main window in front with the keys, on the desktop it was opened on; brought back
    // when the Mini Player minimised it.
    bool mainWindowInFront()
    {
        return QTest::qWaitFor(
            [this] {
                if (currentDesktop() != 0)
                    xdotool({u"set_desktop"_s, u"0"_s});
                const QList<WId> windows = windowsOf(m_app->pid(), u"^Tavorin$"_s, false);
                return !windows.isEmpty() && activate(windows.first());
            },
            startTimeoutMs);
    }
    static void press(const QString &key) { keys({key}); }

private slots:
    void initTestCase()
    {
        const QString problem = sessionProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // openbox as its package sets it up: Ctrl+Alt+Left/Right/Up/Down go to the next desktop.
        QFile defaults(openboxDefaults);
        QVERIFY2(defaults.open(QIODevice::ReadOnly), "openbox's default settings are installed");
        const QByteArray rc = defaults.readAll();
        for (const char *key : {"C-A-Left", "C-A-Right", "C-A-Up", "C-A-Down"})
            QVERIFY2(rc.contains(QByteArray(QByteArray("<keybind key=\"") + key + "\">")), key);
        QVERIFY2(m_openbox.start(openboxDefaults), "openbox started and answers as the window manager");

        // The real program on a data folder of its own, its welcome already seen; the player
        // makes its demo library in the folder given.
        QVERIFY(QDir(m_folder.path()).mkpath(u"player"_s));
        Program::skipWelcome(m_folder.filePath(u"config"_s));
        m_app = std::make_unique<Program>(m_folder.filePath(u"data"_s), m_folder.filePath(u"config"_s),
                                          QStringList{u"--library"_s, m_folder.filePath(u"player/library.json"_s)});
        QVERIFY(m_app->start());
        QVERIFY2(mainWindowInFront(), "the main window is on screen with the keys");
        QVERIFY2(QTest::qWaitFor(standInRuns, startTimeoutMs), "the app started the player");
    }

    void cleanupTestCase()
    {
        if (m_app && m_app->process().state() != QProcess::NotRunning) {
            QVERIFY2(mainWindowInFront(), "the main window is on screen with the keys, to quit");
            press(u"ctrl+q"_s);
            QVERIFY2(m_app->endsWithin(30000) && m_app->endedWith(0), "Ctrl+Q ends the program");
        }
        const QByteArrayList warnings = m_app ? m_app->warnings() : QByteArrayList();
        m_app.reset();
        QVERIFY2(warnings.isEmpty(), warnings.join('\n').constData());
        // The stand-in outlives the app, as the player would: stopped here, and waited for,
        // since it saves its library on the way out.
        QVERIFY(stopStandIn());
    }

    // The window manager's bindings are live: the old Next Song key, Ctrl+Alt+Right, takes
    // the screen to the next desktop and never reaches the app.
    void theDesktopTakesCtrlAltArrows()
    {
        QVERIFY(mainWindowInFront());
        QCOMPARE(currentDesktop(), 0);
        press(u"ctrl+alt+Right"_s);
        QTRY_COMPARE_WITH_TIMEOUT(currentDesktop(), 1, 10000);
        QVERIFY(windowsOf(m_app->pid(), u"^Tavorin$"_s).isEmpty());
    }

    void nextSongChangesTheSong()
    {
        // The player plays a playlist of the person's own.
        QVERIFY(playerRuns(u"tell application \"Music\" to play user playlist \"Road Trip\" of source 1"_s));
        QString before;
        QTRY_VERIFY_WITH_TIMEOUT(!(before = playingSong()).isEmpty(), 20000);
        QVERIFY(mainWindowInFront());
        press(u"ctrl+alt+n"_s);
        QTRY_VERIFY2_WITH_TIMEOUT(playingSong() != before, "Next Song by its key changes the song", 20000);
        QCOMPARE(currentDesktop(), 0);
    }

    void keysOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("Help by F1") << u"F1"_s << u"^Tavorin Help$"_s;
        QTest::newRow("Help by Ctrl+?") << u"ctrl+question"_s << u"^Tavorin Help$"_s;
        QTest::newRow("Mini Player by Ctrl+Alt+M") << u"ctrl+alt+m"_s << u"^Tavorin Mini Player$"_s;
    }
    void keysOpenTheirWindows()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QVERIFY(mainWindowInFront());
        press(key);
        QList<WId> shown;
        QTRY_VERIFY_WITH_TIMEOUT(!(shown = windowsOf(m_app->pid(), title)).isEmpty(), 20000);
        QCOMPARE(currentDesktop(), 0);
        // Closed by its window button, as a person closes it.
        QCOMPARE(QProcess::execute(u"wmctrl"_s, {u"-i"_s, u"-c"_s, QString::number(shown.first())}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(windowsOf(m_app->pid(), title).isEmpty(), 20000);
    }
};

QTEST_GUILESS_MAIN(TestDesktopKeys)
#include "tst_desktopkeys.moc"
