/*
 * Adds the collider, body and capsule controller types to the given registry, each under the
 * string name passed here.
 */
#include "host/physics/physics_components.hpp"

#include "host/core/reflection.hpp"
#include "host/physics/capsule_controller.hpp"
#include "host/physics/collider.hpp"

namespace fieldops {

void register_physics_components(Registry& registry) {
    registry.add<Collider>("Collider");
    registry.add<Body>("Body");
    registry.add<CapsuleController>("CapsuleController");
}

} // namespace fieldops
