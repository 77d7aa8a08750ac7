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
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

class Camera;
class Lamp;
class Model;
class Scene;
class World;
struct MeshData;

// Draws the world's scene from its main camera into the current framebuffer, at its render() moment: every
// active Model lit in one forward pass by the scene's ambient light, its sun and the lamps nearest the camera,
// under its linear fog, over its sky. Translucent models are blended after the opaque ones, farthest first.
// The unit shapes and the shaders are built once, at construction; a frame allocates nothing once its lists
// have grown to the scene. Needs the GL context current on the calling thread for its whole life.
//
// A Model's glTF mesh (model.hpp says how it is sized and coloured) comes from the world's MeshLibrary and is
// uploaded the first time a scene shows it, into a vertex and an index buffer of its own, and kept for the
// renderer's life: a later scene, or many Models, using the same mesh draw from the same buffers. It is sent
// again only when the library hands out other data for its name (another content folder).
//
// A "texture:name" sky is a picture all round the camera: its width spans the compass once (looking along +z
// shows its middle column, +x the column three quarters across, and its side edges meet behind), its height runs from
// straight up (top row) to straight down, so the horizon is its middle row. It comes from the world's GlTextures, when
// the run has one; without it, or when the picture cannot be read, the sky is the clear colour.
class GlRenderer final : public FrameService {
public:
    static constexpr int kMaxLamps = 8; // point lights per frame: the nearest to the camera
    // Where there is no scene to look at: a dark grey.
    static constexpr Vec3 kNoSceneColor{0.2f, 0.2f, 0.2f};

    GlRenderer(World& world, GlApi api);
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
    // Meshes sent to the GPU so far.
    std::size_t mesh_uploads() const { return mesh_uploads_; }

    void scene_changed() override;
    void render() override;

private:
    // One part of an uploaded mesh: its triangles in the mesh's index buffer and its own material.
    struct GpuPart {
        GLsizei first = 0; // indices
        GLsizei count = 0; // indices, three a triangle
        Color base_color;
        Color emission;
    };
    struct GpuMesh {
        const MeshData* source = nullptr; // the library's data it was sent from; null for a mesh that cannot be read
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::vector<GpuPart> parts;
        bool translucent = false; // a part's own colour is see-through
    };
    // A running Model and, for a mesh model, its uploaded mesh and the name that found it.
    struct Drawn {
        const Model* model;
        const GpuMesh* mesh = nullptr;
        std::string_view mesh_name; // the mesh table's key
    };
    struct Draw {
        Drawn drawn;
        float distance; // m from the camera, for the translucent ones' order
    };
    // Which way round a front face runs on screen: the unit shapes anticlockwise; a mesh's triangles, whose
    // corners turn about their outward normal in this left-handed world, clockwise.
    enum class Winding { Anticlockwise, Clockwise };
    struct LampPick {
        const Lamp* lamp;
        float distance_squared; // m^2 from the camera
    };
    struct Uniforms {
        GLint model = -1, normal_matrix = -1, view_projection = -1, base_color = -1, emission = -1, ambient = -1,
              sun_direction = -1, sun_color = -1, lamp_count = -1, lamp_position_range = -1, lamp_color = -1,
              camera_position = -1, fog_color = -1, fog_range = -1;
    };
    struct SkyUniforms {
        GLint basis = -1, half_extent = -1, picture = -1;
    };

    void collect(const Scene& scene);
    Drawn drawn(const Model& model);
    const GpuMesh* gpu_mesh(std::string_view name, std::string_view& key);
    void upload(GpuMesh& gpu, const MeshData& data);
    static void release(GpuMesh& gpu);
    const Camera* main_camera() const;
    void pick_lamps(Vec3 camera_position);
    void draw_sky(const Camera& camera, float aspect);
    static bool translucent(const Drawn& d);
    void draw_model(const Drawn& d);
    void draw_parts(const Model& model, const GpuMesh& mesh, const glm::mat4& pose);
    void draw_shape(UnitMesh mesh, const glm::mat4& model_matrix);
    void set_pose(const glm::mat4& model_matrix, Winding winding);
    void bind_vertex_array(GLuint vao);

    World* world_;
    GlProgram program_;
    GlProgram sky_program_;
    std::string error_;
    Uniforms u_;
    SkyUniforms sky_u_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    UnitMeshes meshes_; // the ranges; the vertices and indices live in vbo_ and ibo_
    GLuint bound_vao_ = 0;
    std::map<std::string, GpuMesh, std::less<>> gpu_meshes_; // by mesh name
    std::size_t mesh_uploads_ = 0;
    ScreenSize viewport_;
    SceneLook look_;
    const Scene* scene_ = nullptr;
    std::uint64_t synced_structure_ = ~std::uint64_t{0};
    bool has_view_ = false;
    glm::mat4 view_projection_{1.0f};

    // Per-frame lists, rebuilt when the scene's structure moves and kept for their capacity.
    std::vector<const Camera*> cameras_;
    std::vector<Drawn> models_;
    std::vector<const Lamp*> lamps_;
    std::vector<Draw> translucent_;
    std::vector<LampPick> lamp_picks_;
    std::array<float, std::size_t{4} * kMaxLamps> lamp_position_range_{}; // x, y, z (m), range (m) of each
    std::array<float, std::size_t{3} * kMaxLamps> lamp_color_{};          // r, g, b times intensity of each
};

} // namespace fieldops
