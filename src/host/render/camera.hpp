#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

class World;

// A view into the scene from its object, looking along the object's forward. The main one is what the
// player sees and hears.
class Camera final : public Component {
public:
    bool main = false;
    float fov = 60.0f;    // degrees, vertical
    float near = 0.1f;    // m
    float far = 1000.0f;  // m

    static void describe(ClassInfo<Camera>& c);
};

// The first active, enabled Camera with main set, in scene order; null when the scene has none.
Camera* main_camera(const World& world);

} // namespace fieldops
