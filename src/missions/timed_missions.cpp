#include "missions/missions_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_timed_missions(Registry& /*registry*/) {}

} // namespace fieldops
