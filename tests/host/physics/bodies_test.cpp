/*
 * Runs small scenes through the physics fixture and checks what bodies and colliders do over time.
 * Each test loads JSON, advances the world in steps of 0.02 s, then compares transforms,
 * velocities, ray hits or recorded trigger calls with values worked out by hand. Some tests also
 * change transforms or component fields between steps, so the order of change, step and query is
 * part of what they check.
 */
#include "physics_test_world.hpp"

#include "host/core/transform.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

// A floor whose top is at y = 0.5 and three 1 m boxes above it.
const char* const k_yard = R"({ "settings": { "gravity": [0, -20, 0] }, "objects": [
    { "id": "Floor", "components": [ { "type": "Collider", "size": [20, 1, 20] } ] },
    { "id": "Crate", "position": [0, 4, 0], "components": [ { "type": "Collider" }, { "type": "Body" } ] },
    { "id": "Balloon", "position": [3, 4, 0], "components": [
        { "type": "Collider" }, { "type": "Body", "gravity": false, "velocity": [1, 0, 0] } ] },
    { "id": "Lift", "position": [-3, 4, 0], "components": [
        { "type": "Collider" }, { "type": "Body", "kinematic": true } ] } ] })";

class BodiesTest : public PhysicsWorldFixture {};

TEST_F(BodiesTest, GravityFromTheSceneDropsDynamicBodiesOntoStaticOnes) {
    load(k_yard);
    EXPECT_EQ(physics.gravity(), Vec3(0, -20, 0));
    t.step(5); // 0.1 s of free fall under 20 m/s²
    // The sum uses 0.12 s, six steps rather than the five asked for here: 0.5 * 20 * 0.0144 =
    // 0.144, so about 3.86. The 0.1 tolerance absorbs the integrator's error.
    EXPECT_NEAR(at("Crate").transform().position().y, 4.0f - 0.5f * 20.0f * 0.12f * 0.12f, 0.1f);
    EXPECT_LT(at("Crate").get_component<Body>()->velocity.y, -1.0f);
    t.step(100);
    // The floor's top at 0.5 plus the crate's half height of 0.5 puts its resting centre at 1.
    EXPECT_NEAR(at("Crate").transform().position().y, 1.0f, 0.05f);
    EXPECT_NEAR(at("Crate").get_component<Body>()->velocity.y, 0.0f, 0.1f);

    // Without gravity the body keeps its starting velocity; the kinematic one stays where it is put.
    EXPECT_NEAR(at("Balloon").transform().position().y, 4.0f, 1e-4f);
    // 106 counts the 5 and 100 steps above plus one more, as in the fall: 2.12 m at 1 m/s, so x is
    // about 5.12.
    EXPECT_NEAR(at("Balloon").transform().position().x, 3.0f + 1.0f * 0.02f * 106, 0.05f);
    EXPECT_EQ(at("Lift").transform().position(), Vec3(-3, 4, 0));
}

TEST_F(BodiesTest, GameCodeCanTeleportOrPushADynamicBodyAndMoveAKinematicOne) {
    load(k_yard);
    t.step(100);
    // The crate already rests at y = 1. One step of gravity takes only about 0.008 m off the new
    // height, so anything near 8 shows that the simulated pose did not overwrite the teleport.
    at("Crate").transform().set_position({0, 8, 0});
    t.step();
    EXPECT_GT(at("Crate").transform().position().y, 7.5f);

    // No step runs between this move and the ray, so the query itself must see the new pose. The
    // lift's top is then at 2.5, which is 7.5 below the ray's start.
    at("Lift").transform().set_position({-3, 2, 0});
    const auto hit = physics.raycast({-3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->body_object, &at("Lift"));
    EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);

    // The assignment replaces the whole vector, so the scene's 1 m/s along x must vanish while ten
    // steps at 2 m/s raise the balloon 0.4 m.
    at("Balloon").get_component<Body>()->velocity = Vec3(0, 2, 0);
    const float y = at("Balloon").transform().position().y;
    t.step(10);
    EXPECT_NEAR(at("Balloon").transform().position().y, y + 2.0f * 0.2f, 0.01f);
    EXPECT_NEAR(at("Balloon").get_component<Body>()->velocity.x, 0.0f, 1e-4f);
}

TEST_F(BodiesTest, AFallingBodyPassesThroughATriggerAndIsSeenEntering) {
    load(R"({ "objects": [
        { "id": "Floor", "components": [ { "type": "Collider", "size": [20, 1, 20] } ] },
        { "id": "Zone", "position": [0, 2.5, 0], "components": [
            { "type": "Collider", "size": [4, 1, 4], "trigger": true }, { "type": "TriggerProbe" } ] },
        { "id": "Crate", "position": [0, 5, 0], "components": [ { "type": "Collider" }, { "type": "Body" } ] } ] })");
    // Enter and exit fall in different steps, so the calls of all the steps are gathered before
    // checking. The zone spans y 2 to 3 and the resting crate reaches only 1.5, so it must have
    // left.
    std::vector<std::string> all;
    for (int i = 0; i < 100; ++i)
        for (const std::string& c : step()) all.push_back(c);
    EXPECT_THAT(all, ::testing::Contains("Zone enter Crate"));
    EXPECT_THAT(all, ::testing::Contains("Zone exit Crate"));
    EXPECT_NEAR(at("Crate").transform().position().y, 1.0f, 0.05f);
}

// Fields game code sets between steps change what a collider is at the next step: a kinematic body let go
// falls and is written back, the floor made a trigger sees the crates falling through it, and made solid again
// sees nothing more.
TEST_F(BodiesTest, FieldsSetBetweenStepsChangeWhatAColliderIs) {
    load(k_yard);
    at("Lift").get_component<Body>()->kinematic = false;
    t.step(100);
    EXPECT_NEAR(at("Lift").transform().position().y, 1.0f, 0.05f);

    SceneObject& zone = at("Floor");
    t.world.add_component<TriggerProbe>(zone);
    zone.get_component<Collider>()->trigger = true;
    std::vector<std::string> all;
    // Fifty steps are one second, a fall of roughly 10 m under this gravity, which takes the
    // crates clear of the 1 m thick floor before it turns solid again.
    for (int i = 0; i < 50; ++i)
        for (const std::string& c : step()) all.push_back(c);
    EXPECT_THAT(all, ::testing::Contains("Floor enter Crate"));
    zone.get_component<Collider>()->trigger = false;
    // This step applies the change and its calls go unchecked; only the following step must be
    // free of calls naming the floor.
    t.step();
    EXPECT_THAT(step(), ::testing::Not(::testing::Contains(::testing::HasSubstr("Floor"))));
}

TEST_F(BodiesTest, ACollidersChildOfABodyMovesWithIt) {
    load(R"({ "objects": [
        { "id": "Floor", "components": [ { "type": "Collider", "size": [20, 1, 20] } ] },
        { "id": "Crate", "position": [0, 4, 0], "components": [ { "type": "Collider" }, { "type": "Body" } ],
          "children": [ { "id": "Flag", "position": [3, 0, 0], "components": [ { "type": "Collider" } ] } ] } ] })");
    t.step(100);
    const auto hit = physics.raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    // Flag has no body of its own, so the hit names its collider's object and, separately, the
    // parent whose body carries it.
    EXPECT_EQ(hit->object, &at("Crate/Flag"));
    EXPECT_EQ(hit->body_object, &at("Crate"));
    EXPECT_NEAR(hit->point.y, at("Crate").transform().position().y + 0.5f, 1e-3f);
}

TEST_F(BodiesTest, DefaultGravityWithoutSettings) {
    load(R"({ "objects": [ { "id": "Stone", "position": [0, 10, 0],
        "components": [ { "type": "Collider", "shape": "sphere" }, { "type": "Body" } ] } ] })");
    EXPECT_EQ(physics.gravity(), Vec3(0, -9.81f, 0));
    t.step(50); // one second
    // Again one step more than asked: 51 * 0.02 = 1.02 s, giving about -10 m/s. There is no floor
    // to stop the stone.
    EXPECT_NEAR(at("Stone").get_component<Body>()->velocity.y, -9.81f * 1.02f, 0.2f);
}

} // namespace
} // namespace fieldops::testing
