#pragma once

namespace fieldops {

class Registry;

// Camera, Model and Lamp: what the renderer draws and from where.
void register_render_components(Registry& registry);

} // namespace fieldops
