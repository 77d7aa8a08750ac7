// Sight, hearing and the search after a lost target.
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/weapon_inventory.hpp"
#include "host/physics/collider.hpp"
#include "npc/ai.hpp"

#include <cmath>

namespace fieldops {

using namespace ai_tuning;

// The order of the tests matters: the player and the lean object are recognised by their
// transforms first, so a TargetAIComponent left over from an earlier target does not turn them
// into an Npc.
AI::TargetKind AI::target_kind() const {
    if (target == nullptr) return TargetKind::None;
    if (target == playerTransform) return TargetKind::Player;
    if (playerMotor != nullptr && playerMotor->leanObj != nullptr && target == &playerMotor->leanObj->transform())
        return TargetKind::LeanObject;
    if (TargetAIComponent != nullptr) return TargetKind::Npc;
    return TargetKind::Other;
}

bool AI::target_npc_enabled() const { return TargetAIComponent != nullptr && TargetAIComponent->enabled(); }

bool AI::targets_player() const {
    const TargetKind kind = target_kind();
    return kind == TargetKind::Player || kind == TargetKind::LeanObject;
}

// Refreshes what the NPC perceives in stages: drop a lost target, listen for the player, choose
// between body and lean object, then test range, facing and obstacles. Each early return leaves
// the later stages undone, and callers read the outcome through target_perceived.
void AI::CanSeeTarget() {
    const float t = now();
    // During the grace period nothing is touched, so the perception flags keep the values they
    // had.
    if (t < spawnTime + k_grace_after_spawn) return;

    // A dead or switched-off target is dropped.
    if ((TargetAIComponent != nullptr && !TargetAIComponent->enabled()) ||
        (target != nullptr && !target->object().active_in_hierarchy())) {
        target = nullptr;
        TargetAIComponent = nullptr;
        targetVisible = false;
        heardTarget = false;
        return;
    }

    // Faction 1 skips hearing, hunting and lean handling until the player has attacked it; a
    // player who is already the target still goes through the sight test below.
    if ((factionNum != 1 || playerAttacked) && playerMotor != nullptr && playerMotor->capsule != nullptr) {
        const PlayerMotor& motor = *playerMotor;
        const Vec3 chest = need(playerTransform).position() + upVec * player_chest_height();
        const float d = glm::distance(eye_point(), chest);
        Transform* lean = motor.leanObj == nullptr ? nullptr : &motor.leanObj->transform();

        // Hearing the player's unsilenced shots.
        const TargetKind kind = target_kind();
        ActiveWeapon* current = weaponInventory == nullptr ? nullptr : weaponInventory->currentWeaponComponent;
        // Only an NPC with no target, or with the player as target, listens for shots. One engaged
        // with another NPC is not drawn away by them.
        if (!heardPlayer && !huntPlayer && t > motor.dropTime + k_drop_deafness && d < listenRange &&
            (kind == TargetKind::Player || kind == TargetKind::LeanObject || kind == TargetKind::None) &&
            current != nullptr) {
            activeWeapon = current;
            if (t < activeWeapon->shootStartTime + k_shot_heard_for && !activeWeapon->silentShots) {
                if (kind == TargetKind::LeanObject) {
                    targetEyeHeight = 0.0f;
                    pursueTarget = true;
                } else {
                    targetEyeHeight = player_chest_height();
                    target = playerTransform;
                }
                timeout = t + k_alert_time;
                heardPlayer = true;
                // Leaves before the sight test, so targetVisible keeps its earlier value and
                // heardPlayer alone makes the target perceived.
                return;
            }
        }

        if (huntPlayer) {
            targetEyeHeight = player_chest_height();
            target = playerTransform;
        }

        // A leaning player is aimed at where the lean puts the head, never at close quarters.
        if (d < attackRangeAmt) {
            const float lean_amount = std::abs(motor.leanAmt);
            const bool alerted = t < attackedTime + k_alert_time || heardPlayer;
            // The kind is asked for again because hunting may just have changed the target. The
            // two conditions exclude each other: switching to the lean object needs both distance
            // and lean above their limits, switching back needs one of them below, so the target
            // cannot flip twice in one look.
            if (d > k_lean_distance && lean_amount > k_lean_threshold && target_kind() == TargetKind::Player &&
                alerted && lean != nullptr) {
                targetEyeHeight = 0.0f;
                target = lean;
            }
            if ((d < k_lean_distance || lean_amount < k_lean_threshold) && target_kind() == TargetKind::LeanObject) {
                targetEyeHeight = player_chest_height();
                target = playerTransform;
            }
        }
    }

    // Taken afresh, since the block above may have replaced the target.
    const TargetKind kind = target_kind();
    if (!(kind == TargetKind::Player || kind == TargetKind::LeanObject ||
          (kind == TargetKind::Npc && target_npc_enabled()))) {
        targetVisible = false;
        return;
    }

    const Vec3 eye = eye_point();
    targetPos = aim_point_of(*target);
    targetDistance = glm::distance(eye, targetPos);
    // When eye and aim point nearly coincide, dividing would give a meaningless direction. The
    // zero vector marks that case and also skips the ray, which leaves no hits and so a clear
    // view.
    targetDirection = targetDistance > k_min_direction ? (targetPos - eye) / targetDistance : Vec3(0.0f);

    if (targetDistance > attackRangeAmt) {
        sightBlocked = true;
        targetVisible = false;
        return;
    }

    // Into the list's own storage, kept from the last look: a look every frame allocates nothing.
    hits.resize(k_sight_hits);
    std::size_t seen = 0;
    if (PhysicsService* physics = world().service<PhysicsService>();
        physics != nullptr && targetDirection != Vec3(0.0f))
        seen = physics->raycast_all(eye, targetDirection, targetDistance, searchMask, hits);
    // Cut down to the number of hits the ray reported, so the loop below does not read unused
    // slots.
    hits.resize(seen);
    sightBlocked = false;

    // An unalerted NPC does not see a player behind it, unless the player sprints.
    const bool sprinting = playerMotor != nullptr && playerMotor->sprintActive;
    if (!huntPlayer && timeout < t && t > attackedTime + k_alert_time &&
        (kind == TargetKind::Player || kind == TargetKind::LeanObject) && !heardPlayer && !sprinting) {
        // The dot product is the cosine of the angle between facing and target: 1 straight ahead,
        // 0 to the side, -1 directly behind. The test applies only once the alert timeout and the
        // time after a hit have both run out.
        if (glm::dot(targetDirection, transform().forward()) < k_behind_dot) {
            sightBlocked = true;
            playerIsBehind = true;
            targetVisible = false;
            return;
        }
    }

    playerIsBehind = false;
    const bool player_blocks = factionNum == 1 && !playerAttacked;
    bool blocked = false;
    // The outcome depends on the hits coming nearest first. The NPC's own colliders are passed
    // over, the first foreign object blocks the view, and reaching the target ends the scan.
    for (const Hit& hit : hits) {
        if (hit.object == nullptr) continue;
        const Transform& hit_transform = hit.object->transform();
        const bool on_target = hit_transform.is_child_of(*target);
        const bool on_self = hit_transform.is_child_of(transform());
        if (!on_target && !on_self) {
            blocked = true;
            break;
        }
        // A friendly NPC never shoots through the player it has no quarrel with.
        if (player_blocks && playerMotor != nullptr && hit.collider != nullptr &&
            (hit.collider == playerMotor->capsule || hit.collider == playerMotor->leanCol)) {
            blocked = true;
            break;
        }
        if (on_target) {
            attackHit = hit;
            break;
        }
    }
    // An empty hit list counts as a clear view, because nothing stood in the way.
    if (!blocked) {
        pursueTarget = kind == TargetKind::LeanObject;
        targetVisible = true;
        return;
    }

    sightBlocked = true;
    // A hidden NPC target still gives itself away when its attackTime lies ahead and it is within
    // listenRange. That renews the alert although targetVisible ends up false.
    if (TargetAIComponent != nullptr && !huntPlayer && TargetAIComponent->attackTime > t &&
        glm::distance(TargetAIComponent->position(), position()) < listenRange) {
        timeout = t + k_alert_time;
        heardTarget = true;
    }
    targetVisible = false;
}

void AI::SearchTarget(Vec3 /*position*/) {
    if (!attackFinished) return;
    // With neither the player nor an enabled NPC as target the search is over: the timeout is
    // cleared, and resetting damaged lets on_damaged pick a new attacker, since it ignores hits
    // while that flag is set.
    if (!targets_player() && !target_npc_enabled()) {
        timeout = 0.0f;
        damaged = false;
        return;
    }
    // A hunter gets no travel order from here.
    if (huntPlayer) return;
    // The chase heads for where the target is now, not where it was last perceived.
    speedAmt = runSpeed;
    TravelToPoint(need(target).position());
}

} // namespace fieldops
