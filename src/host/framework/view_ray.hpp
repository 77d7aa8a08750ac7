#pragma once

#include "host/core/math.hpp"
#include "host/physics/physics_service.hpp"

#include <optional>

namespace fieldops {

class SceneObject;
class Transform;
class World;

// Where the player's shots and use action start and point: from the aim (the weapon root at the eyes) along
// it; in third person, where the camera and the aim sit far behind the player, from the player's eyes.
struct ViewLine {
    Vec3 origin;
    Vec3 direction;
};
ViewLine player_view_line(SceneObject& player, const Transform& aim);

// The nearest hit along a ray that is not on `own` or below it: the player's shots and use ray start inside
// the player's own colliders. Nothing without a physics service.
std::optional<Hit> first_hit_past(World& world, Vec3 origin, Vec3 direction, float range, const SceneObject* own);

// Whether `object` is `top` or one of its descendants.
bool is_at_or_below(const SceneObject* object, const SceneObject* top);

} // namespace fieldops
