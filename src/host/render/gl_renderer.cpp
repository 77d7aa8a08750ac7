#include "host/render/gl_renderer.hpp"

#include "host/core/scene.hpp"
#include "host/core/world.hpp"
#include "host/mesh/mesh_library.hpp"
#include "host/render/camera.hpp"
#include "host/render/gl_textures.hpp"
#include "host/render/model.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace fieldops {

namespace {

constexpr std::size_t kReservedModels = 256; // a level's worth before the first scene says how many
constexpr std::size_t kReservedCameras = 16; // the player's and a level's auxiliary ones
constexpr float kMinFogSpan = 1e-3f;         // m: a fog whose start is its end still divides safely

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat3 normal_matrix;
uniform mat4 view_projection;
out vec3 world_position;
out vec3 world_normal;
void main() {
    vec4 p = model * vec4(position, 1.0);
    world_position = p.xyz;
    world_normal = normal_matrix * normal;
    gl_Position = view_projection * p;
}
)";

// Lambert light from the ambient, the sun and each lamp (fading to nothing at its range), emission on top, then
// linear fog by distance from the camera.
constexpr const char* kFragmentShader = R"(
uniform vec4 base_color;
uniform vec3 emission;
uniform vec3 ambient;
uniform vec3 sun_direction;
uniform vec3 sun_color;
uniform int lamp_count;
uniform vec4 lamp_position_range[MAX_LAMPS];
uniform vec3 lamp_color[MAX_LAMPS];
uniform vec3 camera_position;
uniform vec3 fog_color;
uniform vec3 fog_range;
in vec3 world_position;
in vec3 world_normal;
out vec4 colour;
void main() {
    vec3 n = normalize(world_normal);
    vec3 light = ambient + sun_color * max(dot(n, -sun_direction), 0.0);
    for (int i = 0; i < lamp_count; ++i) {
        vec3 to_lamp = lamp_position_range[i].xyz - world_position;
        float d = length(to_lamp);
        float fade = clamp(1.0 - d / lamp_position_range[i].w, 0.0, 1.0);
        light += lamp_color[i] * fade * fade * max(dot(n, to_lamp / max(d, 1e-4)), 0.0);
    }
    vec3 rgb = base_color.rgb * light + emission;
    float fog = fog_range.z * clamp((distance(world_position, camera_position) - fog_range.x) / fog_range.y, 0.0, 1.0);
    colour = vec4(mix(rgb, fog_color, fog), base_color.a);
}
)";

// A triangle over the whole screen, at the far plane; each pixel looks up the sky picture in the direction it
// sees: the camera's basis times the view ray through it.
constexpr const char* kSkyVertexShader = R"(
uniform mat3 basis;
uniform vec2 half_extent;
out vec3 ray;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    ray = basis * vec3(corner * half_extent, 1.0);
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// The picture's width round the compass (+z its middle column), its height from straight up to straight down.
// Its top level alone: the turn's seam behind the camera would pick the smallest mipmap along one column.
constexpr const char* kSkyFragmentShader = R"(
uniform sampler2D picture;
in vec3 ray;
out vec4 colour;
const float PI = 3.14159265;
void main() {
    vec3 d = normalize(ray);
    vec2 uv = vec2(0.5 + atan(d.x, d.z) / (2.0 * PI), 0.5 - asin(clamp(d.y, -1.0, 1.0)) / PI);
    colour = vec4(textureLod(picture, uv, 0.0).rgb, 1.0);
}
)";
constexpr GLsizei kScreenTriangleCorners = 3;

std::string fragment_source() {
    return "#define MAX_LAMPS " + std::to_string(GlRenderer::kMaxLamps) + "\n" + kFragmentShader;
}

// A capsule of size (diameter x, height y, depth z): a cylinder between two half spheres as wide as it is.
struct CapsuleParts {
    Vec3 cylinder_scale;
    Vec3 cap_scale;
    float cap_offset; // m up and down from the centre
};
CapsuleParts capsule_parts(Vec3 size) {
    const float cap_height = std::min(size.x, size.y); // the two half spheres together
    const float middle = size.y - cap_height;
    return {.cylinder_scale = {size.x, middle, size.z},
            .cap_scale = {size.x, cap_height, size.z},
            .cap_offset = middle * 0.5f};
}

// The matrix that carries normals: the cofactors of the pose, which are its inverse transpose up to a factor the
// shader normalizes away, and which stay right for a shape flattened to nothing along one axis (a plane of height
// 0), where the inverse does not exist.
glm::mat3 normal_matrix_of(const glm::mat3& m, float determinant) {
    const float sign = determinant < 0.0f ? -1.0f : 1.0f;
    return glm::mat3(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1])) * sign;
}

} // namespace

GlRenderer::GlRenderer(World& world, GlApi api) : world_(&world) {
    program_ = GlProgram::build(api, kVertexShader, fragment_source(), error_);
    if (program_) sky_program_ = GlProgram::build(api, kSkyVertexShader, kSkyFragmentShader, error_);
    // One shader without the other would draw a wrong picture: such a renderer only clears.
    if (!sky_program_) program_ = GlProgram{};
    if (sky_program_)
        sky_u_ = {.basis = sky_program_.uniform("basis"),
                  .half_extent = sky_program_.uniform("half_extent"),
                  .picture = sky_program_.uniform("picture")};
    if (program_) {
        const GlProgram& p = program_;
        u_ = {.model = p.uniform("model"),
              .normal_matrix = p.uniform("normal_matrix"),
              .view_projection = p.uniform("view_projection"),
              .base_color = p.uniform("base_color"),
              .emission = p.uniform("emission"),
              .ambient = p.uniform("ambient"),
              .sun_direction = p.uniform("sun_direction"),
              .sun_color = p.uniform("sun_color"),
              .lamp_count = p.uniform("lamp_count"),
              .lamp_position_range = p.uniform("lamp_position_range"),
              .lamp_color = p.uniform("lamp_color"),
              .camera_position = p.uniform("camera_position"),
              .fog_color = p.uniform("fog_color"),
              .fog_range = p.uniform("fog_range")};
    }
    meshes_ = build_unit_meshes();
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes_.vertices.size() * sizeof(ShapeVertex)),
                 meshes_.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), gl_offset(offsetof(ShapeVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), gl_offset(offsetof(ShapeVertex, normal)));
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_); // part of the vertex array's state
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes_.indices.size() * sizeof(std::uint16_t)),
                 meshes_.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    meshes_.vertices = {}; // on the GPU now
    meshes_.indices = {};
    cameras_.reserve(kReservedCameras);
    models_.reserve(kReservedModels);
    translucent_.reserve(kReservedModels);
    lamps_.reserve(kReservedModels);
    lamp_picks_.reserve(kReservedModels);
}

GlRenderer::~GlRenderer() {
    for (auto& [name, gpu] : gpu_meshes_) release(gpu);
    glDeleteBuffers(1, &ibo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void GlRenderer::scene_changed() {
    const Scene* scene = world_->scene();
    look_ = scene != nullptr ? SceneLook::from_settings(scene->settings()) : SceneLook{};
    if (scene != nullptr) collect(*scene);
}

// Every running Camera, Model and Lamp of the scene, in scene order.
void GlRenderer::collect(const Scene& scene) {
    scene_ = &scene;
    synced_structure_ = world_->structure_revision();
    cameras_.clear();
    models_.clear();
    lamps_.clear();
    for (const auto& o : scene.objects()) {
        if (!o->active_in_hierarchy()) continue;
        for (const auto& c : o->components()) {
            if (!c->active_and_enabled()) continue;
            if (const auto* model = dynamic_cast<const Model*>(c.get())) models_.push_back(drawn(*model));
            else if (const auto* lamp = dynamic_cast<const Lamp*>(c.get())) lamps_.push_back(lamp);
            else if (const auto* camera = dynamic_cast<const Camera*>(c.get())) cameras_.push_back(camera);
        }
    }
    translucent_.reserve(models_.size());
    lamp_picks_.reserve(lamps_.size());
}

GlRenderer::Drawn GlRenderer::drawn(const Model& model) {
    Drawn d{.model = &model, .mesh = nullptr, .mesh_name = {}};
    if (model.mesh) d.mesh = gpu_mesh(model.mesh.name, d.mesh_name);
    return d;
}

// The mesh of that name on the GPU, sent there now if it is not yet (or was sent from other data); key gets the
// table's own copy of the name. A mesh that cannot be read keeps an empty entry, so it is not asked for again
// until the structure moves.
const GlRenderer::GpuMesh* GlRenderer::gpu_mesh(std::string_view name, std::string_view& key) {
    const MeshData* data = MeshLibrary::of(*world_).mesh(name, world_->log());
    auto it = gpu_meshes_.find(name);
    if (it == gpu_meshes_.end()) it = gpu_meshes_.emplace(std::string(name), GpuMesh{}).first;
    key = it->first;
    GpuMesh& gpu = it->second;
    if (gpu.source != data) {
        release(gpu);
        if (data != nullptr) upload(gpu, *data);
    }
    return &gpu;
}

// Every part into one vertex and one index buffer, each part's indices moved past the parts before it.
void GlRenderer::upload(GpuMesh& gpu, const MeshData& data) {
    gpu.source = &data;
    std::size_t vertex_count = 0;
    std::size_t index_count = 0;
    for (const MeshPart& part : data.parts) {
        vertex_count += part.vertices.size();
        index_count += part.indices.size();
    }
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    vertices.reserve(vertex_count);
    indices.reserve(index_count);
    for (const MeshPart& part : data.parts) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        gpu.parts.push_back({.first = static_cast<GLsizei>(indices.size()),
                             .count = static_cast<GLsizei>(part.indices.size()),
                             .base_color = part.base_color,
                             .emission = part.emission});
        gpu.translucent = gpu.translucent || part.base_color.a < 1.0f;
        vertices.insert(vertices.end(), part.vertices.begin(), part.vertices.end());
        for (const std::uint32_t i : part.indices) indices.push_back(base + i);
    }
    glGenVertexArrays(1, &gpu.vao);
    bind_vertex_array(gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), gl_offset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), gl_offset(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &gpu.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    bind_vertex_array(0);
    ++mesh_uploads_;
}

void GlRenderer::release(GpuMesh& gpu) {
    if (gpu.ibo != 0) glDeleteBuffers(1, &gpu.ibo);
    if (gpu.vbo != 0) glDeleteBuffers(1, &gpu.vbo);
    if (gpu.vao != 0) glDeleteVertexArrays(1, &gpu.vao);
    gpu = GpuMesh{};
}

void GlRenderer::bind_vertex_array(GLuint vao) {
    if (vao == bound_vao_) return;
    glBindVertexArray(vao);
    bound_vao_ = vao;
}

// As fieldops::main_camera finds it, from the running cameras alone: game code may set `main` at any time.
const Camera* GlRenderer::main_camera() const {
    for (const Camera* c : cameras_)
        if (c->main) return c;
    return nullptr;
}

void GlRenderer::render() {
    has_view_ = false;
    const Scene* scene = world_->scene();
    // A scene started without the moment (a renderer installed into a running world) is read here once.
    if (scene != nullptr && scene != scene_) scene_changed();
    if (scene != nullptr && world_->structure_revision() != synced_structure_) collect(*scene);
    const Camera* camera = scene != nullptr ? main_camera() : nullptr;
    const Vec3 clear = scene == nullptr ? kNoSceneColor : look_.sky;
    glViewport(0, 0, viewport_.width, viewport_.height);
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera == nullptr || !ready() || viewport_.width <= 0 || viewport_.height <= 0) return;

    const float aspect = static_cast<float>(viewport_.width) / static_cast<float>(viewport_.height);
    const Vec3 eye = camera->owner().transform().position();
    view_projection_ = camera->projection_matrix(aspect) * camera->view_matrix();
    has_view_ = true;

    bound_vao_ = 0;
    bind_vertex_array(vao_);
    draw_sky(*camera, aspect);
    glUseProgram(program_.id());
    glUniformMatrix4fv(u_.view_projection, 1, GL_FALSE, glm::value_ptr(view_projection_));
    glUniform3fv(u_.ambient, 1, glm::value_ptr(look_.ambient));
    glUniform3fv(u_.sun_direction, 1, glm::value_ptr(look_.sun.direction));
    const Vec3 sun = look_.sun.color * look_.sun.intensity;
    glUniform3fv(u_.sun_color, 1, glm::value_ptr(sun));
    glUniform3fv(u_.camera_position, 1, glm::value_ptr(eye));
    glUniform3fv(u_.fog_color, 1, glm::value_ptr(look_.fog.color));
    glUniform3f(u_.fog_range, look_.fog.start, std::max(look_.fog.end - look_.fog.start, kMinFogSpan),
                look_.fog.on ? 1.0f : 0.0f);
    pick_lamps(eye);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    translucent_.clear();
    for (Drawn& d : models_) {
        // Game code may point a running model at another mesh.
        if (d.model->mesh.name != d.mesh_name) d = drawn(*d.model);
        if (translucent(d)) {
            translucent_.push_back(
                {.drawn = d, .distance = glm::distance(eye, d.model->owner().transform().position())});
            continue;
        }
        draw_model(d);
    }
    if (!translucent_.empty()) {
        std::sort(translucent_.begin(), translucent_.end(),
                  [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Draw& d : translucent_) draw_model(d.drawn);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    bind_vertex_array(0);
    glUseProgram(0);
}

// Behind everything: drawn first, at the far plane, leaving the depth buffer clear for the models.
void GlRenderer::draw_sky(const Camera& camera, float aspect) {
    if (look_.sky_texture.empty()) return;
    GlTextures* textures = world_->service<GlTextures>();
    const GLuint picture = textures != nullptr ? textures->texture(look_.sky_texture) : 0;
    if (picture == 0) return;
    const float half_height = std::tan(glm::radians(camera.fov) * 0.5f);
    const glm::mat3 basis = glm::mat3_cast(camera.owner().transform().rotation());
    glUseProgram(sky_program_.id());
    glUniformMatrix3fv(sky_u_.basis, 1, GL_FALSE, glm::value_ptr(basis));
    glUniform2f(sky_u_.half_extent, half_height * aspect, half_height);
    glUniform1i(sky_u_.picture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, kScreenTriangleCorners);
    glDepthMask(GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The kMaxLamps running lamps nearest the camera, into the shader's arrays.
void GlRenderer::pick_lamps(Vec3 camera_position) {
    lamp_picks_.clear();
    for (const Lamp* lamp : lamps_) {
        if (lamp->intensity <= 0.0f || lamp->range <= 0.0f) continue;
        const Vec3 to = lamp->owner().transform().position() - camera_position;
        lamp_picks_.push_back({.lamp = lamp, .distance_squared = glm::dot(to, to)});
    }
    const std::size_t count = std::min(lamp_picks_.size(), static_cast<std::size_t>(kMaxLamps));
    std::partial_sort(lamp_picks_.begin(), lamp_picks_.begin() + static_cast<std::ptrdiff_t>(count), lamp_picks_.end(),
                      [](const LampPick& a, const LampPick& b) { return a.distance_squared < b.distance_squared; });
    for (std::size_t i = 0; i < count; ++i) {
        const Lamp& lamp = *lamp_picks_[i].lamp;
        const Vec3 p = lamp.owner().transform().position();
        lamp_position_range_[4 * i + 0] = p.x;
        lamp_position_range_[4 * i + 1] = p.y;
        lamp_position_range_[4 * i + 2] = p.z;
        lamp_position_range_[4 * i + 3] = lamp.range;
        lamp_color_[3 * i + 0] = lamp.color.r * lamp.intensity;
        lamp_color_[3 * i + 1] = lamp.color.g * lamp.intensity;
        lamp_color_[3 * i + 2] = lamp.color.b * lamp.intensity;
    }
    const auto n = static_cast<GLsizei>(count);
    glUniform1i(u_.lamp_count, n);
    if (n == 0) return;
    glUniform4fv(u_.lamp_position_range, n, lamp_position_range_.data());
    glUniform3fv(u_.lamp_color, n, lamp_color_.data());
}

bool GlRenderer::translucent(const Drawn& d) {
    if (d.mesh != nullptr && d.mesh->source != nullptr && !d.model->color_given) return d.mesh->translucent;
    return d.model->color.a < 1.0f;
}

void GlRenderer::draw_model(const Drawn& d) {
    const Model& model = *d.model;
    const glm::mat4& pose = model.owner().transform().local_to_world();
    if (d.mesh != nullptr && d.mesh->source != nullptr) {
        draw_parts(model, *d.mesh, pose);
        return;
    }
    bind_vertex_array(vao_);
    glUniform4f(u_.base_color, model.color.r, model.color.g, model.color.b, model.color.a);
    glUniform3f(u_.emission, model.emission.r, model.emission.g, model.emission.b);
    // A mesh that cannot be read stands as the box of its size, where the log has said why.
    const ModelShape shape = model.mesh ? ModelShape::Box : model.shape;
    switch (shape) {
    case ModelShape::Box: draw_shape(UnitMesh::Box, glm::scale(pose, model.size)); break;
    case ModelShape::Sphere: draw_shape(UnitMesh::Sphere, glm::scale(pose, model.size)); break;
    case ModelShape::Cylinder: draw_shape(UnitMesh::Cylinder, glm::scale(pose, model.size)); break;
    case ModelShape::Plane: draw_shape(UnitMesh::Plane, glm::scale(pose, model.size)); break;
    case ModelShape::Capsule: {
        const CapsuleParts parts = capsule_parts(model.size);
        if (parts.cylinder_scale.y > 0.0f) draw_shape(UnitMesh::Cylinder, glm::scale(pose, parts.cylinder_scale));
        const Vec3 up{0.0f, parts.cap_offset, 0.0f};
        draw_shape(UnitMesh::UpperHalfSphere, glm::scale(glm::translate(pose, up), parts.cap_scale));
        draw_shape(UnitMesh::LowerHalfSphere, glm::scale(glm::translate(pose, -up), parts.cap_scale));
        break;
    }
    }
}

// At the mesh's own size under the object's pose; in the parts' own materials unless the model was given a colour.
void GlRenderer::draw_parts(const Model& model, const GpuMesh& mesh, const glm::mat4& pose) {
    bind_vertex_array(mesh.vao);
    set_pose(pose, Winding::Clockwise);
    if (model.color_given) {
        glUniform4f(u_.base_color, model.color.r, model.color.g, model.color.b, model.color.a);
        glUniform3f(u_.emission, model.emission.r, model.emission.g, model.emission.b);
    }
    for (const GpuPart& part : mesh.parts) {
        if (!model.color_given) {
            const Color& c = part.base_color;
            glUniform4f(u_.base_color, c.r, c.g, c.b, c.a);
            glUniform3f(u_.emission, part.emission.r + model.emission.r, part.emission.g + model.emission.g,
                        part.emission.b + model.emission.b);
        }
        glDrawElements(GL_TRIANGLES, part.count, GL_UNSIGNED_INT,
                       gl_offset(static_cast<std::size_t>(part.first) * sizeof(std::uint32_t)));
    }
}

void GlRenderer::draw_shape(UnitMesh mesh, const glm::mat4& model_matrix) {
    set_pose(model_matrix, Winding::Anticlockwise);
    const ShapeRange& range = meshes_[mesh];
    glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_SHORT,
                   gl_offset(static_cast<std::size_t>(range.first) * sizeof(std::uint16_t)));
}

void GlRenderer::set_pose(const glm::mat4& model_matrix, Winding winding) {
    const glm::mat3 linear(model_matrix);
    const float determinant = glm::determinant(linear);
    const glm::mat3 normal_matrix = normal_matrix_of(linear, determinant);
    // A mirroring scale turns every face's corners round; they still face the viewer.
    const bool anticlockwise = (winding == Winding::Anticlockwise) == (determinant >= 0.0f);
    glFrontFace(anticlockwise ? GL_CCW : GL_CW);
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(model_matrix));
    glUniformMatrix3fv(u_.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
}

} // namespace fieldops
