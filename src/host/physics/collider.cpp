#include "host/physics/collider.hpp"

namespace fieldops {

namespace {
// Past these a shape or a body is a typing slip, not a level: Bullet loses all precision long before.
constexpr float kMaxExtent = 1.0e4f; // m, a collider's size, radius, height or centre offset
constexpr float kMaxMass = 1.0e6f;   // kg
constexpr float kMaxSpeed = 1.0e4f;  // m/s, each component of a starting velocity
const FieldCheck kPositiveExtent{.range = ValueRange{.min = 0.0f, .max = kMaxExtent, .low = ValueRange::Low::Above}};
const FieldCheck kOffset{.range = ValueRange{.min = -kMaxExtent, .max = kMaxExtent}};
} // namespace

void Collider::describe(ClassInfo<Collider>& c) {
    c.field("shape", &Collider::shape,
            {{"box", ColliderShape::Box},
             {"sphere", ColliderShape::Sphere},
             {"capsule", ColliderShape::Capsule},
             {"mesh", ColliderShape::Mesh}})
        .field("size", &Collider::size, kPositiveExtent)
        .field("radius", &Collider::radius, kPositiveExtent)
        .field("height", &Collider::height, kPositiveExtent)
        .field("center", &Collider::center, kOffset)
        .field("trigger", &Collider::trigger);
}

void Body::describe(ClassInfo<Body>& c) {
    c.field("mass", &Body::mass, {.range = ValueRange{.min = 0.0f, .max = kMaxMass, .low = ValueRange::Low::Above}})
        .field("kinematic", &Body::kinematic)
        .field("gravity", &Body::gravity)
        .field("freezeRotation", &Body::freezeRotation)
        .field("velocity", &Body::velocity, {.range = ValueRange{.min = -kMaxSpeed, .max = kMaxSpeed}});
}

} // namespace fieldops
