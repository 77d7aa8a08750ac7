#include "host/framework/aim_down_sights.hpp"
#include "host/framework/input_state.hpp"
#include "host/framework/look_controller.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/view_animator.hpp"
#include "host/framework/weapon_sway.hpp"
#include "host/framework/world_origin_shift.hpp"

#include "host/core/log.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/input/input_bindings.hpp"
#include "host/input/scripted_input.hpp"
#include "host/physics/bullet_physics.hpp"

#include "player_test_world.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using testing::at_frame;
using testing::button;
using testing::player_registry;

float wrap360(float degrees) { return std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f); }

// The player rig as the game builds it: the player (InputState first) on a floor, and apart from it the look
// pivot with the camera and, under that, the weapon root.
struct LookRigTest : ::testing::Test {
    void play(std::vector<InputEvent> script) { w.play(std::move(script)); }
    void load(std::vector<InputEvent> script, Vec3 at = {0, 1.01f, 0}, const std::string& more = "") {
        play(std::move(script));
        const std::string pos = std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z);
        const std::string floor = std::to_string(at.x) + ", -0.5, " + std::to_string(at.z);
        const LoadResult r = t.load_text(R"({ "settings": { "gravity": [0, -9.81, 0] }, "objects": [
            { "id": "Floor", "position": [)" +
                                         floor + R"(], "components": [ { "type": "Collider", "size": [60, 1, 60] } ] },
            { "id": "Player", "tag": "Player", "position": [)" +
                                         pos + R"(], "components": [
                { "type": "InputState" },
                { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
                { "type": "CapsuleController", "radius": 0.4, "height": 2 },
                { "type": "PlayerMotor", "capsule": "@Player/Collider" },
                { "type": "AimDownSights" },
                { "type": "WorldOriginShift" } ] },
            { "id": "Pivot", "position": [0, 1.85, 0], "components": [
                { "type": "LookController" }, { "type": "ViewAnimator" } ],
              "children": [ { "id": "Camera", "children": [
                { "id": "Weapon", "position": [0.2, -0.2, 0.5], "components": [ { "type": "WeaponSway" } ] } ] } ] })" +
                                         more + "] }");
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    }

    SceneObject& object(const char* path) { return *t.world.find_path(path); }
    InputState& state() { return *object("Player").get_component<InputState>(); }
    PlayerMotor& motor() { return *object("Player").get_component<PlayerMotor>(); }
    LookController& look() { return *object("Pivot").get_component<LookController>(); }
    ViewAnimator& bob() { return *object("Pivot").get_component<ViewAnimator>(); }
    AimDownSights& sights() { return *object("Player").get_component<AimDownSights>(); }
    WeaponSway& sway() { return *object("Pivot/Camera/Weapon").get_component<WeaponSway>(); }
    Vec3 pivot_angles() { return object("Pivot").transform().euler_angles_world(); }
    float player_yaw() { return object("Player").transform().euler_angles_world().y; }
    Vec3 weapon_local() { return object("Pivot/Camera/Weapon").transform().local_position(); }

    testing::PlayerTestWorld w{player_registry()};
    testing::TestWorld& t = w.t;
};

// Each button of the game's controls: the bundled bindings give it a key, and the state shows it went down
// in one frame only and as held while it is.
TEST_F(LookRigTest, InputStateShowsPressesForOneFrameAndHoldsWhileHeld) {
    Log log;
    const InputBindings bundled = InputBindings::load(testing::source_dir() / "content", {}, log);
    using Flag = bool InputState::*;
    const struct {
        const char* name;
        Flag press; // went down this frame
        Flag hold;
    } cases[] = {
        {"Jump", &InputState::jumpPress, &InputState::jumpHold},
        {"Crouch", &InputState::crouchPress, &InputState::crouchHold},
        {"ToggleCamera", &InputState::toggleCameraDown, &InputState::toggleCameraHold},
        {"Fire", &InputState::firePress, &InputState::fireHold},
        {"Grenade", &InputState::grenadePress, &InputState::grenadeHold},
        {"Zoom", &InputState::zoomPress, &InputState::zoomHold},
        {"Use", &InputState::usePress, &InputState::useHold},
        {"Sprint", nullptr, &InputState::sprintHold},
        {"LeanLeft", nullptr, &InputState::leanLeftHold},
        {"LeanRight", nullptr, &InputState::leanRightHold},
        {"Prone", &InputState::pronePress, nullptr},
        {"Melee", &InputState::meleePress, nullptr},
        {"Reload", &InputState::reloadPress, nullptr},
        {"SelectNext", &InputState::selectNextPress, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(bundled.button(c.name), nullptr);
        load({button(3, "press", c.name), button(7, "release", c.name)});
        for (int frame = 0; frame < 10; ++frame) {
            t.step();
            if (c.press) {
                EXPECT_EQ(state().*c.press, frame == 3) << frame;
            }
            if (c.hold) {
                EXPECT_EQ(state().*c.hold, frame >= 3 && frame < 7) << frame;
            }
        }
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LookRigTest, InputStateTakesMoveAndLookAndClearsWhenOff) {
    // The look stick at full deflection is 22.5 look units a second (0.45 in a frame of 0.02 s); its pitch
    // is down positive, the state's up positive; the mouse adds its own movement.
    load({at_frame(2, "move", {0.5f, -1}), at_frame(2, "look", {1, -1}), at_frame(2, "axis", {3}, "Mouse X")});
    t.step(4);
    EXPECT_FLOAT_EQ(state().moveX, 0.5f);
    EXPECT_FLOAT_EQ(state().moveY, -1.0f);
    EXPECT_NEAR(state().lookX, 3.45f, 1e-4f);
    EXPECT_NEAR(state().lookY, 0.45f, 1e-4f);
    state().set_enabled(false);
    t.step();
    EXPECT_EQ(state().moveY, 0.0f);
    EXPECT_EQ(state().lookX, 0.0f);
    EXPECT_FALSE(motor().moving); // nothing reads the held stick past a switched-off state
}

TEST_F(LookRigTest, LookTurnsPivotAndPlayerAndClampsThePitch) {
    // 90 deg/s of yaw for a second; then the stick up for two seconds, then down for four.
    load({at_frame(0, "look", {1, 0}), at_frame(50, "look", {0, -1}), at_frame(150, "look", {0, 1})});
    t.step(50);
    EXPECT_NEAR(look().rotationX, 90.0f, 0.5f);
    EXPECT_NEAR(look().horizontalDelta, 1.8f, 1e-4f);
    EXPECT_NEAR(pivot_angles().y, 90.0f, 0.5f);
    EXPECT_NEAR(player_yaw(), 90.0f, 0.5f);
    EXPECT_NEAR(object("Player").transform().euler_angles_world().x, 0.0f, 1e-3f); // the body never pitches
    t.step(100);
    EXPECT_FLOAT_EQ(look().rotationY, 85.0f);
    EXPECT_NEAR(pivot_angles().x, 360.0f - 85.0f, 0.01f); // pitched up
    t.step(200);
    EXPECT_FLOAT_EQ(look().rotationY, -85.0f);
    EXPECT_NEAR(pivot_angles().x, 85.0f, 0.01f);
    EXPECT_NEAR(player_yaw(), 90.0f, 0.5f); // pitch does not turn the body

    // A recoil kick lifts the view on top of the pitch and settles back.
    look().minimumY = -60.0f;
    look().rotationY = 0.0f;
    play({});
    t.step(5);
    look().recoilY = 6.0f;
    t.step();
    EXPECT_GT(360.0f - pivot_angles().x, 4.0f);
    EXPECT_LT(360.0f - pivot_angles().x, 6.0f);
    EXPECT_EQ(look().rotationY, 0.0f);
    t.step(100);
    EXPECT_EQ(look().recoilY, 0.0f);
    EXPECT_NEAR(wrap360(pivot_angles().x + 180.0f), 180.0f, 1e-3f);
}

TEST_F(LookRigTest, ThirdPersonLeavesThePivotAndAHandOverRewriteTakesHold) {
    load({at_frame(0, "look", {1, 0}), at_frame(25, "look", {0, 0})});
    t.step(25);
    EXPECT_NEAR(look().rotationX, 45.0f, 0.5f);

    // Third person: the camera controller owns the pivot; the input still turns rotationX and the player.
    look().thirdPerson = true;
    const Quat held = euler(10, 300, 0);
    object("Pivot").transform().set_rotation(held);
    play({at_frame(0, "look", {1, 0}), at_frame(25, "look", {0, 0})});
    t.step(26);
    EXPECT_NEAR(look().rotationX, 90.0f, 0.5f);
    EXPECT_NEAR(player_yaw(), 90.0f, 0.5f);
    EXPECT_LT(1.0f - std::abs(glm::dot(object("Pivot").transform().rotation(), held)), 1e-6f);
    // Orbiting on its own, the camera does not drag the player round.
    look().tpIdleCamRotate = true;
    play({at_frame(0, "look", {1, 0})});
    t.step(10);
    EXPECT_NEAR(player_yaw(), 90.0f, 0.5f);
    EXPECT_GT(look().rotationX, 100.0f);

    // The hand-over back to first person, as the camera controller does it.
    LookController& lc = look();
    lc.set_enabled(false);
    object("Pivot").transform().set_rotation(euler(30, 200, 0));
    lc.set_enabled(true);
    lc.rotationX = 200.0f;
    lc.rotationY = -30.0f;
    lc.horizontalDelta = lc.recoilX = lc.recoilY = 0.0f;
    lc.xLookRotation = lc.yLookRotation = lc.baseRotation = Quat(1, 0, 0, 0);
    lc.thirdPerson = lc.tpIdleCamRotate = false;
    play({at_frame(5, "look", {1, 0})});
    t.step();
    EXPECT_NEAR(pivot_angles().x, 30.0f, 0.01f); // looking down 30
    EXPECT_NEAR(pivot_angles().y, 200.0f, 0.01f);
    EXPECT_NEAR(pivot_angles().z, 0.0f, 0.01f);
    EXPECT_NEAR(player_yaw(), 200.0f, 0.01f);
    EXPECT_LT(1.0f - std::abs(glm::dot(lc.xLookRotation, euler(0, 200, 0))), 1e-6f);
    t.step(14); // ten frames of look from there
    EXPECT_NEAR(lc.rotationX, 218.0f, 0.01f);
    EXPECT_NEAR(pivot_angles().y, 218.0f, 0.01f);
}

TEST_F(LookRigTest, BobIsZeroAtRestAndQuickerWhenSprinting) {
    // Sign changes of the sideways bob in two seconds of a walk or a sprint.
    auto sways = [&](std::vector<InputEvent> script) {
        load(std::move(script));
        t.step(60); // up to pace
        int changes = 0;
        float last = bob().camPosAnim.x;
        for (int i = 0; i < 100; ++i) {
            t.step();
            const float x = bob().camPosAnim.x;
            if ((x > 0) != (last > 0)) ++changes;
            last = x;
            EXPECT_LE(std::abs(bob().camPosAnim.y), 1.5f * 0.04f + 1e-6f);
        }
        return changes;
    };
    const int walk = sways({at_frame(0, "move", {0, 1})});
    EXPECT_GT(walk, 3);
    EXPECT_NE(bob().camAngleAnim, Vec3(0.0f));
    const int sprint = sways({at_frame(0, "move", {0, 1}), button(0, "press", "Sprint")});
    EXPECT_GT(sprint, walk * 3 / 2);

    // Stopping fades it out to exactly nothing; a frozen game holds it where it is.
    load({at_frame(0, "move", {0, 1}), at_frame(60, "move", {0, 0})});
    t.step(50);
    const Vec3 walking = bob().camPosAnim;
    EXPECT_NE(walking, Vec3(0.0f));
    t.world.set_time_scale(0.0f);
    t.step(5);
    EXPECT_EQ(bob().camPosAnim, walking);
    t.world.set_time_scale(1.0f);
    t.step(60);
    EXPECT_EQ(bob().camPosAnim, Vec3(0.0f));
    EXPECT_EQ(bob().camAngleAnim, Vec3(0.0f));
    EXPECT_FALSE(motor().moving);
}

// The weapon root carries its own lag against the look and the sights' sway, which also follows the strafe.
TEST_F(LookRigTest, WeaponSwaysAgainstTheLookAndTheStrafeUnlessSwitchedOff) {
    load({at_frame(0, "look", {1, 0}), at_frame(40, "look", {0, 0}), at_frame(40, "move", {1, 0}),
          at_frame(80, "move", {0, 0})});
    const Vec3 rest = weapon_local();
    auto swayed = [&] { return Vec3(sway().localSide + sights().side * sway().sightsSideAmt, 0, 0); };
    t.step(30); // turning right: weapon and sights lag to the left
    EXPECT_LT(sway().localSide, -0.01f);
    EXPECT_LT(sights().side, -0.2f);
    EXPECT_NEAR(weapon_local().x, rest.x + swayed().x, 1e-5f);
    EXPECT_NEAR(weapon_local().y, rest.y, 1e-5f);
    t.step(35); // strafing right without turning: the sights still lag, and the weapon with them
    EXPECT_NEAR(sway().localSide, 0.0f, 1e-3f);
    EXPECT_LT(sights().side, -0.2f);
    EXPECT_LT(weapon_local().x, rest.x - 0.2f * sway().sightsSideAmt);
    t.step(60); // at rest again
    EXPECT_NEAR(sights().side, 0.0f, 0.01f);
    EXPECT_NEAR(weapon_local().x, rest.x, 1e-3f);
    EXPECT_NEAR(weapon_local().y, rest.y, 1e-3f);

    // Switched off (third person) it leaves the weapon root alone; back on with zeroed offsets it starts
    // from where the weapon is.
    sway().set_enabled(false);
    const Vec3 placed = weapon_local();
    play({at_frame(0, "look", {1, -1})});
    t.step(30);
    EXPECT_EQ(weapon_local(), placed);
    sway().localSide = sway().localRaise = 0.0f;
    sway().set_enabled(true);
    t.step(30);
    EXPECT_LT(weapon_local().x, placed.x - 0.01f);
    EXPECT_LT(weapon_local().y, placed.y - 0.01f);                                           // looking up drops it
    EXPECT_GE(weapon_local().x, placed.x - sway().swayLimit - sway().sightsSideAmt - 1e-5f); // within the limits
    // Looking down lifts it.
    play({at_frame(0, "look", {0, 1})});
    t.step(30);
    EXPECT_GT(sights().raise, 0.2f);
    EXPECT_GT(weapon_local().y, placed.y + 0.01f);
}

TEST_F(LookRigTest, FrozenGameHoldsTheViewStill) {
    load({at_frame(0, "look", {1, -1}), at_frame(0, "move", {1, 1})});
    t.step(20);
    t.world.set_time_scale(0.0f);
    const float yaw = look().rotationX, pitch = look().rotationY, side = sights().side;
    const Quat pivot = object("Pivot").transform().rotation();
    const Vec3 weapon = weapon_local();
    t.step(30);
    EXPECT_EQ(look().rotationX, yaw);
    EXPECT_EQ(look().rotationY, pitch);
    EXPECT_EQ(object("Pivot").transform().rotation(), pivot);
    EXPECT_EQ(sights().side, side);
    EXPECT_EQ(weapon_local(), weapon);
    EXPECT_NE(state().lookX, 0.0f); // the input is still read
    t.world.set_time_scale(1.0f);
    t.step();
    EXPECT_GT(look().rotationX, yaw);
}

TEST_F(LookRigTest, FarFromTheOriginTheWorldShiftsUnderThePlayer) {
    load(
        {}, {1500, 1.01f, 10},
        R"(, { "id": "Marker", "position": [1600, 3, -20] }, { "id": "Off", "active": false, "position": [1400, 0, 0] })");
    t.step();
    const WorldOriginShift& shift = *object("Player").get_component<WorldOriginShift>();
    EXPECT_FLOAT_EQ(shift.originShiftTime, t.world.clock().now());
    EXPECT_NEAR(object("Player").transform().position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(object("Player").transform().position().z, 0.0f, 1e-3f);
    EXPECT_NEAR(object("Marker").transform().position().x, 100.0f, 1e-2f);
    EXPECT_NEAR(object("Marker").transform().position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(object("Marker").transform().position().z, -30.0f, 1e-2f);
    EXPECT_NEAR(object("Off").transform().position().x, -100.0f, 1e-2f);
    const float when = shift.originShiftTime;
    t.step(30); // once only, and the floor moved with it
    EXPECT_EQ(shift.originShiftTime, when);
    EXPECT_NEAR(object("Player").transform().position().y, 1.0f, 0.02f);

    load({}, {900, 1.01f, 0}); // within the threshold: nothing moves
    t.step(5);
    EXPECT_NEAR(object("Player").transform().position().x, 900.0f, 1e-3f);
    EXPECT_EQ(object("Player").get_component<WorldOriginShift>()->originShiftTime, -10.0f);
}

} // namespace
} // namespace fieldops
