#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// The view's bob and roll amounts, and the weapon's sway offsets (side, raise) and landing dip (jumpAmt).
// side and raise lag the look and the strafe (turning right swings the weapon left, looking up drops it),
// each within -1..1 and eased; the camera controller rolls the view by side and writes jumpAmt. The weapon
// root's WeaponSway moves the weapon by all three.
class AimDownSights final : public Component {
public:
    Vec2 camPositionBobAmt{1.0f, 1.0f};
    Vec3 camAngleBobAmt{1.0f, 1.0f, 1.0f};
    float sprintStrafeRoll = 2.0f;
    float walkStrafeRoll = 1.0f;
    float lookRoll = 0.01f;
    float btLookRoll = 0.01f; // look roll in slow motion
    float swimLookRoll = 0.01f;
    float rollReturnSpeed = 4.0f;
    float rollReturnSpeedSwim = 2.0f;
    float side = 0.0f;          // the weapon's sideways sway offset
    float raise = 0.0f;         // the weapon's vertical sway offset
    float jumpAmt = 0.0f;       // m: the weapon's vertical landing offset
    float sideLookAmt = 0.02f;  // side per look unit per second of yaw
    float sideStrafeAmt = 0.5f; // side at full strafe
    float raiseLookAmt = 0.02f; // raise per look unit per second of pitch
    float swaySpeed = 6.0f;     // 1/s: how fast side and raise follow

    static void describe(ClassInfo<AimDownSights>& c);

    // The sights of the player that a rig component (on the player, the look pivot, the weapon root) belongs
    // to: the nearest one up its parents, else the one on the object tagged "Player". Null for none.
    static AimDownSights* of_rig(const SceneObject& from);

protected:
    void update() override;
};

} // namespace fieldops
