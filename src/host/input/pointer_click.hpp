#pragma once

namespace fieldops {

class SceneObject;
class World;

// The operation a component registers to hear the pointer click on its object.
inline constexpr const char* k_pointer_click_op = "OnPointerClick";

// The pointer clicks object, as a click on it in the window does: every enabled component of it that
// registers the pointer-click operation runs it, in component order, each inside its own operation boundary.
// An inactive object hears nothing. Returns how many components heard it.
int pointer_click(World& world, SceneObject& object);

} // namespace fieldops
