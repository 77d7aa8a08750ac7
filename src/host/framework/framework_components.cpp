#include "host/framework/framework_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_framework_components(Registry& /*registry*/) {}

} // namespace fieldops
