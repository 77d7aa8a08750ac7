#include "flow/flow_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_flow_components(Registry& /*registry*/) {}

} // namespace fieldops
