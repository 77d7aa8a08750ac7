#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

class AimDownSights;

// Moves the weapon root by the rig's sway and landing dip. Its local position is offset by its own lag
// against the look (localSide, localRaise: turning right moves the weapon left, within swayLimit), plus the
// sights' sway (side and raise, which also follow the strafe, scaled to metres here) and the landing dip
// (jumpAmt, in metres, written by the camera controller). Only its own offset is applied, so whatever else
// places the weapon root keeps working. Off in third person: the camera controller disables it, and zeroes
// the lag when it enables it again.
class WeaponSway final : public Component {
public:
    float swayAmount = 0.002f;              // m per look unit per second
    float localSide = 0.0f;                 // m, right positive
    float localRaise = 0.0f;                // m, up positive
    float swayLimit = 0.05f;                // m either way
    float swaySmooth = 8.0f;                // 1/s: how fast the offsets follow the look
    AimDownSights* aimDownSights = nullptr; // found on the rig when unset
    float sightsSideAmt = 0.03f;            // m sideways at full sights side
    float sightsRaiseAmt = 0.03f;           // m up at full sights raise

    static void describe(ClassInfo<WeaponSway>& c);

protected:
    void update() override;

private:
    Vec3 applied_{0.0f}; // the offset the weapon root carries now
};

} // namespace fieldops
