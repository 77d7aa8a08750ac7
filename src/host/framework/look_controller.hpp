#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/framework/player_camera.hpp"

namespace fieldops {

class InputState;
class PlayerMotor;
class SceneObject;

// Turns the look pivot (the camera's parent) from the look input in first person: yaw rotationX and pitch
// rotationY in degrees, with recoil added on top, and turns the player object's yaw with it. The camera
// controller reads and rewrites these fields when it hands the view between first and third person; the
// pivot's rotation is rebuilt from them every frame, so a rewrite takes hold at once.
//
// In third person the look input still turns rotationX and rotationY, which the camera controller orbits
// by, but the pivot is the camera controller's; the player keeps facing rotationX unless the camera orbits
// on its own (tpIdleCamRotate).
class LookController final : public Component {
public:
    float sensitivity = 4.0f;                   // degrees per unit of look input
    float minimumY = -85.0f;                    // lowest pitch, degrees
    float maximumY = 85.0f;                     // highest pitch, degrees
    float rotationX = 0.0f;                     // yaw, degrees
    float rotationY = 0.0f;                     // pitch, degrees (up positive)
    float recoilX = 0.0f;                       // yaw kick, degrees
    float recoilY = 0.0f;                       // pitch kick, degrees
    float horizontalDelta = 0.0f;               // yaw turned by the look input this frame, degrees
    Quat xLookRotation{1.0f, 0.0f, 0.0f, 0.0f}; // the yaw part of the view
    Quat yLookRotation{1.0f, 0.0f, 0.0f, 0.0f}; // the pitch part of the view
    Quat baseRotation{1.0f, 0.0f, 0.0f, 0.0f};  // the view's frame: view = base * yaw * pitch
    float playerMovedTime = 0.0f;               // game time the view was last moved by the camera controller
    bool thirdPerson = false;
    bool tpIdleCamRotate = false;     // the third-person camera orbits on its own
    SceneObject* playerObj = nullptr; // whose yaw follows the view; found up the parents or by tag when unset
    SceneObject* cameraObj =
        nullptr;                 // the player camera, whose third-person pitch limits apply; the scene's when unset
    float recoilRecovery = 8.0f; // 1/s: how fast a recoil kick settles back

    static void describe(ClassInfo<LookController>& c);

protected:
    void on_start() override;
    void on_activate() override;
    void on_deactivate() override;
    void update() override;

private:
    // Through playerObj, which the runtime clears when the player goes: never a dangling pointer.
    PlayerMotor* motor() const;
    InputState* input() const;
    PlayerCameraSearch camera_search_;
};

} // namespace fieldops
