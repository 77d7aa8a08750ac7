#pragma once

namespace fieldops {

class Registry;

// Every animation component class the content can name.
void register_anim_components(Registry& registry);

} // namespace fieldops
