#include "host/core/process_memory.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fieldops {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true; // the sanitizer replaces the C library's allocator
#else
constexpr bool kOwnAllocator = false;
#endif

// The settings are easy to lose without a sound (a check for the library that sees no library header yet
// compiles them out): small blocks freed afterwards must not sit in fast lists.
TEST(ProcessMemory, SmallFreedBlocksAreNotKeptInFastLists) {
#if defined(__GLIBC__)
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator has no such settings";
    configure_process_memory();
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 1000; ++i) blocks.push_back(std::make_unique<char[]>(32));
    for (std::size_t i = 0; i < blocks.size(); i += 2) blocks[i].reset();
    EXPECT_EQ(mallinfo2().fsmblks, 0u);
#else
    GTEST_SKIP() << "only the GNU C library's allocator is tuned";
#endif
}

} // namespace
} // namespace fieldops
