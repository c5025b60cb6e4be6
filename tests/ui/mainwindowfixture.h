#pragma once

// The main window of the window tests that run it over the app model's fixture rather than
// the whole app: the library loaded and the panel at its start, the window in an engine of
// its own, and, where a test opens the other windows, those opened as in the app.

#include "quickitems.h"
#include "scenes.h"
#include "uimodelfixture.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>

enum class OtherWindows { none, asInTheApp };

// Opens the main window over a fixture of `songs` songs, once its library has loaded.
inline void openMainWindow(std::unique_ptr<UiModelFixture> &base, std::unique_ptr<QQmlApplicationEngine> &engine,
                           QQuickWindow *&window, int songs, OtherWindows others)
{
    base = std::make_unique<UiModelFixture>(songs);
    QVERIFY(base->load());
    base->reset();
    engine = std::make_unique<QQmlApplicationEngine>();
    window = loadMainWindow(*engine, base->model.get());
    QVERIFY(window);
    const QString drawing = drawsAsTheAppDoes(window);
    QVERIFY2(drawing.isEmpty(), qPrintable(drawing));
    if (others == OtherWindows::asInTheApp) {
        Scenes::shared().setUp(engine.get(), base->model.get());
        Scenes::shared().adopt(QStringLiteral("main"), window);
    }
}

// Closes what openMainWindow opened: the other windows, the main window's engine, then the
// fixture.
inline void closeMainWindow(std::unique_ptr<UiModelFixture> &base, std::unique_ptr<QQmlApplicationEngine> &engine)
{
    Scenes::shared().setUp(nullptr, nullptr);
    engine.reset();
    base.reset();
}
