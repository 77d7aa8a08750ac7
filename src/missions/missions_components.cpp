/*
 * Hands one registry to each mission family in turn, so that each adds its own component types.
 */
#include "missions/missions_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_missions_components(Registry& registry) {
    register_counted_missions(registry);
    register_collectibles(registry);
    register_timed_missions(registry);
    register_raycast_objectives(registry);
}

} // namespace fieldops
