#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

#include <glm/mat4x4.hpp>

namespace fieldops {

class World;

// A view into the scene from its object, looking along the object's forward. The main one is what the
// player sees and hears.
class Camera final : public Component {
public:
    bool main = false;
    float fov = 60.0f;   // degrees, vertical
    float near = 0.1f;   // m
    float far = 1000.0f; // m

    static void describe(ClassInfo<Camera>& c);

    Camera();
    ~Camera() override;

    // World to view space: the inverse of the object's pose, scale left out. View space keeps the world's
    // hand: x right, y up, z forward.
    glm::mat4 view_matrix() const;
    // View to clip space for OpenGL (depth -1 to 1), for a viewport of width / height = aspect.
    glm::mat4 projection_matrix(float aspect) const;
};

// The first active, enabled Camera with main set, in scene order; null when the scene has none. Cheap enough
// for every frame of every component: it looks only at the scene's cameras, listed once.
Camera* main_camera(const World& world);

} // namespace fieldops
