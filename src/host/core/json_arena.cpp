/*
 * Serves the memory of JSON values from blocks filled front to back, or from the heap when the
 * thread has no current arena. A scope sets that arena, and allocation and release both consult
 * it. Arena memory must therefore be released while its arena is current, or it would reach
 * operator delete.
 */
#include "host/core/json_arena.hpp"

#include <algorithm>
#include <functional>

namespace fieldops {

namespace {

constexpr std::size_t kFirstBlockBytes = 64 << 10;   // bytes: a small document takes one small block
constexpr std::size_t kLargestBlockBytes = 16 << 20; // bytes: the blocks double up to this
constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

thread_local JsonArena* current_arena = nullptr;

} // namespace

void* JsonArena::allocate(std::size_t bytes) {
    // Keeps used_ a multiple of the alignment: at 16, a request for 20 bytes takes 32.
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (blocks_.empty() || blocks_.back().size - used_ < bytes) {
        const std::size_t grown =
            blocks_.empty() ? kFirstBlockBytes : std::min(blocks_.back().size * 2, kLargestBlockBytes);
        // A request larger than the doubled size gets a block that fits it exactly.
        const std::size_t size = std::max(grown, bytes);
        // Not value-initialised: a block's pages are touched only as values fill it.
        blocks_.push_back(Block{.data = std::unique_ptr<std::byte[]>(new std::byte[size]), .size = size});
        used_ = 0;
    }
    void* p = blocks_.back().data.get() + used_;
    used_ += bytes;
    return p;
}

bool JsonArena::owns(const void* p) const {
    // Unlike the built-in <, std::less orders pointers into unrelated blocks.
    const std::less<const void*> before;
    return std::any_of(blocks_.rbegin(), blocks_.rend(),
                       [&](const Block& b) { return !before(p, b.data.get()) && before(p, b.data.get() + b.size); });
}

JsonArenaScope::JsonArenaScope(JsonArena* arena) : previous_(current_arena) { current_arena = arena; }
// Scopes nest, so they must end in reverse order.
JsonArenaScope::~JsonArenaScope() { current_arena = previous_; }

namespace detail {

void* json_allocate(std::size_t bytes) {
    return current_arena != nullptr ? current_arena->allocate(bytes) : ::operator new(bytes);
}

void json_deallocate(void* p) noexcept {
    if (current_arena != nullptr && current_arena->owns(p)) return;
    ::operator delete(p);
}

} // namespace detail

} // namespace fieldops
