#include "host/framework/player_motor.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/input/scripted_input.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/physics/capsule_controller.hpp"
#include "host/physics/physics_components.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace fieldops {
namespace {

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_physics_components(reg);
        reg.add<PlayerMotor>("PlayerMotor");
        return reg;
    }();
    return r;
}

InputEvent at_frame(long long frame, std::string action, std::vector<float> values) {
    return InputEvent{frame, std::nullopt, std::move(action), {}, std::move(values)};
}

// A floor with its top at y = 0 and the stand-in player (capsule height 2, radius 0.4) at `start` facing
// `yaw`, one physics step per frame and input from a script. Extra objects go into `more`.
struct PlayerMotorTest : ::testing::Test {
    PlayerMotorTest() : t(registry(), {"level0"}, testing::fixtures_dir(), 0.02), physics(t.world) {
        t.world.set_physics(&physics);
        t.world.add_service(&physics);
        t.world.provide<PhysicsService>(&physics);
        t.step(); // the clock's first frame counts no time
    }
    ~PlayerMotorTest() override {
        t.world.end_scene();
        t.world.set_time_scale(1.0f);
        t.world.set_physics(nullptr);
        t.world.remove_service(&physics);
        if (input) t.world.remove_service(input.get());
    }

    void load(std::vector<InputEvent> script, float yaw = 0.0f, Vec3 start = {0, 1.01f, 0},
              const std::string& more = "") {
        // Script frames count from this load; the world's frame count runs on across loads.
        for (InputEvent& e : script) *e.frame += static_cast<long long>(t.world.frame()) + 1;
        if (input) t.world.remove_service(input.get());
        input = std::make_unique<ScriptedInput>(t.world, InputScript{std::move(script)});
        t.world.add_service(input.get());
        t.world.provide<InputLayer>(input.get());
        const std::string pos =
            std::to_string(start.x) + ", " + std::to_string(start.y) + ", " + std::to_string(start.z);
        const LoadResult r = t.load_text(R"({ "settings": { "gravity": [0, -9.81, 0] }, "objects": [
            { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [60, 1, 60] } ] },
            { "id": "Player", "tag": "Player", "position": [)" +
                                         pos + R"(], "rotation": [0, )" + std::to_string(yaw) +
                                         R"(, 0], "components": [
                { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
                { "type": "CapsuleController", "radius": 0.4, "height": 2 },
                { "type": "PlayerMotor", "capsule": "@Player/Collider" } ] })" +
                                         more + "] }");
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    }
    SceneObject& player() { return *t.world.find_path("Player"); }
    Vec3 position() { return player().transform().position(); }
    float yaw() { return player().transform().euler_angles_world().y; }

    testing::TestWorld t;
    BulletPhysics physics;
    std::unique_ptr<ScriptedInput> input;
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

} // namespace
} // namespace fieldops
