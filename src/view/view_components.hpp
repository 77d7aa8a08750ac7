#pragma once

namespace fieldops {

class Registry;

// The player's view: the camera controller and the auxiliary cameras.
void register_view_components(Registry& registry);

} // namespace fieldops
