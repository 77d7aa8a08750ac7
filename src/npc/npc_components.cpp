/*
 * Registers the NPC component types under fixed names. The strings are the keys by which the
 * registry knows the types, so changing one breaks whatever looks a type up by its old name.
 */
#include "npc/npc_components.hpp"

#include "host/core/reflection.hpp"
#include "npc/ai.hpp"
#include "npc/faction_registry.hpp"
#include "npc/move_order_zone.hpp"
#include "npc/npc_health_bar.hpp"
#include "npc/npc_spawn_point.hpp"
#include "npc/npc_weapon.hpp"
#include "npc/waypoint_route.hpp"

namespace fieldops {

void register_npc_components(Registry& registry) {
    registry.add<AI>("AI");
    registry.add<FactionRegistry>("FactionRegistry");
    registry.add<NpcSpawnPoint>("NpcSpawnPoint");
    registry.add<WaypointRoute>("WaypointRoute");
    registry.add<MoveOrderZone>("MoveOrderZone");
    registry.add<NpcWeapon>("NpcWeapon");
    registry.add<NpcHealthBar>("NpcHealthBar");
}

} // namespace fieldops
