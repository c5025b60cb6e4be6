#pragma once

#include "renderloop.h"
#include "uifonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>
#include <QTest>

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
    if (!window || !QTest::qWaitForWindowExposed(window))
        return nullptr;
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window) || window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        return nullptr;
    return window;
}

// Saves a picture of the window as that file of the folder and names it in the log.
inline bool saveScreenshot(QQuickWindow *window, const QDir &folder, const QString &file)
{
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(folder.filePath(file)))
        return false;
    qInfo("screenshot: %s", qPrintable(folder.filePath(file)));
    return true;
}

// Runs a window test with the look the app gives its windows: the Basic style restyled
// by the theme, native text rendering and the bundled fonts.
template<typename Test>
int runWindowTest(int argc, char *argv[], const QString &applicationName)
{
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(applicationName);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    QGuiApplication app(argc, argv);
    RenderLoop::chooseForThisMachine();
    UiFonts::applyToApplication();
    Test test;
    return QTest::qExec(&test, argc, argv);
}
