/*
 * Keeps the weapon in the hands active and runs its timing and attacks. step_frame ends a finished
 * throw, runs down the swing, reads the input, switches weapon and then starts at most one attack,
 * provided weapon_ready agrees. Shots and swings both end in hit_along_view, which follows the
 * player's view line.
 */
#include "host/framework/weapon_inventory.hpp"

#include "host/audio/audio_service.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/character_health.hpp"
#include "host/framework/input_state.hpp"
#include "host/framework/player_status.hpp"
#include "host/framework/view_ray.hpp"

#include <algorithm>

namespace fieldops {

void WeaponInventory::on_start() {
    player_ = owner().get_component_in_parent<PlayerStatus>();
    if (weapons.empty())
        Scene::for_each_below(owner(), [this](SceneObject& o) {
            for (ActiveWeapon* w : o.get_components<ActiveWeapon>()) weapons.push_back(w);
        });
    if (currentWeaponComponent == nullptr && !weapons.empty()) currentWeaponComponent = weapons.front();
    // Runs for a preset current weapon too, so the objects' active states match it whatever the
    // scene saved.
    for (ActiveWeapon* w : weapons) set_active(&w->owner(), w == currentWeaponComponent);
    switchTime = now(); // drawn as the level starts
}

bool WeaponInventory::weapon_ready() const {
    const ActiveWeapon* w = currentWeaponComponent;
    // A weapon switched to at time 10 with readyTimeAmt 0.4 becomes ready at 10.4.
    return w != nullptr && !offhandThrowActive && w->meleeSwingDelay <= 0.0f && now() >= switchTime + w->readyTimeAmt;
}

void WeaponInventory::SelectWeapon(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= weapons.size()) return;
    put_in_hands(weapons[static_cast<std::size_t>(index)]);
}

void WeaponInventory::SelectNextWeapon() {
    if (weapons.empty()) return;
    const auto at = std::find(weapons.begin(), weapons.end(), currentWeaponComponent);
    // Wraps round: with three weapons, index 2 gives (2 + 1) % 3 = 0. A current weapon missing
    // from the list also leads to index 0.
    const std::size_t next =
        at == weapons.end() ? 0 : (static_cast<std::size_t>(at - weapons.begin()) + 1) % weapons.size();
    put_in_hands(weapons[next]);
}

void WeaponInventory::put_in_hands(ActiveWeapon* weapon) {
    // Selecting the weapon already in the hands must not restart switchTime, or it would have to
    // become ready all over again.
    if (weapon == nullptr || weapon == currentWeaponComponent) return;
    for (ActiveWeapon* w : weapons) set_active(&w->owner(), w == weapon);
    currentWeaponComponent = weapon;
    switchTime = now();
}

void WeaponInventory::step_frame() {
    // Both PlayerStatus::update and this component's own update call in; without this check the
    // swing would run down twice in a frame.
    if (stepped_frame_ == world().frame()) return;
    stepped_frame_ = world().frame();
    const float t = now();
    if (offhandThrowActive && t >= throw_end_) offhandThrowActive = false;
    if (ActiveWeapon* w = currentWeaponComponent; w != nullptr && w->meleeSwingDelay > 0.0f)
        w->meleeSwingDelay = std::max(0.0f, w->meleeSwingDelay - frame_time());

    const InputState* input = player_ != nullptr ? player_->owner().get_component<InputState>() : nullptr;
    // A frozen game (a menu over it) takes no presses: a tap on the menu is no shot.
    if (input == nullptr || player_->dead || frame_time() <= 0.0f) {
        // Forgetting the held button means that letting go of it during a pause is not recorded as
        // a release afterwards.
        fire_was_held_ = false;
        return;
    }
    // Only the current weapon's swing is run down, so a switch in mid-swing would leave the old
    // weapon's meleeSwingDelay standing until it is drawn again.
    const bool busy =
        offhandThrowActive || (currentWeaponComponent != nullptr && currentWeaponComponent->meleeSwingDelay > 0.0f);
    if (input->selectNextPress && !busy) SelectNextWeapon();
    ActiveWeapon* w = currentWeaponComponent;
    if (w == nullptr) return;
    // Recorded before the readiness check, so a release counts even while the weapon cannot fire.
    if (fire_was_held_ && !input->fireHold) w->releaseTimer = t;
    fire_was_held_ = input->fireHold;

    if (!weapon_ready()) return;
    // Melee wins over grenade, and grenade over fire. With fire held, a shot at 10.0 and a
    // fireInterval of 0.15 allow the next one in the first frame at or after 10.15.
    if (input->meleePress) {
        swing(*w);
    } else if (input->grenadeHold) {
        offhandThrowActive = true;
        throw_end_ = t + throwTime;
    } else if (input->fireHold && t >= w->shootStartTime + w->fireInterval) {
        fire(*w);
    }
}

void WeaponInventory::fire(ActiveWeapon& weapon) {
    weapon.shootStartTime = now();
    world().trace().shot(weapon.owner());
    play_clip_at(world(), weapon.fireSound, weapon.transform().position(), weapon.fireVolume);
    hit_along_view(weapon.range, weapon.damage);
}

void WeaponInventory::swing(ActiveWeapon& weapon) {
    weapon.meleeSwingDelay = weapon.meleeTime;
    hit_along_view(weapon.meleeRange, weapon.meleeDamage);
}

void WeaponInventory::hit_along_view(float range, float amount) {
    SceneObject* shooter = player_ != nullptr ? &player_->owner() : &owner();
    const ViewLine view = player_view_line(*shooter, transform());
    const std::optional<Hit> hit = first_hit_past(world(), view.origin, view.direction, range, shooter);
    if (!hit || hit->object == nullptr) return;
    if (CharacterHealth* health = hit->object->get_component_in_parent<CharacterHealth>())
        health->apply_damage(DamageInfo{amount, shooter, false});
}

} // namespace fieldops
