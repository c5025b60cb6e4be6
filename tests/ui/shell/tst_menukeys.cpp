// The menus' keys are the app's: each press is taken once, whatever the menus are doing and
// whichever of the app's windows, sheets or popovers is in front. The main window on the app
// model with the player stand-in in the process, under Xvfb; Qt's shortcut map logs what it
// matches, and a key it finds held twice ("activated ambiguously", which runs neither) fails
// the test, as does any warning.
#include "../columnfixture.h"
#include "../quickitems.h"
#include "../uimodelfixture.h"

#include "appmodel.h"
#include "infoviews.h"
#include "menucommands.h"
#include "miniplayerwindows.h"
#include "scenes.h"

#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// What Qt's shortcut map said of keys held by more than one shortcut.
QStringList &ambiguities()
{
    static QStringList lines;
    return lines;
}

QtMessageHandler previousHandler = nullptr;

// The shortcut map's own lines are read here and kept from the log (it writes one for every
// key); every other message goes on to the test run's handler, which fails on warnings.
void readShortcutMap(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "qt.gui.shortcutmap") == 0) {
        if (message.contains(QLatin1String("ambiguous")))
            ambiguities() << message;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TestMenuKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<ColumnFixture> m_songs;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    MenuCommands *m_commands = nullptr;

    AppModel &model() const { return *m_base->model; }
    QQuickItem *item(QQuickWindow *window, const QString &name) const { return findQuickItem(window->contentItem(), name); }
    static QWindow *scene(const QString &id) { return Scenes::shared().window(id); }
    static bool shown(const QString &id) { return scene(id) && scene(id)->isVisible(); }

    // The persistent ID of the song the player plays ("" while stopped).
    QString playing() const
    {
        QString id;
        m_base->standIn->withModel([&id](PlayerModel &player) {
            if (const MusicTrack *track = player.currentTrack())
                id = track->persistentID;
        });
        return id;
    }
    // A popup of the main window that holds it (the welcome sheet, say) is up.
    bool modalSheetUp() const { return ::modalSheetUp(m_window); }
    // The window in front and holding the keys, as after a person's click on it.
    static void activate(QWindow *window)
    {
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
    }
    // The main window alone again, in front, with nothing over it.
    void backToMain()
    {
        if (MiniPlayerWindows::miniShowing())
            MiniPlayerWindows::backToMainWindow();
        for (const QString &id : {QStringLiteral("help"), QStringLiteral("vibes"), QStringLiteral("settings")}) {
            if (QWindow *w = scene(id))
                w->close();
        }
        model().setShowingWelcome(false);
        model().setSelectedID(std::nullopt);
        QTRY_VERIFY(m_window->isVisible());
        QTRY_VERIFY(!modalSheetUp());
        activate(m_window);
    }
    // Song Info open for the song in the This-song panel, from its cover as a click does,
    // with the keys in its title field.
    QObject *openSongInfo(QQuickWindow *window, QQuickItem *anchor, const QString &songID)
    {
        InfoViews::shared().openSongInfo(songID, anchor);
        QObject *popover = window->findChild<QObject *>(QStringLiteral("songInfo"));
        if (!popover || !QTest::qWaitFor([popover] { return popover->property("opened").toBool(); }, 20000))
            return nullptr;
        QQuickItem *field = nullptr;
        if (!QTest::qWaitFor([&] { return (field = item(window, QStringLiteral("field:title"))) && waitAtRest(field); }, 20000))
            return nullptr;
        QTest::mouseClick(window, Qt::LeftButton, {}, field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
        QQuickItem *focused = window->activeFocusItem();
        if (!focused || !focused->inherits("QQuickTextInput"))
            return nullptr;
        return popover;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.shortcutmap.debug=true"));
        previousHandler = qInstallMessageHandler(readShortcutMap);
        m_base = std::make_unique<UiModelFixture>(400);
        QVERIFY(m_base->load());
        m_songs = std::make_unique<ColumnFixture>(*m_base);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_window);
        Scenes::shared().setUp(m_engine.get(), m_base->model.get());
        m_commands = m_window->property("commands").value<MenuCommands *>();
        QVERIFY(m_commands);
        QTRY_VERIFY(!m_commands->menus().isEmpty());
        m_songs->play(40);
        QTRY_COMPARE(playing(), m_songs->songID(40));
    }

    void init()
    {
        failOnAnyWarning();
        ambiguities().clear();
    }

    void cleanup()
    {
        backToMain();
        QVERIFY2(ambiguities().isEmpty(), qPrintable(ambiguities().join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
        for (const QString &id : {QStringLiteral("help"), QStringLiteral("vibes"), QStringLiteral("settings"), QStringLiteral("mini")}) {
            if (QWindow *w = scene(id))
                w->close();
        }
        m_engine.reset();
        m_songs.reset();
        m_base.reset();
    }

    // A key pressed the moment the menus change is taken, once: as the library starts
    // loading and as it has loaded (the keyed items of the Library menu turn off and on
    // again, as they do at every start).
    void keyTakenAsTheMenusChange_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("key");
        for (const QString &key : {QStringLiteral("Ctrl+Q"), QStringLiteral("F1"), QStringLiteral("Ctrl+Alt+N")}) {
            QTest::addRow("%s as the library starts loading", qPrintable(key)) << false << key;
            QTest::addRow("%s as the library has loaded", qPrintable(key)) << true << key;
        }
    }
    void keyTakenAsTheMenusChange()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, key);
        const QKeyCombination combination = QKeySequence(key)[0];
        QTRY_VERIFY_WITH_TIMEOUT(!model().isLoading(), 30000);
        QTest::qWait(100);

        // The key goes in as the menus change, before the app returns to its event loop.
        QSignalSpy quit(m_engine.get(), &QQmlEngine::quit);
        const QString before = playing();
        bool sawLoading = false;
        int pressed = 0;
        QMetaObject::Connection pressAtChange = connect(m_commands, &MenuCommands::menusChanged, this, [&] {
            const bool loading = !m_commands->item(QStringLiteral("rescan")).value(QStringLiteral("enabled")).toBool();
            sawLoading = sawLoading || loading;
            if (pressed == 0 && (loaded ? sawLoading && !loading : loading)) {
                ++pressed;
                pressKey(m_window, combination.key(), combination.keyboardModifiers());
            }
        });
        const auto disconnect = qScopeGuard([&] { QObject::disconnect(pressAtChange); });
        // A load quick enough to start and end between two looks at the menus shows them no
        // loading: the library is read again until a change of the menus meets the moment.
        for (int attempt = 0; attempt < 5 && pressed == 0; ++attempt) {
            model().rescanNow();
            // Either wait may end without its condition: the loop's own test decides.
            static_cast<void>(QTest::qWaitFor([&] { return pressed > 0 || !model().isLoading(); }, 30000));
            static_cast<void>(QTest::qWaitFor([&] { return pressed > 0; }, 1000));
        }
        QVERIFY2(pressed > 0, "the menus changed at the moment the row asks for");

        if (key == QLatin1String("Ctrl+Q")) {
            QTRY_COMPARE(quit.count(), 1);
        } else if (key == QLatin1String("F1")) {
            QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("help")), 20000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!playing().isEmpty() && playing() != before, 20000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!model().isLoading(), 30000);
        QTest::qWait(200);
        QCOMPARE(quit.count(), key == QLatin1String("Ctrl+Q") ? 1 : 0);
    }

    // The app's keys work whatever is in front: Song Info open over the This-song panel or
    // over a row of Look Up Vibes (its title field holding the keys, which keeps what was
    // typed), the Welcome sheet over the main window, a tool window.
    void appKeysFromEveryWindowAndPopover_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("does");
        const QString songInfo = QStringLiteral("Song Info");
        const QString welcome = QStringLiteral("the Welcome sheet");
        const QString vibesSongInfo = QStringLiteral("Song Info in Look Up Vibes");
        const QString settings = QStringLiteral("Settings");
        const QString tagBlock = QStringLiteral("the This-song panel's tag block");
        const auto row = [](const QString &over, const QString &key, const QString &does) {
            QTest::addRow("%s over %s", qPrintable(key), qPrintable(over)) << over << key << does;
        };
        row(songInfo, QStringLiteral("Ctrl+Alt+N"), QStringLiteral("next song"));
        row(songInfo, QStringLiteral("F1"), QStringLiteral("help"));
        row(songInfo, QStringLiteral("Ctrl+Q"), QStringLiteral("quit"));
        row(songInfo, QStringLiteral("Ctrl+4"), QStringLiteral("four stars"));
        row(welcome, QStringLiteral("F1"), QStringLiteral("help"));
        row(welcome, QStringLiteral("Ctrl+?"), QStringLiteral("help"));
        row(welcome, QStringLiteral("Ctrl+Alt+N"), QStringLiteral("next song"));
        row(welcome, QStringLiteral("Ctrl+Q"), QStringLiteral("quit"));
        row(vibesSongInfo, QStringLiteral("Ctrl+Alt+N"), QStringLiteral("next song"));
        row(vibesSongInfo, QStringLiteral("Ctrl+Q"), QStringLiteral("quit"));
        row(vibesSongInfo, QStringLiteral("F1"), QStringLiteral("help"));
        row(settings, QStringLiteral("Ctrl+Alt+N"), QStringLiteral("next song"));
        row(settings, QStringLiteral("Ctrl+Q"), QStringLiteral("quit"));
        // A click on read-only text, to select and copy it, leaves the keys in it.
        row(tagBlock, QStringLiteral("Ctrl+Q"), QStringLiteral("quit"));
        row(tagBlock, QStringLiteral("Ctrl+Alt+N"), QStringLiteral("next song"));
        row(tagBlock, QStringLiteral("F1"), QStringLiteral("help"));
        row(tagBlock, QStringLiteral("Ctrl+4"), QStringLiteral("four stars"));
    }
    void appKeysFromEveryWindowAndPopover()
    {
        QFETCH(QString, over);
        QFETCH(QString, key);
        QFETCH(QString, does);
        QVERIFY(model().nowPlaying());
        const QString shownSong = model().nowPlaying()->id;
        const auto stars = [this, shownSong] { return model().tracks().value(shownSong).stars(); };
        model().setSelectedID(std::nullopt);
        // Four stars taken are four stars given, not ones the song had.
        if (does == QLatin1String("four stars"))
            model().rateSelection(2);
        QTRY_VERIFY_WITH_TIMEOUT(does != QLatin1String("four stars") || stars() == Stars::two, 20000);

        QQuickWindow *window = m_window;
        QObject *popover = nullptr;
        if (over == QLatin1String("Song Info")) {
            popover = openSongInfo(m_window, item(m_window, QStringLiteral("cover")), shownSong);
            QVERIFY(popover);
        } else if (over == QLatin1String("the This-song panel's tag block")) {
            QQuickItem *block = item(m_window, QStringLiteral("tagBlock"));
            QVERIFY(block);
            QVERIFY(waitAtRest(block));
            QTest::mouseClick(m_window, Qt::LeftButton, {},
                              block->mapToScene(QPointF(block->width() / 2, block->height() / 2)).toPoint());
            QTRY_COMPARE(m_window->activeFocusItem(), block);
        } else if (over == QLatin1String("the Welcome sheet")) {
            model().setShowingWelcome(true);
            QTRY_VERIFY(modalSheetUp());
        } else {
            const QString id = over == QLatin1String("Settings") ? QStringLiteral("settings") : QStringLiteral("vibes");
            QVERIFY(Scenes::shared().open(id));
            QTRY_VERIFY_WITH_TIMEOUT(shown(id), 20000);
            window = qobject_cast<QQuickWindow *>(scene(id));
            QVERIFY(window && QTest::qWaitForWindowExposed(window));
            activate(window);
            if (id == QLatin1String("vibes")) {
                popover = openSongInfo(window, window->contentItem(), shownSong);
                QVERIFY(popover);
            }
        }
        activate(window);
        // In front again, Song Info's title field holds the keys once more.
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive()
                                     && (!popover || (window->activeFocusItem() && window->activeFocusItem()->inherits("QQuickTextInput"))),
                                 20000);
        QQuickItem *field = popover ? window->activeFocusItem() : nullptr;
        const QString typed = field ? field->property("text").toString() : QString();

        QSignalSpy quit(m_engine.get(), &QQmlEngine::quit);
        const QString before = playing();
        const QKeyCombination combination = QKeySequence(key)[0];
        pressKey(window, combination.key(), combination.keyboardModifiers());
        if (does == QLatin1String("next song")) {
            QTRY_VERIFY_WITH_TIMEOUT(!playing().isEmpty() && playing() != before, 20000);
        } else if (does == QLatin1String("mini player")) {
            QTRY_VERIFY_WITH_TIMEOUT(MiniPlayerWindows::miniShowing() && shown(QStringLiteral("mini")), 20000);
        } else if (does == QLatin1String("help")) {
            QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("help")), 20000);
        } else if (does == QLatin1String("quit")) {
            QTRY_COMPARE(quit.count(), 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(stars(), Stars::four, 20000);
        }
        QTest::qWait(200);
        QCOMPARE(quit.count(), does == QLatin1String("quit") ? 1 : 0);
        if (field && field->window())
            QCOMPARE(field->property("text").toString(), typed);
        if (popover && does != QLatin1String("mini player"))
            QMetaObject::invokeMethod(popover, "close");
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestMenuKeys>(argc, argv, QStringLiteral("TavorinMenuKeysTest"), true);
}

#include "tst_menukeys.moc"
