#include "host/framework/player_motor.hpp"

#include "host/framework/input_state.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/input/scripted_input.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/physics/capsule_controller.hpp"
#include "host/physics/collider.hpp"

#include "player_test_world.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using testing::player_registry;

using testing::at_frame;
using testing::button;

// A floor with its top at y = 0 and the bare player (capsule height 2, radius 0.4) at `start` facing
// `yaw`, one physics step per frame and input from a script. Extra objects go into `more`. With `rigged` the
// player reads an InputState (first on it, as in the game) and `motor` adds fields to its PlayerMotor.
struct PlayerMotorTest : ::testing::Test {

    void load(std::vector<InputEvent> script, float yaw = 0.0f, Vec3 start = {0, 1.01f, 0},
              const std::string& more = "", bool rigged = false, const std::string& motor = "") {
        w.play(std::move(script)); // its frames count from this load
        const std::string pos =
            std::to_string(start.x) + ", " + std::to_string(start.y) + ", " + std::to_string(start.z);
        const LoadResult r =
            t.load_text(R"({ "settings": { "gravity": [0, -9.81, 0] }, "objects": [
            { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [60, 1, 60] } ] },
            { "id": "Player", "tag": "Player", "position": [)" +
                        pos + R"(], "rotation": [0, )" + std::to_string(yaw) + R"(, 0], "components": [)" +
                        std::string(rigged ? R"({ "type": "InputState" },)" : "") +
                        R"(
                { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
                { "type": "CapsuleController", "radius": 0.4, "height": 2 },
                { "type": "PlayerMotor", "capsule": "@Player/Collider")" +
                        motor + R"( } ] })" + more + "] }");
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    }
    SceneObject& player() { return *t.world.find_path("Player"); }
    PlayerMotor& motor() { return *player().get_component<PlayerMotor>(); }
    CapsuleController& controller() { return *player().get_component<CapsuleController>(); }
    Vec3 position() { return player().transform().position(); }
    float yaw() { return player().transform().euler_angles_world().y; }

    testing::PlayerTestWorld w{player_registry()};
    testing::TestWorld& t = w.t;
};

TEST_F(PlayerMotorTest, WalksAtWalkSpeedAlongItsFacing) {
    const float diagonal = 4.0f / std::sqrt(2.0f);
    const struct {
        const char* what;
        float yaw;
        Vec2 move;
        Vec3 travel; // in one second
    } cases[] = {
        {"forward", 0, {0, 1}, {0, 0, 4}},
        {"forward, facing right", 90, {0, 1}, {4, 0, 0}},
        {"back, facing right", 90, {0, -1}, {-4, 0, 0}},
        {"strafe right", 0, {1, 0}, {4, 0, 0}},
        {"strafe right, turned back", 180, {1, 0}, {-4, 0, 0}},
        {"half stick", 0, {0, 0.5f}, {0, 0, 2}},
        {"diagonal, no faster", 0, {1, 1}, {diagonal, 0, diagonal}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load({at_frame(10, "move", {c.move.x, c.move.y}), at_frame(60, "move", {0, 0})}, c.yaw);
        t.step(10); // settles on the floor
        const Vec3 from = position();
        t.step(60);
        const Vec3 moved = position() - from;
        EXPECT_NEAR(moved.x, c.travel.x, 0.05f);
        EXPECT_NEAR(moved.y, 0.0f, 0.02f);
        EXPECT_NEAR(moved.z, c.travel.z, 0.05f);
        EXPECT_NEAR(yaw(), std::fmod(c.yaw + 360.0f, 360.0f), 0.01f); // walking does not turn it
    }
}

TEST_F(PlayerMotorTest, TurnsByLookInputAndWalksTheNewWay) {
    // 90 deg/s for one second, then a walk of half a second.
    load({at_frame(0, "look", {1, 0.7f}), at_frame(50, "look", {0, 0}), at_frame(50, "move", {0, 1}),
          at_frame(75, "move", {0, 0})});
    t.step(50);
    EXPECT_NEAR(yaw(), 90.0f, 0.5f);
    EXPECT_NEAR(player().transform().euler_angles_world().x, 0.0f, 0.01f); // pitch is the camera's, not the body's
    const Vec3 from = position();
    t.step(30);
    EXPECT_NEAR(position().x - from.x, 2.0f, 0.1f);
    EXPECT_NEAR(position().z - from.z, 0.0f, 0.02f);

    // Left is negative, and the look speed scales it.
    load({at_frame(0, "look", {-1, 0})});
    player().get_component<PlayerMotor>()->lookSpeed = 45.0f;
    t.step(50);
    EXPECT_NEAR(yaw(), 315.0f, 0.5f);
}

TEST_F(PlayerMotorTest, FallsUnderGravityAndStandsOnTheFloor) {
    load({}, 0.0f, {0, 6, 0});
    t.step(25);
    // Half a second of free fall, accelerating: about g t^2 / 2, far more than a steady sink would give.
    EXPECT_NEAR(6.0f - position().y, 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_LT(player().get_component<PlayerMotor>()->vertical_speed(), -4.0f);
    t.step(75);
    EXPECT_NEAR(position().y, 1.0f, 0.02f);
    EXPECT_TRUE(player().get_component<CapsuleController>()->grounded());
    // Standing resets the fall, so walking off does not start at the speed of a long drop.
    EXPECT_GT(player().get_component<PlayerMotor>()->vertical_speed(), -0.5f);
    t.step(50);
    EXPECT_NEAR(position().y, 1.0f, 0.02f);
}

TEST_F(PlayerMotorTest, StopsAtAWall) {
    // A wall whose face is at z = 3, across the way ahead.
    load(
        {at_frame(5, "move", {0, 1})}, 0.0f, {0, 1.01f, 0},
        R"(, { "id": "Wall", "position": [0, 2, 3.5], "components": [ { "type": "Collider", "size": [20, 4, 1] } ] })");
    t.step(100);
    EXPECT_NEAR(position().z, 3.0f - 0.4f, 0.03f);
    EXPECT_LE(position().z, 3.0f - 0.4f);
    EXPECT_NEAR(position().y, 1.0f, 0.02f);
}

TEST_F(PlayerMotorTest, HoldsStillWhileTheGameIsFrozen) {
    load({at_frame(0, "move", {1, 1}), at_frame(0, "look", {1, 0})}, 0.0f, {0, 4, 0});
    t.world.set_time_scale(0.0f);
    t.step(30);
    EXPECT_NEAR(position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(position().y, 4.0f, 1e-5f); // not even falling
    EXPECT_NEAR(position().z, 0.0f, 1e-5f);
    EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
    EXPECT_EQ(player().get_component<PlayerMotor>()->vertical_speed(), 0.0f);

    t.world.set_time_scale(1.0f);
    t.step(5);
    EXPECT_GT(position().z, 0.0f);
    EXPECT_LT(position().y, 4.0f);
    EXPECT_GT(yaw(), 0.0f);
}

TEST_F(PlayerMotorTest, WithoutAControllerItSaysSoOnceAndStaysPut) {
    load({at_frame(0, "move", {0, 1})});
    t.step();
    SceneObject& lone = t.world.create_object("Lone");
    t.world.add_component<PlayerMotor>(lone);
    t.step(3);
    EXPECT_EQ(lone.transform().position(), Vec3(0.0f));
    int complaints = 0;
    for (const std::string& line : t.log())
        if (line.find("Lone: PlayerMotor needs a CapsuleController") != std::string::npos) ++complaints;
    EXPECT_EQ(complaints, 1);
}

TEST_F(PlayerMotorTest, PaceFollowsSprintAndStance) {
    const struct {
        const char* what;
        std::vector<InputEvent> before; // from frame 2, before the walk starts at frame 10
        Vec2 move;
        float speed;
        bool sprinting, crouched, prone;
    } cases[] = {
        {"walk", {}, {0, 1}, 4, false, false, false},
        {"sprint", {button(2, "press", "Sprint")}, {0, 1}, 7, true, false, false},
        {"sprint held, strafing", {button(2, "press", "Sprint")}, {1, 0}, 4, false, false, false},
        {"sprint held, walking back", {button(2, "press", "Sprint")}, {0, -1}, 4, false, false, false},
        {"crouched", {button(2, "tap", "Crouch")}, {0, 1}, 2, false, true, false},
        {"prone", {button(2, "tap", "Prone")}, {0, 1}, 1, false, false, true},
        {"a sprint gets a crouched player up",
         {button(2, "tap", "Crouch"), button(5, "press", "Sprint")},
         {0, 1},
         7,
         true,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<InputEvent> script = c.before;
        script.push_back(at_frame(10, "move", {c.move.x, c.move.y}));
        load(script, 0.0f, {0, 1.01f, 0}, "", true);
        t.step(11);
        const Vec3 from = position();
        t.step(50); // a second
        EXPECT_NEAR(glm::length(position() - from), c.speed, 0.05f);
        EXPECT_EQ(motor().sprintActive, c.sprinting);
        EXPECT_EQ(motor().crouched, c.crouched);
        EXPECT_EQ(motor().prone, c.prone);
        EXPECT_TRUE(motor().moving);
        EXPECT_FLOAT_EQ(motor().inputX, c.move.x);
    }
}

TEST_F(PlayerMotorTest, StanceSetsCapsuleEyesAndKeepsTheFeetDown) {
    // One tap every 30 frames; after each the capsule has its stance's height, the feet are on the floor
    // (centre at half the height) and the eyes 0.15 below the top.
    const struct {
        const char* tap;
        float height;
        bool crouched, prone;
    } steps[] = {
        {"Crouch", 1.2f, true, false}, {"Prone", 0.8f, false, true},   {"Prone", 2.0f, false, false},
        {"Prone", 0.8f, false, true},  {"Crouch", 1.2f, true, false},  {"Jump", 2.0f, false, false},
        {"Crouch", 1.2f, true, false}, {"Crouch", 2.0f, false, false},
    };
    std::vector<InputEvent> script;
    for (std::size_t i = 0; i < std::size(steps); ++i) script.push_back(button(30 * long(i + 1), "tap", steps[i].tap));
    load(script, 0.0f, {0, 1.01f, 0}, "", true);
    t.step(10);
    EXPECT_NEAR(motor().midPos, 0.85f, 1e-5f);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tap);
        t.step(30);
        EXPECT_FLOAT_EQ(controller().height, s.height);
        EXPECT_FLOAT_EQ(player().get_component<Collider>()->height, s.height);
        EXPECT_NEAR(motor().midPos, s.height / 2 - 0.15f, 1e-5f);
        EXPECT_NEAR(position().y, s.height / 2, 0.02f);
        EXPECT_EQ(motor().crouched, s.crouched);
        EXPECT_EQ(motor().prone, s.prone);
        EXPECT_FALSE(motor().jumping); // the jump only got the player up
    }
}

TEST_F(PlayerMotorTest, StandsUpOnlyWhereThereIsRoom) {
    // A ceiling 1.7 above the floor from x = 1 to x = 5: room for a crouch and a step up, not for standing.
    load(
        {button(2, "tap", "Crouch"), at_frame(10, "move", {1, 0}), at_frame(70, "move", {0, 0}),
         button(80, "tap", "Crouch"), button(90, "tap", "Jump"), button(95, "tap", "Prone"),
         button(105, "tap", "Prone"), at_frame(110, "move", {1, 0}), at_frame(200, "move", {0, 0}),
         button(210, "tap", "Crouch")},
        0.0f, {0, 1.01f, 0},
        R"(, { "id": "Ceiling", "position": [3, 1.8, 0], "components": [ { "type": "Collider", "size": [4, 0.2, 4] } ] })",
        true);
    t.step(92);
    EXPECT_NEAR(position().x, 2.4f, 0.05f); // crouched under it
    EXPECT_TRUE(motor().crouched);          // neither Crouch nor Jump got it up
    EXPECT_FLOAT_EQ(controller().height, 1.2f);
    t.step(10);
    EXPECT_TRUE(motor().prone); // down is always possible
    t.step(10);
    EXPECT_TRUE(motor().crouched); // no room to stand: up to a crouch
    t.step(110);
    EXPECT_GT(position().x, 5.5f);
    EXPECT_FALSE(motor().crouched);
    EXPECT_FLOAT_EQ(controller().height, 2.0f);
    EXPECT_NEAR(position().y, 1.0f, 0.02f);
}

TEST_F(PlayerMotorTest, JumpingLastsUntilTheLanding) {
    load({button(10, "tap", "Jump")}, 0.0f, {0, 1.01f, 0}, "", true);
    t.step(11);
    EXPECT_TRUE(motor().jumping);
    float peak = position().y;
    int airborne = 0;
    while (motor().jumping && airborne < 200) {
        peak = std::max(peak, position().y);
        EXPECT_FALSE(motor().grounded());
        t.step();
        ++airborne;
    }
    // v^2 / 2g above the floor at 5 m/s, for about 2 v / g.
    EXPECT_NEAR(peak - 1.0f, 25.0f / (2 * 9.81f), 0.08f);
    EXPECT_NEAR(airborne * 0.02f, 2 * 5.0f / 9.81f, 0.06f);
    EXPECT_NEAR(position().y, 1.0f, 0.02f);
    EXPECT_EQ(motor().fallingDistance, 0.0f);
    // No jump from the air: a second press on the way up does nothing more.
    load({button(10, "tap", "Jump"), button(20, "tap", "Jump")}, 0.0f, {0, 1.01f, 0}, "", true);
    t.step(60);
    EXPECT_LT(position().y, 1.0f + 25.0f / (2 * 9.81f) + 0.1f);
}

TEST_F(PlayerMotorTest, FallingDistanceTellsALongFallFromAStep) {
    // The player walks right off a platform whose top is `drop` above the floor.
    const struct {
        float drop;
        bool leaves_ground;
        bool long_fall; // at least 1.25 at some point
    } cases[] = {{0.2f, false, false}, {0.6f, true, false}, {2.5f, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drop);
        const std::string platform = R"(, { "id": "Platform", "position": [-4, )" + std::to_string(c.drop / 2) +
                                     R"(, 0], "components": [ { "type": "Collider", "size": [10, )" +
                                     std::to_string(c.drop) + R"(, 10] } ] })";
        load({at_frame(10, "move", {1, 0})}, 0.0f, {0, c.drop + 1.01f, 0}, platform, true);
        float most = 0.0f;
        bool left = false;
        for (int i = 0; i < 120; ++i) {
            t.step();
            most = std::max(most, motor().fallingDistance);
            left = left || !motor().grounded();
            EXPECT_FALSE(motor().jumping);
        }
        EXPECT_GT(position().x, 2.0f);
        EXPECT_NEAR(position().y, 1.0f, 0.02f);
        EXPECT_EQ(left, c.leaves_ground);
        EXPECT_EQ(most >= 1.25f, c.long_fall);
        // Rolling off the edge on the capsule's round end still counts as on the ground.
        if (c.leaves_ground) {
            EXPECT_LE(most, c.drop);
            EXPECT_GE(most, c.drop - 0.35f);
        }
        EXPECT_EQ(motor().fallingDistance, 0.0f); // reset on landing
    }
}

TEST_F(PlayerMotorTest, LeansOutSidewaysAsFarAsTheWallAllows) {
    const std::string head =
        R"(, { "id": "Head", "parent": "Player", "components": [ { "type": "Collider", "shape": "sphere", "radius": 0.2 } ] })";
    const std::string fields = R"(, "leanObj": "@Head", "leanCol": "@Head/Collider")";
    // A wall whose face is 0.6 right of the player's centre: the head (0.2 round) has 0.39 of room.
    const std::string wall =
        R"(, { "id": "Wall", "position": [1.1, 1, 0], "components": [ { "type": "Collider", "size": [1, 4, 4] } ] })";
    const struct {
        const char* what;
        const char* lean;
        float yaw;
        std::string more;
        float amount;
        Vec3 out; // the head's world offset from the player, sideways
    } cases[] = {
        {"right", "LeanRight", 0, "", 1.0f, {0.5f, 0, 0}},
        {"left, facing right", "LeanLeft", 90, "", -1.0f, {0, 0, 0.5f}},
        {"right, against a wall", "LeanRight", 0, wall, 0.78f, {0.39f, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load({button(5, "press", c.lean), button(100, "release", c.lean)}, c.yaw, {0, 1.01f, 0}, head + c.more, true,
             fields);
        SceneObject& h = *t.world.find_path("Player/Head");
        t.step(8);
        EXPECT_GT(std::abs(motor().leanAmt), 0.0f);
        EXPECT_LT(std::abs(motor().leanAmt), std::abs(c.amount)); // eased in, not at once
        t.step(90);
        EXPECT_NEAR(motor().leanAmt, c.amount, 0.02f);
        EXPECT_NEAR(motor().leanPos, c.amount * 0.5f, 0.01f);
        const Vec3 off = h.transform().position() - position();
        EXPECT_NEAR(off.x, c.out.x, 0.01f);
        EXPECT_NEAR(off.y, motor().midPos, 1e-4f);
        EXPECT_NEAR(off.z, c.out.z, 0.01f);
        EXPECT_TRUE(h.get_component<Collider>()->enabled());
        EXPECT_NEAR(position().x, 0.0f, 1e-3f); // the body stays put
        t.step(90);
        EXPECT_EQ(motor().leanAmt, 0.0f);
        EXPECT_EQ(motor().leanPos, 0.0f);
        EXPECT_FALSE(h.get_component<Collider>()->enabled());
    }
}

TEST_F(PlayerMotorTest, FrozenGameIgnoresStanceJumpAndLean) {
    load({button(1, "press", "LeanRight"), button(2, "tap", "Crouch"), button(4, "tap", "Jump"),
          button(6, "tap", "Prone"), button(1, "press", "Sprint"), at_frame(1, "move", {0, 1})},
         0.0f, {0, 1.01f, 0}, "", true);
    t.step();
    t.world.set_time_scale(0.0f);
    const Vec3 at = position();
    t.step(30);
    EXPECT_EQ(position(), at);
    EXPECT_EQ(motor().leanAmt, 0.0f);
    EXPECT_FALSE(motor().crouched || motor().prone || motor().jumping);
    EXPECT_FLOAT_EQ(controller().height, 2.0f);
    t.world.set_time_scale(1.0f);
    t.step(5);
    EXPECT_GT(position().z, at.z);
    EXPECT_TRUE(motor().sprintActive);
}

TEST_F(PlayerMotorTest, SwimsBelowTheWaterLevel) {
    // A crouched player on the floor; the water rises over it (centre at 0.6, surface at 4): it swims, stands,
    // floats without sinking, and rises with Jump held.
    load({button(2, "tap", "Crouch"), button(60, "press", "Jump"), button(90, "release", "Jump")}, 0.0f, {0, 1.01f, 0},
         "", true);
    t.step(10);
    ASSERT_TRUE(motor().crouched);
    EXPECT_FALSE(motor().swimming);
    motor().waterLevel = 4.0f;
    t.step();
    EXPECT_TRUE(motor().swimming);
    EXPECT_FALSE(motor().crouched);
    EXPECT_FLOAT_EQ(controller().height, 2.0f);
    const float floating = position().y;
    t.step(45);
    EXPECT_NEAR(position().y, floating, 0.01f);
    EXPECT_EQ(motor().fallingDistance, 0.0f);
    t.step(35);
    EXPECT_GT(position().y, floating + 0.5f);
    EXPECT_FALSE(motor().jumping);
    EXPECT_TRUE(motor().swimming);
}

} // namespace
} // namespace fieldops
