/*
 * Leaves the registry untouched; the cast only marks the parameter used.
 */
#include "host/input/input_components.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_input_components(Registry& registry) { (void)registry; }

} // namespace fieldops
