#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// The walk bob: position (x sideways, y up) and angle (x yaw, y pitch, z roll) offsets that the camera
// controller scales by the sights component's bob amounts.
class ViewAnimator final : public Component {
public:
    Vec3 camPosAnim{0.0f};
    Vec3 camAngleAnim{0.0f};

    static void describe(ClassInfo<ViewAnimator>& c) {
        c.field("camPosAnim", &ViewAnimator::camPosAnim).field("camAngleAnim", &ViewAnimator::camAngleAnim);
    }
};

} // namespace fieldops
