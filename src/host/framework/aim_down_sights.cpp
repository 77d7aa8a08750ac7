/*
 * Turns the frame's look and strafe input into the weapon's sway offsets. Each update finds the
 * rig's InputState, reads it, scales and clamps the input to a target for side and one for raise,
 * and eases both toward them. The results stay in the component's fields, which the rest of the
 * rig reads; no transform is moved here.
 */
#include "host/framework/aim_down_sights.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/input_state.hpp"

#include <algorithm>

namespace fieldops {

void AimDownSights::describe(ClassInfo<AimDownSights>& c) {
    c.field("camPositionBobAmt", &AimDownSights::camPositionBobAmt)
        .field("camAngleBobAmt", &AimDownSights::camAngleBobAmt)
        .field("sprintStrafeRoll", &AimDownSights::sprintStrafeRoll)
        .field("walkStrafeRoll", &AimDownSights::walkStrafeRoll)
        .field("lookRoll", &AimDownSights::lookRoll)
        .field("btLookRoll", &AimDownSights::btLookRoll)
        .field("swimLookRoll", &AimDownSights::swimLookRoll)
        .field("rollReturnSpeed", &AimDownSights::rollReturnSpeed)
        .field("rollReturnSpeedSwim", &AimDownSights::rollReturnSpeedSwim)
        .field("side", &AimDownSights::side)
        .field("raise", &AimDownSights::raise)
        .field("jumpAmt", &AimDownSights::jumpAmt)
        .field("sideLookAmt", &AimDownSights::sideLookAmt)
        .field("sideStrafeAmt", &AimDownSights::sideStrafeAmt)
        .field("raiseLookAmt", &AimDownSights::raiseLookAmt)
        .field("swaySpeed", &AimDownSights::swaySpeed);
}

AimDownSights* AimDownSights::of_rig(const SceneObject& from) {
    if (AimDownSights* s = from.get_component_in_parent<AimDownSights>()) return s;
    const SceneObject* player = from.world().find_with_tag("Player");
    return player != nullptr ? player->get_component<AimDownSights>() : nullptr;
}

void AimDownSights::update() {
    const float dt = frame_time();
    // A frame in which no time passes leaves both offsets where they were.
    if (dt <= 0.0f) return;
    const RigInput input = InputState::read(InputState::of_rig(owner()), world());
    // Negated so that the weapon trails the turn. With the default amounts, a yaw rate of 20 at
    // half strafe gives -(0.4 + 0.25) = -0.65; a rate of 100 alone gives -2, clamped to -1.
    const float side_to = std::clamp(-(input.look_rate.x * sideLookAmt + input.move.x * sideStrafeAmt), -1.0f, 1.0f);
    const float raise_to = std::clamp(-input.look_rate.y * raiseLookAmt, -1.0f, 1.0f);
    side = ease_toward(side, side_to, swaySpeed * dt);
    raise = ease_toward(raise, raise_to, swaySpeed * dt);
}

} // namespace fieldops
