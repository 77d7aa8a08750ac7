#pragma once

namespace fieldops {

// Keeps the memory that a scene's load and teardown give back inside the process, for the next load to reuse:
// handed to the system, it is faulted in again page by page by the next load, which in a session needs about as
// much as the last. Call once, first thing in main. A no-op where the C library has no such control.
void keep_freed_memory_for_reuse();

} // namespace fieldops
