#include "host/physics/batched_broadphase.hpp"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace fieldops {
namespace {

constexpr int kRow = 37;         // boxes to a row: not a power of two, so the halves are uneven
constexpr int kBoxes = 1'000;    // a batch
constexpr float kSpacing = 2.0f; // m between box centres; the boxes are 1 m wide and never touch
constexpr int kBall = -1;        // the one moving proxy's index

btVector3 box_min(int i) {
    const int row = i / kRow;
    return {kSpacing * static_cast<float>(i % kRow), 0.0f, kSpacing * static_cast<float>(row)};
}
btVector3 box_max(int i) { return box_min(i) + btVector3(1.0f, 1.0f, 1.0f); }

constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kStaticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kMovingMask = btBroadphaseProxy::AllFilter;

struct Collect final : btBroadphaseAabbCallback {
    std::set<int> found; // the boxes' indices, to which each proxy's client pointer points
    bool process(const btBroadphaseProxy* proxy) override {
        found.insert(*static_cast<const int*>(proxy->m_clientObject));
        return true;
    }
};

struct BatchedBroadphaseTest : ::testing::Test {
    ~BatchedBroadphaseTest() override {
        for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, &dispatcher);
    }

    btBroadphaseProxy* add(int i, int group = kStaticGroup, int mask = kStaticMask) {
        btBroadphaseProxy* p =
            broadphase.createProxy(box_min(i), box_max(i), BOX_SHAPE_PROXYTYPE, &ids[i], group, mask, &dispatcher);
        proxies.push_back(p);
        return p;
    }
    void add_batch() {
        ASSERT_TRUE(broadphase.begin_fixed_batch());
        for (int i = 0; i < kBoxes; ++i) add(i);
        broadphase.end_fixed_batch();
    }
    std::set<int> overlapping(btVector3 lo, btVector3 hi) {
        Collect c;
        broadphase.aabbTest(lo, hi, c);
        return c.found;
    }
    static std::set<int> expected(btVector3 lo, btVector3 hi, const std::vector<int>& boxes) {
        std::set<int> out;
        for (int i : boxes)
            if (TestAabbAgainstAabb2(lo, hi, box_min(i), box_max(i))) out.insert(i);
        return out;
    }

    std::array<int, kBoxes + 1> ids = [] {
        std::array<int, kBoxes + 1> out{};
        for (int i = 0; i < kBoxes; ++i) out[i] = i;
        out[kBoxes] = kBall;
        return out;
    }();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    BatchedBroadphase broadphase;
    std::vector<btBroadphaseProxy*> proxies;
};

// Every leaf sits inside each of its parents' bounds, and the tree is as shallow as a halving makes it.
void expect_sound_tree(const btDbvtNode* node, int& leaves) {
    if (node->isleaf()) {
        ++leaves;
        return;
    }
    for (const btDbvtNode* child : node->childs) {
        ASSERT_EQ(child->parent, node);
        ASSERT_TRUE(node->volume.Contain(child->volume));
        expect_sound_tree(child, leaves);
    }
}

TEST_F(BatchedBroadphaseTest, ABatchSettlesInTheFixedSetAsOneBalancedTree) {
    add_batch();
    const btDbvt& fixed = broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
    EXPECT_TRUE(broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].empty());
    ASSERT_FALSE(fixed.empty());
    EXPECT_EQ(fixed.m_root->parent, nullptr);
    int leaves = 0;
    expect_sound_tree(fixed.m_root, leaves);
    EXPECT_EQ(leaves, kBoxes);
    EXPECT_EQ(fixed.m_leaves, kBoxes);
    EXPECT_EQ(btDbvt::maxdepth(fixed.m_root) - 1, static_cast<int>(std::ceil(std::log2(kBoxes))));
    for (btBroadphaseProxy* p : proxies) EXPECT_EQ(static_cast<btDbvtProxy*>(p)->stage, btDbvtBroadphase::STAGECOUNT);

    // What a query box overlaps is what it overlaps, box by box.
    std::vector<int> all(kBoxes);
    for (int i = 0; i < kBoxes; ++i) all[i] = i;
    const struct {
        btVector3 lo, hi;
    } queries[] = {
        {{-1, -1, -1}, {0.5f, 0.5f, 0.5f}},          // the first box's corner
        {{-100, -1, -100}, {1000, 2, 1000}},         // all of them
        {{10.5f, 0.5f, 4.5f}, {11.5f, 0.6f, 20.0f}}, // part of a column
        {{1.2f, 0, 0}, {1.8f, 1, 100}},              // between two columns: none
        {{0, 5, 0}, {100, 6, 100}},                  // above them all: none
    };
    for (const auto& q : queries) EXPECT_EQ(overlapping(q.lo, q.hi), expected(q.lo, q.hi, all));
}

// A proxy made after the batch searches it as Bullet's own would, and moving a batched one takes it to the
// moving set, where it is found at its new place only.
TEST_F(BatchedBroadphaseTest, LaterProxiesFindTheBatchAndMovedOnesLeaveIt) {
    add_batch();
    const btVector3 near_box5 = box_min(5) + btVector3(0.5f, 0.9f, 0.5f);
    btBroadphaseProxy* ball = broadphase.createProxy(near_box5, near_box5 + btVector3(1, 1, 1), SPHERE_SHAPE_PROXYTYPE,
                                                     &ids[kBoxes], kMovingGroup, kMovingMask, &dispatcher);
    proxies.push_back(ball);
    ASSERT_EQ(broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 1);
    const btBroadphasePair& pair = broadphase.getOverlappingPairCache()->getOverlappingPairArray()[0];
    EXPECT_TRUE((pair.m_pProxy0 == proxies[5] && pair.m_pProxy1 == ball) ||
                (pair.m_pProxy1 == proxies[5] && pair.m_pProxy0 == ball));

    const btVector3 far{500, 0, 500};
    broadphase.setAabb(proxies[7], far, far + btVector3(1, 1, 1), &dispatcher);
    EXPECT_EQ(static_cast<btDbvtProxy*>(proxies[7])->stage, broadphase.m_stageCurrent);
    EXPECT_EQ(overlapping(box_min(7), box_max(7)), std::set<int>{});
    EXPECT_EQ(overlapping(far, far + btVector3(1, 1, 1)), std::set<int>{7});

    // Every third one goes; the rest are still found.
    std::vector<int> left;
    for (int i = 0; i < kBoxes; ++i) {
        if (i % 3 == 0) {
            broadphase.destroyProxy(proxies[i], &dispatcher);
            proxies[i] = nullptr;
        } else if (i != 7) {
            left.push_back(i);
        }
    }
    std::erase(proxies, nullptr);
    const btVector3 lo{-10, -1, -10}, hi{1000, 2, 1000};
    std::set<int> want = expected(lo, hi, left);
    want.insert(7);
    want.insert(kBall);
    EXPECT_EQ(overlapping(lo, hi), want);
}

TEST_F(BatchedBroadphaseTest, NoBatchIntoABroadphaseThatHoldsProxies) {
    add(0);
    EXPECT_FALSE(broadphase.begin_fixed_batch());
    add(1);
    broadphase.end_fixed_batch();
    for (btBroadphaseProxy* p : proxies) EXPECT_NE(static_cast<btDbvtProxy*>(p)->stage, btDbvtBroadphase::STAGECOUNT);
    EXPECT_EQ(overlapping(box_min(0), box_max(1)), (std::set<int>{0, 1}));
}

TEST_F(BatchedBroadphaseTest, AnEmptyBatchLeavesTheBroadphaseAsItWas) {
    ASSERT_TRUE(broadphase.begin_fixed_batch());
    broadphase.end_fixed_batch();
    EXPECT_TRUE(broadphase.m_sets[btDbvtBroadphase::FIXED_SET].empty());
    add(3);
    EXPECT_EQ(overlapping(box_min(3), box_max(3)), std::set<int>{3});
    EXPECT_NE(static_cast<btDbvtProxy*>(proxies[0])->stage, btDbvtBroadphase::STAGECOUNT);
}

// Bullet's blocks come from the C library once this file is linked: zeroed, aligned as asked, freed by Bullet.
TEST(BulletBlocks, AreZeroedAndAlignedAsAsked) {
    for (const int alignment : {4, 16, 64, 128}) {
        constexpr std::size_t kSize = 200; // bytes: not a multiple of the larger alignments
        // A block written and freed first, which the next one is likely to reuse.
        void* used = btAlignedAlloc(kSize, alignment);
        std::memset(used, 0xff, kSize);
        btAlignedFree(used);
        auto* block = static_cast<unsigned char*>(btAlignedAlloc(kSize, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % static_cast<std::uintptr_t>(alignment), 0u) << alignment;
        EXPECT_TRUE(std::all_of(block, block + kSize, [](unsigned char b) { return b == 0; })) << alignment;
        btAlignedFree(block);
    }
}

} // namespace
} // namespace fieldops
