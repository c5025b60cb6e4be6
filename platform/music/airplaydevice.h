#pragma once

#include "musiccodes.h"

#include <QString>
#include <QtGlobal>

// A place the player can send its sound to; the computer itself is one of them.
struct AirPlayDevice
{
    qint64 id = 0;
    QString name;
    quint32 kind = MusicCodes::airPlayComputer;
    bool selected = false;
};
