// Standing watch at the post, patrolling a route, following the player, and the footsteps.
#include "host/audio/sound_source.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/player_motor.hpp"
#include "host/nav/nav_agent.hpp"
#include "host/physics/collider.hpp"
#include "npc/ai.hpp"
#include "npc/faction_registry.hpp"
#include "npc/waypoint_route.hpp"

#include <algorithm>

namespace fieldops {

using namespace ai_tuning;

// Recomputed from attackRange on each pass, so the hit factor cannot pile up over repeated hits.
// Both routines below call it before CanSeeTarget and look_for_hostiles, because both of those
// read attackRangeAmt.
void AI::update_range() {
    attackRangeAmt = now() < attackedTime + k_alert_time ? k_hit_range_factor * attackRange : attackRange;
}

void AI::switch_off_player_collisions() {
    // collisionState makes this a one-time job. While the player is inactive or has no capsule the
    // method returns with the flag unset, so the next pass tries again.
    if (playerObj == nullptr || !playerObj->active_in_hierarchy() || collisionState) return;
    if (playerMotor == nullptr || playerMotor->capsule == nullptr) return;
    if (PhysicsService* physics = world().service<PhysicsService>())
        for (Collider* c : colliders)
            if (c != nullptr) physics->ignore_collision(*c, *playerMotor->capsule);
    collisionState = true;
}

// Having a target is not enough, it must also be visible. The two hearing flags count on their
// own, so an NPC can go on the attack against something it cannot see.
bool AI::target_perceived() const { return (target != nullptr && targetVisible) || heardPlayer || heardTarget; }

void AI::look_for_hostiles() {
    if (factionRegistry == nullptr) return;
    factionRegistry->FindNearestHostile(owner(), *this, position(), attackRangeAmt, factionNum);
}

void AI::stop_moving() {
    speedAmt = 0.0f;
    stop_agent();
    SetSpeed(0.0f);
    // The idle pose waits until the attack is finished and attackTime has passed, so halting does
    // not cut off an attack that is still playing.
    if (attackFinished && attackTime < now()) set_anim_state(k_anim_idle);
}

// Works in distance bands: within pickNextDestDist the NPC stops, beyond k_catch_up_factor times
// that it runs. In between, speedAmt changes to a walk only when k_walk_after_run has passed since
// the last running pass.
void AI::follow_player(bool initialize_anim) {
    const Vec3 player = need(playerTransform).position();
    const float p = glm::distance(player, position());
    if (p <= pickNextDestDist) {
        stop_moving();
        return;
    }
    // Run to catch up; walk again only once running has not been needed for a while.
    if (p > k_catch_up_factor * pickNextDestDist) {
        speedAmt = runSpeed;
        lastRunTime = now();
    } else if (now() > lastRunTime + k_walk_after_run) {
        speedAmt = walkSpeed;
    }
    if (initialize_anim) InitializeAnim();
    TravelToPoint(player);
}

Routine AI::StandWatch() {
    for (;;) {
        if (huntPlayer) {
            start_spawn_npc();
            co_return;
        }

        update_range();
        switch_off_player_collisions();
        CanSeeTarget();
        // The pass is suspended until the attack routine ends, so none of the movement below
        // competes with the attack.
        if (target_perceived()) co_await start_routine("AttackTarget", AttackTarget());
        else look_for_hostiles();

        if (attackTime < now()) {
            // A standing order outranks following: with both flags set the NPC heads for
            // startPosition, and only a follower without an order goes to the player.
            if (!followPlayer || orderedMove) {
                if (glm::distance(startPosition, position()) > pickNextDestDist) {
                    speedAmt = orderedMove ? runSpeed : walkSpeed;
                    InitializeAnim();
                    TravelToPoint(startPosition);
                } else {
                    stop_moving();
                }
            } else {
                follow_player(true);
            }
        }

        // While animInit is set the loop runs every frame; otherwise the pause between passes
        // keeps the sight checks cheap.
        if (animInit) co_await next_frame();
        else co_await wait(k_pass_wait);
    }
}

// Each pass settles the waypoint first, then looks for enemies, then moves. The routine ends by
// starting its successor and returning at once, so the two do not steer the NPC together.
Routine AI::Patrol() {
    for (;;) {
        if (huntPlayer) {
            start_spawn_npc();
            co_return;
        }
        // This also catches the null that PickNextWaypoint can return: the pass after it turns the
        // patrol into a watch.
        if (curWayPoint == nullptr || waypointRoute == nullptr) {
            start_routine("StandWatch", StandWatch());
            co_return;
        }

        const auto& points = waypointRoute->wayPoints;
        const Vec3 w = curWayPoint->position();
        const float d = glm::distance(w, position());
        const auto found = std::find(points.begin(), points.end(), curWayPoint);
        // A waypoint that is not on the route gives -1. Going forwards, PickNextWaypoint turns
        // that into index 0; going backwards it becomes -2, which yields null.
        const auto i = found == points.end() ? -1 : static_cast<std::int32_t>(found - points.begin());
        const auto count = static_cast<std::int32_t>(points.size());

        bool route_ended = false;
        if (patrolOnce && i == count - 1 && d < pickNextDestDist) {
            route_ended = true;
        } else if (d < pickNextDestDist) {
            // A route of one point has no next index to go to, so reaching it ends the patrol even
            // without patrolOnce.
            if (count == 1) {
                route_ended = true;
            } else {
                curWayPoint = PickNextWaypoint(curWayPoint, i);
                // A spawned NPC runs to its first waypoint, then patrols at a walk.
                if (spawned) walkOnPatrol = true;
            }
        }
        if (route_ended) {
            speedAmt = 0.0f;
            // StandWatch returns the NPC to startPosition, so without this line it would walk back
            // to its old post.
            startPosition = w;
            start_routine("StandWatch", StandWatch());
            co_return;
        }

        update_range();
        switch_off_player_collisions();
        CanSeeTarget();
        if (target_perceived()) {
            co_await start_routine("AttackTarget", AttackTarget());
            co_await wait(k_pass_wait);
            continue;
        }
        look_for_hostiles();

        if (attackTime < now()) {
            // Equal flags mean either no order and no following, or both at once. With
            // followPlayer alone the NPC follows, and with orderedMove alone it runs to
            // startPosition and stands watch on arrival.
            if (orderedMove == followPlayer) {
                // Walking the route; the waypoint just picked is headed for from the next pass on.
                speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
                TravelToPoint(w);
            } else if (followPlayer) {
                follow_player(false);
            } else if (glm::distance(startPosition, position()) > pickNextDestDist) {
                speedAmt = runSpeed;
                TravelToPoint(startPosition);
            } else {
                stop_moving();
                start_routine("StandWatch", StandWatch());
                co_return;
            }
        }

        co_await wait(k_pass_wait);
    }
}

// Walks the route back and forth, keeping the direction in countBackwards between calls. With
// three points the indices go 0, 1, 2, 1, 0, 1: at 2 the flag is set and 1 is returned, at 0 it is
// cleared and 1 is returned.
Transform* AI::PickNextWaypoint(Transform* /*currentWaypoint*/, std::int32_t curWaypointNumber) {
    const auto& points = need(waypointRoute).wayPoints;
    const auto count = static_cast<std::int32_t>(points.size());
    std::int32_t next = 0;
    if (!countBackwards) {
        if (curWaypointNumber < count - 1) {
            next = curWaypointNumber + 1;
        } else {
            countBackwards = true;
            next = curWaypointNumber - 1;
        }
    } else if (curWaypointNumber != 0) {
        next = curWaypointNumber - 1;
    } else {
        countBackwards = false;
        next = 1;
    }
    // With a single point the steps above give -1 or 1, both outside the route, so the result is
    // null.
    if (next < 0 || next >= count) return nullptr;
    return points[static_cast<std::size_t>(next)];
}

Routine AI::PlayFootSteps() {
    // stepInterval is read again on each turn, so a change of pace takes effect after the current
    // wait. At zero or below no step sounds, and the loop yields for one frame instead of
    // spinning.
    for (;;) {
        if (!footSteps.empty() && stepInterval > 0.0f) {
            SoundSource& steps = need(footstepsFx);
            steps.pitch = 1.0f;
            steps.volume = footStepVol;
            const int pick = world().random().range(0, static_cast<int>(footSteps.size()));
            steps.play_one_shot(footSteps[static_cast<std::size_t>(pick)]);
        }
        if (stepInterval > 0.0f) co_await wait(stepInterval);
        else co_await next_frame();
    }
}

} // namespace fieldops
