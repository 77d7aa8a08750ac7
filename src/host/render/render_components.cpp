#include "host/render/render_components.hpp"

#include "host/core/reflection.hpp"
#include "host/core/scene.hpp"
#include "host/core/world.hpp"
#include "host/render/camera.hpp"
#include "host/render/model.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace fieldops {

void register_render_components(Registry& registry) {
    registry.add<Camera>("Camera");
    registry.add<Model>("Model");
    registry.add<Lamp>("Lamp");
}

void Camera::describe(ClassInfo<Camera>& c) {
    c.field("main", &Camera::main).field("fov", &Camera::fov).field("near", &Camera::near).field("far", &Camera::far);
}

glm::mat4 Camera::view_matrix() const {
    const Transform& t = owner().transform();
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fov), aspect, near, far);
}

Camera* main_camera(const World& world) {
    const Scene* scene = world.scene();
    if (scene == nullptr) return nullptr;
    for (const auto& o : scene->objects()) {
        if (!o->active_in_hierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* camera = dynamic_cast<Camera*>(c.get()); camera != nullptr && camera->enabled() && camera->main)
                return camera;
    }
    return nullptr;
}

void Model::describe(ClassInfo<Model>& c) {
    c.field("shape", &Model::shape,
            {{"box", ModelShape::Box},
             {"sphere", ModelShape::Sphere},
             {"capsule", ModelShape::Capsule},
             {"cylinder", ModelShape::Cylinder},
             {"plane", ModelShape::Plane}})
        .field("size", &Model::size)
        .field("color", &Model::color)
        .field("emission", &Model::emission)
        .field("mesh", &Model::mesh);
}

void Lamp::describe(ClassInfo<Lamp>& c) {
    c.field("color", &Lamp::color).field("range", &Lamp::range).field("intensity", &Lamp::intensity);
}

} // namespace fieldops
