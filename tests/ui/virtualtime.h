#pragma once

// Runs the model, the player, the web stand-in and the views, moving virtual time from one
// sleeper to the next while no player script is out and nothing else is due, until `done`
// holds or `limitMs` of real time have passed.

#include "applescriptrunner.h"
#include "clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

inline void runInVirtualTime(VirtualClock &clock, const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            break;
        if (AppleScriptRunner::shared().inFlight() > 0)
            QThread::usleep(100);
        else if (!clock.advanceToNextSleeper())
            QThread::usleep(200);
    } while (timer.elapsed() < limitMs);
}
