/*
 * Declares the call that adds the physics components to a Registry.
 */
#pragma once

namespace fieldops {

class Registry;

void register_physics_components(Registry& registry);

} // namespace fieldops
