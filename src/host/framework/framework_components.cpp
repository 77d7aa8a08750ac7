/*
 * Files sixteen component classes with a Registry, each under a string that matches its class
 * name. A World holds its registry as const, so this has to be called on the registry itself and
 * not through a world.
 */
#include "host/framework/framework_components.hpp"

#include "host/core/reflection.hpp"
#include "host/framework/aim_down_sights.hpp"
#include "host/framework/character_health.hpp"
#include "host/framework/fading_decal.hpp"
#include "host/framework/input_state.hpp"
#include "host/framework/item_pool.hpp"
#include "host/framework/look_controller.hpp"
#include "host/framework/one_shot_audio.hpp"
#include "host/framework/player_body.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/player_status.hpp"
#include "host/framework/stuck_arrow.hpp"
#include "host/framework/view_animator.hpp"
#include "host/framework/weapon_inventory.hpp"
#include "host/framework/weapon_sway.hpp"
#include "host/framework/world_origin_shift.hpp"

namespace fieldops {

void register_framework_components(Registry& registry) {
    // The names are plain strings, not derived from the type: renaming a class leaves its
    // registered name unchanged until the string is edited too.
    registry.add<PlayerMotor>("PlayerMotor");
    registry.add<InputState>("InputState");
    registry.add<LookController>("LookController");
    registry.add<ViewAnimator>("ViewAnimator");
    registry.add<AimDownSights>("AimDownSights");
    registry.add<WeaponSway>("WeaponSway");
    registry.add<WeaponInventory>("WeaponInventory");
    // ActiveWeapon has no header of its own among the includes; its definition comes in through
    // one of the others.
    registry.add<ActiveWeapon>("ActiveWeapon");
    registry.add<PlayerStatus>("PlayerStatus");
    registry.add<PlayerBody>("PlayerBody");
    registry.add<WorldOriginShift>("WorldOriginShift");
    registry.add<CharacterHealth>("CharacterHealth");
    registry.add<OneShotAudio>("OneShotAudio");
    registry.add<ItemPool>("ItemPool");
    registry.add<FadingDecal>("FadingDecal");
    registry.add<StuckArrow>("StuckArrow");
}

} // namespace fieldops
