/*
 * Finds an arrow's body and collider on its own object and caches them; a pointer already set is
 * kept, and a failed lookup is repeated next call.
 */
#include "host/framework/stuck_arrow.hpp"

#include "host/core/scene_object.hpp"
#include "host/physics/collider.hpp"

namespace fieldops {

void StuckArrow::on_create() {
    rigid_body();
    box_collider();
}

Body* StuckArrow::rigid_body() {
    if (myRigidbody == nullptr) myRigidbody = owner().get_component<Body>();
    return myRigidbody;
}

Collider* StuckArrow::box_collider() {
    if (myBoxCollider == nullptr) myBoxCollider = owner().get_component<Collider>();
    return myBoxCollider;
}

} // namespace fieldops
