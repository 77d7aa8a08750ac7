#include "app/registration.hpp"

#include "host/core/reflection.hpp"

namespace fieldops {

void register_game_components(Registry& registry) {
    // Each module adds its own list here as it lands (services, framework, game subsystems).
    (void)registry;
}

} // namespace fieldops
