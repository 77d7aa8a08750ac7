#include "missions/missions_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_raycast_objectives(Registry& /*registry*/) {}

} // namespace fieldops
