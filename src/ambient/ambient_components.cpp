/*
 * Fans one registration call out to the three family lists, in a fixed order.
 */
#include "ambient/ambient_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_ambient_components(Registry& registry) {
    register_light_effects(registry);
    register_motion_effects(registry);
    register_showcase_tools(registry);
}

} // namespace fieldops
