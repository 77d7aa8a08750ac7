/*
 * Turns the motor's ground speed into camera bob offsets. Each update picks a depth from the
 * motor's state, eases depth_ toward it, advances phase_ by the distance covered and derives both
 * offsets from the two.
 */
#include "host/framework/view_animator.hpp"

#include "host/framework/player_motor.hpp"

#include <cmath>
#include <numbers>

namespace fieldops {

void ViewAnimator::describe(ClassInfo<ViewAnimator>& c) {
    c.field("camPosAnim", &ViewAnimator::camPosAnim)
        .field("camAngleAnim", &ViewAnimator::camAngleAnim)
        .field("playerMotor", &ViewAnimator::playerMotor)
        .field("stepLength", &ViewAnimator::stepLength)
        .field("positionBob", &ViewAnimator::positionBob)
        .field("angleBob", &ViewAnimator::angleBob)
        .field("sprintBob", &ViewAnimator::sprintBob)
        .field("crouchBob", &ViewAnimator::crouchBob)
        .field("proneBob", &ViewAnimator::proneBob)
        .field("bobFade", &ViewAnimator::bobFade);
}

void ViewAnimator::update() {
    const float dt = frame_time();
    if (dt <= 0.0f) return;
    if (playerMotor == nullptr) playerMotor = PlayerMotor::of_rig(owner());
    if (playerMotor == nullptr) return;
    const PlayerMotor& m = *playerMotor;

    float wanted = 0.0f;
    if (m.moving && m.grounded() && !m.swimming) {
        wanted = 1.0f;
        if (m.sprintActive) wanted = sprintBob;
        else if (m.prone) wanted = proneBob;
        else if (m.crouched) wanted = crouchBob;
    }
    // A linear fade: at bobFade 4, going from 0 to 1 takes a quarter of a second. At rest phase_
    // is kept, so the next walk resumes mid-stride.
    depth_ = move_toward(depth_, wanted, bobFade * dt);
    if (depth_ == 0.0f) {
        camPosAnim = camAngleAnim = Vec3(0.0f);
        return;
    }

    const Vec3 v = m.velocity();
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);
    // Each stepLength travelled adds pi: 0.55 m at 1.1 m a step adds half of pi. Wrapping at two
    // pi leaves sway and dip continuous, and the test avoids dividing by zero.
    if (stepLength > 0.0f)
        phase_ =
            std::fmod(phase_ + speed * dt / stepLength * std::numbers::pi_v<float>, 2.0f * std::numbers::pi_v<float>);
    const float sway = std::sin(phase_);        // one side to the other over two steps
    const float dip = -std::cos(2.0f * phase_); // down at each footfall
    camPosAnim = Vec3(sway * positionBob.x, dip * positionBob.y, 0.0f) * depth_;
    camAngleAnim = Vec3(sway * angleBob.x, dip * angleBob.y, sway * angleBob.z) * depth_;
}

} // namespace fieldops
