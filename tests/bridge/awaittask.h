#pragma once

// Drives a coroutine to its end from a test, in a nested event loop, and returns its
// value or rethrows its exception. QCoro::waitFor() of QCoro 0.8 never returns when the
// task throws, so bridge tests use this instead.

#include "clock.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace AwaitTaskDetail {
// Starts the task, has waitUntil(done) serve events until it has ended (finished() is
// called as it ends), then returns its value or rethrows its exception.
template<class T, class Wait, class Finished>
T run(QCoro::Task<T> task, Wait waitUntil, Finished finished)
{
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    auto drive = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                value = true;
            } else {
                auto awaited = co_await task;
                value.emplace(std::move(awaited));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        finished();
    };
    auto driving = drive();
    waitUntil(done);
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}
} // namespace AwaitTaskDetail

template<class T>
T awaitTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    return AwaitTaskDetail::run(
        std::move(task),
        [&](const bool &done) {
            if (!done)
                loop.exec();
        },
        [&] { loop.quit(); });
}

// The same for a task that sleeps on a virtual clock: whenever the task waits only for
// the clock, time jumps to the next sleeper's deadline.
template<class T>
T awaitTask(QCoro::Task<T> task, VirtualClock &clock)
{
    return AwaitTaskDetail::run(
        std::move(task),
        [&](const bool &done) {
            while (!done) {
                if (clock.sleeperCount() > 0)
                    clock.advanceToNextSleeper();
                else
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        },
        [] {});
}
