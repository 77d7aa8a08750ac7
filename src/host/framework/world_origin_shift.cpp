#include "host/framework/world_origin_shift.hpp"

#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"

namespace fieldops {

void WorldOriginShift::update() {
    const Vec3 p = transform().position();
    const Vec3 shift(-p.x, 0.0f, -p.z);
    if (glm::length(shift) <= threshold) return;
    // Inactive roots too: whatever appears later must appear in the same frame of reference.
    for (SceneObject* root : owner().scene().roots()) root->transform().translate(shift);
    originShiftTime = now();
}

} // namespace fieldops
