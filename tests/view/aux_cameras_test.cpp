/*
 * Checks small camera behaviours by stepping a world frame by frame: a mouse-look camera, a camera
 * that follows a target over the ground, and a shake. Each test loads a few objects from inline
 * JSON, steps, and compares transforms. Scripted input is tied to frame numbers, so the number of
 * steps taken before a check decides which events the camera has seen.
 */
#include "view_test_world.hpp"

#include "host/core/transform.hpp"
#include "host/physics/collider.hpp"
#include "view/aux_cameras.hpp"

#include <set>

namespace fieldops::testing {
namespace {

// Placed by frame, with the second member left empty; `values` carries axis amounts and stays
// empty for a press or release.
InputEvent input(long long frame, std::string action, std::string name, std::vector<float> values = {}) {
    return {frame, std::nullopt, std::move(action), std::move(name), std::move(values)};
}

using AuxCamerasTest = ViewTest;

TEST_F(AuxCamerasTest, TheLookCameraTurnsOnlyWithTheRightButtonAndStopsPitchingAtItsLimit) {
    // Frames 0-1 the mouse moves with no button; from frame 2 the right button is held.
    boot({input(0, "axis", "Mouse X", {1}), input(0, "axis", "Mouse Y", {10}), input(2, "press", "Mouse1")});
    load(R"({ "objects": [ { "id": "Cam", "components": [ { "type": "Body", "gravity": false },
        { "type": "LookCamera" } ] } ] })");
    step(2);
    EXPECT_TRUE(get<Body>("Cam").freezeRotation);
    EXPECT_EQ(at("Cam").transform().local_rotation(), Quat(1, 0, 0, 0));

    // A held frame turns 5 degrees per mouse unit: X 1 gives yaw 5, and Y 10 gives pitch -50, read
    // back as 310. After four such frames yaw is 20, while pitch would be -200 and stops at -89.5.
    step();
    Vec3 angles = at("Cam").transform().local_euler_angles();
    EXPECT_NEAR(angles.x, 360.0f - 50.0f, 1e-3f) << "pitch is the mouse going up, the view looking up";
    EXPECT_NEAR(angles.y, 5.0f, 1e-3f);
    step(3);
    angles = at("Cam").transform().local_euler_angles();
    EXPECT_NEAR(angles.x, 360.0f - 89.5f, 1e-3f);
    EXPECT_NEAR(angles.y, 20.0f, 1e-3f);
    // A roll just below zero reads back near 360, so the difference is compared instead.
    EXPECT_NEAR(delta_angle(0.0f, angles.z), 0.0f, 1e-3f);
}

TEST_F(AuxCamerasTest, HoldingUKeepsTheLookCameraAtTheOverviewHeight) {
    boot({input(1, "press", "U"), input(4, "release", "U")});
    load(R"({ "objects": [ { "id": "Rig", "position": [5, 5, 5], "children": [
        { "id": "Cam", "position": [1, 2, 3], "components": [ { "type": "LookCamera" } ] } ] } ] })");
    step();
    EXPECT_EQ(at("Rig/Cam").transform().local_position(), Vec3(1, 2, 3));
    step();
    EXPECT_EQ(at("Rig/Cam").transform().local_position(), Vec3(0, 3500, 0));
    // U is still held in this frame, so the height must be written again, not just on the press.
    at("Rig/Cam").transform().set_local_position(Vec3(7, 7, 7));
    step();
    EXPECT_EQ(at("Rig/Cam").transform().local_position(), Vec3(0, 3500, 0));
    step(3);
    EXPECT_EQ(at("Rig/Cam").transform().local_position(), Vec3(0, 3500, 0)) << "released, it stays";
}

TEST_F(AuxCamerasTest, TheFollowerTracksTheTargetAcrossTheGroundButKeepsItsHeight) {
    load(R"({ "objects": [ { "id": "Target", "position": [1, 0, 2] },
        { "id": "Follower", "position": [0, 30, 0], "components": [ { "type": "CameraFollow", "Target": "@Target" } ] } ] })");
    step();
    EXPECT_EQ(at("Follower").transform().position(), Vec3(1, 30, 2));
    at("Target").transform().set_position(Vec3(-4, 12, 9));
    step();
    EXPECT_EQ(at("Follower").transform().position(), Vec3(-4, 30, 9));
}

TEST_F(AuxCamerasTest, TheShakeJittersAroundTheRestPositionTakenWhenSwitchedOn) {
    load(R"({ "objects": [ { "id": "Holder", "components": [
        { "type": "CameraShake", "camTransform": "@Cam", "shakeAmount": 0.25 } ] },
        { "id": "Cam", "position": [1, 2, 3] },
        { "id": "Self", "position": [4, 0, 0], "components": [ { "type": "CameraShake" } ] } ] })");
    // Holder shakes Cam through camTransform; Self names no transform and shakes its own object,
    // within 0.7 when no amount is given.
    Transform& cam = at("Cam").transform();
    std::set<float> offsets;
    for (int i = 0; i < 20; ++i) {
        step();
        const Vec3 offset = cam.local_position() - Vec3(1, 2, 3);
        EXPECT_LE(glm::length(offset), 0.25f + 1e-5f);
        offsets.insert(offset.x);
    }
    EXPECT_EQ(offsets.size(), 20u) << "each frame jitters afresh";
    EXPECT_LE(glm::length(at("Self").transform().local_position() - Vec3(4, 0, 0)), 0.7f + 1e-5f);

    CameraShake& shake = get<CameraShake>("Holder");
    shake.set_enabled(false);
    const Vec3 left_at = cam.local_position();
    step(3);
    EXPECT_EQ(cam.local_position(), left_at);
    // Switching on takes a new rest position, so the jitter now centres on 10 and not on the old
    // 1.
    cam.set_local_position(Vec3(10, 0, 0));
    shake.set_enabled(true);
    step();
    EXPECT_LE(glm::length(cam.local_position() - Vec3(10, 0, 0)), 0.25f + 1e-5f);
}

} // namespace
} // namespace fieldops::testing
