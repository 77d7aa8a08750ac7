#pragma once

namespace fieldops {

class Registry;

// The doors: hinged, sliding and the automatic hangar door.
void register_door_components(Registry& registry);

} // namespace fieldops
