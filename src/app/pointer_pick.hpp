#pragma once

#include "host/core/math.hpp"
#include "host/platform/platform.hpp"

namespace fieldops {

class SceneObject;
class World;

// The scene object under a point of the window, as the main camera shows it: the object of the first collider
// that the ray through that point meets, within the camera's far plane. Null without a main camera, physics
// or a collider there. point is in the window's pixels from its top-left; window is the window's size in the
// same pixels.
SceneObject* object_under(World& world, Vec2 point, ScreenSize window);

// A player's click at point: the pointer-click operation of the object under it runs (pointer_click.hpp).
void pick_at(World& world, Vec2 point, ScreenSize window);

} // namespace fieldops
