#pragma once

namespace fieldops {

class Registry;

// Story triggers: the subtitle trigger box, the timed text triggers and the switch triggers.
void register_story_components(Registry& registry);

} // namespace fieldops
