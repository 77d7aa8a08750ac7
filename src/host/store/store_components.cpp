/*
 * Defines a registration hook that leaves the registry unchanged.
 */
#include "host/store/store_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

// The cast avoids an unused-parameter warning.
void register_store_components(Registry& registry) { (void)registry; }

} // namespace fieldops
