#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// The player's third-person body, shown while the camera is in third person.
class PlayerBody final : public Component {
public:
    float tpswitchTime = 0.0f; // game time third person last ended

    static void describe(ClassInfo<PlayerBody>& c) { c.field("tpswitchTime", &PlayerBody::tpswitchTime); }
};

} // namespace fieldops
