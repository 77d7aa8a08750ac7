/*
 * Adds the four camera components to the registry, each under the type name by which a level's
 * text names it.
 */
#include "view/view_components.hpp"

#include "host/core/reflection.hpp"
#include "view/aux_cameras.hpp"
#include "view/camera_control.hpp"

namespace fieldops {

void register_view_components(Registry& registry) {
    registry.add<CameraControl>("CameraControl");
    registry.add<LookCamera>("LookCamera");
    registry.add<CameraFollow>("CameraFollow");
    registry.add<CameraShake>("CameraShake");
}

} // namespace fieldops
