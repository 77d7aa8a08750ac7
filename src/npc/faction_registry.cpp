/*
 * Decides whom an NPC fights and passes move orders to the player's followers, both by walking one
 * shared list of NPCs. A search filters the list by the faction rules, keeps the nearest hostile,
 * then lets the player compete against that distance. The outcome goes straight into the asking
 * NPC's target fields, which its sight check reads on a later pass. List entries can be null, so
 * each walk tests for that before using one.
 */
#include "npc/faction_registry.hpp"

#include "host/audio/audio_service.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/player_motor.hpp"
#include "host/physics/collider.hpp"
#include "npc/ai.hpp"

#include <algorithm>
#include <limits>

namespace fieldops {
namespace {

using ai_tuning::k_chest_height_fraction;
using ai_tuning::k_even_chance;
using ai_tuning::k_hunter_faction; // fights faction 1 and 3

constexpr std::int32_t k_friendly_faction = 1; // fights the player only once provoked
constexpr std::int32_t k_monster_faction = 3;  // fights every faction but its own

// Registered NPCs a query may meet: there, and running.
bool on_duty(const AI* npc) { return npc != nullptr && npc->active_and_enabled(); }

// Without a motor or capsule the height is 0, which puts the aim at the origin of the player's
// transform.
float chest_height(const AI& npc) {
    const PlayerMotor* motor = npc.playerMotor;
    return motor != nullptr && motor->capsule != nullptr ? motor->capsule->height * k_chest_height_fraction : 0.0f;
}

// The distance within which the NPC notices the player: shorter for a crouching or prone player, unless
// the NPC has heard the player already.
float player_detection_range(const AI& npc, float range) {
    const PlayerMotor* motor = npc.playerMotor;
    if (npc.heardPlayer || motor == nullptr) return range;
    // Prone is tested first and both factors apply. With a range of 40 and a sneakRangeMod of 0.5,
    // a crouching player is noticed within 20 and a prone one within 15.
    if (motor->prone) return range * npc.sneakRangeMod * FactionRegistry::k_prone_sneak_factor;
    if (motor->crouched) return range * npc.sneakRangeMod;
    return range;
}

} // namespace

// The relation is not symmetric: for factions 3 and 5 it is true with 3 as `mine`, but false with
// 5 as `mine`.
bool is_hostile_faction(std::int32_t mine, std::int32_t theirs) {
    switch (mine) {
    case k_friendly_faction: return theirs == k_hunter_faction || theirs == k_monster_faction;
    case k_hunter_faction: return theirs == k_friendly_faction || theirs == k_monster_faction;
    case k_monster_faction: return theirs != k_monster_faction;
    default: return false;
    }
}

void FactionRegistry::describe(ClassInfo<FactionRegistry>& c) {
    c.read_only("Npcs", &FactionRegistry::Npcs).op("SendFollowersTo", &FactionRegistry::send_followers_to_object);
}

void FactionRegistry::FindNearestHostile(SceneObject& npcObject, AI& npc, Vec3 position, float range,
                                         std::int32_t faction) {
    AI* nearest = nullptr;
    // Infinity lets the first hostile in range win, and leaves the player unopposed when there is
    // none.
    float nearest_distance = std::numeric_limits<float>::infinity();
    for (AI* other : Npcs) {
        if (!on_duty(other) || other == &npc || &other->owner() == &npcObject) continue;
        if (!is_hostile_faction(faction, other->factionNum)) continue;
        const float d = glm::distance(position, other->transform().position());
        // Strictly nearer: of equally near NPCs the earlier on the roll stays.
        if (d < range && d < nearest_distance) {
            nearest = other;
            nearest_distance = d;
        }
    }

    Transform* player = npc.playerTransform;
    if (player != nullptr && player->object().active_in_hierarchy()) {
        const float d = glm::distance(position, player->position());
        // With a range of 30 and a hostile NPC at 12, an upright player at 10 is chosen, while one
        // at 15 loses to the NPC.
        const bool fights_player =
            faction != k_friendly_faction && d < player_detection_range(npc, range) && d < nearest_distance;
        if (fights_player || npc.huntPlayer) {
            npc.target = player;
            npc.targetEyeHeight = chest_height(npc);
            // Must be cleared: CanSeeTarget drops the current target when this component is
            // disabled, so an old NPC's death would cost the NPC its new target.
            npc.TargetAIComponent = nullptr;
            return;
        }
    }
    if (nearest == nullptr) return;
    Transform& body = nearest->transform();
    npc.TargetAIComponent = nearest;
    npc.targetEyeHeight = nearest->eyeHeight;
    npc.target = &body;
    npc.lastVisibleTargetPosition = body.position() + body.up() * nearest->eyeHeight;
}

void FactionRegistry::SendFollowersTo(Vec3 position) {
    bool spoken = false;
    for (AI* npc : Npcs) {
        if (npc == nullptr || npc->factionNum != k_friendly_faction) continue;
        if (!(npc->followPlayer || npc->orderedMove) || npc->leadPlayer) continue;
        npc->GoToPosition(position, true);
        // A follower left with this flag would return to the player as soon as it had no order.
        npc->followPlayer = false;
        if (spoken || (npc->moveToFx1.empty() && npc->moveToFx2.empty())) continue;
        spoken = true;
        const SoundRef& reply = world().random().value() > k_even_chance ? npc->moveToFx1 : npc->moveToFx2;
        AudioService* audio = world().service<AudioService>();
        if (audio == nullptr || reply.empty()) continue;
        VoiceSettings flat;
        flat.volume = npc->vocalVol;
        flat.spatial_blend = 0.0f;
        audio->start_voice(reply, npc->owner().path(), npc->transform().position(), flat);
    }
}

void FactionRegistry::send_followers_to_object(SceneObject* point) {
    if (point != nullptr) SendFollowersTo(point->transform().position());
}

void FactionRegistry::remove_npc(const AI& npc) {
    // Null entries left by destroyed NPCs are swept out in the same pass.
    std::erase_if(Npcs, [&npc](const AI* entry) { return entry == nullptr || entry == &npc; });
}

} // namespace fieldops
