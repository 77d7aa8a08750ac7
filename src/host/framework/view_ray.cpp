#include "host/framework/view_ray.hpp"

#include "host/core/transform.hpp"
#include "host/framework/player_camera.hpp"
#include "host/framework/player_motor.hpp"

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

ViewLine player_view_line(SceneObject& player, const Transform& aim) {
    ViewLine line{aim.position(), aim.forward()};
    PlayerMotor* motor = player.get_component<PlayerMotor>();
    if (motor == nullptr) return line;
    const PlayerCamera* camera = motor->camera();
    if (camera != nullptr && camera->third_person_active())
        line.origin = player.transform().position() + player.transform().up() * motor->midPos;
    return line;
}

} // namespace fieldops
