/*
 * Drives the player camera through its first-person and third-person views and checks where it
 * ends up and which state flags it leaves. Most tests use a small JSON rig whose input, motor and
 * sights are switched off, so a test writes their fields directly and the camera reads them at the
 * next step. A typical test loads the rig, steps once for set-up, changes a field, steps again and
 * compares. Tests that loop over cases with different input or timing boot a new world for each.
 * The last fixture instead loads the player prefab and plays scripted input, so the real
 * components act together.
 */
#include "view_test_world.hpp"

#include "host/anim/state_machine.hpp"
#include "host/core/transform.hpp"
#include "host/framework/aim_down_sights.hpp"
#include "host/framework/input_state.hpp"
#include "host/framework/look_controller.hpp"
#include "host/framework/player_body.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/player_status.hpp"
#include "host/framework/view_animator.hpp"
#include "host/framework/weapon_inventory.hpp"
#include "host/framework/weapon_sway.hpp"
#include "host/framework/world_origin_shift.hpp"
#include "view/camera_control.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fieldops::testing {
namespace {

// The player rig: the player at the origin with its framework components, the look pivot with the camera
// below it, and the weapon root under the camera with one rifle. The rig's behaviour is switched off so that
// the test alone sets its state (the camera reads and writes it all the same), but for the player's status,
// which aims while the test holds the zoom button, and the sway, which moves the weapon root. The camera
// casts against layer 0 only. `extra` adds objects, `camera` CameraControl fields, `player` components of
// the player.
std::string rig(const std::string& extra = "", const std::string& camera = "", const std::string& player = "") {
    // The optional pieces are pasted behind an existing entry, so one that is not empty must begin
    // with its own comma, as in `, "minZoom": 8`.
    return R"({ "objects": [
        { "id": "Player", "components": [
            { "type": "PlayerStatus", "weaponObj": "@Weapon" },
            { "type": "PlayerMotor", "enabled": false },
            { "type": "AimDownSights", "enabled": false },
            { "type": "InputState", "enabled": false })" +
           player + R"( ] },
        { "id": "Body", "components": [ { "type": "PlayerBody" } ] },
        { "id": "Pivot", "components": [ { "type": "LookController" }, { "type": "ViewAnimator" } ],
          "children": [ { "id": "Camera", "components": [
            { "type": "StateMachine" },
            { "type": "CameraControl", "playerObj": "@Player", "offset": [0.5, 0.3], "clipMask": [0])" +
           camera + R"( } ],
            "children": [ { "id": "Weapon", "components": [
                { "type": "WeaponSway", "aimDownSights": "@Player/AimDownSights" },
                { "type": "WeaponInventory", "currentWeaponComponent": "@Rifle/ActiveWeapon", "enabled": false } ],
              "children": [ { "id": "Rifle", "components": [ { "type": "ActiveWeapon" } ] } ] } ] } ] })" +
           extra + " ] }";
}

// The members are public because a table of cases further down reaches them through plain
// functions that are handed the fixture.
class CameraControlTest : public ViewTest {
public:
    // Loads and runs one frame, so the camera has found its parts before a test touches them. It
    // does not boot: a test that needs another step, script or a clean world calls boot first.
    void start(const std::string& extra = "", const std::string& camera = "") {
        load(rig(extra, camera));
        step();
    }
    // These look the object up by path on each call, so they still hold after a test boots a new
    // world. A reference kept from before that boot would not.
    CameraControl& cam() const { return get<CameraControl>("Pivot/Camera"); }
    Transform& camera() const { return at("Pivot/Camera").transform(); }
    PlayerMotor& motor() const { return get<PlayerMotor>("Player"); }
    PlayerStatus& status() const { return get<PlayerStatus>("Player"); }
    InputState& input() const { return get<InputState>("Player"); }
    AimDownSights& sights() const { return get<AimDownSights>("Player"); }
    LookController& look() const { return get<LookController>("Pivot"); }
    SceneObject& weapon() const { return at("Pivot/Camera/Weapon"); }
    WeaponSway& sway() const { return get<WeaponSway>("Pivot/Camera/Weapon"); }
    WeaponInventory& inventory() const { return get<WeaponInventory>("Pivot/Camera/Weapon"); }
    ActiveWeapon& rifle() const { return get<ActiveWeapon>("Pivot/Camera/Weapon/Rifle"); }
    // The zoom button as the player's input state gives it to the status.
    void hold_zoom(bool held) { input().zoomHold = held; }

    // The toggle goes down in one frame and stays held.
    void press_toggle() {
        // The rig's input component is switched off, so nothing resets these flags. The test must
        // clear the down flag itself after one step, or each later frame would look like a new
        // press.
        input().toggleCameraDown = true;
        input().toggleCameraHold = true;
        step();
        input().toggleCameraDown = false;
    }
    // The step is part of the release: the camera judges tap or hold in the frame where it first
    // sees the button up.
    void release_toggle() {
        input().toggleCameraHold = false;
        step();
    }
    // A press in first person: third person at once, and settled at its orbit distance.
    void enter_third_person() {
        // Call this from first person only. In third person the same short press and release
        // counts as a tap and starts the way back to first person. The two seconds let the
        // distance ease out to 6.5.
        press_toggle();
        release_toggle();
        run_for(2.0);
    }
};

// The rig gives the camera only the player; the other references must be found from there and from
// the camera's own place in the hierarchy. The origin shift stays null because this player has no
// such component.
TEST_F(CameraControlTest, SetUpFindsTheRigAndStartsInFirstPerson) {
    start();
    CameraControl& c = cam();
    EXPECT_EQ(c.weaponObj, &weapon());
    EXPECT_EQ(c.myTransform, &camera());
    EXPECT_EQ(c.playerObjTransform, &at("Player").transform());
    EXPECT_EQ(c.lookController, &look());
    EXPECT_EQ(c.viewAnimator, &get<ViewAnimator>("Pivot"));
    EXPECT_EQ(c.weaponSway, &sway());
    EXPECT_EQ(c.inputState, &input());
    EXPECT_EQ(c.worldOriginShift, nullptr);
    EXPECT_EQ(c.offsetAmt, Vec2(0.5f, 0.3f));
    EXPECT_FALSE(c.thirdPersonActive);
    // First person: the camera sits at the eye point above the follow point.
    run_for(1.0);
    // The weapon in use is checked after the run and not with the references above, which must be
    // there after the first step.
    EXPECT_EQ(c.activeWeapon, &rifle());
    EXPECT_NEAR(camera().position().y, motor().midPos, 1e-3f);
    EXPECT_NEAR(glm::length(Vec3(camera().position().x, 0, camera().position().z)), 0.0f, 1e-3f);
}

TEST_F(CameraControlTest, APressInFirstPersonSwitchesAtOnceAndItsReleaseIsNoTap) {
    start();
    press_toggle();
    EXPECT_TRUE(cam().thirdPersonActive);
    EXPECT_TRUE(cam().tpState);
    EXPECT_FALSE(sway().enabled());
    // With the press and release steps the button is down for about 0.1 s, short enough to be a
    // tap in third person. It must not count here, since this press is the one that entered third
    // person.
    step(5);
    release_toggle();
    EXPECT_TRUE(cam().thirdPersonActive);
    EXPECT_FALSE(cam().tpSwitching);
}

TEST_F(CameraControlTest, ATapInThirdPersonIsAReleaseWithinThirtyFrameTimes) {
    struct Case {
        double dt;
        double held; // s
        bool allow_first_person;
        bool hand_over;
    };
    // The limit is 30 times the frame time, not a fixed time: 0.5 s at 60 frames a second and 1 s
    // at 30. A hold of 0.7 s is therefore too long in the third case and a tap in the fourth. The
    // second case is short enough but first person is not allowed.
    for (const Case& c : {
             Case{1.0 / 60, 0.1, true, true}, Case{1.0 / 60, 0.1, false, false},
             Case{1.0 / 60, 0.7, true, false}, // 30 frames are 0.5 s here
             Case{1.0 / 30, 0.7, true, true},  // and 1 s here
         }) {
        boot({}, c.dt);
        start("", std::string(R"(, "allowFirstPerson": )") + (c.allow_first_person ? "true" : "false"));
        enter_third_person();
        press_toggle();
        // press_toggle has already run one frame of the hold, so that frame is taken off here.
        run_for(c.held - c.dt);
        release_toggle();
        EXPECT_EQ(cam().tpSwitching, c.hand_over) << "dt " << c.dt << " held " << c.held;
        // A tap only starts the hand-over; third person stays active until the camera has moved
        // in.
        EXPECT_TRUE(cam().thirdPersonActive);
    }
}

TEST_F(CameraControlTest, HoldingTheToggleRotatesAndTheWheelZoomsWithinItsBounds) {
    struct Case {
        float wheel;
        bool zoomed;
        float zoom;
    };
    // Wheel -1 runs out to the far bound 10 and wheel 1 comes in to the near bound 1.45. The
    // zoomed case also ends at 1.45, but through the weapon's zoom, which is why it is told apart
    // by `rotating`.
    for (const Case& c : {
             Case{-1, false, 10.0f}, Case{1, false, 1.45f},
             Case{1, true, 1.45f}, // zoomed: no rotating, the weapon's zoom distance
         }) {
        // The wheel is turned from frame 0 on, yet the distance is still 6.5 after entering third
        // person: it has no effect until the toggle has been held long enough to rotate.
        boot({{0, std::nullopt, "axis", "Mouse Scroll Wheel", {c.wheel}}});
        start();
        enter_third_person();
        const float before = cam().zoomDistance;
        EXPECT_FLOAT_EQ(before, 6.5f);
        hold_zoom(c.zoomed);
        press_toggle();
        run_for(0.1);
        // After 0.1 s the hold could still turn out to be a tap, so rotating has not begun and the
        // wheel is still ignored. The further 0.5 s takes the hold past the tap limit.
        EXPECT_FALSE(cam().rotating);
        EXPECT_FLOAT_EQ(cam().zoomDistance, c.zoomed ? 1.45f : 6.5f);
        run_for(0.5);
        EXPECT_EQ(cam().rotating, !c.zoomed);
        EXPECT_FLOAT_EQ(cam().zoomDistance, c.zoom) << "wheel " << c.wheel << " zoomed " << c.zoomed;
        release_toggle();
        EXPECT_FALSE(cam().rotating);
        // Held for over 0.6 s, the button's release ends the rotation and is not taken as a tap.
        EXPECT_FALSE(cam().tpSwitching);
    }
}

// A designer's reversed range (minZoom above maxZoom) is clamped as ClampAngle clamps: the wheel ends at
// maxZoom going out and at minZoom coming in.
TEST_F(CameraControlTest, AReversedZoomRangeHoldsTheWheelAtOneOfItsEnds) {
    for (const float wheel : {-1.0f, 1.0f}) {
        boot({{0, std::nullopt, "axis", "Mouse Scroll Wheel", {wheel}}});
        start("", R"(, "minZoom": 8, "maxZoom": 3)");
        enter_third_person();
        press_toggle();
        run_for(0.5);
        // The wheel counts only while rotating, so without this a hold that is too short would
        // look like a wrong clamp.
        ASSERT_TRUE(cam().rotating);
        EXPECT_FLOAT_EQ(cam().zoomDistance, wheel < 0 ? 3.0f : 8.0f) << "wheel " << wheel;
        release_toggle();
    }
}

TEST_F(CameraControlTest, ThirdPersonStartsCloseAndEasesOutToItsOrbitDistance) {
    for (const bool sprint : {false, true}) {
        boot();
        start();
        motor().sprintActive = sprint;
        press_toggle();
        // The first frame already eases from the start distance. With a smoothed frame time of
        // 1/60 the share is 9/60 = 0.15, so the distance is 0.45 + 6.05 * 0.15 = 1.3575, or 0.3 +
        // 6.2 * 0.15 = 1.23 when sprinting.
        const float start_distance = sprint ? 0.3f : 0.45f;
        const float eased = 9.0f * t->world.clock().smoothed_frame_time();
        // The wanted distance jumps to 6.5 at once; only the smoothed one eases towards it.
        EXPECT_FLOAT_EQ(cam().zoomDistance, 6.5f);
        EXPECT_NEAR(cam().smoothedDistance, start_distance + (6.5f - start_distance) * eased, 1e-4f) << sprint;
        run_for(2.0);
        EXPECT_NEAR(cam().smoothedDistance, 6.5f, 1e-3f);
        // Idle, the camera orbits behind the player at that distance, lifted by the vertical offset.
        const Vec3 from_centre = camera().position() - Vec3(0, 0.3f, 0);
        EXPECT_NEAR(from_centre.z, -6.5f, 1e-2f);
        EXPECT_NEAR(from_centre.x, -0.5f, 1e-2f);
    }
}

TEST_F(CameraControlTest, AnObstacleBehindPullsTheCameraInWithinTheFrame) {
    struct Case {
        const char* tag;
        int layer;
        bool pulls;
    };
    for (const Case& c : {
             Case{"Untagged", 0, true}, Case{"Usable", 0, false}, Case{"NoHitMark", 0, false},
             Case{"Untagged", 9, false}, // not in the clip mask
         }) {
        boot();
        // The wall starts inactive so that the camera can settle at 6.5 first. Switching it on
        // then shows what a single frame does about it.
        start(std::string(R"(, { "id": "Wall", "active": false, "tag": ")") + c.tag + R"(", "layer": )" +
              std::to_string(c.layer) + R"(, "position": [0, 0, -3.25], "components": [
                  { "type": "Collider", "size": [20, 20, 0.5] } ] })");
        enter_third_person();
        EXPECT_FLOAT_EQ(cam().currentDistance, 0.0f);
        at("Wall").set_active(true);
        step();
        if (c.pulls) {
            // The wall's face is 3 from the cast's origin, the sphere's radius 0.3 before it.
            EXPECT_NEAR(cam().targetDistance, 2.7f - 6.5f - 0.5f, 0.05f) << c.tag;
            // The correction is negative and is added to the smoothed distance. A target of 2.7 -
            // 6.5 - 0.5 = -4.3 allows at most -3.8, which leaves 6.5 - 3.8 = 2.7, in front of the
            // wall's face at 3.
            EXPECT_LE(cam().currentDistance, cam().targetDistance + 0.5f + 1e-5f);
            EXPECT_LT(-camera().position().z, 3.0f) << "the camera is still behind the wall";
        } else {
            EXPECT_FLOAT_EQ(cam().targetDistance, 0.0f) << c.tag << " layer " << c.layer;
            EXPECT_FLOAT_EQ(cam().currentDistance, 0.0f);
        }
    }
}

TEST_F(CameraControlTest, WeaponZoomTakesTheNearDistanceOnceReadyAndGivesTheOldOneBack) {
    start();
    enter_third_person();
    ActiveWeapon& w = rifle();

    // Just switched to: not ready yet. Swinging: not either.
    inventory().switchTime = now();
    hold_zoom(true);
    step();
    // The zoom state and the remembered distance are taken at once, while the distance itself
    // waits for the weapon. The remembered 6.5 is what comes back when the zoom ends.
    EXPECT_TRUE(cam().zoomState);
    EXPECT_FLOAT_EQ(cam().previousZoomDist, 6.5f);
    EXPECT_FLOAT_EQ(cam().zoomDistance, 6.5f);
    w.meleeSwingDelay = 0.3f;
    // This run outlasts the ready time, so from here on the swing alone holds the zoom back.
    // Clearing it lets the next frame go to 1.45.
    run_for(0.5);
    EXPECT_FLOAT_EQ(cam().zoomDistance, 6.5f);
    w.meleeSwingDelay = 0.0f;
    step();
    EXPECT_FLOAT_EQ(cam().zoomDistance, 1.45f);

    hold_zoom(false);
    step();
    EXPECT_FALSE(cam().zoomState);
    EXPECT_FLOAT_EQ(cam().zoomDistance, 6.5f);
}

TEST_F(CameraControlTest, AScopedWeaponAimsThroughFirstPersonAndGivesThirdPersonBack) {
    start();
    enter_third_person();
    // This flag makes the weapon aim through first person. The button is pressed during the ready
    // time, so the view must first stay in third person.
    rifle().fpZoomForTp = true;
    inventory().switchTime = now();
    hold_zoom(true);
    step();
    EXPECT_TRUE(cam().thirdPersonActive) << "not before the weapon is ready";
    run_for(0.5);
    EXPECT_FALSE(cam().thirdPersonActive);
    // The scope mark records that first person was entered only for aiming; with it set, letting
    // go of the zoom returns to third person in one step.
    EXPECT_TRUE(cam().tpScopeState);
    EXPECT_FALSE(cam().tpState);
    EXPECT_FALSE(look().thirdPerson);

    hold_zoom(false);
    step();
    EXPECT_TRUE(cam().thirdPersonActive);
    EXPECT_FALSE(cam().tpScopeState);
    EXPECT_TRUE(cam().tpState);

    // A weapon without a scope never holds the mark.
    cam().tpScopeState = true;
    rifle().fpZoomForTp = false;
    step();
    EXPECT_FALSE(cam().tpScopeState);
}

TEST_F(CameraControlTest, TheHandOverEndsInFirstPersonWithTheLookTakenOver) {
    // The body is named here because the hand-over stamps its switch time on it, which is checked
    // below.
    start("", R"(, "playerBody": "@Body/PlayerBody")");
    enter_third_person();
    look().rotationX = 30.0f;
    look().rotationY = 10.0f;
    press_toggle();
    release_toggle();
    ASSERT_TRUE(cam().tpSwitching);
    float handed_over_at = -1;
    // The move in takes a number of frames, so the loop stops at the first one out of third
    // person. The bound of 120 steps, two seconds at 60 a second, keeps a hand-over that does not
    // finish from hanging the test.
    for (int i = 0; i < 120 && handed_over_at < 0; ++i) {
        step();
        if (!cam().thirdPersonActive) handed_over_at = now();
    }
    ASSERT_GT(handed_over_at, 0.0f);
    EXPECT_FALSE(cam().tpSwitching);
    EXPECT_FLOAT_EQ(get<PlayerBody>("Body").tpswitchTime, handed_over_at);
    EXPECT_FLOAT_EQ(cam().zoomDistance, 0.0f);
    EXPECT_FLOAT_EQ(cam().smoothedDistance, 0.0f);
    // First person is taken up in the frame after the hand-over, so the look, the sway and the
    // camera's place are checked one step later.
    step();
    EXPECT_FALSE(cam().tpState);
    EXPECT_FALSE(look().thirdPerson);
    EXPECT_FLOAT_EQ(look().rotationX, 30.0f);
    EXPECT_FLOAT_EQ(look().rotationY, 10.0f);
    EXPECT_TRUE(sway().enabled());
    // With yaw 30 and pitch 10 the view must point to x = 0.5 * 0.985 = 0.492 and y = 0.174, so a
    // positive rotationY looks up.
    const Vec3 view = at("Pivot").transform().forward();
    EXPECT_NEAR(view.x, std::sin(glm::radians(30.0f)) * std::cos(glm::radians(10.0f)), 1e-3f);
    EXPECT_NEAR(view.y, std::sin(glm::radians(10.0f)), 1e-3f);
    EXPECT_LT(glm::length(camera().position() - cam().camPos), 1e-5f);
}

TEST_F(CameraControlTest, TheRollSettlesAtRate32InTheLevelsFirstSecond) {
    start();
    // Both rates run in one world, so 32 must come first: the clock has passed only a frame or so
    // here, and the extra second before 4 leaves the early window. From 10 degrees, one frame
    // leaves 10 * (1 - 32/60) = 4.67 at the first rate and 9.33 at the second.
    for (const float rate : {32.0f, 4.0f}) {
        if (rate == 4.0f) run_for(1.0);
        camera().set_local_rotation(euler(0, 0, 10));
        step();
        EXPECT_FLOAT_EQ(cam().returnSpeedAmt, rate);
        EXPECT_NEAR(camera().local_euler_angles().z, 10.0f * (1.0f - rate / 60.0f), 1e-2f) << rate;
    }
}

TEST_F(CameraControlTest, TheLookRollFollowsSprintUnderwaterAndSlowMotion) {
    struct Case {
        float time_scale;
        bool sprint;
        bool underwater;
        float roll, look_roll;
    };
    start();
    // Three different values show which one is in use. Sprinting doubles the roll at either speed.
    // Under water in slow motion the result is -3 and not the -5 of slow motion alone, so water
    // takes precedence.
    sights().lookRoll = 0.01f;
    sights().btLookRoll = 0.02f;
    sights().swimLookRoll = 0.03f;
    for (const Case& c : {
             Case{1.0f, false, false, 1.0f, -1.0f},
             Case{1.0f, true, false, 2.0f, 0.0f},
             Case{0.5f, false, false, 1.0f, -5.0f},
             Case{0.5f, true, false, 2.0f, -10.0f},
             Case{0.5f, false, true, 1.0f, -3.0f},
         }) {
        t->world.set_time_scale(c.time_scale);
        motor().sprintActive = c.sprint;
        cam().viewUnderwater = c.underwater;
        step();
        EXPECT_FLOAT_EQ(cam().rollAmt, c.roll) << c.time_scale << " " << c.sprint << " " << c.underwater;
        EXPECT_FLOAT_EQ(cam().lookRollAmt, c.look_roll) << c.time_scale << " " << c.sprint << " " << c.underwater;
    }
}

TEST_F(CameraControlTest, AnAbruptMoveIsFollowedWithoutLagFor075Seconds) {
    start();
    run_for(1.0);
    // The mark opens the window at the present time. The move to 5 falls inside it and is followed
    // in one frame; the move to 20 comes just after 0.75 s and must lag.
    cam().movingTime = now();
    at("Player").transform().set_position(Vec3(5, 0, 0));
    step();
    EXPECT_NEAR(cam().tempLerpPos.x, 5.0f, 1e-3f);
    run_for(0.75);
    at("Player").transform().set_position(Vec3(20, 0, 0));
    step();
    EXPECT_LT(cam().tempLerpPos.x, 15.0f) << "past the window the follow point lags again";
}

TEST_F(CameraControlTest, ALandingDipsTheWeaponForHalfTheLandTimeAndBringsItBack) {
    for (const bool zoomed : {false, true}) {
        boot();
        start();
        run_for(1.0);
        hold_zoom(zoomed);
        motor().jumping = true;
        step(3);
        motor().jumping = false;
        const Vec3 rest = weapon().transform().local_position();
        // The landing is first seen in the next frame, hence one step is added to the present
        // time.
        float lowest = 0, lowest_at = 0, landed_at = now() + float(dt_);
        for (int i = 0; i < 30; ++i) {
            step();
            // Zooming cuts the dip from 0.3 to 0.1 of the landing value: at its lowest, -0.175,
            // the weapon drops by 0.0525 m, or by 0.0175 m when zoomed.
            EXPECT_FLOAT_EQ(sights().jumpAmt, cam().landValue * (zoomed ? 0.1f : 0.3f));
            // The weapon root carries the dip, in metres below where it rests.
            const Vec3 weapon_at = weapon().transform().local_position();
            EXPECT_NEAR(weapon_at.y - rest.y, sights().jumpAmt, 1e-6f);
            EXPECT_EQ(weapon_at.x, rest.x);
            if (cam().landValue < lowest) {
                lowest = cam().landValue;
                lowest_at = now();
            }
        }
        // The value falls by one unit a second for 0.175 s and then returns, so depth and time
        // have the same number. A frame and a half of slack covers the turn falling between two
        // steps.
        EXPECT_NEAR(lowest, -0.175f, 1.5f * float(dt_)) << zoomed;
        EXPECT_NEAR(lowest_at - landed_at, 0.175f, 1.5f * float(dt_));
        EXPECT_FLOAT_EQ(cam().landValue, 0.0f);
        EXPECT_EQ(weapon().transform().local_position(), rest) << "back at rest";
    }
}

TEST_F(CameraControlTest, AnAbruptMoveKeepsTheLandingDipOffTheWeapon) {
    start();
    run_for(1.0);
    cam().movingTime = now();
    motor().jumping = true;
    step(3);
    motor().jumping = false;
    // Nine frames after the mark the camera is still inside the 0.75 s window. The dip itself is
    // computed, as gunDown shows, but it is not passed on to the sights.
    step(6);
    EXPECT_LT(cam().gunDown, 0.0f);
    EXPECT_FLOAT_EQ(sights().jumpAmt, 0.0f);
}

TEST_F(CameraControlTest, AFrozenClockHoldsTheViewButNotTheLandingDip) {
    start();
    run_for(1.0);
    const Vec3 held = camera().position();
    t->world.set_time_scale(0.0f);
    at("Player").transform().set_position(Vec3(3, 0, 0));
    // The press is made while the clock stands still and must be ignored, just like the player's
    // move to 3.
    input().toggleCameraDown = true;
    input().toggleCameraHold = true;
    step(2);
    EXPECT_EQ(camera().position(), held);
    EXPECT_FALSE(cam().thirdPersonActive);
    // The dip still follows the player with the clock stopped.
    motor().jumping = true;
    step();
    EXPECT_FALSE(cam().landState);
    motor().jumping = false;
    step();
    EXPECT_TRUE(cam().landState);
}

TEST_F(CameraControlTest, AnythingButIdlingPutsTheThirdPersonViewOnTheAim) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so each case can set
        // its own state through the fixture it is given.
        void (*set)(CameraControlTest&);
    };
    for (const Case& c : {
             Case{"idle", [](CameraControlTest&) {}},
             Case{"strafe", [](CameraControlTest& f) { f.input().moveX = 1; }},
             Case{"walk", [](CameraControlTest& f) { f.input().moveY = -1; }},
             Case{"fire", [](CameraControlTest& f) { f.input().fireHold = true; }},
             Case{"grenade", [](CameraControlTest& f) { f.input().grenadeHold = true; }},
             Case{"melee", [](CameraControlTest& f) { f.input().meleePress = true; }},
             Case{"just released", [](CameraControlTest& f) { f.rifle().releaseTimer = f.now(); }},
             Case{"throw", [](CameraControlTest& f) { f.inventory().offhandThrowActive = true; }},
             Case{"constant looking", [](CameraControlTest& f) { f.cam().constantLooking = true; }},
             Case{"zoomed", [](CameraControlTest& f) { f.hold_zoom(true); }},
         }) {
        boot();
        start();
        enter_third_person();
        const bool idle = std::string(c.what) == "idle";
        // Each case must start from the idle orbit, or a flag left over from entering third person
        // would pass for the effect of the case.
        ASSERT_FALSE(cam().angleState);
        c.set(*this);
        step();
        EXPECT_EQ(cam().angleState, !idle) << c.what;
        EXPECT_EQ(look().tpIdleCamRotate, idle) << c.what;
        EXPECT_EQ(cam().idleRotating, idle) << c.what;
        // On the aim the pivot is placed and the camera rides on it; in the orbit the camera is placed itself.
        const Transform& placed = idle ? camera() : at("Pivot").transform();
        // Both branches aim for the same point: the follow point, then out along the view
        // direction by the smoothed distance plus the obstacle correction, then up by the vertical
        // offset. Settled with no obstacle that is 6.5 + 0 out and 0.3 up.
        const Vec3 expected = cam().camPos + cam().direction * (cam().currentDistance + cam().smoothedDistance) +
                              Vec3(0, cam().offsetAmt.y, 0);
        EXPECT_LT(glm::length(placed.position() - expected), 1e-4f) << c.what;
        EXPECT_LT(glm::length(camera().position() - expected), 1e-4f) << c.what;
    }
}

TEST_F(CameraControlTest, TheFollowPointEasesTighterWhileThePlayerIsCarried) {
    struct Case {
        bool unparented_root;
        const char* parent; // null: none
        float smooth_time;
    };
    // 0.075 is the normal smoothing and 0.01 the tight one. With an unparented root, having no
    // parent is normal and the lift is tight. Otherwise only the main object is the normal parent,
    // so both the lift and no parent at all are tight.
    for (const Case& c : {
             Case{true, nullptr, 0.075f},
             Case{true, "Lift", 0.01f},
             Case{false, "Main", 0.075f},
             Case{false, "Lift", 0.01f},
             Case{false, nullptr, 0.01f},
         }) {
        boot();
        start(R"(, { "id": "Main" }, { "id": "Lift" })");
        motor().mainObj = &at("Main");
        status().unparentedRoot = c.unparented_root;
        if (c.parent != nullptr) at("Player").transform().set_parent(&at(c.parent).transform());
        run_for(1.0);
        EXPECT_FLOAT_EQ(cam().lerpSpeedAmt, c.smooth_time) << c.unparented_root << " " << (c.parent ? c.parent : "-");
    }
}

TEST_F(CameraControlTest, TheClipsAnglesAreDroppedOnceTheCameraStateHasPlayedOut) {
    const auto content = data_dir / "content";
    std::filesystem::create_directories(content / "anims");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the world that reads it is booted.
    std::ofstream(content / "anims" / "camera.json") << R"({ "parameters": {},
        "layers": [ { "states": [ { "name": "Kick", "length": 0.5 } ] } ] })";
    boot({}, 1.0 / 60.0, content);
    std::string scene = rig();
    const std::string plain = R"({ "type": "StateMachine" })";
    // The text searched for must match the rig's JSON to the letter; if the rig is reworded, find
    // gives npos and replace throws.
    scene.replace(scene.find(plain), plain.size(), R"({ "type": "StateMachine", "controller": "anim:camera" })");
    load(scene);
    step();
    ASSERT_TRUE(get<StateMachine>("Pivot/Camera").loaded());
    cam().CameraAnglesAnim = Vec3(2, 0, 0);
    // The state lasts 0.5 s: after 0.4 s the angles must still stand, and after 0.6 s they must be
    // gone.
    run_for(0.4);
    EXPECT_EQ(cam().CameraAnglesAnim, Vec3(2, 0, 0));
    run_for(0.2);
    EXPECT_EQ(cam().CameraAnglesAnim, Vec3(0));
}

TEST_F(CameraControlTest, ARecentreOfTheWorldSnapsTheFollowPoint) {
    for (const bool shifter : {true, false}) {
        boot();
        // Loads the rig directly because start has no argument for extra player components.
        load(rig("", "", shifter ? R"(, { "type": "WorldOriginShift" })" : ""));
        step();
        run_for(1.0);
        // The shift time is set together with the jump, as the camera snaps only for a recent
        // shift; the same jump without the component must lag.
        if (shifter) get<WorldOriginShift>("Player").originShiftTime = now();
        at("Player").transform().set_position(Vec3(50, 0, 0));
        step();
        if (shifter) {
            EXPECT_NEAR(cam().tempLerpPos.x, 50.0f, 1e-3f);
        } else {
            EXPECT_LT(cam().tempLerpPos.x, 40.0f) << "without the re-centring the jump is followed with a lag";
        }
    }
}

// The sights' sway moves the weapon root in first person and leaves it at rest once it settles; in third
// person the camera steadies the sights of a player standing still.
TEST_F(CameraControlTest, TheSightsSwayMovesTheWeaponRoot) {
    start();
    run_for(1.0);
    const Vec3 rest = weapon().transform().local_position();
    sights().side = -0.5f;
    sights().raise = 0.25f;
    step();
    const Vec3 swayed = weapon().transform().local_position() - rest;
    EXPECT_FLOAT_EQ(swayed.x, -0.5f * sway().sightsSideAmt);
    EXPECT_FLOAT_EQ(swayed.y, 0.25f * sway().sightsRaiseAmt);
    // The products above would also match if a sway amount were zero or negative; these two fix
    // the direction.
    EXPECT_LT(swayed.x, 0.0f) << "to the left";
    EXPECT_GT(swayed.y, 0.0f) << "and up";
    sights().side = sights().raise = 0.0f;
    step();
    EXPECT_EQ(weapon().transform().local_position(), rest);

    enter_third_person();
    sights().side = sights().raise = 0.5f;
    step();
    EXPECT_EQ(sights().side, 0.0f);
    EXPECT_EQ(sights().raise, 0.0f);
}

// The shipped player on a floor, played by scripted input as a level plays it.
class PlayerRigCameraTest : public ViewTest {
public:
    // Unlike the other fixture's start, this takes no step, so the script's frame numbers count
    // from the test's own first step. The floor is 1 thick and centred at -0.5, which puts its top
    // at y = 0.
    void start(std::vector<InputEvent> script) {
        boot(std::move(script), 1.0 / 60.0, source_dir() / "content");
        load(R"({ "objects": [
            { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [40, 1, 40] } ] },
            { "id": "player", "prefab": "player", "position": [0, 0.92, 0] } ] })");
    }
    CameraControl& cam() const { return get<CameraControl>("player/Pivot/Camera"); }
    PlayerStatus& status() const { return get<PlayerStatus>("player"); }
    ActiveWeapon& rifle() const { return get<ActiveWeapon>("player/Pivot/Camera/Weapon/Rifle"); }
    WeaponInventory& inventory() const { return get<WeaponInventory>("player/Pivot/Camera/Weapon"); }
};

// Scoped in third person the view stays in first person through a melee swing and a grenade throw: the
// weapon is busy, but the player still aims. The rifle's ready time still holds the scope back after the
// switch.
TEST_F(PlayerRigCameraTest, ASwingOrAThrowWhileScopedKeepsTheScopeView) {
    // The toggle goes down in first person, so its quick release two frames later is not a tap.
    // Zoom is held from frame 30 to 240, and the swing and the throw both fall within that time.
    start({press(10, "ToggleCamera"),
           {12, std::nullopt, "release", "ToggleCamera", {}},
           tap(20, "SelectNext"),
           press(30, "Zoom"),
           tap(100, "Melee"),
           tap(160, "Grenade"),
           {240, std::nullopt, "release", "Zoom", {}}});
    step(40);
    ASSERT_TRUE(cam().thirdPersonActive);
    ASSERT_EQ(inventory().currentWeaponComponent, &rifle());
    EXPECT_TRUE(status().zoomed);
    const float ready_at = inventory().switchTime + rifle().readyTimeAmt;
    // Stops 0.05 s short of the ready time so that rounding cannot let the scope in during the
    // loop. The six steps after it, 0.1 s, carry the clock past that time.
    while (now() <= ready_at - 0.05f) {
        step();
        ASSERT_TRUE(cam().thirdPersonActive) << "the rifle is not up yet at " << now();
    }
    step(6);
    EXPECT_FALSE(cam().thirdPersonActive);
    EXPECT_TRUE(cam().tpScopeState);

    bool swung = false, threw = false;
    // Ends before the zoom is released at frame 240. The view is checked in each frame because a
    // switch out and back would not show at the end.
    while (t->world.frame() < 238) {
        step();
        swung = swung || rifle().meleeSwingDelay > 0.0f;
        threw = threw || inventory().offhandThrowActive;
        ASSERT_FALSE(cam().thirdPersonActive) << "frame " << t->world.frame();
        ASSERT_FALSE(cam().tpState) << "frame " << t->world.frame();
    }
    // Without these the test would also pass if the weapon had ignored the melee or grenade input.
    EXPECT_TRUE(swung);
    EXPECT_TRUE(threw);

    step(4); // the zoom lets go: back to third person
    EXPECT_TRUE(cam().thirdPersonActive);
    EXPECT_FALSE(cam().tpScopeState);
}

} // namespace
} // namespace fieldops::testing
