/*
 * Describes the render components' fields for reading and cloning, and finds the camera to draw
 * from. Model's colour goes through its own field class, which records that a colour was given.
 * Cameras move a shared generation on as they come and go, and main_camera's cached list is
 * rebuilt when that number has changed.
 */
#include "host/render/render_components.hpp"

#include "host/core/reflection.hpp"
#include "host/core/scene.hpp"
#include "host/core/world.hpp"
#include "host/render/camera.hpp"
#include "host/render/model.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace fieldops {

namespace {

// Model's "color", read as usual, that also remembers it was given: a mesh keeps its own materials otherwise.
// A copy (a prefab's instance) remembers it too.
class GivenColorField final : public FieldInfo {
public:
    GivenColorField() : FieldInfo("color", typeid(Color)), inner_("color", &Model::color) {}

    void read(Component& c, const JsonAt& at, LoadContext& ctx) const override {
        inner_.read(c, at, ctx);
        // The value alone cannot tell: a scene may write the very colour a Model starts with, and
        // that still counts as given. The cast needs this field to be described on Model only.
        static_cast<Model&>(c).color_given = true;
    }
    void print(const Component& c, std::string& out) const override { inner_.print(c, out); }
    void clone(Component& dst, const Component& src, const CloneMap& map) const override {
        // color_given is not a field of its own in Model::describe, so it has to travel with the
        // colour; a false in src overwrites the copy's flag too.
        inner_.clone(dst, src, map);
        static_cast<Model&>(dst).color_given = static_cast<const Model&>(src).color_given;
    }
    void forget(Component& c, const DyingSet& dying) const override { inner_.forget(c, dying); }
    bool refers() const override { return inner_.refers(); }
    float* float_part(Component& c, char part) const override { return inner_.float_part(c, part); }
    const void* address(const Component& c) const override { return inner_.address(c); }
    bool holds(const Component& c, const void* address, std::string& suffix) const override {
        return inner_.holds(c, address, suffix);
    }

private:
    detail::MemberField<Model, Color> inner_;
};

} // namespace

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
    // The owner's scale is left out, so a scaled object does not stretch the view. For an
    // unrotated camera at (0, 0, -5) the inverse takes the world's origin to (0, 0, 5), ahead of
    // it.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    // fov is vertical, in degrees, and aspect is width over height. Depth runs from -1 at near to
    // 1 at far, GL's clip range.
    return glm::perspectiveLH_NO(glm::radians(fov), aspect, near, far);
}

namespace {

// Every camera of the scene last asked about, in scene order, running or not. The list changes only when a
// camera is made or goes away, which moves the generation on: a frame's look-ups read the short list, never
// the scene.
struct SceneCameras {
    const World* world = nullptr;
    const Scene* scene = nullptr;
    std::uint64_t generation = 0;
    std::vector<Camera*> cameras;
};
std::uint64_t camera_generation = 1;
SceneCameras scene_cameras;

const std::vector<Camera*>& cameras_of(const World& world, const Scene& scene) {
    SceneCameras& known = scene_cameras;
    // The list holds bare pointers, so the destructor's step of the generation matters: it forces
    // a rebuild before a destroyed camera could be read.
    if (known.world == &world && known.scene == &scene && known.generation == camera_generation) return known.cameras;
    known.world = &world;
    known.scene = &scene;
    known.generation = camera_generation;
    known.cameras.clear();
    for (const auto& o : scene.objects())
        for (const auto& c : o->components())
            if (auto* camera = dynamic_cast<Camera*>(c.get())) known.cameras.push_back(camera);
    return known.cameras;
}

} // namespace

Camera::Camera() { ++camera_generation; }

Camera::~Camera() { ++camera_generation; }

Camera* main_camera(const World& world) {
    const Scene* scene = world.scene();
    if (scene == nullptr) return nullptr;
    // These flags are tested on each call because changing them leaves the generation alone. The
    // first match in scene order wins.
    for (Camera* camera : cameras_of(world, *scene))
        if (camera->main && camera->enabled() && camera->owner().active_in_hierarchy()) return camera;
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
        .field(std::make_unique<GivenColorField>())
        .field("emission", &Model::emission)
        .field("mesh", &Model::mesh);
}

void Lamp::describe(ClassInfo<Lamp>& c) {
    c.field("color", &Lamp::color).field("range", &Lamp::range).field("intensity", &Lamp::intensity);
}

} // namespace fieldops
