#include "heapmemory.h"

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
