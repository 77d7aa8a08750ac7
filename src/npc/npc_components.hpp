#pragma once

namespace fieldops {

class Registry;

// Non-player characters: the NPC's own behaviour and the platform pieces that serve it.
void register_npc_components(Registry& registry);

} // namespace fieldops
