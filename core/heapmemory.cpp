#include "heapmemory.h"

// Any C library header defines __GLIBC__ on glibc; without one before the test below, the
// test is always false and both calls do nothing.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace HeapMemory {

void limitArenas()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}

void returnFreed()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace HeapMemory
