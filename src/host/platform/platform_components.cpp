#include "host/platform/platform_components.hpp"

namespace fieldops {

void register_platform_components(Registry& /*registry*/) {}

} // namespace fieldops
