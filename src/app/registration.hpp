#pragma once

namespace fieldops {

class Registry;

// Every component class the shipping game offers to content: each module's registration list, in layer order.
void register_game_components(Registry& registry);

} // namespace fieldops
