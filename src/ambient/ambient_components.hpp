#pragma once

namespace fieldops {

class Registry;

// Ambient effects and showcase tools: lights that flash and turn, props that bob, spin and walk, and the
// demonstration scenes' animation viewer, colour changer and counting routine.
void register_ambient_components(Registry& registry);

// One list per family file.
void register_light_effects(Registry& registry);
void register_motion_effects(Registry& registry);
void register_showcase_tools(Registry& registry);

} // namespace fieldops
