#pragma once

// Steps of the crowd tests on the real app model (tests/model/modelharness.h): waiting in
// virtual time for a condition, and storing or removing the Last.fm key in the keyring.

#include "../model/modelharness.h"
#include "lastfm.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <functional>

namespace CrowdModelSteps {

// Lets the model run, moving virtual time while nothing else is due, until `done` holds
// (20 s of real time at most); false when it never did.
[[nodiscard]] inline bool waitFor(ModelHarness &h, const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000) {
        h.settle();
        if (done())
            break;
        if (!h.clock.advanceToNextSleeper())
            QThread::usleep(500);
    }
    return done();
}

// A well-formed key in the keyring, or none; the client reads it again at its next call.
inline void storeKey(ModelHarness &h, bool stored)
{
    LastFm *client = h.model->fetcher()->lastfm();
    if (stored)
        h.run(client->saveKey(QStringLiteral("0123456789abcdef0123456789abcdef")));
    else
        h.run(client->removeKey());
    client->forgetKey();
}

} // namespace CrowdModelSteps
