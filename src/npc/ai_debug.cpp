// What the NPC senses, drawn as debug shapes.
#include "host/core/world.hpp"
#include "host/nav/nav_agent.hpp"
#include "host/render/debug_shapes.hpp"
#include "npc/ai.hpp"

#include <glm/gtc/quaternion.hpp>

namespace fieldops {

using namespace ai_tuning;

namespace {
constexpr Color k_yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr Color k_red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color k_green{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color k_blue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr float k_left_turn = -90.0f; // degrees about the vertical from the facing
} // namespace

// Needs both drawDebugGizmos and a shape service, and draws nothing otherwise.
void AI::on_debug_draw() {
    if (!drawDebugGizmos) return;
    DebugShapes* shapes = world().service<DebugShapes>();
    if (shapes == nullptr) return;

    const Transform& me = transform();
    const Vec3 here = me.position();
    const Vec3 up = me.up();
    const Vec3 eye = here + up * eyeHeight;

    shapes->sphere(here, k_debug_sphere_radius, k_yellow);
    shapes->sphere(here + Vec3(0.0f, eyeHeight, 0.0f), k_debug_sphere_radius, k_red);

    PhysicsService* physics = world().service<PhysicsService>();
    // Any hit between the eye and the last known target point turns the line and its end sphere
    // red. Without a physics service the view counts as clear and is drawn green.
    const bool in_the_way = physics != nullptr && physics->linecast(eye, lastVisibleTargetPosition).has_value();
    const Color sight = in_the_way ? k_red : k_green;
    shapes->line(eye, lastVisibleTargetPosition, sight);
    shapes->sphere(lastVisibleTargetPosition, k_debug_sphere_radius, sight);

    // Raised along the NPC's own up direction, unlike aim_point_of, which uses the target's.
    if (target != nullptr) shapes->line(eye, target->position() + up * targetEyeHeight, k_yellow);

    shapes->sphere(here + me.forward() * k_debug_facing_distance + up * eyeHeight, k_debug_sphere_radius, k_green);

    // Stores the result in the shared field, so drawing also refreshes the agent the movement code
    // uses.
    agent = owner().get_component<NavAgent>();
    // From a facing along +z this gives -x. With a radius of 0.5 the two blue spheres sit 1 apart
    // and show the agent's width at eye height.
    const Vec3 left = glm::angleAxis(glm::radians(k_left_turn), k_up) * me.forward();
    const float r = need(agent).radius();
    shapes->sphere(eye + left * r, k_debug_sphere_radius, k_blue);
    shapes->sphere(eye - left * r, k_debug_sphere_radius, k_blue);
}

} // namespace fieldops
