#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/physics/runtime_mover.hpp"

#include <cstdint>

namespace fieldops {

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// A collision shape following its object's transform (scale applies to the shape). A mesh shape collides with
// the triangles of its mesh and is static level geometry: on an object with a Body, or without a mesh (or with
// one that cannot be read), it collides as its box of size. A mesh trigger is the convex hull of its mesh: a
// zone is a volume, and a surface of triangles cannot tell what is inside it.
class Collider final : public Component {
public:
    ColliderShape shape = ColliderShape::Box;
    Vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f; // capsule: end to end, along the object's up
    Vec3 center{0.0f};
    bool trigger = false;
    MeshRef mesh; // the triangles of shape "mesh"

    // "shape" and "mesh" are read together: a mesh shape on an object with a Body is a scene problem.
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
