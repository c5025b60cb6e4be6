// Menus of values to choose from, in every window that has them: each pill and Settings
// picker, found by its component, opened from the keyboard (Space, Return or Down) starts
// on the value it holds, as a combo box does, so Return there keeps that value. The app
// model with the Music stand-in and the web stand-in's catalogue, the tool windows under
// Xvfb; screenshots go to $SCREENSHOT_DIR, and any warning fails.
#include "../guru/guruwindowtest.h"
#include "preferences.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QSettings>

using namespace Qt::StringLiterals;

class TestChoiceMenusWindow : public GuruWindowTest
{
    Q_OBJECT

    // Whether the item is made from the QML component of that name (an instance that adds
    // properties of its own is of a type derived from it).
    static bool madeFrom(const QObject *item, const char *component)
    {
        const QString prefix = QString::fromLatin1(component) + u"_QML"_s;
        for (const QMetaObject *type = item->metaObject(); type; type = type->superClass()) {
            if (QString::fromLatin1(type->className()).startsWith(prefix))
                return true;
        }
        return false;
    }
    // Every control on show that opens a menu of values: the pills and the Settings pickers'
    // buttons.
    static QList<QQuickItem *> choiceControls(QQuickWindow *window)
    {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (!at->isVisible())
                return;
            if (madeFrom(at, "PillMenu")) {
                found << at;
                return;
            }
            if (madeFrom(at, "SettingsMenuPicker")) {
                if (QQuickItem *button = findQuickItem(at, u"menuButton"_s))
                    found << button;
                return;
            }
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return found;
    }
    // What the control shows of the value it holds.
    static QString shownValue(const QQuickItem *control)
    {
        return control->property(madeFrom(control, "PillMenu") ? "title" : "text").toString();
    }
    // The pill's name, or the name of the picker the button belongs to.
    static QString nameOf(const QQuickItem *control)
    {
        const QQuickItem *named = control;
        while (named && (named->objectName().isEmpty() || named->objectName() == "menuButton"_L1))
            named = named->parentItem();
        return named ? named->objectName() : u"a control"_s;
    }
    // Puts the focus on the control by the keys (Tab away from it and Shift+Tab back, so that
    // the key below is one the user's keys lead to), presses the key, and answers the menu it
    // opened.
    QObject *openByKey(QQuickWindow *window, QQuickItem *control, int key)
    {
        control->forceActiveFocus(Qt::TabFocusReason);
        if (!settleUntil([&] { return window->activeFocusItem() == control; }, PatientWaits::limitMs()))
            return nullptr;
        pressKey(window, Qt::Key_Tab);
        if (settleUntil([&] { return window->activeFocusItem() != control; }, 3000))
            pressKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
        if (!settleUntil([&] { return window->activeFocusItem() == control; }, PatientWaits::limitMs()))
            return nullptr;
        const QList<QObject *> already = openPopups(window);
        pressKeyOn(control, Qt::Key(key));
        QObject *menu = nullptr;
        settleUntil([&] {
            for (QObject *p : openPopups(window)) {
                if (!already.contains(p) && p->inherits("QQuickMenu"))
                    menu = p;
            }
            return menu != nullptr;
        }, PatientWaits::limitMs());
        return menu;
    }
    static QQuickItem *menuItem(QObject *menu, int index)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }
    bool closes(QObject *menu)
    {
        return settleUntil([menu] { return !menu->property("visible").toBool(); }, PatientWaits::limitMs());
    }

private slots:
    void initTestCase() { setUpWindows("choicemenus"); }
    void init() { failOnAnyWarning(); }
    void cleanup()
    {
        for (const QString &id : {u"guruDiscover"_s, u"vibes"_s, u"settings"_s}) {
            if (QQuickWindow *w = scene(id))
                w->close();
        }
        // A warning of the windows going has its chance to be printed.
        settle(200);
        const QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
    void cleanupTestCase() { tearDownWindows(); }

    // Each control is set to another value by the keys (Up, Return), then opened again by
    // the key of the row: the item chosen as it opens is the value just set, highlighted,
    // and Return on it leaves the value as it was.
    void choiceMenuOpensOnTheValueHeld_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        for (const char *window : {"vibes", "guruDiscover", "settings"}) {
            QTest::addRow("%s, Space", window) << QString::fromLatin1(window) << int(Qt::Key_Space);
            QTest::addRow("%s, Return", window) << QString::fromLatin1(window) << int(Qt::Key_Return);
            QTest::addRow("%s, Down", window) << QString::fromLatin1(window) << int(Qt::Key_Down);
        }
    }
    void choiceMenuOpensOnTheValueHeld()
    {
        QFETCH(QString, window);
        QFETCH(int, key);
        QQuickWindow *w = openScene(window);
        QVERIFY2(w, qPrintable(window));
        if (window == "guruDiscover"_L1) {
            m_window = w;
            resizeWindow(1180, 860);
        } else if (window == "settings"_L1) {
            click(w, u"tab:Vibe Lookup"_s);
        }
        QList<QQuickItem *> controls;
        QVERIFY2(settleUntil([&] { return !(controls = choiceControls(w)).isEmpty(); }), "no menu of values in the window");
        for (QQuickItem *control : controls) {
            const QString name = nameOf(control);
            const QString before = shownValue(control);
            QObject *menu = openByKey(w, control, key);
            QVERIFY2(menu, qPrintable(name + u": no menu opened"_s));
            const int held = menu->property("currentIndex").toInt();
            QVERIFY2(held >= 0, qPrintable(name + u": nothing chosen as it opened"_s));
            // Another value, by the keys.
            pressKeyIn(w, menu, Qt::Key_Up);
            const int chosen = menu->property("currentIndex").toInt();
            QVERIFY2(chosen >= 0 && chosen != held, qPrintable(name));
            pressKeyIn(w, menu, Qt::Key_Return);
            QVERIFY2(closes(menu), qPrintable(name));
            QString set;
            QVERIFY2(settleUntil([&] { return (set = shownValue(control)) != before; }, PatientWaits::limitMs()),
                     qPrintable(name + u" still shows "_s + before));

            menu = openByKey(w, control, key);
            QVERIFY2(menu, qPrintable(name + u": no menu opened again"_s));
            const QString highlighted = menuItem(menu, chosen) ? menuItem(menu, chosen)->property("text").toString() : QString();
            QVERIFY2(menu->property("currentIndex").toInt() == chosen,
                     qPrintable(u"%1 (%2) opened on item %3, not on %4 (%5)"_s.arg(name, set)
                                    .arg(menu->property("currentIndex").toInt()).arg(chosen).arg(highlighted)));
            for (int i = 0; i < menu->property("count").toInt(); ++i) {
                QQuickItem *item = menuItem(menu, i);
                QVERIFY(item);
                QCOMPARE(item->property("highlighted").toBool(), i == chosen);
            }
            if (key == Qt::Key_Space)
                QVERIFY(saveScreenshot(w, m_shots, u"choicemenu-%1-%2.png"_s.arg(window, name)));
            pressKeyIn(w, menu, Qt::Key_Return);
            QVERIFY2(closes(menu), qPrintable(name));
            (void)settleUntil([&] { return shownValue(control) == set; }, PatientWaits::limitMs());
            QCOMPARE(shownValue(control), set);
        }
    }

    // The cover's Guru badge opens its menu by the Menu key and Shift+F10 as by a right-click;
    // its Style submenu opened by a key (Right, Return, Space) starts on the style held now,
    // so Return there keeps it; Up and Return choose another, which the settings keep.
    void badgeStyleSubmenuOpensOnTheStyleHeld_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("key");
        QTest::newRow("Menu key, Right") << u"Menu"_s << int(Qt::Key_Right);
        QTest::newRow("Shift+F10, Return") << u"Shift+F10"_s << int(Qt::Key_Return);
        QTest::newRow("right-click, Space") << u"right-click"_s << int(Qt::Key_Space);
    }
    void badgeStyleSubmenuOpensOnTheStyleHeld()
    {
        QFETCH(QString, opener);
        QFETCH(int, key);
        const QString styleKey = u"guruStarStyle"_s;
        const QVariant stored = QSettings().value(styleKey);
        const auto restored = qScopeGuard([&] {
            for (QObject *p : openPopups(m_main))
                QMetaObject::invokeMethod(p, "close");
            Preferences::setValue(styleKey, stored.isValid() ? stored : QVariant(u"aurora"_s));
        });
        QQuickWindow *w = openScene(u"main"_s);
        QVERIFY(w);
        QQuickItem *badge = nullptr;
        QVERIFY(settleUntil([&] { return (badge = item(w, u"guruStar"_s)) && badge->isVisible(); }));

        // Opens the badge's menu as the row says, and its Style submenu by the row's key.
        const auto openStyle = [&](QObject *&menu, QObject *&styles) {
            menu = nullptr;
            styles = nullptr;
            const QList<QObject *> already = openPopups(w);
            if (opener == "right-click"_L1) {
                const QPoint at = centreOf(badge);
                QTest::mouseMove(w, at);
                settle(150);
                QTest::mouseClick(w, Qt::RightButton, {}, at);
            } else {
                badge->forceActiveFocus(Qt::TabFocusReason);
                QVERIFY(settleUntil([&] { return w->activeFocusItem() == badge; }, 3000));
                QTest::keyClick(w, opener == "Menu"_L1 ? Qt::Key_Menu : Qt::Key_F10,
                                opener == "Menu"_L1 ? Qt::NoModifier : Qt::ShiftModifier);
            }
            QVERIFY2(settleUntil([&] {
                         for (QObject *p : openPopups(w)) {
                             if (!already.contains(p) && p->objectName() == "guruMenu"_L1)
                                 menu = p;
                         }
                         return menu && menu->property("opened").toBool();
                     }, 5000),
                     qPrintable(u"the badge's menu did not open by "_s + opener));
            int styleAt = -1;
            for (int i = 0; i < menu->property("count").toInt(); ++i) {
                QQuickItem *entry = menuItem(menu, i);
                if (auto *sub = entry ? entry->property("subMenu").value<QObject *>() : nullptr;
                    sub && sub->objectName() == "guruStyleMenu"_L1) {
                    styleAt = i;
                    styles = sub;
                }
            }
            QVERIFY(styleAt >= 0 && styles);
            for (int i = 0; i <= menu->property("count").toInt() && menu->property("currentIndex").toInt() != styleAt; ++i)
                QTest::keyClick(w, Qt::Key_Down);
            QCOMPARE(menu->property("currentIndex").toInt(), styleAt);
            QTest::keyClick(w, Qt::Key(key));
            QVERIFY2(settleUntil([&] { return styles->property("opened").toBool(); }, 5000), "the Style submenu did not open");
            settle(100);
        };
        // The style items, and the one that stands for the style held now.
        const auto heldIn = [&](QObject *styles) {
            for (int i = 0; i < styles->property("count").toInt(); ++i) {
                if (QQuickItem *entry = menuItem(styles, i); entry && entry->property("current").toBool())
                    return i;
            }
            return -1;
        };

        QObject *menu = nullptr;
        QObject *styles = nullptr;
        openStyle(menu, styles);
        if (QTest::currentTestFailed())
            return;
        const int held = heldIn(styles);
        QVERIFY(held >= 0);
        const QString heldText = menuItem(styles, held)->property("text").toString();
        const int chosen = styles->property("currentIndex").toInt();
        QVERIFY(saveScreenshot(w, m_shots, u"guru-style-submenu-%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag()))));
        QVERIFY2(chosen == held, qPrintable(u"the submenu opened on \"%1\", not on the style held, \"%2\""_s
                                                .arg(chosen >= 0 ? menuItem(styles, chosen)->property("text").toString() : u"nothing"_s,
                                                     heldText.trimmed())));
        const QString before = QSettings().value(styleKey, u"aurora"_s).toString();
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(closes(menu));
        settle(100);
        QCOMPARE(QSettings().value(styleKey, u"aurora"_s).toString(), before);

        // Another style by Up and Return: the settings keep it.
        openStyle(menu, styles);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(w, Qt::Key_Up);
        const int other = styles->property("currentIndex").toInt();
        QVERIFY(other >= 0 && other != heldIn(styles));
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(closes(menu));
        QVERIFY(settleUntil([&] { return QSettings().value(styleKey).toString() != before; }, 5000));
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestChoiceMenusWindow>(argc, argv, u"Tavorin"_s, true);
}

#include "tst_choicemenuswindow.moc"
