/*
 * Moves objects a little each frame in three ways: a sine bob, a steady turn and a waypoint walk.
 * The bob is computed from game time and the recorded start height, so it does not drift, whereas
 * the turn and the walk add a step scaled by frame time to the current pose.
 */
#include "ambient/motion_effects.hpp"

#include "ambient/ambient_components.hpp"
#include "host/core/scene_object.hpp"
#include "host/physics/capsule_controller.hpp"

#include <cmath>

namespace fieldops {

namespace {

// A turn of degrees about the object's own vertical axis.
void turn_about_own_up(Transform& t, float degrees) {
    t.set_local_rotation(t.local_rotation() * glm::angleAxis(glm::radians(degrees), k_up));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// UpDown

void UpDown::describe(ClassInfo<UpDown>& c) {
    c.field("maxSpeed", &UpDown::maxSpeed).read_only("startPosition", &UpDown::startPosition);
}

void UpDown::on_start() {
    maxSpeed = k_forced_speed;
    startPosition = transform().position();
}

void UpDown::update() {
    // Only y is replaced, so another mover may still shift the object sideways. The phase comes
    // from game time, not from the start: at 0.5 s the offset is sin(1.5), about 0.997.
    Vec3 p = transform().position();
    p.y = startPosition.y + std::sin(now() * static_cast<float>(maxSpeed));
    transform().set_position(p);
}

// ---------------------------------------------------------------------------------------------------------
// RotateModel

void RotateModel::update() { turn_about_own_up(transform(), k_turn_rate * frame_time()); }

// ---------------------------------------------------------------------------------------------------------
// WPWalk

void WPWalk::describe(ClassInfo<WPWalk>& c) {
    c.field("waypoint", &WPWalk::waypoint)
        .field("patrolSpeed", &WPWalk::patrolSpeed)
        .field("loop", &WPWalk::loop)
        .field("dampingLook", &WPWalk::dampingLook)
        .field("pauseDuration", &WPWalk::pauseDuration)
        .read_only("curTime", &WPWalk::curTime)
        .read_only("currentWaypoint", &WPWalk::currentWaypoint)
        .read_only("character", &WPWalk::character);
}

void WPWalk::on_start() { character = owner().get_component<CapsuleController>(); }

void WPWalk::update() {
    if (static_cast<std::size_t>(currentWaypoint) < waypoint.size()) walk_step();
    else if (loop) currentWaypoint = 0; // walking resumes next frame
}

void WPWalk::walk_step() {
    const Vec3 here = transform().position();
    Vec3 target = need(waypoint[static_cast<std::size_t>(currentWaypoint)]).position();
    target.y = here.y; // a level walk: a waypoint's height never lifts the character
    const Vec3 to_target = target - here;
    const float distance = glm::length(to_target);

    if (distance < k_arrival_distance) {
        if (curTime == 0.0f) curTime = now();
        // With a pause of 0 the stamp and the test fall in the same frame, 0 >= 0 holds, and the
        // walk to the next point starts on the following frame.
        if (now() - curTime >= pauseDuration) {
            curTime = 0.0f;
            ++currentWaypoint;
        }
        return;
    }
    // At the default 6 and a 1/60 s frame this closes a tenth of the remaining angle, so the turn
    // eases out.
    transform().set_rotation(
        slerp_clamped(transform().rotation(), look_rotation(to_target), frame_time() * dampingLook));
    const Vec3 direction = distance > k_no_direction ? to_target / distance : Vec3(0.0f);
    // The target was levelled, so this step has no height: 3 m/s over 1/60 s is 0.05 m.
    need(character).move(direction * patrolSpeed * frame_time());
}

void register_motion_effects(Registry& registry) {
    registry.add<UpDown>("UpDown");
    registry.add<RotateModel>("RotateModel");
    registry.add<WPWalk>("WPWalk");
}

} // namespace fieldops
