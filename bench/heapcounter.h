#pragma once

#include <QtGlobal>

// The process's heap use, counted at every allocation: a program that links heapcounter.cpp
// has malloc and its relatives replaced by counting wrappers around the C library's own.
// Peaks are kept per phase, so that a benchmark can tell apart the heap its own code
// needs from what in-process stand-ins need while they answer.
namespace HeapCounter {

inline constexpr int phases = 2;

// Bytes in use now (as the allocator hands them out, rounded up to its chunk sizes).
[[nodiscard]] qint64 inUse();
// The most bytes in use while the phase was current, since the last reset.
[[nodiscard]] qint64 peak(int phase);
// Sets every phase's peak to the bytes in use now.
void resetPeaks();
// The phase the allocations from now on count to (0 at start).
void setPhase(int phase);

} // namespace HeapCounter
