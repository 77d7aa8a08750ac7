/*
 * Builds the line that the player's shots and use action follow, and finds what a ray strikes
 * first. first_hit_past leans on is_at_or_below to pass over everything in the player's own
 * hierarchy.
 */
#include "host/framework/view_ray.hpp"

#include "host/core/transform.hpp"
#include "host/framework/player_camera.hpp"
#include "host/framework/player_motor.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

#include <array>
#include <cstddef>

namespace fieldops {
namespace {
constexpr std::size_t k_hits_looked_at = 16;
} // namespace

bool is_at_or_below(const SceneObject* object, const SceneObject* top) {
    if (top == nullptr) return false;
    for (const SceneObject* o = object; o != nullptr; o = o->parent())
        if (o == top) return true;
    return false;
}

std::optional<Hit> first_hit_past(World& world, Vec3 origin, Vec3 direction, float range, const SceneObject* own) {
    PhysicsService* physics = world.service<PhysicsService>();
    if (physics == nullptr || range <= 0.0f) return std::nullopt;
    // The shooter's own colliders come first along the ray; a few past them is all that is ever looked at.
    std::array<Hit, k_hits_looked_at> hits;
    const std::size_t n = physics->raycast_all(origin, direction, range, default_query_mask(), hits);
    // Returning the first foreign hit as the nearest relies on raycast_all filling the array in
    // order of distance. With a null own nothing is skipped, and a hit without an object is
    // returned too, so callers check hit->object.
    for (std::size_t i = 0; i < n; ++i)
        if (!is_at_or_below(hits[i].object, own)) return hits[i];
    return std::nullopt;
}

ViewLine player_view_line(SceneObject& player, const Transform& aim) {
    ViewLine line{aim.position(), aim.forward()};
    PlayerMotor* motor = player.get_component<PlayerMotor>();
    if (motor == nullptr) return line;
    const PlayerCamera* camera = motor->camera();
    // Only the origin moves, by midPos along the player's up axis; the direction stays the aim's.
    if (camera != nullptr && camera->third_person_active())
        line.origin = player.transform().position() + player.transform().up() * motor->midPos;
    return line;
}

} // namespace fieldops
