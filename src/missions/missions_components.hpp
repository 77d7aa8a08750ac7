#pragma once

namespace fieldops {

class Registry;

// Missions and objectives: counted missions, collectibles, timed and defend missions, ray-cast objectives.
void register_missions_components(Registry& registry);

// One list per family file.
void register_counted_missions(Registry& registry);
void register_collectibles(Registry& registry);
void register_timed_missions(Registry& registry);
void register_raycast_objectives(Registry& registry);

} // namespace fieldops
