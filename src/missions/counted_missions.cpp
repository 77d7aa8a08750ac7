#include "missions/missions_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_counted_missions(Registry& /*registry*/) {}

} // namespace fieldops
