/*
 * Registers the counted missions, taking each name from the member's own record.
 */
#include "missions/counted_missions.hpp"

#include "host/core/reflection.hpp"
#include "missions/missions_components.hpp"

namespace fieldops {

namespace {
// The comma fold adds the members from left to right. Each is a separate template instance with
// its own static counter, even where counter names match.
template <class... Members> void add_members(Registry& registry) { (registry.add<Members>(Members::names.type), ...); }
} // namespace

void register_counted_missions(Registry& registry) {
    // Switching at once.
    add_members<AmmoMission, BriefcaseMission, CivilianSaveMission, FoodMission, GasMission, DefuseBombMission,
                DefuseBombMission2, PageMission>(registry);
    add_members<BossKillMission, EnemyKillMission, HeartKillMission, EnemyFalseKillMission>(registry);
    // Through a completion routine.
    add_members<BombMission, FuseMission, MissionCanvas, MissionGeneratorCanvas>(registry);
}

} // namespace fieldops
