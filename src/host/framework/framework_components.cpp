#include "host/framework/framework_components.hpp"

#include "host/core/reflection.hpp"
#include "host/framework/player_motor.hpp"

namespace fieldops {

void register_framework_components(Registry& registry) { registry.add<PlayerMotor>("PlayerMotor"); }

} // namespace fieldops
