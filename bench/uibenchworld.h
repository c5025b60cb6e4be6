#pragma once

#include "benchmodelworld.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// The app as the window benchmarks run it: the in-process Music stand-in with a demo
// library as the script runner's host, the app model on the real clock without player
// notifications, its data files in a folder of its own, and a QML engine that opens the
// app's windows by their scenes.
struct UiBenchWorld
{
    QTemporaryDir data;
    std::unique_ptr<BenchModelWorld> base;
    MusicStandIn *standIn = nullptr;
    AppModel *model = nullptr;
    QQmlApplicationEngine *engine = nullptr;

    // Loads a demo library of that many songs; false (with the benchmark's error) when
    // it did not load.
    bool open(benchmark::State &state, int songs);
    ~UiBenchWorld();

    [[nodiscard]] static QQuickWindow *window(const QString &id);
    // The window's item of that name, wherever it sits among the items.
    [[nodiscard]] static QQuickItem *item(QQuickWindow *window, const QString &name)
    {
        return BenchModelWorld::item(window, name);
    }
    // Runs what is queued, then draws a frame of the window.
    static void settle(QQuickWindow *window);
};
