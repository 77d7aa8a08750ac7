#include "view/view_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_view_components(Registry& /*registry*/) {}

} // namespace fieldops
