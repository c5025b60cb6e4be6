#pragma once

#include "patientwaits.h"
#include "qtfalsealarm.h"
#include "renderloop.h"
#include "uifonts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QString>
#include <QTest>
#include <QThread>

#include <optional>
#include <source_location>
#include <utility>

// The popups of the window that are open now (their own items in the window's overlay).
inline QList<QObject *> openPopups(QQuickWindow *window)
{
    QList<QObject *> found;
    for (QQuickItem *layer : window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *popupItem : layer->childItems()) {
            QObject *popup = popupItem->parent();
            if (popupItem->isVisible() && popup && popup->inherits("QQuickPopup") && popup->property("opened").toBool())
                found << popup;
        }
    }
    return found;
}

// Keys as a person presses them: each waits for what it acts on to be there first, since a
// key sent before goes elsewhere or nowhere. A window takes keys only while it is shown and
// active, and then gives them to the control that holds its focus; a busy machine delivers
// the activation, a focus move or a popup's opening late. When that does not come within the
// patient limit, the key is not pressed and the test fails where the key was asked for.
namespace KeyReadiness {

// What stands in the way of a key to the window (and, when given, to the control `focused`,
// or to a control inside the popup `popup`); empty once nothing does.
inline QString blocking(QQuickWindow *window, QQuickItem *focused, QObject *popup)
{
    if (!window)
        return QStringLiteral("there is no window for the key");
    if (!window->isExposed())
        return QStringLiteral("the window is not shown");
    if (QGuiApplication::focusWindow() != window)
        return QStringLiteral("the window is not active");
    QQuickItem *holder = window->activeFocusItem();
    if (!holder)
        return QStringLiteral("no control of the window holds the focus");
    if (focused && holder != focused)
        return QStringLiteral("the focus is on %1 \"%2\", not on %3 \"%4\"")
            .arg(QString::fromLatin1(holder->metaObject()->className()), holder->objectName(),
                 QString::fromLatin1(focused->metaObject()->className()), focused->objectName());
    if (popup) {
        if (!popup->property("opened").toBool())
            return QStringLiteral("the popup \"%1\" is not open").arg(popup->objectName());
        // The popup's own item, in the window's overlay, has the popup for its QObject parent.
        bool inside = false;
        for (QQuickItem *i = holder; i && !inside; i = i->parentItem())
            inside = i->parent() == popup;
        if (!inside)
            return QStringLiteral("the focus is on %1 \"%2\", outside the popup \"%3\"")
                .arg(QString::fromLatin1(holder->metaObject()->className()), holder->objectName(), popup->objectName());
    }
    return {};
}

inline bool press(QQuickWindow *window, QQuickItem *focused, QObject *popup, Qt::Key key, Qt::KeyboardModifiers modifiers,
                  const std::source_location &at)
{
    const QPointer<QQuickItem> focusedGuard(focused);
    const QPointer<QObject> popupGuard(popup);
    QString why;
    const auto ready = [&] {
        if ((focused && !focusedGuard) || (popup && !popupGuard)) {
            why = QStringLiteral("what the key was for is gone");
            return false;
        }
        why = blocking(window, focused, popup);
        return why.isEmpty();
    };
    if (!ready() && !QTest::qWaitFor(ready, PatientWaits::limitMs())) {
        const QString what = QStringLiteral("The key %1 was not pressed: %2")
                                 .arg(QKeySequence(int(modifiers) | int(key)).toString(), why);
        QTest::qFail(qPrintable(what), at.file_name(), int(at.line()));
        return false;
    }
    QTest::keyClick(window, key, modifiers);
    return true;
}

} // namespace KeyReadiness

// Presses the key on the window once it is shown and active with a control holding its focus.
inline bool pressKey(QQuickWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const std::source_location &at = std::source_location::current())
{
    return KeyReadiness::press(window, nullptr, nullptr, key, modifiers, at);
}

// Presses the key on the control's window once the control holds the focus there.
inline bool pressKeyOn(QQuickItem *focused, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                       const std::source_location &at = std::source_location::current())
{
    return KeyReadiness::press(focused ? focused->window() : nullptr, focused, nullptr, key, modifiers, at);
}

// Presses the key on the window once the popup (a menu, a sheet) is open and the focus is
// inside it.
inline bool pressKeyIn(QQuickWindow *window, QObject *popup, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                       const std::source_location &at = std::source_location::current())
{
    if (!popup) {
        QTest::qFail("the key was meant for a popup that is not there", at.file_name(), int(at.line()));
        return false;
    }
    return KeyReadiness::press(window, nullptr, popup, key, modifiers, at);
}

// The item of that object name at or below root. Items made by repeaters and loaders are
// found through the visual tree only.
inline QQuickItem *findQuickItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findQuickItem(child, name))
            return found;
    }
    return nullptr;
}

// Whether a modal popup other than a menu (a sheet, the Welcome sheet) holds the window.
inline bool modalSheetUp(QQuickWindow *window)
{
    for (QQuickItem *layer : window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *popupItem : layer->childItems()) {
            QObject *popup = popupItem->parent();
            if (popupItem->isVisible() && popup && !popup->inherits("QQuickMenu") && popup->property("modal").toBool())
                return true;
        }
    }
    return false;
}

// Waits until the item is on screen and at rest, as a person sees it before reaching for
// it: visible, and in the same place with the same opacity (its own and its parents') on two
// frames in a row, so an item still sliding or fading in, which a busy machine draws late,
// is neither clicked nor read half-way. False when that does not happen within the limit.
inline bool waitAtRest(QQuickItem *item, int timeoutMs = 30000)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    const QPointer<QQuickItem> guard(item);
    QObject context;
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, &context, [&frames] { ++frames; }, Qt::QueuedConnection);
    const auto look = [item] {
        qreal opacity = 1;
        for (const QQuickItem *i = item; i; i = i->parentItem())
            opacity *= i->opacity();
        return std::pair(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())), opacity);
    };
    const QDeadlineTimer deadline(timeoutMs);
    std::optional<std::pair<QRectF, qreal>> last;
    while (!deadline.hasExpired()) {
        const int seen = frames;
        window->update();
        if (!QTest::qWaitFor([&frames, seen] { return frames > seen; }, int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        if (!guard)
            return false;
        if (!item->isVisible() || !item->window()) {
            last.reset();
            continue;
        }
        const auto now = look();
        if (last && last->first == now.first && qFuzzyCompare(last->second + 1, now.second + 1))
            return true;
        last = now;
    }
    return false;
}

// Window tests that take screenshots run on a real X server (Xvfb): the offscreen
// platform's software renderer draws no effects.
inline bool onXcb() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
inline constexpr const char *needsXcb = "run under Xvfb with QT_QPA_PLATFORM=xcb: the offscreen platform draws no effects";

// The folder for screenshots: $SCREENSHOT_DIR, else screenshots/ in the working folder;
// made when missing.
inline QDir screenshotFolder()
{
    QDir folder(qEnvironmentVariable("SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots")));
    folder.mkpath(QStringLiteral("."));
    return folder;
}

// Loads the main window on the model into the engine and waits until it is shown and
// active; null unless all of that worked and the window draws through OpenGL.
inline QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine, QObject *model)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("appModel"), QVariant::fromValue(model)}});
    engine.load(QUrl(QStringLiteral("qrc:/Tavorin/Ui/shell/Main.qml")));
    auto *window = engine.rootObjects().size() == 1 ? qobject_cast<QQuickWindow *>(engine.rootObjects().first()) : nullptr;
    if (!window || !QTest::qWaitForWindowExposed(window, 30000))
        return nullptr;
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window, 30000) || window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        return nullptr;
    return window;
}

// The row at `index` of a ListView, named `rowName`, once the list has brought it into view,
// as a person scrolls to it: lists that make their rows only as they come into view have
// none for it before. `settle` lets what the scroll set off come to rest before the row is
// read. Null when the list does not show it in time.
template<typename Settle>
QQuickItem *listRowInView(QQuickItem *list, int index, const QString &rowName, Settle settle)
{
    constexpr int contain = 4; // ListView.Contain: scrolled only as far as it takes
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
    // A row put back in the list's pool for later keeps its name but is hidden.
    auto *content = list->property("contentItem").value<QQuickItem *>();
    const auto shown = [content, &rowName]() -> QQuickItem * {
        for (QQuickItem *child : content->childItems()) {
            if (child->objectName() == rowName && child->isVisible())
                return child;
        }
        return nullptr;
    };
    if (!QTest::qWaitFor([&] { return shown() && !list->property("moving").toBool(); }, 30000))
        return nullptr;
    settle();
    return shown();
}

// Whether the window draws where the app's windows draw on this machine: on one of Mesa's
// software rasterisers, whose render threads crash now and then while several windows draw
// at once, on the GUI thread (RenderLoop). Waits for a frame; what is wrong, or nothing.
inline QString drawsAsTheAppDoes(QQuickWindow *window)
{
    QMutex mutex; // the frame may be drawn on another thread
    std::optional<std::pair<QThread *, QByteArray>> drawn;
    const QMetaObject::Connection watching = QObject::connect(
        window, &QQuickWindow::beforeRendering, window,
        [&mutex, &drawn] {
            QByteArray renderer;
            if (QOpenGLContext *context = QOpenGLContext::currentContext())
                renderer = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
            const QMutexLocker locked(&mutex);
            drawn.emplace(QThread::currentThread(), renderer);
        },
        Qt::DirectConnection);
    window->update();
    const bool seen = QTest::qWaitFor(
        [&mutex, &drawn] {
            const QMutexLocker locked(&mutex);
            return drawn.has_value();
        },
        30000);
    QObject::disconnect(watching);
    const QMutexLocker locked(&mutex);
    if (!seen)
        return QStringLiteral("the window drew no frame within 30 s");
    const QByteArray &renderer = drawn->second;
    const bool software = renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("swrast");
    if (software && drawn->first != window->thread())
        return QStringLiteral("the window draws on a render thread of its own on %1, where the app's windows draw "
                              "on the GUI thread")
            .arg(QString::fromLatin1(renderer));
    return {};
}

// Saves the picture as that file of the folder and names it in the log.
inline bool saveImage(const QImage &image, const QDir &folder, const QString &file)
{
    if (image.isNull() || !image.save(folder.filePath(file)))
        return false;
    qInfo("screenshot: %s", qPrintable(folder.filePath(file)));
    return true;
}

// Saves a picture of the window as that file of the folder and names it in the log.
inline bool saveScreenshot(QQuickWindow *window, const QDir &folder, const QString &file)
{
    return saveImage(window->grabWindow(), folder, file);
}

// From a test's init(): any warning fails the test, but for the lines Qt prints when
// nothing is wrong, which the app keeps out of its log as well (QtFalseAlarm). The filter
// goes in front of the test run's own handler, which is in place by the first init().
inline void failOnAnyWarning()
{
    static const bool filtering = [] {
        QtFalseAlarm::install();
        return true;
    }();
    Q_UNUSED(filtering);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".?")));
}

// Runs a window test with the look the app gives its windows: the Basic style restyled
// by the theme, native text rendering and the bundled fonts. Kept running without windows,
// the application stays up when its last window closes, as the app's own does.
template<typename Test>
int runWindowTest(int argc, char *argv[], const QString &applicationName, bool keepRunningWithoutWindows = false)
{
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(applicationName);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    QGuiApplication app(argc, argv);
    RenderLoop::chooseForThisMachine();
    if (keepRunningWithoutWindows)
        QGuiApplication::setQuitOnLastWindowClosed(false);
    UiFonts::applyToApplication();
    Test test;
    return QTest::qExec(&test, argc, argv);
}
