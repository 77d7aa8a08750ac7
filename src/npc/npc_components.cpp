#include "npc/npc_components.hpp"

#include "host/core/reflection.hpp"
#include "npc/ai.hpp"

namespace fieldops {

void register_npc_components(Registry& registry) { registry.add<AI>("AI"); }

} // namespace fieldops
