#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <array>
#include <cstddef>
#include <vector>

namespace fieldops {

// Bullet's bounds-tree broadphase, which can take a level's unmoving colliders as one batch. Bullet's own way
// is one insert each into the moving set, down a tree that outgrows the cache, and then, two steps later, a
// move of every one that stayed put into the fixed set: a second insert each, in the frame after the first. A
// batch's proxies go straight into the fixed set, whose tree is built once, top-down over their bounds.
class BatchedBroadphase final : public btDbvtBroadphase {
public:
    // Until end_fixed_batch(), new proxies go into the fixed set, with no search for what each overlaps: the
    // caller's promise is that none of them moves or pairs with another. Only into an empty broadphase; with
    // anything registered, proxies are made one by one as usual. False when no batch began. expected: about how
    // many proxies the batch will take, room for which is made at once.
    bool begin_fixed_batch(std::size_t expected = 0);
    // Builds the fixed set's tree over the batch. Proxies made after it search as usual, and find the batch.
    void end_fixed_batch();

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;

    // A leaf's centre beside it, so that a split reads one packed list and not the scattered leaves.
    struct Placed {
        std::array<float, 3> center;
        btDbvtNode* leaf;
    };

private:
    bool batching_ = false;
    // The batch's leaves, not in a tree until it ends, with their centres as they were made: the batch's
    // proxies do not move, and the tree is built without reading each leaf again.
    std::vector<Placed> batch_;
};

} // namespace fieldops
