#include "host/physics/collider.hpp"

namespace fieldops {

void Collider::describe(ClassInfo<Collider>& c) {
    c.field("shape", &Collider::shape,
            {{"box", ColliderShape::Box},
             {"sphere", ColliderShape::Sphere},
             {"capsule", ColliderShape::Capsule},
             {"mesh", ColliderShape::Mesh}})
        .field("size", &Collider::size)
        .field("radius", &Collider::radius)
        .field("height", &Collider::height)
        .field("center", &Collider::center)
        .field("trigger", &Collider::trigger);
}

void Body::describe(ClassInfo<Body>& c) {
    c.field("mass", &Body::mass)
        .field("kinematic", &Body::kinematic)
        .field("gravity", &Body::gravity)
        .field("freezeRotation", &Body::freezeRotation)
        .field("velocity", &Body::velocity);
}

} // namespace fieldops
