/*
 * Defining malloc and its relatives here makes the whole program's calls land in these wrappers,
 * which forward to the __libc_ names so that they don't call themselves. A block enters the count
 * through counted() and leaves it through uncount() or realloc(), measured by its usable size, so
 * no record per block is needed. Threads share the atomics, and a new total can raise only the
 * current phase's peak.
 */
#include "heapcounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <malloc.h>

// The C library's allocator under its own names.
extern "C" {
void *__libc_malloc(size_t size);
void __libc_free(void *pointer);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void *__libc_valloc(size_t size);
void *__libc_pvalloc(size_t size);
}

namespace {

std::atomic<qint64> inUseBytes{0};
std::atomic<int> currentPhase{0};
std::atomic<qint64> peakBytes[HeapCounter::phases];

void raisePeak(qint64 now)
{
    std::atomic<qint64> &peak = peakBytes[currentPhase.load(std::memory_order_relaxed)];
    qint64 seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this total is stored or another thread
    // has stored one at least as high.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void *counted(void *pointer)
{
    if (pointer) {
        const qint64 size = qint64(malloc_usable_size(pointer));
        raisePeak(inUseBytes.fetch_add(size, std::memory_order_relaxed) + size);
    }
    return pointer;
}

void uncount(void *pointer)
{
    if (pointer)
        inUseBytes.fetch_sub(qint64(malloc_usable_size(pointer)), std::memory_order_relaxed);
}

} // namespace

namespace HeapCounter {

qint64 inUse() { return inUseBytes.load(); }

qint64 peak(int phase) { return peakBytes[phase].load(); }

void resetPeaks()
{
    for (std::atomic<qint64> &peak : peakBytes)
        peak.store(inUseBytes.load());
}

void setPhase(int phase) { currentPhase.store(phase); }

} // namespace HeapCounter

extern "C" {

void *malloc(size_t size) { return counted(__libc_malloc(size)); }

void free(void *pointer)
{
    // The size can be read only while the block is still allocated, so this comes before the
    // release.
    uncount(pointer);
    __libc_free(pointer);
}

void *calloc(size_t count, size_t size) { return counted(__libc_calloc(count, size)); }

void *realloc(void *pointer, size_t size)
{
    const qint64 before = pointer ? qint64(malloc_usable_size(pointer)) : 0;
    void *moved = __libc_realloc(pointer, size);
    // Null for a non-zero size means failure: the old block lives on and stays counted. Otherwise
    // the old size goes first, so that growing 100 bytes to 200 with 1000 in use peaks at 1100,
    // not 1200.
    if (moved || size == 0) {
        inUseBytes.fetch_sub(before, std::memory_order_relaxed);
        counted(moved);
    }
    return moved;
}

void *reallocarray(void *pointer, size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(pointer, count * size);
}

void *memalign(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }

void *aligned_alloc(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }

int posix_memalign(void **result, size_t alignment, size_t size)
{
    // A power of two shares no bit with the number below it: 32 & 31 is 0, but 24 & 23 is 16.
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *pointer = counted(__libc_memalign(alignment, size));
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void *valloc(size_t size) { return counted(__libc_valloc(size)); }

void *pvalloc(size_t size) { return counted(__libc_pvalloc(size)); }

} // extern "C"
