// The attack loop, the shot sequence, turning toward a point and the model's yaw.
#include "host/anim/state_machine.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/player_motor.hpp"
#include "host/nav/nav_agent.hpp"
#include "npc/ai.hpp"
#include "npc/npc_weapon.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace fieldops {

using namespace ai_tuning;

namespace {

// Degrees between two directions; 0 when either is too short to have one.
float angle_between(Vec3 a, Vec3 b) {
    const float lengths = glm::length(a) * glm::length(b);
    // Keeps the division away from zero. The 0 returned reads as straight ahead, so a target
    // directly above or below passes a positive shootAngle.
    if (lengths < k_min_angle_lengths) return 0.0f;
    // Rounding can push the quotient just past 1, where acos gives NaN; every comparison with that
    // fails, and the NPC would not shoot at a target dead ahead.
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

} // namespace

// The aim point while pursueTarget is set, for AttackTarget and RotateTowards alike; it takes the
// place of the target's position plus eye height.
Vec3 AI::lean_position() const {
    const PlayerMotor& motor = need(playerMotor);
    return motor.need(motor.leanObj).transform().position();
}

bool AI::loaded_long_enough() const { return clock().time_since_load() >= k_level_settle_time; }

// Each pass checks that the target still counts, speaks, reacts to sounds, refreshes the aim
// point, looks, and then shoots, closes in or searches. The routine ends by itself once the target
// is gone, out of range or lost for too long. A hunter skips the range and lost-sight exits, but a
// null target ends its loop too.
Routine AI::AttackTarget() {
    bool after_shot = false;
    for (;;) {
        if (!loaded_long_enough()) co_await wait(k_level_settle_time);

        // The pass after a shot only waits, so the target is not judged again until one more pause
        // has gone by.
        if (after_shot) {
            after_shot = false;
        } else {
            const float t = now();
            if (target == nullptr || (TargetAIComponent != nullptr && !TargetAIComponent->enabled() && !huntPlayer)) {
                TargetAIComponent = nullptr;
                timeout = 0.0f;
                heardPlayer = false;
                heardTarget = false;
                damaged = false;
                co_return;
            }

            // With both kinds of clip present, a taunt has to wait until the alert has been
            // spoken. The alert also goes through play_random_voice, which restarts the tauntDelay
            // count.
            if (t > lastTauntTime + tauntDelay && world().random().value() < tauntChance &&
                (alertTaunt || alertSnds.empty()) && !tauntSnds.empty())
                play_random_voice(tauntSnds, tauntVol);
            if (!alertTaunt && !alertSnds.empty()) {
                play_random_voice(alertSnds, alertVol);
                alertTaunt = true;
            }

            // Measured once; the range tests further down all use this value, even if the target
            // moves while the pass runs.
            const float a = glm::distance(position(), target->position());
            if (huntPlayer) {
                InitializeAnim();
                target = playerTransform;
                speedAmt = runSpeed;
                TravelToPoint(need(playerTransform).position());
            } else {
                if (heardPlayer && targets_player()) {
                    InitializeAnim();
                    speedAmt = runSpeed;
                    SearchTarget(lastVisibleTargetPosition);
                }
                if (heardTarget) {
                    InitializeAnim();
                    speedAmt = runSpeed;
                    SearchTarget(lastVisibleTargetPosition);
                }
                if (a > attackRangeAmt) {
                    target = nullptr;
                    speedAmt = walkSpeed;
                    co_return;
                }
            }

            // Refreshed before the sight check whether or not the target is in view. The turn, the
            // search and the shooting angle below all read this point.
            lastVisibleTargetPosition = pursueTarget ? lean_position() : aim_point_of(need(target));
            CanSeeTarget();

            if (targetVisible) {
                // Each sighting pushes the deadline forward. A target last seen at 20 seconds is
                // searched for until 20 + k_alert_time, and only then given up.
                timeout = now() + k_alert_time;
                if (a > shootRange) {
                    if (!huntPlayer) SearchTarget(lastVisibleTargetPosition);
                } else {
                    // Asking again on each pass is harmless: turn_towards ignores the request
                    // while a turn is under way, and that turn follows the target by itself.
                    turn_towards(lastVisibleTargetPosition, k_attack_turn_speed, k_turn_time, true);
                    speedAmt = 0.0f;
                    SetSpeed(0.0f);
                    need(agent).set_speed(0.0f);
                }
                InitializeAnim();
                speedAmt = runSpeed;

                Vec3 to_target = lastVisibleTargetPosition - eye_point();
                // Height is left out because the NPC only turns about the vertical. A target 10
                // ahead and 10 up would otherwise count as 45 degrees off and might never come
                // within shootAngle.
                to_target.y = 0.0f;
                if (a < shootRange && angle_between(transform().forward(), to_target) < shootAngle) {
                    if (attackFinished) {
                        // Waiting on the sequence suspends this loop, so no second shot can start
                        // from here until Shoot has finished.
                        co_await start_routine("Shoot", Shoot());
                        after_shot = true;
                    } else {
                        speedAmt = 0.0f;
                        SetSpeed(0.0f);
                        stop_agent();
                    }
                }
            } else if (!huntPlayer && attackFinished) {
                if (timeout > now()) {
                    InitializeAnim();
                    speedAmt = runSpeed;
                    SetSpeed(runSpeed);
                    SearchTarget(lastVisibleTargetPosition);
                } else {
                    // Lowering alertTaunt lets the alert clip sound again when the next target is
                    // found.
                    heardPlayer = false;
                    heardTarget = false;
                    alertTaunt = false;
                    speedAmt = 0.0f;
                    SetSpeed(0.0f);
                    stop_agent();
                    target = nullptr;
                    co_return;
                }
            }
        }

        if (animInit) co_await next_frame();
        else co_await wait(k_pass_wait);
    }
}

// attackFinished is the lock for the whole sequence: while it is false TravelToPoint refuses to
// move the NPC and CommandNPC does not turn it. It has to drop before SetSpeed, which would
// otherwise be free to choose the idle animation.
Routine AI::Shoot() {
    attackFinished = false;
    speedAmt = 0.0f;
    SetSpeed(0.0f);
    stop_agent();
    set_anim_state(k_anim_attack);
    need(AnimatorComponent).set_trigger(k_attack_trigger);
    co_await wait(delayShootTime);

    need(npcWeapon).FireShot();
    if (cancelAttackTaunt) need(vocalFx).stop();
    attackTime = now() + k_attack_hold;
    // With delayShootTime 0.2 and shotDuration 0.5 the pause after the shot lasts from 0.7 seconds
    // up to 0.7 + k_shot_pause_spread, on top of the 0.2 before it.
    co_await wait(delayShootTime + world().random().range(shotDuration, shotDuration + k_shot_pause_spread));

    attackFinished = true;
    set_anim_state(k_anim_idle);
}

// A running turn wins over a new request. Stopping by name clears a RotateTowards that was started
// but has not raised turning yet, so two never steer at once.
void AI::turn_towards(Vec3 point, float rotationSpeed, float turnTimer, bool attacking) {
    if (turning) return;
    stop_routines("RotateTowards");
    start_routine("RotateTowards", RotateTowards(point, rotationSpeed, turnTimer, attacking));
}

// Turns for at most turnTimer seconds, or until cancelRotate is raised. It stops the agent and
// does not start it again; the next TravelToPoint does that.
Routine AI::RotateTowards(Vec3 point, float rotationSpeed, float turnTimer, bool attacking) {
    const float turnTime = now();
    SetSpeed(0.0f);
    stop_agent();
    while (now() < turnTime + turnTimer && !cancelRotate) {
        turning = true;
        if (pursueTarget) {
            point = lean_position();
        } else if (attacking && target != nullptr && (target == playerTransform || target_npc_enabled())) {
            // Aiming afresh every frame tracks a moving target. The point goes into the field
            // AttackTarget also uses, so both work from the same position.
            lastVisibleTargetPosition = aim_point_of(*target);
        } else {
            lastVisibleTargetPosition = point;
        }

        const Vec3 here = position();
        const float dx = lastVisibleTargetPosition.x - here.x;
        const float dz = lastVisibleTargetPosition.z - here.z;
        if (dx == 0.0f || dz == 0.0f) break;

        const Quat goal = look_rotation(Vec3(dx, 0.0f, dz));
        // The share of the remaining angle covered this frame: speed 10 at 0.02 seconds gives 0.2,
        // so the turn slows as it closes in. A 0.2 second frame would give 2, and the cap stops it
        // at the goal.
        const float fraction = std::clamp(rotationSpeed * frame_time(), 0.0f, 1.0f);
        const Quat turned = glm::slerp(transform().rotation(), goal, fraction);
        // Keeping only the yaw holds the NPC upright.
        transform().set_rotation(euler(0.0f, euler_angles(turned).y, 0.0f));
        co_await next_frame();
    }
    turning = false;
    cancelRotate = false;
}

// stepInterval, set by SetSpeed, doubles as the moving flag here. The offset is local to the model
// and comes on top of the NPC's facing.
Routine AI::UpdateModelYaw() {
    for (;;) {
        const float goal = stepInterval > 0.0f ? movingYaw : idleYaw;
        const float step = k_model_yaw_rate * frame_time();
        const float gap = goal - yawAmt;
        // Landing on the goal avoids jitter around it: from 0 to 30 in steps of 4 the yaw reaches
        // 28, and the last gap of 2 snaps to 30.
        yawAmt = std::abs(gap) <= step ? goal : yawAmt + std::copysign(step, gap);
        need(objectWithAnims).set_local_rotation(euler(0.0f, yawAmt, 0.0f));
        co_await next_frame();
    }
}

// The list must not be empty, as there would be no clip to index; both calls in AttackTarget test
// for that first.
void AI::play_random_voice(const std::vector<SoundRef>& clips, float volume) {
    const int pick = world().random().range(0, static_cast<int>(clips.size()));
    play_voice(clips[static_cast<std::size_t>(pick)], volume);
    lastTauntTime = now();
}

// Volume and pitch are set on every call because all spoken lines share one source and would
// inherit the previous line's settings.
void AI::play_voice(const SoundRef& clip, float volume) {
    SoundSource& voice = need(vocalFx);
    voice.volume = volume;
    voice.pitch = world().random().range(k_voice_pitch_min, k_voice_pitch_max);
    voice.spatialBlend = 1.0f;
    voice.play_one_shot(clip);
}

} // namespace fieldops
