#include "host/framework/view_ray.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

namespace fieldops {

bool is_at_or_below(const SceneObject* object, const SceneObject* top) {
    if (top == nullptr) return false;
    for (const SceneObject* o = object; o != nullptr; o = o->parent())
        if (o == top) return true;
    return false;
}

std::optional<Hit> first_hit_past(World& world, Vec3 origin, Vec3 direction, float range, const SceneObject* own) {
    PhysicsService* physics = world.service<PhysicsService>();
    if (physics == nullptr || range <= 0.0f) return std::nullopt;
    for (const Hit& hit : physics->raycast_all(origin, direction, range))
        if (!is_at_or_below(hit.object, own)) return hit;
    return std::nullopt;
}

} // namespace fieldops
