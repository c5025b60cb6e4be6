#pragma once

#include "appmodel.h"
#include "clock.h"
#include "musicstandin.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QQmlApplicationEngine>
#include <QString>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

class QQuickItem;
class QQuickWindow;

// The app model of the window benchmarks: the in-process Music stand-in holding a
// generated library (changed by the caller before it loads, if it likes) as the script
// runner's host, the real clock, no player notifications, and a QML engine that makes the
// windows as the app does (the scene table set up on it).
class BenchModelWorld
{
public:
    using Shaper = std::function<void(QJsonObject &library)>;

    explicit BenchModelWorld(int songs, const Shaper &shape = {});
    ~BenchModelWorld();
    BenchModelWorld(const BenchModelWorld &) = delete;
    BenchModelWorld &operator=(const BenchModelWorld &) = delete;

    // Empty when the library loaded.
    [[nodiscard]] const QString &error() const { return m_error; }
    // The library as the stand-in was given it.
    [[nodiscard]] const QJsonObject &library() const { return m_library; }
    [[nodiscard]] AppModel &model() const { return *m_model; }
    [[nodiscard]] QQmlApplicationEngine &engine() const { return *m_engine; }
    [[nodiscard]] MusicStandIn &standIn() const { return *m_standIn; }

    // The main window, made once, shown and active; null when it did not load or does
    // not draw through OpenGL (run under Xvfb).
    QQuickWindow *mainWindow();

    // The item of that object name in the window's visual tree (popups included).
    static QQuickItem *item(QQuickWindow *window, const QString &name);

    // Lets queued work run: handlers, refreshes, bindings.
    static void settle(int rounds = 3);

    // Runs a window benchmark program as the app starts (its style, text rendering and
    // fonts), on fresh user defaults holding the welcome sheet as seen and `settings`;
    // `done` runs before the application object goes.
    static int runBenchmarks(int argc, char **argv, const QString &name, const QVariantMap &settings,
                             const std::function<void()> &done);
    // The counters of a run of frames: each frame's whole time and its preparation (the
    // window's own share, up to the synchronised scene), in ms.
    static void reportFrames(benchmark::State &state, QList<double> whole, QList<double> prepared);

private:
    SystemClock m_clock;
    QJsonObject m_library;
    std::unique_ptr<MusicStandIn> m_standIn;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_main = nullptr;
    QString m_error;
};

// Runs the benchmarks on the offscreen platform (its software renderer) with the app's
// style and fonts, its settings kept apart under that application name.
int runUiBenchmarks(int argc, char **argv, const char *application);

// The one world of a benchmark program, made by the first benchmark that asks; an empty
// one (no model) when it could not be made.
template<class World>
World &sharedWorld(benchmark::State &state)
{
    static std::unique_ptr<World> world;
    if (!world) {
        // Gone while the application still stands, as the app's own model is.
        qAddPostRoutine([] { world.reset(); });
        world = std::make_unique<World>();
        if (!world->open(state))
            world.reset();
    }
    static World none;
    return world ? *world : none;
}
