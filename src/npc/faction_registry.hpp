#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

#include <cstdint>
#include <vector>

namespace fieldops {

class AI;

// Whether an NPC of faction `mine` fights NPCs of faction `theirs`: 1 and 2 fight each other and 3, 3 fights
// everyone but 3, any other faction fights no NPC.
bool is_hostile_faction(std::int32_t mine, std::int32_t theirs);

// The level's roll of NPCs, on the object named "NPC Manager": every AI appends itself before its first
// frame, and leaves at its death. Entries of NPCs destroyed since (a spawn chance that failed, a removed
// body) are cleared by the runtime and skipped, and no query meets an NPC that is switched off.
class FactionRegistry final : public Component {
public:
    // How much of its range an NPC that has not heard the player sees a sneaking one from.
    static constexpr float k_prone_sneak_factor = 0.75f; // on top of the NPC's sneakRangeMod

    std::vector<AI*> Npcs; // in the order they joined; read-only

    // Picks the target of a watching or patrolling NPC: the nearest hostile NPC within range (the earlier in
    // Npcs of equally near ones), or the player when the faction fights the player and the player is nearer
    // than both that NPC and the NPC's range for the player (shorter for a crouching or prone player the NPC
    // has not heard), or the player always in hunt mode. Writes the NPC's target fields; finding nothing
    // leaves them as they were.
    void FindNearestHostile(SceneObject& npcObject, AI& npc, Vec3 position, float range, std::int32_t faction);
    // Orders the player's friendly followers (and those on an ordered move) to run to a point and stand
    // there, all but those leading the player; the first of them with a move-to reply speaks it, flat.
    void SendFollowersTo(Vec3 position);
    // Takes an NPC off the roll (its death).
    void remove_npc(const AI& npc);

    static void describe(ClassInfo<FactionRegistry>& c);

private:
    // SendFollowersTo from data: to the object's position.
    void send_followers_to_object(SceneObject* point);
};

} // namespace fieldops
