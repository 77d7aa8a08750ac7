/*
 * Checks the physics service's ray, sphere and line casts and its static triangle list against
 * scenes whose distances can be worked out by hand. Most tests load the same range of unit
 * colliders, cast along an axis and compare the object, distance, point and normal that come back.
 * Others change a collider between two casts, to pin down which changes a query sees at once and
 * which wait for a step.
 */
#include "physics_test_world.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;

// Along +z from the origin: a trigger, a box on the ignore-ray-cast layer, a wall, a box on layer 5.
// Off to the sides: a scaled box (-x), a box with a raised centre (+y), a turned box whose centre offset turns
// with it (-y), a body (at x = 5).
const char* const k_range = R"({ "objects": [
    { "id": "Zone", "position": [0, 0, 1.5], "components": [ { "type": "Collider", "trigger": true } ] },
    { "id": "Hidden", "layer": 2, "position": [0, 0, 3], "components": [ { "type": "Collider" } ] },
    { "id": "Wall", "position": [0, 0, 5], "components": [ { "type": "Collider" } ] },
    { "id": "Back", "layer": 5, "position": [0, 0, 10], "components": [ { "type": "Collider" } ] },
    { "id": "Wide", "position": [-5, 0, 0], "scale": [4, 1, 1], "components": [ { "type": "Collider" } ] },
    { "id": "Raised", "position": [0, 5, 0],
      "components": [ { "type": "Collider", "center": [0, 1, 0] } ] },
    { "id": "Turned", "position": [0, -5, 0], "rotation": [0, 0, 90],
      "components": [ { "type": "Collider", "size": [1, 1, 3], "center": [1, 0, 0] } ] },
    { "id": "Crate", "position": [5, 0, 5], "components": [
        { "type": "Collider", "shape": "sphere", "radius": 0.5 },
        { "type": "Body", "gravity": false } ] } ] })";

// One cast and its answer. The distance is in metres along the ray whatever the length of
// direction, and is not read when a miss is expected.
struct RayCase {
    const char* what;
    Vec3 origin;
    Vec3 direction;
    float max_distance;
    LayerMask mask;
    bool hit_triggers;
    const char* expected; // nullptr for a miss
    float distance;
};

class QueriesTest : public PhysicsWorldFixture {};

// Expected distances run to the near face. Wall is 1 m deep at z = 5, so 5 - 0.5 = 4.5; Wide is
// scaled to 4 m at x = -5, so its near face is at x = -3. Turned's offset (1, 0, 0) becomes (0, 1,
// 0) after 90 degrees about z: its centre is at y = -4 and its top at -3.5. An unturned offset
// would leave the box at x = 0.5 to 1.5, clear of the ray.
TEST_F(QueriesTest, RaycastTable) {
    load(k_range);
    const float inf = PhysicsService::k_unlimited;
    const LayerMask def = default_query_mask();
    const RayCase cases[] = {
        {"trigger is nearest", {0, 0, 0}, {0, 0, 1}, inf, def, true, "Zone", 1.0f},
        {"triggers unseen, layer 2 skipped", {0, 0, 0}, {0, 0, 2}, inf, def, false, "Wall", 4.5f},
        {"layer 2 seen with every layer", {0, 0, 0}, {0, 0, 1}, inf, LayerMask::everything(), false, "Hidden", 2.5f},
        {"just inside the distance", {0, 0, 0}, {0, 0, 1}, 1.01f, def, true, "Zone", 1.0f},
        {"just outside the distance", {0, 0, 0}, {0, 0, 1}, 0.99f, def, true, nullptr, 0},
        {"mask of one layer", {0, 0, 0}, {0, 0, 1}, inf, LayerMask::of({5}), true, "Back", 9.5f},
        {"mask of no layer", {0, 0, 0}, {0, 0, 1}, inf, LayerMask{}, true, nullptr, 0},
        {"scale widens the box", {0, 0, 0}, {-1, 0, 0}, inf, def, true, "Wide", 3.0f},
        {"centre offset", {0, 0, 0}, {0, 1, 0}, inf, def, true, "Raised", 5.5f},
        {"turned centre offset", {0, 0, 0}, {0, -1, 0}, inf, def, true, "Turned", 3.5f},
        {"from behind the wall", {0, 0, 7}, {0, 0, -1}, inf, def, false, "Wall", 1.5f},
        {"pointing away", {0, 0, 0}, {0, 0, -1}, inf, def, true, nullptr, 0},
        {"body", {5, 0, 0}, {0, 0, 1}, inf, def, true, "Crate", 4.5f},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case, because the setting stays on the service and would otherwise carry
        // over from the case before.
        physics.set_queries_hit_triggers(c.hit_triggers);
        const std::optional<Hit> hit = physics.raycast(c.origin, c.direction, c.max_distance, c.mask);
        if (c.expected == nullptr) {
            // The streamed name is evaluated only when the check fails, which is when hit holds a
            // value.
            EXPECT_FALSE(hit.has_value()) << hit->object->name();
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object->name(), c.expected);
        EXPECT_EQ(hit->collider, hit->object->get_component<Collider>());
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // Normalised because one case casts along (0, 0, 2): its hit is still 4.5 along the ray,
        // not 2.25 lengths of the direction.
        const Vec3 along = c.origin + glm::normalize(c.direction) * c.distance;
        EXPECT_NEAR(glm::distance(hit->point, along), 0.0f, 1e-3f);
        // Each ray meets its face square on, and the sphere along a line through its centre, so
        // the normal points straight back.
        EXPECT_NEAR(glm::dot(hit->normal, glm::normalize(c.direction)), -1.0f, 1e-3f);
    }
}

std::vector<std::string> names(const std::vector<Hit>& hits) {
    std::vector<std::string> out;
    for (const Hit& h : hits) out.push_back(h.object->name());
    return out;
}

// From z = 20 looking back, the near faces are at z = 10.5, 5.5, 3.5 and 2, giving distances 9.5,
// 14.5, 16.5 and 18. Zone is in the list because this test leaves the trigger setting at its
// default. Only a collider that belongs to a Body reports a body_object; the four static ones
// report null.
TEST_F(QueriesTest, RaycastAllIsSortedByDistanceAndReportsTheBodysObject) {
    load(k_range);
    const auto all = physics.raycast_all({0, 0, 20}, {0, 0, -1}, PhysicsService::k_unlimited, LayerMask::everything());
    EXPECT_THAT(names(all), ElementsAre("Back", "Wall", "Hidden", "Zone"));
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].distance, all[i].distance);
    for (const Hit& h : all) EXPECT_EQ(h.body_object, nullptr) << h.object->name();

    const auto crate = physics.raycast({5, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(crate.has_value());
    EXPECT_EQ(crate->body_object, &at("Crate"));
}

// The buffer keeps the nearest hits of the full list, in its order, whatever its size, mask or distance: every
// field of each hit equal to the list's.
TEST_F(QueriesTest, RaycastIntoABufferKeepsTheNearestHits) {
    load(k_range);
    // Seen from z = -3, the four boxes lie at 4, 5.5, 7.5 and 12.5. A limit of 7 therefore keeps
    // Zone and Hidden; if it were counted in lengths of the direction (0, 0, 2) it would reach 14
    // and let in all four.
    struct BufferCase {
        const char* what;
        Vec3 origin;
        Vec3 direction;
        float max_distance;
        LayerMask mask;
        std::size_t buffer;
    };
    const float inf = PhysicsService::k_unlimited;
    const LayerMask all = LayerMask::everything();
    const BufferCase cases[] = {
        {"no room", {0, 0, 20}, {0, 0, -1}, inf, all, 0},
        {"room for the nearest only", {0, 0, 20}, {0, 0, -1}, inf, all, 1},
        {"room for two of four", {0, 0, 20}, {0, 0, -1}, inf, all, 2},
        {"from the other end", {0, 0, -3}, {0, 0, 1}, inf, all, 3},
        {"exactly four", {0, 0, 20}, {0, 0, -1}, inf, all, 4},
        {"room to spare", {0, 0, 20}, {0, 0, -1}, inf, all, 8},
        {"the default mask skips layer 2", {0, 0, -3}, {0, 0, 1}, inf, default_query_mask(), 8},
        {"cut short by the distance", {0, 0, -3}, {0, 0, 2}, 7.0f, all, 8},
        {"a miss", {0, 0, -3}, {1, 0, 0}, inf, all, 8},
    };
    std::vector<Hit> buffer;
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Hit> list = physics.raycast_all(c.origin, c.direction, c.max_distance, c.mask);
        // Refilled with empty hits for each case, so results left by the previous one cannot pass
        // for new ones.
        buffer.assign(c.buffer, Hit{});
        const std::size_t n = physics.raycast_all(c.origin, c.direction, c.max_distance, c.mask, buffer);
        // The count is the number of hits written, not the number found: four hits and room for
        // two give 2. It must hold before the loop below, which indexes both lists up to n.
        ASSERT_EQ(n, std::min(list.size(), c.buffer));
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(buffer[i].collider, list[i].collider);
            EXPECT_EQ(buffer[i].object, list[i].object);
            EXPECT_EQ(buffer[i].body_object, list[i].body_object);
            EXPECT_FLOAT_EQ(buffer[i].distance, list[i].distance);
            EXPECT_NEAR(glm::distance(buffer[i].point, list[i].point), 0.0f, 1e-5f);
            EXPECT_NEAR(glm::distance(buffer[i].normal, list[i].normal), 0.0f, 1e-5f);
        }
    }
}

TEST_F(QueriesTest, SphereAndLineCasts) {
    load(k_range);
    physics.set_queries_hit_triggers(false);
    const auto swept = physics.spherecast({0, 0, 0}, 0.5f, {0, 0, 1});
    ASSERT_TRUE(swept.has_value());
    EXPECT_EQ(swept->object->name(), "Wall");
    // The distance is how far the ball's centre travels: 4.5 to the face less the radius 0.5. The
    // point is where the surfaces touch, on the face itself.
    EXPECT_NEAR(swept->distance, 4.0f, 0.05f);
    EXPECT_NEAR(swept->point.z, 4.5f, 0.05f);

    // The wall's edge is at y = 0.5: a ball passing 1.2 above the axis touches it only when wide enough.
    EXPECT_FALSE(physics.spherecast({0, 1.2f, 0}, 0.5f, {0, 0, 1}, 20.0f).has_value());
    // The gap from the ball's path to that edge is 1.2 - 0.5 = 0.7, which lies between the two
    // radii.
    EXPECT_TRUE(physics.spherecast({0, 1.2f, 0}, 0.8f, {0, 0, 1}, 20.0f).has_value());
    // Contact comes after 4 m of travel, so a limit of 3.9 ends the sweep just short.
    EXPECT_FALSE(physics.spherecast({0, 0, 0}, 0.5f, {0, 0, 1}, 3.9f).has_value());

    EXPECT_FALSE(physics.linecast({0, 0, 0}, {0, 0, 4.4f}).has_value());
    // The face at z = 4.5 lies between the ends of the two lines, so the end point bounds the
    // cast.
    const auto line = physics.linecast({0, 0, 0}, {0, 0, 4.6f});
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->object->name(), "Wall");
    EXPECT_NEAR(line->distance, 4.5f, 1e-3f);
    // A line of no length has no direction to cast along; the answer is a miss.
    EXPECT_FALSE(physics.linecast({0, 0, 0}, {0, 0, 0}).has_value());
}

TEST_F(QueriesTest, QueriesFollowMovedAndDisabledColliders) {
    load(k_range);
    physics.set_queries_hit_triggers(false);
    // No step follows, so the cast itself has to pick up the new pose: 7 - 0.5 = 6.5.
    at("Wall").transform().set_position({0, 0, 7});
    auto hit = physics.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 6.5f, 1e-3f);

    at("Wall").get_component<Collider>()->set_enabled(false);
    // Limited to layer 0 because Back, on layer 5, stands behind the wall and could answer once
    // the wall is gone.
    hit = physics.raycast({0, 0, 0}, {0, 0, 1}, PhysicsService::k_unlimited, LayerMask::of({0}));
    EXPECT_FALSE(hit.has_value());
    // Enabled again first, so that the next miss can only come from the inactive object.
    at("Wall").get_component<Collider>()->set_enabled(true);
    at("Wall").set_active(false);
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, PhysicsService::k_unlimited, LayerMask::of({0})).has_value());
}

TEST_F(QueriesTest, ScaleReshapesAtOnceAndShapeFieldsAtTheNextStep) {
    load(k_range);
    physics.set_queries_hit_triggers(false);
    // Three times as deep, the wall runs from z = 3.5 to 6.5, and the cast sees it without a step.
    at("Wall").transform().set_local_scale({1, 1, 3});
    auto hit = physics.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);

    at("Wall").get_component<Collider>()->size = Vec3(1, 1, 2); // 6 m deep with the scale
    // A changed shape field is taken up by the step. The wall then starts at 5 - 3 = 2.
    t.step();
    hit = physics.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 2.0f, 1e-3f);
}

// Static here means solid and not carried by a mover. Zone is a trigger, Crate has a Body, Player
// has a controller, and Arm is left out through its parent's controller although that is disabled.
TEST_F(QueriesTest, StaticTrianglesCoverTheLevelGeometryOnly) {
    load(R"({ "objects": [
        { "id": "Floor", "position": [0, -1, 0], "components": [ { "type": "Collider", "size": [10, 2, 10] } ] },
        { "id": "Zone", "components": [ { "type": "Collider", "trigger": true } ] },
        { "id": "Crate", "position": [0, 5, 0], "components": [ { "type": "Collider" },
            { "type": "Body", "kinematic": true } ] },
        { "id": "Player", "position": [0, 1, 0], "components": [ { "type": "Collider", "shape": "capsule" },
            { "type": "CapsuleController" } ] },
        { "id": "Resting", "position": [3, 1, 0], "components": [ { "type": "CapsuleController", "enabled": false } ],
          "children": [ { "id": "Arm", "components": [ { "type": "Collider" } ] } ] } ] })");
    const std::vector<Triangle> soup = physics.static_triangles();
    ASSERT_EQ(soup.size(), 12u); // the floor's box alone: movers' colliders, even a switched-off one's, are not level
    // Starts inside out, so the first vertex replaces both ends. The result must be the floor's
    // box in world space, y from -2 to 0.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Triangle& tri : soup)
        for (Vec3 v : {tri.a, tri.b, tri.c}) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
    EXPECT_NEAR(glm::distance(lo, Vec3(-5, -2, -5)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(hi, Vec3(5, 0, 5)), 0.0f, 1e-3f);
}

} // namespace
} // namespace fieldops::testing
