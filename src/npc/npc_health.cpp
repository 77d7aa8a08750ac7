// The NPC's side of its CharacterHealth: what a hit and the death do to its behaviour.
#include "host/anim/state_machine.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/scene_object.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/player_status.hpp"
#include "host/nav/nav_agent.hpp"
#include "host/physics/collider.hpp"
#include "npc/ai.hpp"
#include "npc/faction_registry.hpp"
#include "npc/npc_spawn_point.hpp"

namespace fieldops {
using ai_tuning::k_chest_height_fraction;

void AI::on_damaged(const DamageInfo& hit, bool provoked) {
    attackedTime = now();
    // A provoked NPC turns on its attacker once, and a hunter is busy with the player already.
    if (!provoked || damaged || huntPlayer) return;
    SceneObject& attacker = *hit.attacker;
    if (attacker.get_component<PlayerStatus>() != nullptr) {
        if (ignoreFriendlyFire) return;
        const PlayerMotor* motor = attacker.get_component<PlayerMotor>();
        target = &attacker.transform();
        targetEyeHeight =
            motor != nullptr && motor->capsule != nullptr ? motor->capsule->height * k_chest_height_fraction : 0.0f;
        TargetAIComponent = nullptr;
        playerAttacked = true;
        damaged = true;
    } else if (AI* other = attacker.get_component<AI>(); other != nullptr && other->factionNum != factionNum) {
        target = &attacker.transform();
        TargetAIComponent = other;
        targetEyeHeight = other->eyeHeight;
        damaged = true;
    }
}

void AI::on_killed(const DamageInfo&) {
    if (AnimatorComponent != nullptr) AnimatorComponent->set_enabled(false);
    if (vocalFx != nullptr) vocalFx->stop();
    set_enabled(false);
    if (factionRegistry != nullptr) factionRegistry->remove_npc(*this);
    if (spawned && npcSpawnPoint != nullptr) npcSpawnPoint->remove_npc(*this);
    if (agent != nullptr) agent->set_stopped(true);
    stop_all_routines();
}

} // namespace fieldops
