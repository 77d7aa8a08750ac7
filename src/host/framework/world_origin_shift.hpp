#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// Re-centres the world on the player when the player strays far from the origin, keeping float precision:
// every root object of the scene moves by minus the player's horizontal position, so the player ends up
// over the origin at the same height and everything keeps its place relative to it. On the player object.
class WorldOriginShift final : public Component {
public:
    float threshold = 1000.0f;      // m from the origin, horizontally, that triggers a shift
    float originShiftTime = -10.0f; // game time of the last shift

    static void describe(ClassInfo<WorldOriginShift>& c) {
        c.field("threshold", &WorldOriginShift::threshold).field("originShiftTime", &WorldOriginShift::originShiftTime);
    }

protected:
    void update() override;
};

} // namespace fieldops
