#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// Sways the weapon root against the look and the walk; off in third person.
class WeaponSway final : public Component {
public:
    float swayAmount = 0.02f;
    float localSide = 0.0f;
    float localRaise = 0.0f;

    static void describe(ClassInfo<WeaponSway>& c) {
        c.field("swayAmount", &WeaponSway::swayAmount)
            .field("localSide", &WeaponSway::localSide)
            .field("localRaise", &WeaponSway::localRaise);
    }
};

} // namespace fieldops
