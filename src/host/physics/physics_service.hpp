#pragma once

#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace fieldops {

class Collider;
class SceneObject;

// Layer 2 is the one ray casts pass through unless asked for.
inline constexpr int k_ignore_raycast_layer = 2;
inline LayerMask default_query_mask() { return LayerMask{~(1u << k_ignore_raycast_layer)}; }

struct Hit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    SceneObject* body_object = nullptr; // the Body's object when the collider moves with one
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

struct Triangle {
    Vec3 a, b, c;
};

// An upright capsule: centre, radius and height end to end along world up.
struct Capsule {
    Vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
};

// What game code sees of physics: queries and collision filtering. Directions need not be normalised.
class PhysicsService {
public:
    static constexpr float k_unlimited = std::numeric_limits<float>::infinity();

    virtual ~PhysicsService() = default;

    virtual std::optional<Hit> raycast(Vec3 origin, Vec3 direction, float max_distance = k_unlimited,
                                       LayerMask mask = default_query_mask()) = 0;
    // Every hit along the ray, nearest first.
    virtual std::vector<Hit> raycast_all(Vec3 origin, Vec3 direction, float max_distance = k_unlimited,
                                         LayerMask mask = default_query_mask()) = 0;
    // The nearest hits along the ray, nearest first, as many as `hits` holds (the farther ones are left out);
    // returns how many it wrote. Nothing is allocated: for callers that cast every frame into a buffer they keep.
    virtual std::size_t raycast_all(Vec3 origin, Vec3 direction, float max_distance, LayerMask mask,
                                    std::span<Hit> hits) = 0;
    virtual std::optional<Hit> spherecast(Vec3 origin, float radius, Vec3 direction, float max_distance = k_unlimited,
                                          LayerMask mask = default_query_mask()) = 0;
    virtual std::optional<Hit> linecast(Vec3 from, Vec3 to, LayerMask mask = default_query_mask()) = 0;

    // Movement queries for a character: they see the solid colliders the mover may collide with (by its
    // layer and the pairs its own colliders ignore), never triggers, never the mover's own colliders or those
    // of its children. The sweep reports the first surface the capsule would run into along motion, leaving
    // out surfaces it is already leaving; the push-out is the move that takes the capsule out of whatever
    // it overlaps (zero when it is free).
    virtual std::optional<Hit> sweep_capsule(const SceneObject& mover, const Capsule& capsule, Vec3 motion) = 0;
    virtual Vec3 capsule_push_out(const SceneObject& mover, const Capsule& capsule) = 0;

    // Layers 0 to 31; every pair collides until told otherwise.
    virtual void set_layer_collision(int a, int b, bool collide) = 0;
    virtual bool layers_collide(int a, int b) const = 0;
    virtual void ignore_collision(Collider& a, Collider& b, bool ignore = true) = 0;
    virtual void set_queries_hit_triggers(bool hit) = 0;
    virtual bool queries_hit_triggers() const = 0;

    virtual Vec3 gravity() const = 0;

    // The solid, non-moving level geometry in world space (colliders not carried by a mover, not triggers), for
    // building a navigation mesh. Round shapes come as their hulls.
    virtual std::vector<Triangle> static_triangles() = 0;
};

} // namespace fieldops
