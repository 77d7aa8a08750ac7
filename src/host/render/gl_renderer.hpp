#pragma once

#include "host/core/frame_service.hpp"
#include "host/platform/platform.hpp"
#include "host/platform/sdl_window.hpp"
#include "host/render/gl_program.hpp"
#include "host/render/scene_look.hpp"
#include "host/render/shape_meshes.hpp"

#include <glm/mat4x4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fieldops {

class Camera;
class Lamp;
class Model;
class Scene;
class World;

// Draws the world's scene from its main camera into the current framebuffer, at its render() moment: every
// active Model lit in one forward pass by the scene's ambient light, its sun and the lamps nearest the camera,
// under its linear fog, over its sky. Translucent models are blended after the opaque ones, farthest first.
// The unit shapes and the shader are built once, at construction; a frame allocates nothing once its lists
// have grown to the scene. Needs the GL context current on the calling thread for its whole life.
class GlRenderer final : public FrameService {
public:
    static constexpr int kMaxLamps = 8; // point lights per frame: the nearest to the camera
    // Where there is no scene to look at: a dark grey.
    static constexpr Vec3 kNoSceneColor{0.2f, 0.2f, 0.2f};

    GlRenderer(const World& world, GlApi api);
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    ~GlRenderer() override;

    // False (and error() says why) when the shader did not build; such a renderer only clears.
    bool ready() const { return static_cast<bool>(program_); }
    const std::string& error() const { return error_; }

    // The framebuffer size to draw at, in pixels; the window tells it on every resize.
    void set_viewport(ScreenSize size) { viewport_ = size; }
    ScreenSize viewport() const { return viewport_; }

    // What the last render() drew from, for drawing over the picture (debug shapes); false when it drew no scene.
    bool has_view() const { return has_view_; }
    const glm::mat4& view_projection() const { return view_projection_; }
    const SceneLook& look() const { return look_; }

    void scene_changed() override;
    void render() override;

private:
    struct Draw {
        const Model* model;
        float distance; // m from the camera, for the translucent ones' order
    };
    struct LampPick {
        const Lamp* lamp;
        float distance_squared; // m^2 from the camera
    };
    struct Uniforms {
        GLint model = -1, normal_matrix = -1, view_projection = -1, base_color = -1, emission = -1, ambient = -1,
              sun_direction = -1, sun_color = -1, lamp_count = -1, lamp_position_range = -1, lamp_color = -1,
              camera_position = -1, fog_color = -1, fog_range = -1;
    };

    void collect(const Scene& scene);
    const Camera* main_camera() const;
    void pick_lamps(Vec3 camera_position);
    void draw_model(const Model& model);
    void draw_mesh(UnitMesh mesh, const glm::mat4& model_matrix);

    const World* world_;
    GlProgram program_;
    std::string error_;
    Uniforms u_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    UnitMeshes meshes_; // the ranges; the vertices and indices live in vbo_ and ibo_
    ScreenSize viewport_;
    SceneLook look_;
    const Scene* scene_ = nullptr;
    std::uint64_t synced_structure_ = ~std::uint64_t{0};
    bool has_view_ = false;
    glm::mat4 view_projection_{1.0f};

    // Per-frame lists, rebuilt when the scene's structure moves and kept for their capacity.
    std::vector<const Camera*> cameras_;
    std::vector<const Model*> models_;
    std::vector<const Lamp*> lamps_;
    std::vector<Draw> translucent_;
    std::vector<LampPick> lamp_picks_;
    std::array<float, std::size_t{4} * kMaxLamps> lamp_position_range_{}; // x, y, z (m), range (m) of each
    std::array<float, std::size_t{3} * kMaxLamps> lamp_color_{};          // r, g, b times intensity of each
};

} // namespace fieldops
