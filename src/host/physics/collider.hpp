#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/physics/runtime_mover.hpp"

#include <cstdint>

namespace fieldops {

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// A collision shape following its object's transform (scale applies to the shape). A mesh has no geometry
// source yet and collides as its box.
class Collider final : public Component {
public:
    ColliderShape shape = ColliderShape::Box;
    Vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f; // capsule: end to end, along the object's up
    Vec3 center{0.0f};
    bool trigger = false;

    static void describe(ClassInfo<Collider>& c);

private:
    friend class BulletPhysics;
    std::uint64_t physics_id_ = 0; // creation order, for a stable trigger order; 0 until first seen
};

// Makes the collider on the same object a rigid body. A dynamic body writes its pose back to the transform
// after every step; a kinematic one follows the transform. Either kind carries its colliders into triggers.
class Body final : public Component, public RuntimeMover {
public:
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    bool freezeRotation = false;
    Vec3 velocity{0.0f};

    static void describe(ClassInfo<Body>& c);
};

} // namespace fieldops
