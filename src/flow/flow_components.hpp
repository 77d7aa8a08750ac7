#pragma once

namespace fieldops {

class Registry;

// Game flow and progression: release tracks, menus, level ends, the level fade.
void register_flow_components(Registry& registry);

} // namespace fieldops
