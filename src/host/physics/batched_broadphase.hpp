#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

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
    // anything registered, proxies are made one by one as usual. False when no batch began.
    bool begin_fixed_batch();
    // Builds the fixed set's tree over the batch. Proxies made after it search as usual, and find the batch.
    void end_fixed_batch();

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;

private:
    bool batching_ = false;
    std::vector<btDbvtNode*> batch_; // the batch's leaves, not in a tree until it ends
};

} // namespace fieldops
