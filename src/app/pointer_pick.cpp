/*
 * Turns a window pixel into a world-space ray and clicks the object that the physics raycast
 * reports. pick_at gets the object from object_under and passes it to pointer_click, or does
 * nothing when there is none.
 */
#include "app/pointer_pick.hpp"

#include "host/core/world.hpp"
#include "host/input/pointer_click.hpp"
#include "host/physics/physics_service.hpp"
#include "host/render/camera.hpp"

#include <glm/matrix.hpp>

namespace fieldops {

namespace {

// Where a point in normalized device coordinates (x right, y up, each -1 to 1; depth -1 near, 1 far) lies in
// the world.
Vec3 unproject(const glm::mat4& clip_to_world, Vec2 ndc, float depth) {
    // Under a perspective projection w is not 1 after the inverse, so the division is what yields
    // a world position.
    const glm::vec4 p = clip_to_world * glm::vec4(ndc.x, ndc.y, depth, 1.0f);
    return Vec3(p) / p.w;
}

constexpr float k_near_depth = -1.0f;
constexpr float k_far_depth = 1.0f;

} // namespace

SceneObject* object_under(World& world, Vec2 point, ScreenSize window) {
    const Camera* camera = main_camera(world);
    PhysicsService* physics = world.service<PhysicsService>();
    if (camera == nullptr || physics == nullptr || window.width <= 0 || window.height <= 0) return nullptr;
    const auto width = static_cast<float>(window.width);
    const auto height = static_cast<float>(window.height);
    const glm::mat4 clip_to_world = glm::inverse(camera->projection_matrix(width / height) * camera->view_matrix());
    // Window y grows downward and device y upward, hence the flip: in an 800 by 600 window, pixel
    // (200, 150) becomes (-0.5, 0.5).
    const Vec2 ndc{2.0f * point.x / width - 1.0f, 1.0f - 2.0f * point.y / height};
    const Vec3 near_point = unproject(clip_to_world, ndc, k_near_depth);
    const Vec3 far_point = unproject(clip_to_world, ndc, k_far_depth);
    const Vec3 along = far_point - near_point;
    const float length = glm::length(along);
    // Written as a negation so that a NaN length is refused along with zero, before the division
    // below.
    if (!(length > 0.0f)) return nullptr;
    const std::optional<Hit> hit = physics->raycast(near_point, along / length, length);
    return hit ? hit->object : nullptr;
}

void pick_at(World& world, Vec2 point, ScreenSize window) {
    if (SceneObject* object = object_under(world, point, window)) pointer_click(world, *object);
}

} // namespace fieldops
