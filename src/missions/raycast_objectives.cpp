/*
 * Finds what a view ray falls on and lets items be taken with "Use". ObjectiveScript and
 * FuseRaycast sit on the viewer, cast the ray through target each frame and remove the tagged item
 * themselves. MissionRaycast sits on the item instead and acts when ObjectGone is called. Both
 * ways play a clip, destroy the item and then fire onDie.
 */
#include "missions/raycast_objectives.hpp"

#include "host/audio/audio_service.hpp"
#include "host/core/reflection.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"
#include "host/physics/physics_service.hpp"
#include "missions/missions_components.hpp"

namespace fieldops {

namespace objective_ray {

SceneObject* target(const Component& viewer, float reach) {
    PhysicsService* physics = viewer.world().service<PhysicsService>();
    if (physics == nullptr) return nullptr;
    const Transform& view = viewer.transform();
    // The nearest collider decides, so a wall in front of an item hides it from the viewer.
    const auto hit = physics->raycast(view.position(), view.forward(), reach);
    if (!hit) return nullptr;
    return hit->body_object != nullptr ? hit->body_object : hit->object;
}

} // namespace objective_ray

void MissionRaycast::ObjectGone() {
    if (!owner().compare_tag("Objective") || !button_held(world(), "Use")) return;
    play_clip_at(world(), objSound, transform().position(), 1.0f);
    world().destroy(&owner());
    onDie.fire();
}

void MissionRaycast::describe(ClassInfo<MissionRaycast>& c) {
    c.field("onDie", &MissionRaycast::onDie)
        .field("objSound", &MissionRaycast::objSound)
        .op("ObjectGone", &MissionRaycast::ObjectGone);
}

void register_raycast_objectives(Registry& registry) {
    registry.add<ObjectiveScript>(ObjectiveScript::names.type);
    registry.add<FuseRaycast>(FuseRaycast::names.type);
    registry.add<MissionRaycast>("MissionRaycast");
}

} // namespace fieldops
