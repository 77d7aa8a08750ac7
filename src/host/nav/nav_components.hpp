/*
 * Declares the call that adds navigation components to a registry.
 */
#pragma once

namespace fieldops {

class Registry;

void register_nav_components(Registry& registry);

} // namespace fieldops
