#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// The view's bob and roll amounts, and the weapon's sway offsets (side, raise) and landing dip (jumpAmt).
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
    float side = 0.0f;    // the weapon's sideways sway offset
    float raise = 0.0f;   // the weapon's vertical sway offset
    float jumpAmt = 0.0f; // the weapon's vertical landing offset

    static void describe(ClassInfo<AimDownSights>& c) {
        c.field("camPositionBobAmt", &AimDownSights::camPositionBobAmt)
            .field("camAngleBobAmt", &AimDownSights::camAngleBobAmt)
            .field("sprintStrafeRoll", &AimDownSights::sprintStrafeRoll)
            .field("walkStrafeRoll", &AimDownSights::walkStrafeRoll)
            .field("lookRoll", &AimDownSights::lookRoll)
            .field("btLookRoll", &AimDownSights::btLookRoll)
            .field("swimLookRoll", &AimDownSights::swimLookRoll)
            .field("rollReturnSpeed", &AimDownSights::rollReturnSpeed)
            .field("rollReturnSpeedSwim", &AimDownSights::rollReturnSpeedSwim)
            .field("side", &AimDownSights::side)
            .field("raise", &AimDownSights::raise)
            .field("jumpAmt", &AimDownSights::jumpAmt);
    }
};

} // namespace fieldops
