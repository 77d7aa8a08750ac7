/*
 * Shifts the object against the look movement, so that it trails the view, and adds the sights'
 * own offsets. The eased sway lives in localSide and localRaise, while applied_ remembers the
 * total put on the transform.
 */
#include "host/framework/weapon_sway.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/framework/aim_down_sights.hpp"
#include "host/framework/input_state.hpp"

#include <algorithm>

namespace fieldops {

void WeaponSway::describe(ClassInfo<WeaponSway>& c) {
    c.field("swayAmount", &WeaponSway::swayAmount)
        .field("localSide", &WeaponSway::localSide)
        .field("localRaise", &WeaponSway::localRaise)
        .field("swayLimit", &WeaponSway::swayLimit)
        .field("swaySmooth", &WeaponSway::swaySmooth)
        .field("aimDownSights", &WeaponSway::aimDownSights)
        .field("sightsSideAmt", &WeaponSway::sightsSideAmt)
        .field("sightsRaiseAmt", &WeaponSway::sightsRaiseAmt);
}

void WeaponSway::update() {
    const float dt = frame_time();
    if (dt <= 0.0f) return;
    const RigInput input = InputState::read(InputState::of_rig(owner()), world());
    // A negative limit would give std::clamp a low bound above its high one, which is undefined.
    const float limit = std::max(swayLimit, 0.0f);
    localSide = ease_toward(localSide, std::clamp(-input.look_rate.x * swayAmount, -limit, limit), swaySmooth * dt);
    localRaise = ease_toward(localRaise, std::clamp(-input.look_rate.y * swayAmount, -limit, limit), swaySmooth * dt);

    Vec3 offset(localSide, localRaise, 0.0f);
    if (aimDownSights == nullptr) aimDownSights = AimDownSights::of_rig(owner());
    if (const AimDownSights* sights = aimDownSights)
        offset += Vec3(sights->side * sightsSideAmt, sights->raise * sightsRaiseAmt + sights->jumpAmt, 0.0f);
    Transform& t = transform();
    // Taking off the previous offset first stops it piling up and keeps the underlying position:
    // going from 0.02 to 0.03 moves the object by 0.01.
    t.set_local_position(t.local_position() - applied_ + offset);
    applied_ = offset;
}

} // namespace fieldops
