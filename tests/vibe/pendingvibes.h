#pragma once

// Vibe store data for the tests of deciding many suggestions at once (Accept All and the
// saves that follow it): songs with suggestions waiting, and how many were taken.

#include "vibestore.h"

#include <QString>

#include <algorithm>

// `data` with `songs` songs more, four pending suggestions each.
inline VibeLookupStore withPendingSuggestions(VibeLookupStore data, int songs)
{
    for (int i = 0; i < songs; ++i) {
        VibeSongRecord &song = data.songs[QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')).toUpper()];
        for (const char *vibe : {"Dreamy", "Dark", "Warm", "Late Night"})
            song.suggestions.append({QString::fromLatin1(vibe), VibeConfidence::high, QStringLiteral("r"),
                                     SuggestionStatus::pending, std::nullopt, QStringLiteral("claude-haiku-5-5")});
    }
    return data;
}

// How many suggestions of the data were accepted.
inline qint64 acceptedIn(const VibeLookupStore &data)
{
    qint64 n = 0;
    for (const VibeSongRecord &song : data.songs)
        n += std::count_if(song.suggestions.cbegin(), song.suggestions.cend(),
                           [](const VibeSuggestion &s) { return s.status == SuggestionStatus::accepted; });
    return n;
}
