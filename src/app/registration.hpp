#pragma once

namespace fieldops {

class Registry;

// Every component class the shipping game offers to content: each module's registration list, in layer order.
void register_game_components(Registry& registry);
// That list, built once for the process.
const Registry& game_registry();

} // namespace fieldops
