#pragma once

namespace fieldops {

class Registry;

// The use ray, the hand icon's trigger, drawers, the radio and pick-ups.
void register_interaction_components(Registry& registry);

} // namespace fieldops
