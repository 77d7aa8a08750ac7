#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

class PlayerMotor;

// The walk bob: position (x sideways, y up) and angle (x yaw, y pitch, z roll) offsets that the camera
// controller scales by the sights component's bob amounts. It sways once per two steps and dips once per
// step, its pace set by the player's speed across the ground, so a sprint bobs faster (and deeper); it fades
// out when the player stops, leaves the ground or swims, and is exactly zero at rest.
//
// The angles are what the camera controller adds to its settling view angles each frame, not angles held:
// they are small.
class ViewAnimator final : public Component {
public:
    Vec3 camPosAnim{0.0f};
    Vec3 camAngleAnim{0.0f};
    PlayerMotor* playerMotor = nullptr; // found on the rig when unset
    float stepLength = 1.1f;            // m travelled per step
    Vec2 positionBob{0.035f, 0.04f};    // m: sideways sway, up-down dip at full bob
    Vec3 angleBob{0.04f, 0.06f, 0.05f}; // yaw, pitch, roll at full bob
    float sprintBob = 1.5f;             // bob depth while sprinting
    float crouchBob = 0.6f;             // while crouched
    float proneBob = 0.4f;              // while prone
    float bobFade = 4.0f;               // bob depth gained or lost per second

    static void describe(ClassInfo<ViewAnimator>& c);

protected:
    void update() override;

private:
    float phase_ = 0.0f; // radians, half a turn per step
    float depth_ = 0.0f;
};

} // namespace fieldops
