#include "physics_test_world.hpp"

#include "host/core/transform.hpp"
#include "host/core/world.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fieldops::testing {
namespace {

constexpr int kBoxes = 600;            // enough that physics registers them as one large batch
constexpr int kRow = 30;               // boxes to a row
constexpr float kSpacing = 3.0f;       // m between box centres: no two touch
constexpr float kAbove = 5.0f;         // m: where a probe ray starts above a box
constexpr float kMoved = 1000.0f;      // m along x: where moved boxes go
constexpr int kSettleFrames = 100;     // two seconds of physics steps: a falling ball would be metres down
constexpr float kRestingHeight = 1.0f; // m: a ball's centre resting on a box top (box half-height + radius)
constexpr float kRestTolerance = 0.1f; // m

Vec3 box_position(int i) {
    const int row = i / kRow;
    return {kSpacing * static_cast<float>(i % kRow), 0.0f, kSpacing * static_cast<float>(row)};
}

// The boxes, and as many extra objects as given, written after them.
std::string grid_scene(const std::string& more = "") {
    std::string text = "{ \"objects\": [" + more;
    for (int i = 0; i < kBoxes; ++i) {
        const Vec3 p = box_position(i);
        text += (i == 0 && more.empty() ? "" : ",") + std::string(R"({ "id": "b)") + std::to_string(i) +
                R"(", "position": [)" + std::to_string(p.x) + ", 0, " + std::to_string(p.z) +
                R"(], "components": [ { "type": "Collider" } ] })";
    }
    return text + "] }";
}

struct LargeLevel : PhysicsWorldFixture {
    // The object straight below a point kAbove over p, or "" for none.
    std::string below(Vec3 p) {
        const std::optional<Hit> hit =
            physics.raycast(p + Vec3(0.0f, kAbove, 0.0f), {0.0f, -1.0f, 0.0f}, 2.0f * kAbove);
        return hit ? hit->object->name() : "";
    }
};

// Many colliders at once go to physics in another order than the scene's; each must still be found where it
// stands, and every removal must leave the others' poses followed.
TEST_F(LargeLevel, EveryColliderOfABatchIsFoundWhereItStandsThroughRemovalsAndMoves) {
    load(grid_scene());
    for (int i = 0; i < kBoxes; ++i) ASSERT_EQ(below(box_position(i)), "b" + std::to_string(i));

    // Every third box goes; of the rest, every fifth moves far along x.
    for (int i = 0; i < kBoxes; i += 3) t.world.destroy(&at("b" + std::to_string(i)));
    t.step();
    for (int i = 1; i < kBoxes; i += 5)
        if (i % 3 != 0) at("b" + std::to_string(i)).transform().set_position(box_position(i) + Vec3(kMoved, 0, 0));
    t.step();

    for (int i = 0; i < kBoxes; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "b" + std::to_string(i);
        const bool gone = i % 3 == 0;
        const bool moved = !gone && i % 5 == 1;
        EXPECT_EQ(below(box_position(i)), gone || moved ? "" : name);
        if (moved) {
            EXPECT_EQ(below(box_position(i) + Vec3(kMoved, 0, 0)), name);
        }
    }
}

// Physics hears of moves from the world's list of moved transforms; when another took that list, it looks at
// every collider instead.
TEST_F(LargeLevel, MovesAreFollowedEvenWhenAnotherTookTheirReports) {
    load(grid_scene());
    std::vector<Transform*> taken;
    for (int i : {4, 5}) {
        at("b" + std::to_string(i)).transform().set_position(box_position(i) + Vec3(kMoved, 0, 0));
        if (i == 5) t.world.take_moved_transforms(taken);
        SCOPED_TRACE(i);
        EXPECT_EQ(below(box_position(i) + Vec3(kMoved, 0, 0)), "b" + std::to_string(i));
        EXPECT_EQ(below(box_position(i)), "");
    }
    EXPECT_FALSE(taken.empty());
}

// After the level's start, physics looks again only at the objects whose structure changed, and below them.
// Each change must still reach the colliders it touches, also when an ancestor changed in the same frame, and
// when another took the world's reports of it.
TEST_F(LargeLevel, StructureChangesReachTheCollidersBelowThem) {
    load(grid_scene(R"({ "id": "Cart", "position": [0, 0, -30], "components": [
        { "type": "Collider" }, { "type": "Body", "kinematic": true } ] },
      { "id": "Shelf", "position": [6, 0, -30], "children": [
        { "id": "Crate", "components": [ { "type": "Collider" } ] } ] })"));
    const Vec3 shelf{6, 0, -30}, b7 = box_position(7);
    const auto owner_below = [&](Vec3 p) -> std::string {
        const auto hit = physics.raycast(p + Vec3(0.0f, kAbove, 0.0f), {0.0f, -1.0f, 0.0f}, 2.0f * kAbove);
        if (!hit) return "";
        return hit->object->name() + (hit->body_object != nullptr ? " on " + hit->body_object->name() : "");
    };
    ASSERT_EQ(owner_below(shelf), "Crate");

    at("b7").get_component<Collider>()->set_enabled(false);
    at("Shelf").set_active(false);
    EXPECT_EQ(owner_below(b7), "");
    EXPECT_EQ(owner_below(shelf), "");
    at("b7").get_component<Collider>()->set_enabled(true);
    at("Shelf").set_active(true);
    EXPECT_EQ(owner_below(b7), "b7");
    EXPECT_EQ(owner_below(shelf), "Crate");

    // A body on the parent carries the collider below it; taken away, it leaves it.
    Body& body = t.world.add_component<Body>(at("Shelf"));
    body.kinematic = true;
    EXPECT_EQ(owner_below(shelf), "Crate on Shelf");
    body.set_enabled(false);
    EXPECT_EQ(owner_below(shelf), "Crate");
    at("Shelf/Crate").transform().set_parent(&at("Cart").transform(), false);
    EXPECT_EQ(owner_below(Vec3(0, 0, -30)), "Crate on Cart");

    // A new object with a new child in one frame: each collider registered once.
    SceneObject& rack = t.world.create_object("Rack");
    rack.transform().set_position({12, 0, -30});
    SceneObject& tin = t.world.create_object("Tin", &rack);
    t.world.add_component<Collider>(tin);
    t.world.add_component<Collider>(rack).size = Vec3(0.5f);
    EXPECT_EQ(owner_below({12, 0, -30}), "Tin");
    t.world.destroy(&tin);
    t.step();
    EXPECT_EQ(owner_below({12, 0, -30}), "Rack");

    // A body destroyed in the frame that what it carried was taken from under it: that one stays, carried by
    // nothing.
    at("Cart/Crate").transform().set_parent(nullptr);
    t.world.destroy(&at("Cart"));
    t.step();
    EXPECT_EQ(owner_below(Vec3(0, 0, -30)), "Crate");

    // Reports another took: physics looks at the whole scene.
    at("b7").set_active(false);
    std::vector<SceneObject*> taken;
    t.world.take_restructured_objects(taken);
    EXPECT_FALSE(taken.empty());
    EXPECT_EQ(owner_below(b7), "");
}

// A whole level's static colliders skip Bullet's search for overlaps as they go in; a body of the same level,
// resting on one of them, must still find it and stay on it, and so must one put on a box later.
TEST_F(LargeLevel, BodiesOfTheSameBatchStandOnItsStaticColliders) {
    load(grid_scene(R"({ "id": "Ball", "position": [0, 1.2, 0], "components": [
        { "type": "Collider", "shape": "sphere", "radius": 0.5 }, { "type": "Body" } ] })"));
    for (int frame = 0; frame < kSettleFrames; ++frame) t.step();
    EXPECT_NEAR(at("Ball").transform().position().y, kRestingHeight, kRestTolerance);

    SceneObject& late = t.world.create_object("Late");
    late.transform().set_position(box_position(kRow + 1) + Vec3(0.0f, 1.2f, 0.0f));
    t.world.add_component<Collider>(late).shape = ColliderShape::Sphere;
    t.world.add_component<Body>(late);
    for (int frame = 0; frame < kSettleFrames; ++frame) t.step();
    EXPECT_NEAR(late.transform().position().y, kRestingHeight, kRestTolerance);
}

} // namespace
} // namespace fieldops::testing
