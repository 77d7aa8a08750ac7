/*
 * Implements the life of a pick-up from set-up to removal. At start it caches its transform and
 * the player's status and turns off collision with the player's capsule. Each PickUpItem applies
 * its own effect first, a key given or two events fired, and then calls finish_pick_up, which
 * plays the sound, releases attached decals and arrows and destroys the object.
 */
#include "interaction/pickups.hpp"

#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/framework/fading_decal.hpp"
#include "host/framework/one_shot_audio.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/player_status.hpp"
#include "host/framework/stuck_arrow.hpp"
#include "host/physics/collider.hpp"
#include "host/physics/physics_service.hpp"
#include "interaction/player_lookup.hpp"

#include <vector>

namespace fieldops {

namespace {

// Every T on `object` and below it, inactive ones included.
template <class T> void collect_below(const SceneObject& object, std::vector<T*>& out) {
    // Appends in depth-first order, an object's own components before those of its children, and
    // leaves earlier entries of `out` in place.
    for (T* c : object.get_components<T>()) out.push_back(c);
    for (const Transform* child : object.transform().children()) collect_below(child->object(), out);
}

} // namespace

void Pickup::on_start() {
    // Set before the early return below, because finish_pick_up needs the position even in a level
    // where no player status was found.
    myTransform = &transform();
    playerStatus = main_player_status(world());
    if (playerStatus == nullptr) return;
    // The player walks through a pick-up.
    const PlayerMotor* motor = playerStatus->owner().get_component<PlayerMotor>();
    Collider* own = owner().get_component<Collider>();
    PhysicsService* physics = world().service<PhysicsService>();
    if (motor != nullptr && motor->capsule != nullptr && own != nullptr && physics != nullptr)
        physics->ignore_collision(*own, *motor->capsule);
}

void Pickup::finish_pick_up() {
    const Vec3 at = need(myTransform).position();
    // A voice of its own, so the sound outlives the pick-up; a level without a one-shot player still hears it.
    if (OneShotAudio* one_shots = owner().scene().first_component_of<OneShotAudio>())
        one_shots->PlayOneShotAt(pickupSound, at, k_sound_volume, k_sound_blend, k_sound_pitch, k_sound_min_distance,
                                 k_sound_max_distance);
    else play_clip_at(world(), pickupSound, at, k_sound_volume);
    // Must come before the destroy: decals and arrows still parented here would be removed along
    // with the object.
    FreePooledObjects();
    world().destroy(&owner());
}

void Pickup::FreePooledObjects() {
    // Gathered into a list before anything is released, since returning or unparenting an object
    // may change the child lists that collect_below walks.
    std::vector<FadingDecal*> decals;
    collect_below(owner(), decals);
    for (FadingDecal* decal : decals) decal->return_to_pool();

    std::vector<StuckArrow*> arrows;
    collect_below(owner(), arrows);
    for (StuckArrow* arrow : arrows) {
        // Unparented first, so that destroying the pick-up leaves the arrow in the scene; then its
        // body is handed back to physics and its box made solid again.
        arrow->transform().set_parent(nullptr);
        if (Body* body = arrow->rigid_body()) body->kinematic = false;
        if (Collider* box = arrow->box_collider()) box->trigger = false;
        arrow->owner().set_tag("Usable");
        arrow->falling = true;
    }
}

// Relies on the status found in on_start, so a key needs a player reachable through the main
// camera. The `user` argument plays no part.
void KeyPickup::PickUpItem(SceneObject* /*user*/) {
    need(playerStatus).GiveKey(itemName);
    finish_pick_up();
}

void KeyPickup::describe(ClassInfo<KeyPickup>& c) {
    c.read_only("myTransform", &KeyPickup::myTransform)
        .read_only("playerStatus", &KeyPickup::playerStatus)
        .field("removeOnUse", &KeyPickup::removeOnUse)
        .field("pickupSound", &KeyPickup::pickupSound)
        .field("itemName", &KeyPickup::itemName)
        .op("PickUpItem", &KeyPickup::PickUpItem)
        .op("FreePooledObjects", &KeyPickup::FreePooledObjects);
}

void SimplePickup::PickUpItem(SceneObject* /*user*/) {
    // Both events fire while the object still exists, the first list ahead of the second. No
    // player status is needed here.
    onDie_1.fire();
    onDie_2.fire();
    finish_pick_up();
}

void SimplePickup::describe(ClassInfo<SimplePickup>& c) {
    c.read_only("myTransform", &SimplePickup::myTransform)
        .read_only("playerStatus", &SimplePickup::playerStatus)
        .field("onDie_1", &SimplePickup::onDie_1)
        .field("onDie_2", &SimplePickup::onDie_2)
        .field("removeOnUse", &SimplePickup::removeOnUse)
        .field("pickupSound", &SimplePickup::pickupSound)
        .op("PickUpItem", &SimplePickup::PickUpItem)
        .op("FreePooledObjects", &SimplePickup::FreePooledObjects);
}

} // namespace fieldops
