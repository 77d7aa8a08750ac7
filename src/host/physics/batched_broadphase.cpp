#include "host/physics/batched_broadphase.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>

namespace fieldops {

namespace {

// Bullet's own allocator pads every block by a pointer and the alignment, to align it by hand, where the C
// library's blocks are aligned to 16 bytes already: a level's static colliders then take a sixth less fresh
// memory (about 140 bytes each, over their object, shape, proxy and tree nodes). Blocks are zeroed, as Bullet's
// are. Installed before main, so that no block Bullet frees came from its own allocator; a program that does not
// link this file keeps Bullet's throughout.
constexpr std::size_t kMallocAlignment = alignof(std::max_align_t);

void* zeroed_block(std::size_t size, int alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    if (align <= kMallocAlignment) return std::calloc(1, size);
    void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

void free_block(void* block) { std::free(block); } // NOLINT(cppcoreguidelines-no-malloc)

[[maybe_unused]] const bool kBulletAllocatorInstalled = [] {
    btAlignedAllocSetCustomAligned(&zeroed_block, &free_block);
    return true;
}();

// Nodes come from Bullet's aligned allocator, which is what its tree frees them with.
btDbvtNode* new_node(btDbvtNode* parent) {
    auto* node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    node->parent = parent;
    return node;
}

using Placed = BatchedBroadphase::Placed;

// Each node splits its leaves at the median along the axis their centres spread widest on: the tree is as deep
// as the log of its leaves, and neighbours share branches.
btDbvtNode* build_top_down(std::span<Placed> leaves, btDbvtNode* parent) {
    if (leaves.size() == 1) {
        leaves[0].leaf->parent = parent;
        return leaves[0].leaf;
    }
    std::array<float, 3> lo = leaves[0].center, hi = leaves[0].center;
    for (const Placed& p : leaves)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p.center[a]);
            hi[a] = std::max(hi[a], p.center[a]);
        }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
    const auto mid = leaves.begin() + static_cast<std::ptrdiff_t>(leaves.size() / 2);
    std::nth_element(leaves.begin(), mid, leaves.end(),
                     [axis](const Placed& a, const Placed& b) { return a.center[axis] < b.center[axis]; });

    btDbvtNode* node = new_node(parent);
    node->childs[0] = build_top_down(leaves.first(leaves.size() / 2), node);
    node->childs[1] = build_top_down(leaves.subspan(leaves.size() / 2), node);
    Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    return node;
}

} // namespace

bool BatchedBroadphase::begin_fixed_batch(std::size_t expected) {
    batching_ = m_sets[DYNAMIC_SET].empty() && m_sets[FIXED_SET].empty();
    if (batching_) batch_.reserve(expected);
    return batching_;
}

void BatchedBroadphase::end_fixed_batch() {
    if (!batching_) return;
    batching_ = false;
    if (batch_.empty()) return;
    btDbvt& fixed = m_sets[FIXED_SET];
    fixed.m_root = build_top_down(batch_, nullptr);
    fixed.m_leaves += static_cast<int>(batch_.size());
    std::vector<Placed>().swap(batch_); // a level's worth, needed again only by the next level
}

btBroadphaseProxy* BatchedBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                  btDispatcher* dispatcher) {
    if (!batching_)
        return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                             collisionFilterMask, dispatcher);
    // As Bullet makes a proxy that has settled in the fixed set: its stage, its list, a leaf of that set.
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
        btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    proxy->stage = STAGECOUNT;
    proxy->m_uniqueId = ++m_gid;
    btDbvtNode* leaf = new_node(nullptr);
    leaf->volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    leaf->data = proxy;
    leaf->childs[1] = nullptr; // what marks a leaf
    proxy->leaf = leaf;
    btDbvtProxy*& settled = m_stageRoots[STAGECOUNT];
    proxy->links[0] = nullptr;
    proxy->links[1] = settled;
    if (settled != nullptr) settled->links[0] = proxy;
    settled = proxy;
    const btVector3 c = leaf->volume.Center();
    batch_.push_back({{c.x(), c.y(), c.z()}, leaf});
    return proxy;
}

} // namespace fieldops
