#include "host/core/process_memory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fieldops {

namespace {

#if defined(__GLIBC__)
// Free memory at the top of the heap beyond this goes back to the system: a session that once loaded something
// huge does not keep all of it.
constexpr int kKeptFreeBytes = 256 << 20; // bytes
#endif

} // namespace

void keep_freed_memory_for_reuse() {
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
#endif
}

} // namespace fieldops
