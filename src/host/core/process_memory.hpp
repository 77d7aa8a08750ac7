#pragma once

namespace fieldops {

// Tunes the C library's allocator for what a level load does: build a large document and a scene of many small
// blocks, then free the document whole. Call once, first thing in main. A no-op where the C library has no such
// controls.
void configure_process_memory();

} // namespace fieldops
