#include "host/framework/player_status.hpp"

#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/input_state.hpp"
#include "host/framework/level_fade_control.hpp"
#include "host/framework/view_ray.hpp"
#include "host/framework/weapon_inventory.hpp"

#include <algorithm>

namespace fieldops {

void PlayerStatus::on_start() {
    fade_ = level_fade();
    looked_for_fade_ = true;
    if (fade_ != nullptr) fade_->player_started();
}

LevelFadeControl* PlayerStatus::level_fade() const {
    // A level's players share its one fade: the first of this tag in the world's tag index tells what it
    // found, so thousands of copies do not each walk every component of a level that has none.
    if (const SceneObject* first = world().find_with_tag(owner().tag()); first != nullptr && first != &owner())
        if (const auto* other = first->get_component<PlayerStatus>(); other != nullptr && other->looked_for_fade_)
            return other->fade_;
    // The overlay carrying the fade is usually inactive until its first fade.
    return owner().scene().first_component_of<LevelFadeControl>();
}

void PlayerStatus::update() {
    const InputState* input = owner().get_component<InputState>();
    WeaponInventory* inventory = weaponObj != nullptr ? weaponObj->get_component<WeaponInventory>() : nullptr;
    if (inventory != nullptr && inventory->active_and_enabled()) inventory->step_frame();
    // Whether the weapon is ready to aim is the reader's own check: a swing or a throw is no end to the aim.
    zoomed = !dead && input != nullptr && input->zoomHold && inventory != nullptr &&
             inventory->currentWeaponComponent != nullptr;
    if (!dead && input != nullptr && input->usePress && frame_time() > 0.0f) use();
}

void PlayerStatus::use() {
    const ViewLine view = player_view_line(owner(), weaponObj != nullptr ? weaponObj->transform() : transform());
    const std::optional<Hit> hit = first_hit_past(world(), view.origin, view.direction, useRange, &owner());
    if (!hit || hit->object == nullptr) return;
    // Any part of a commandable character: its body's colliders sit on the model's children.
    if (CommandTarget* npc = hit->object->get_component_in_parent<CommandTarget>();
        npc != nullptr && npc->takes_commands()) {
        npc->command();
        return;
    }
    for (const SceneObject* o = hit->object; o != nullptr; o = o->parent()) {
        if (!o->compare_tag("Usable")) continue;
        world().send_message_upwards(*hit->object, "PickUpItem", Arg{&owner()});
        return;
    }
}

void PlayerStatus::GiveKey(std::string key) {
    if (!HasKey(key)) keys.push_back(std::move(key));
}

bool PlayerStatus::HasKey(const std::string& key) const {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void PlayerStatus::ApplyDamage(float amount) {
    if (dead) return;
    hitPoints -= amount;
    if (hitPoints > 0.0f) return;
    dead = true;
    zoomed = false;
    if (fade_ != nullptr) fade_->player_died();
}

void PlayerStatus::RestartMap() {
    if (fade_ != nullptr) fade_->restart_from_menu();
}

} // namespace fieldops
