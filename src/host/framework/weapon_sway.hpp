#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// Sways the weapon root against the look: its local position is offset by (localSide, localRaise, 0), which
// lag the look (turning right moves the weapon left) within swayLimit. Only its own offset is applied, so
// whatever else places the weapon root keeps working. Off in third person: the camera controller disables
// it, and zeroes the offsets when it enables it again.
class WeaponSway final : public Component {
public:
    float swayAmount = 0.002f; // m per look unit per second
    float localSide = 0.0f;    // m, right positive
    float localRaise = 0.0f;   // m, up positive
    float swayLimit = 0.05f;   // m either way
    float swaySmooth = 8.0f;   // 1/s: how fast the offsets follow the look

    static void describe(ClassInfo<WeaponSway>& c);

protected:
    void update() override;

private:
    Vec3 applied_{0.0f}; // the offset the weapon root carries now
};

} // namespace fieldops
