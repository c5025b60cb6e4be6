#pragma once

// The MusicBrainz module of the web stand-in on a real loopback socket, a virtual clock,
// and a MusicBrainz client pointed at it.

#include "../bridge/awaittask.h"
#include "clock.h"
#include "musicbrainz.h"
#include "musicbrainzmodule.h"
#include "serviceendpoints.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <functional>
#include <memory>

struct CareFixture
{
    using Recording = MusicBrainzModule::Recording;

    VirtualClock clock;
    std::unique_ptr<WebStandIn> standIn = std::make_unique<WebStandIn>(&clock);
    MusicBrainzModule *module = new MusicBrainzModule;
    std::unique_ptr<MusicBrainz> client;

    CareFixture()
    {
        standIn->addModule(module);
        if (standIn->listen() == 0)
            qFatal("the web stand-in cannot listen");
        client = std::make_unique<MusicBrainz>(ServiceEndpoints::forStandIn(standIn->baseUrl()).musicbrainz(), &clock);
    }

    // Two recordings of the title from `year`, the service's usual sure answer.
    void answer(const QString &title, const QString &artist, int year)
    {
        module->setRecordings(title, artist,
                              {{title, 100, QString::number(year), {}, {artist}}, {title, 97, QString::number(year), {}, {artist}}});
    }

    template<class T>
    T run(QCoro::Task<T> task)
    {
        return awaitTask(std::move(task), clock);
    }

    // Serves events, and moves time to the next sleeper whenever one waits, until `done`.
    void runUntil(const std::function<bool()> &done)
    {
        const QDeadlineTimer limit(20'000);
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done())
                return;
            if (clock.sleeperCount() > 0)
                clock.advanceToNextSleeper();
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (limit.hasExpired())
                QFAIL("the wait never ended");
        }
    }

    // Request start times of the module, in virtual milliseconds.
    [[nodiscard]] QList<qint64> requestTimes() const
    {
        QList<qint64> times;
        for (const WebRequest &request : module->requests())
            times.append(request.atMs);
        return times;
    }
};
