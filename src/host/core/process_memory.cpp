#include "host/core/process_memory.hpp"

#include <cstdlib> // defines __GLIBC__ on the GNU C library, which the tests below need

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fieldops {

namespace {

#if defined(__GLIBC__)
// Free memory at the top of the heap beyond this goes back to the system: a session that once loaded something
// huge does not keep all of it.
constexpr int kKeptFreeBytes = 256 << 20; // bytes
// Blocks up to this size come from the heap, where the next load reuses them; larger ones get mappings of their
// own. The C library's own largest.
constexpr int kLargestHeapBlock = 32 << 20; // bytes
#endif

} // namespace

void configure_process_memory() {
#if defined(__GLIBC__)
    // No fast lists: a small block merges with its free neighbours as it is freed. With them, freed small blocks
    // pile up unmerged until a large free sorts through all of them at once, across the whole heap.
    mallopt(M_MXFAST, 0);
    // What a load and a teardown give back stays in the process for the next load, which in a session needs
    // about as much as the last, instead of being faulted in again page by page.
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
#endif
}

} // namespace fieldops
