#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>

// Seconds of the player's clock as the milliseconds the engine sleeps; never negative.
inline qint64 toMs(double seconds)
{
    return std::llround(std::max(seconds, 0.0) * 1000.0);
}
