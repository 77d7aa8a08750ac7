/*
 * Registers the collectible family, whose members are instances of one template that differ only
 * in their names record. The registered name comes from that same record, so a new member needs
 * its record, its alias and a line here.
 */
#include "missions/collectibles.hpp"

#include "host/core/reflection.hpp"
#include "missions/missions_components.hpp"

namespace fieldops {

void register_collectibles(Registry& registry) {
    // Taken with "Use" held inside.
    registry.add<AmmoCollect>(AmmoCollect::names.type);
    registry.add<BriefcaseCollect>(BriefcaseCollect::names.type);
    registry.add<FoodCollect>(FoodCollect::names.type);
    registry.add<FuseCollect>(FuseCollect::names.type);
    registry.add<GasCollect>(GasCollect::names.type);
    registry.add<MissionCollect>(MissionCollect::names.type);
    registry.add<PageCollect>(PageCollect::names.type);
    registry.add<TeddyCollect>(TeddyCollect::names.type);
    registry.add<SaveCivilian>(SaveCivilian::names.type);
    // Taken on entry.
    registry.add<BombDefuse>(BombDefuse::names.type);
}

} // namespace fieldops
