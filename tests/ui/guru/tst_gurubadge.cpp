// The Guru star badge on its own, large, under Xvfb with OpenGL: the jewel's glint sweeps
// across the disc again and again from its first showing, a jewel shown again after
// another look keeps the band past the disc, and reduce motion holds what has not begun;
// the jewel's rim is light at the top left and faint at the bottom right; the sparkles
// light up one star after another, and not with reduce motion; the aurora stands at the
// clock's angle, turned as a conical gradient at that angle is. Zoomed pictures go to
// $SCREENSHOT_DIR; any QML warning fails.
#include "../qmlwarnings.h"
#include "../quickitems.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

class TestGuruBadge : public QObject
{
    Q_OBJECT

private:
    // A window on the app's ground with one badge at `size`. The badge is made as the
    // default aurora and then given reduce motion and its style, before the window shows,
    // as a view gives them through its bindings.
    struct Shown
    {
        std::unique_ptr<QQuickWindow> window;
        QQuickItem *badge = nullptr;
    };
    Shown show(const QString &style, bool reduceMotion, qreal size = 96)
    {
        QQmlComponent component(&m_engine);
        component.setData(R"(
import QtQuick
import Tavorin.Ui
Window {
    width: 240; height: 200; color: Theme.background
    property alias badge: badge
    GuruStarBadge { id: badge; anchors.centerIn: parent }
})", QUrl(u"qrc:/badgetest.qml"_s));
        Shown shown;
        QObject *made = component.create();
        shown.window.reset(qobject_cast<QQuickWindow *>(made));
        if (!shown.window) {
            qWarning("%s", qPrintable(component.errorString()));
            delete made;
            return shown;
        }
        shown.badge = shown.window->property("badge").value<QQuickItem *>();
        shown.badge->setProperty("size", size);
        shown.badge->setProperty("reduceMotion", reduceMotion);
        shown.badge->setProperty("style", style);
        shown.window->show();
        if (!QTest::qWaitForWindowExposed(shown.window.get()))
            shown.badge = nullptr;
        return shown;
    }
    static QQuickItem *part(QQuickItem *badge, const QString &name) { return findQuickItem(badge, name); }
    static bool waitUntil(const std::function<bool()> &done, int limitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limitMs)
            QTest::qWait(10);
        return done();
    }
    // Where the band's centre stands from the disc's centre, in points.
    static qreal bandOffset(QQuickItem *badge)
    {
        QQuickItem *band = part(badge, u"glintBand"_s);
        return band->mapToItem(badge, band->boundingRect().center()).x() - badge->width() / 2;
    }
    QImage grab(const Shown &shown) const
    {
        const QRect area = shown.badge->mapRectToScene(QRectF(0, 0, shown.badge->width(), shown.badge->height())).toRect();
        return shown.window->grabWindow().copy(area);
    }
    void saveZoomed(const QImage &image, const QString &file) const
    {
        const QImage zoomed = image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QVERIFY(zoomed.save(m_shots.filePath(file)));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        QmlWarnings::install();
        m_engine.addImportPath(u"qrc:/"_s);
    }
    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    // The jewel's sweep: whether the band crosses the disc, after the given changes, and
    // where it rests when it does not.
    void glint_data()
    {
        QTest::addColumn<QString>("firstStyle");
        QTest::addColumn<bool>("reduceAtFirst");
        QTest::addColumn<QStringList>("then"); // "orb", "jewel", "aurora", "reduce", "allow", "sweep"
        QTest::addColumn<bool>("sweeps");
        QTest::addColumn<int>("restsAt"); // -1 left of the disc, +1 right of it, when it rests
        QTest::newRow("a jewel that stays sweeps again and again") << u"jewel"_s << false << QStringList{u"sweep"_s}
                                                                   << true << 0;
        QTest::newRow("reduce motion after the sweep began does not stop it")
            << u"jewel"_s << false << QStringList{u"sweep"_s, u"reduce"_s} << true << 0;
        QTest::newRow("reduce motion at the first showing: no band, and allowing later starts none")
            << u"jewel"_s << true << QStringList{u"allow"_s} << false << -1;
        QTest::newRow("jewel, orb and jewel again: no new sweep")
            << u"jewel"_s << false << QStringList{u"sweep"_s, u"orb"_s, u"jewel"_s} << false << 1;
        QTest::newRow("jewel, aurora and jewel again: no new sweep")
            << u"jewel"_s << false << QStringList{u"aurora"_s, u"jewel"_s} << false << 1;
        QTest::newRow("first an orb, then the jewel for the first time: it sweeps")
            << u"orb"_s << false << QStringList{u"jewel"_s} << true << 0;
    }
    void glint()
    {
        QFETCH(QString, firstStyle);
        QFETCH(bool, reduceAtFirst);
        QFETCH(QStringList, then);
        QFETCH(bool, sweeps);
        QFETCH(int, restsAt);
        Shown shown = show(firstStyle, reduceAtFirst);
        QVERIFY(shown.badge);
        QQuickItem *badge = shown.badge;
        const qreal s = badge->width();
        const auto crossing = [&] { return std::abs(bandOffset(badge)) < 0.5 * s; };
        for (const QString &step : then) {
            if (step == u"sweep")
                QVERIFY2(waitUntil(crossing, 8000), "the band never crossed the disc");
            else if (step == u"reduce" || step == u"allow")
                badge->setProperty("reduceMotion", step == u"reduce");
            else
                badge->setProperty("style", step);
            QTest::qWait(50);
        }
        QCOMPARE(badge->property("style").toString(), u"jewel"_s);
        QVERIFY(part(badge, u"glintBand"_s) && part(badge, u"glintBand"_s)->isVisible());
        static const QRegularExpression notWord(u"[^a-z]+"_s);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).toLower().replace(notWord, u"-"_s);
        if (sweeps) {
            // Caught mid-sweep, then caught again on a later sweep after the band went past.
            QVERIFY2(waitUntil(crossing, 8000), "the band never crossed the disc");
            const QImage mid = grab(shown);
            saveZoomed(mid, u"guru-badge-glint-"_s + name + u"-zoom.png"_s);
            QVERIFY(waitUntil([&] { return bandOffset(badge) > 0.9 * s; }, 8000));
            QVERIFY2(waitUntil(crossing, 8000), "no second sweep");
            QVERIFY(badge->property("glint").toBool());
        } else {
            // Longer than a pause and a sweep: the band never comes onto the disc.
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 4200) {
                QVERIFY2(std::abs(bandOffset(badge) - restsAt * s) < 1,
                         qPrintable(QString::number(bandOffset(badge))));
                QTest::qWait(40);
            }
            saveZoomed(grab(shown), u"guru-badge-glint-"_s + name + u"-zoom.png"_s);
        }
    }

    // The jewel's rim: light at the top left, faint at the bottom right, measured as how much
    // lighter the rim is than the disc a little inside it. The band rests past the disc.
    void jewelRimGradient()
    {
        Shown shown = show(u"jewel"_s, true);
        QVERIFY(shown.badge);
        QTest::qWait(300);
        const QImage image = grab(shown);
        saveZoomed(image, u"guru-badge-jewel-rim-zoom.png"_s);
        const int s = image.width();
        QCOMPARE(s, 96);
        // How strongly the rim's white lies over the disc, at the middle of each side: its
        // outermost pixel against the disc three pixels inside. The gradient runs from the
        // top-left corner to the bottom-right one, so the left and top sides stand at a
        // quarter of it (white at 0.54), the right and bottom ones at three quarters (0.21).
        const auto strength = [&](QPoint rim, QPoint inside) {
            const QColor r = image.pixelColor(rim);
            const QColor d = image.pixelColor(inside);
            const int room = (255 - d.red()) + (255 - d.green()) + (255 - d.blue());
            return double((r.red() - d.red()) + (r.green() - d.green()) + (r.blue() - d.blue())) / std::max(room, 1);
        };
        const double left = strength({0, 48}, {3, 48});
        const double top = strength({48, 0}, {48, 3});
        const double right = strength({95, 48}, {92, 48});
        const double bottom = strength({48, 95}, {48, 92});
        const QString measured = QString::number(left) + u' ' + QString::number(top) + u' ' + QString::number(right)
            + u' ' + QString::number(bottom);
        QVERIFY2(left > 0.12 && top > 0.12 && left > 2 * right && top > 2 * bottom, qPrintable(measured));
        qInfo("rim strength left, top, right, bottom: %s", qPrintable(measured));
    }

    // The sparkles light up one star after another and rest between runs; with reduce motion
    // they stay still and whole, also when it comes on during a run.
    void sparkles()
    {
        Shown shown = show(u"aurora"_s, false);
        QVERIFY(shown.badge);
        QQuickItem *badge = shown.badge;
        const QStringList stars{u"sparkleLarge"_s, u"sparkleUpper"_s, u"sparkleLower"_s};
        for (const QString &star : stars)
            QVERIFY2(part(badge, star) && part(badge, star + u"Point"_s), qPrintable(star));
        const auto lit = [&](const QString &star) { return part(badge, star)->opacity() > 0.95; };
        const auto dim = [&](const QString &star) { return part(badge, star)->opacity() < 0.4; };
        // Each star in turn is the one lit while the other two are dim.
        for (const QString &star : stars) {
            QVERIFY2(waitUntil([&] {
                         return lit(star) && std::ranges::all_of(stars, [&](const QString &o) { return o == star || dim(o); });
                     }, 6000),
                     qPrintable(star));
            if (star == u"sparkleUpper")
                saveZoomed(grab(shown), u"guru-badge-sparkles-upper-lit-zoom.png"_s);
        }
        // Each star's point, drawn apart, goes with its star.
        for (const QString &star : stars)
            QCOMPARE(part(badge, star + u"Point"_s)->opacity(), part(badge, star)->opacity());
        // Then all rest whole, for seconds.
        QVERIFY(waitUntil([&] { return std::ranges::all_of(stars, lit); }, 3000));
        QTest::qWait(1500);
        QVERIFY(std::ranges::all_of(stars, lit));
        saveZoomed(grab(shown), u"guru-badge-sparkles-resting-zoom.png"_s);

        // Reduce motion during a run: all whole at once, and they stay so.
        QVERIFY(waitUntil([&] { return dim(u"sparkleLarge"_s) || dim(u"sparkleUpper"_s); }, 6000));
        badge->setProperty("reduceMotion", true);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QVERIFY(std::ranges::all_of(stars, lit));
            QTest::qWait(40);
        }
    }

    // The aurora, held still by reduce motion, is the ring of colours of a conical gradient
    // started at the badge's angle of the clock: the same colours around the disc, turned
    // the same way, as a conical gradient drawn at that angle beside it.
    void auroraStandsAtTheClocksAngle()
    {
        QQmlComponent component(&m_engine);
        component.setData(R"(
import QtQuick
import Qt5Compat.GraphicalEffects
import Tavorin.Ui
Window {
    width: 240; height: 120; color: Theme.background
    property alias badge: badge
    property alias reference: reference
    GuruStarBadge { id: badge; x: 10; y: 10; size: 96; reduceMotion: true }
    Item {
        id: reference
        x: 130; y: 10; width: 96; height: 96
        layer.enabled: true
        layer.effect: OpacityMask { maskSource: Rectangle { width: 96; height: 96; radius: 48 } }
        ConicalGradient {
            anchors.fill: parent
            angle: badge.auroraAngle
            gradient: Gradient {
                GradientStop { position: 0; color: badge.indigo }
                GradientStop { position: 0.25; color: badge.violet }
                GradientStop { position: 0.5; color: badge.pink }
                GradientStop { position: 0.75; color: badge.cyan }
                GradientStop { position: 1; color: badge.indigo }
            }
        }
    }
})", QUrl(u"qrc:/auroratest.qml"_s));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *badge = window->property("badge").value<QQuickItem *>();
        // Where no sparkle lies: a ring between the stars and the rim.
        QTest::qWait(300);
        const QImage image = window->grabWindow();
        saveZoomed(image, u"guru-badge-aurora-against-reference-zoom.png"_s);
        const double angle = badge->property("auroraAngle").toDouble();
        int compared = 0;
        for (int step = 0; step < 12; ++step) {
            const double a = step * 30.0 * std::numbers::pi / 180.0;
            const QPoint offset(qRound(40 * std::cos(a)), qRound(40 * std::sin(a)));
            const QColor drawn = image.pixelColor(QPoint(58, 58) + offset);
            const QColor wanted = image.pixelColor(QPoint(178, 58) + offset);
            const int apart = std::abs(drawn.red() - wanted.red()) + std::abs(drawn.green() - wanted.green())
                + std::abs(drawn.blue() - wanted.blue());
            QVERIFY2(apart <= 30, qPrintable(u"at %1 degrees on the disc (the aurora at %2): %3 against %4"_s.arg(step * 30)
                                                 .arg(angle)
                                                 .arg(drawn.name(), wanted.name())));
            ++compared;
        }
        QCOMPARE(compared, 12);
    }

private:
    QDir m_shots;
    QQmlEngine m_engine;
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruBadge>(argc, argv, u"Tavorin"_s); }
#include "tst_gurubadge.moc"
