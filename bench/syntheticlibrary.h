#pragma once

#include "filterengine.h"
#include "indexedtrack.h"
#include "track.h"

#include <QList>
#include <QStringList>

#include <benchmark/benchmark.h>

// A made-up Music library shaped like a large real one, the same on every run: 8,000
// artists with a few prolific ones, 16 genres, tag blocks on about 30 % of the songs,
// years 1950 to 2026 (some missing), own and computed ratings, crowd data for about
// 40 % of the songs.
struct SyntheticLibrary
{
    static constexpr int defaultSongs = 100'000;

    QList<Track> tracks;
    QStringList genres;
    QStringList vibes;
    QStringList origins;
    FilterEngine::Sections sections;
    FilterEngine::CrowdStars crowdStars;
    FilterEngine::CrowdNames crowdNames;
    FilterEngine::OriginalYears originalYears;

    [[nodiscard]] static SyntheticLibrary make(int songs = defaultSongs, quint64 seed = 20260601);

    // The index entries of every song, as the app builds them at load.
    [[nodiscard]] QList<IndexedTrack> index() const;
};

// Adds the process's peak resident memory so far, in MiB, to the benchmark's counters.
void reportPeakMemory(benchmark::State &state);

// The CPU time another process (or this one) has used so far, in milliseconds; 0 when it
// cannot be read.
double processCpuMs(qint64 pid);
