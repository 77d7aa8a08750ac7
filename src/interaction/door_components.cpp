/*
 * Binds the hinged, sliding and hangar door classes to their registry names, each spelled exactly
 * like its class.
 */
#include "interaction/door_components.hpp"

#include "host/core/reflection.hpp"
#include "interaction/doors.hpp"

namespace fieldops {

void register_door_components(Registry& registry) {
    registry.add<DoorScript>("DoorScript");
    registry.add<DoorScriptDouble>("DoorScriptDouble");
    registry.add<DoorUpScript>("DoorUpScript");
    registry.add<HangarDoor>("HangarDoor");
}

} // namespace fieldops
