/*
 * Checks the wiring between a player's body, motor and look controller and the camera control, by
 * loading small JSON scenes, stepping frames and reading the public fields afterwards. The body
 * links itself to a camera and shows or hides its model by the view mode; the motor reports jumps
 * in position and water to the same camera. Changes made by a test take effect only when a frame
 * runs, so a step stands between each write and its check.
 */
#include "view_test_world.hpp"

#include "host/framework/look_controller.hpp"
#include "host/framework/player_body.hpp"
#include "host/framework/player_motor.hpp"
#include "view/camera_control.hpp"

namespace fieldops::testing {
namespace {

// The camera's controller is switched off: only the framework's reads and writes through it run.
const char* const k_scene = R"({ "objects": [
    { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [40, 1, 40] } ] },
    { "id": "Player", "tag": "Player", "position": [0, 1, 0], "components": [
        { "type": "CapsuleController", "radius": 0.4, "height": 1.8 },
        { "type": "PlayerMotor", "waterLevel": -5 } ] },
    { "id": "Camera", "components": [ { "type": "CameraControl", "enabled": false } ] },
    { "id": "Body", "components": [ { "type": "PlayerBody", "bodyModel": "@Model", "constantLooking": true } ] },
    { "id": "Model" } ] })";

class PlayerCameraTest : public ViewTest {
protected:
    // Looks the component up afresh on each call and dereferences it unchecked, so a scene with a
    // "Camera" object carrying a CameraControl must be loaded first.
    CameraControl& camera() { return *at("Camera").get_component<CameraControl>(); }
};

TEST_F(PlayerCameraTest, TheBodyFindsTheCameraAndFollowsItsViewMode) {
    load(k_scene);
    step(2);
    EXPECT_EQ(camera().playerBodyObj, &at("Body"));
    EXPECT_EQ(camera().playerBody, at("Body").get_component<PlayerBody>());
    // The scene sets this flag on the body only, so the camera has to get it from there.
    EXPECT_TRUE(camera().constantLooking);
    EXPECT_FALSE(at("Model").active_self()) << "first person hides the body";
    camera().thirdPersonActive = true;
    step();
    EXPECT_TRUE(at("Model").active_self());
    camera().thirdPersonActive = false;
    step();
    EXPECT_FALSE(at("Model").active_self());
}

TEST_F(PlayerCameraTest, ACameraAddedLaterIsFoundOnceItComes) {
    load(R"({ "objects": [
        { "id": "Body", "components": [ { "type": "PlayerBody", "bodyModel": "@Model" } ] },
        { "id": "Model" } ] })");
    step(3); // no camera: the body searches once, then waits for the scene to change
    SceneObject& camera = t->world.create_object("Camera");
    CameraControl& control = t->world.add_component<CameraControl>(camera);
    control.set_enabled(false);
    control.thirdPersonActive = true;
    // A single frame must be enough both to find the new camera and to apply its view mode.
    step();
    EXPECT_TRUE(at("Model").active_self());
}

TEST_F(PlayerCameraTest, TheControllerOnTheMainCameraComesBeforeTheScenesFirst) {
    load(R"({ "objects": [
        { "id": "Spectator", "components": [ { "type": "CameraControl", "enabled": false } ] },
        { "id": "Eyes", "components": [ { "type": "Camera", "main": true },
                                        { "type": "CameraControl", "enabled": false } ] },
        { "id": "Body", "components": [ { "type": "PlayerBody", "bodyModel": "@Model" } ] },
        { "id": "Model" } ] })");
    step(2);
    EXPECT_EQ(at("Eyes").get_component<CameraControl>()->playerBodyObj, &at("Body"));
    // Spectator is listed first, so a plain search in scene order would have linked it instead of
    // Eyes.
    EXPECT_EQ(at("Spectator").get_component<CameraControl>()->playerBodyObj, nullptr);
}

TEST_F(PlayerCameraTest, TheMotorTellsTheCameraOfTeleportsAndWater) {
    load(k_scene);
    step(10);
    EXPECT_EQ(camera().movingTime, 0.0f) << "walking and standing are no abrupt moves";
    EXPECT_FALSE(camera().viewUnderwater);

    // Ten units within one 1/60 s frame, yet still above the floor, which reaches 20 units from
    // the origin.
    at("Player").transform().set_position({10, 1, 0});
    step();
    // movingTime holds the clock time of the abrupt move, not a duration.
    EXPECT_FLOAT_EQ(camera().movingTime, now());

    // Raises the surface from -5 to above the player, who stays near y = 1.
    at("Player").get_component<PlayerMotor>()->waterLevel = 5.0f;
    step();
    EXPECT_TRUE(camera().viewUnderwater);
}

TEST_F(PlayerCameraTest, InThirdPersonTheLookPitchStopsWhereTheCameraDoes) {
    for (const bool third : {false, true}) {
        SCOPED_TRACE(third ? "third person" : "first person");
        // load() boots only when no world exists, so each pass boots its own to get the scripted
        // stick.
        boot({{0, std::nullopt, "look", "", {0.0f, 1.0f}}}); // the stick held fully down
        load(R"({ "objects": [
            { "id": "Pivot", "components": [ { "type": "LookController", "thirdPerson": )" +
             std::string(third ? "true" : "false") + R"( } ] },
            { "id": "Camera", "components": [ { "type": "CameraControl", "enabled": false, "verticalMin": -25 } ] } ] })");
        // Two seconds at 60 frames per second, long enough for the pitch to run into its limit.
        step(120);
        // In third person the limit is the camera's verticalMin, read although that component is
        // disabled; first person ignores it and goes on to -85.
        EXPECT_FLOAT_EQ(at("Pivot").get_component<LookController>()->rotationY, third ? -25.0f : -85.0f);
    }
}

} // namespace
} // namespace fieldops::testing
