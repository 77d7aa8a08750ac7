/*
 * Adds the navigation agent component to the registry under its scene name.
 */
#include "host/nav/nav_components.hpp"

#include "host/core/reflection.hpp"
#include "host/nav/nav_agent.hpp"

namespace fieldops {

void register_nav_components(Registry& registry) { registry.add<NavAgent>("NavAgent"); }

} // namespace fieldops
