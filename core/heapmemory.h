#pragma once

// The process's heap and the memory the C library keeps for it. Both calls do nothing
// where the C library is not glibc.
namespace HeapMemory {

// Keeps threads to two malloc arenas (the main thread's and one for the rest). With an
// arena per thread, the library read on the script runner's thread, the D-Bus thread and
// the indexing threads each grow an arena of their own and none reuses what another
// freed, which at 100,000 songs adds some 50 MB to the peak of a library load. Call it
// first thing in main(), before any thread starts.
void limitArenas();

// Hands the free pages of every arena back to the system, after a large temporary use
// such as a library load.
void returnFreed();

} // namespace HeapMemory
