/*
 * Adds the interaction components to the registry, each under a string equal to its class name.
 * The two concrete pick-ups are added separately; their shared base Pickup has no entry of its
 * own.
 */
#include "interaction/interaction_components.hpp"

#include "host/core/reflection.hpp"
#include "interaction/drawers.hpp"
#include "interaction/interaction_script.hpp"
#include "interaction/pickups.hpp"
#include "interaction/radio.hpp"
#include "interaction/use_icon.hpp"

namespace fieldops {

void register_interaction_components(Registry& registry) {
    registry.add<InteractionScript>("InteractionScript");
    registry.add<ShowUseIcon>("ShowUseIcon");
    registry.add<Drawer>("Drawer");
    registry.add<DrawerScript>("DrawerScript");
    registry.add<Radio>("Radio");
    registry.add<KeyPickup>("KeyPickup");
    registry.add<SimplePickup>("SimplePickup");
}

} // namespace fieldops
