#include "missions/missions_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_collectibles(Registry& /*registry*/) {}

} // namespace fieldops
