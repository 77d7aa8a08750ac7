/*
 * Gathers a frame's debug lines in memory and draws them in one call over the finished picture.
 * Spheres and boxes are broken into lines that pass through line(), which keeps the per-frame
 * limit. The order is begin_frame, the shape calls, then end_frame once the renderer has drawn,
 * because end_frame borrows the renderer's camera matrix and viewport and tests against the depth
 * it left.
 */
#include "host/render/gl_debug_shapes.hpp"

#include "host/render/gl_renderer.hpp"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <cmath>

namespace fieldops {

namespace {

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
uniform mat4 view_projection;
out vec4 line_color;
void main() {
    line_color = color;
    gl_Position = view_projection * vec4(position, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(
in vec4 line_color;
out vec4 colour;
void main() { colour = line_color; }
)";

constexpr float kHalf = 0.5f; // of a box's full size

} // namespace

GlDebugShapes::GlDebugShapes(const GlRenderer& renderer, GlApi api) : renderer_(&renderer) {
    program_ = GlProgram::build(api, kVertexShader, kFragmentShader, error_);
    if (program_) view_projection_ = program_.uniform("view_projection");
    vertices_.reserve(2 * kMaxLines);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Only sizes the buffer; end_frame fills its front part. The size matches the limit in line(),
    // so an upload cannot run past it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(2 * kMaxLines * sizeof(LineVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), gl_offset(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), gl_offset(offsetof(LineVertex, color)));
    glBindVertexArray(0);
}

GlDebugShapes::~GlDebugShapes() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void GlDebugShapes::begin_frame() {
    vertices_.clear();
    dropped_ = 0;
}

void GlDebugShapes::line(Vec3 from, Vec3 to, Color color) {
    // The limit is 32768 vertices: at 32766 one more line fits, at 32768 it is counted and left
    // out.
    if (vertices_.size() + 2 > 2 * kMaxLines) {
        ++dropped_;
        return;
    }
    vertices_.push_back({.position = from, .color = color});
    vertices_.push_back({.position = to, .color = color});
}

void GlDebugShapes::sphere(Vec3 center, float radius, Color color) {
    // A segment turns 11.25 degrees, and three circles of 32 take 96 lines of the frame's limit.
    const float step = glm::two_pi<float>() / kCircleSegments;
    // One circle in each of the three planes through the centre.
    for (int plane = 0; plane < 3; ++plane) {
        auto point = [&](int i) {
            const float a = step * static_cast<float>(i);
            Vec3 p{0.0f};
            // Plane 0 uses x and y, plane 1 y and z, plane 2 z and x.
            p[plane] = std::cos(a) * radius;
            p[(plane + 1) % 3] = std::sin(a) * radius;
            return center + p;
        };
        for (int i = 0; i < kCircleSegments; ++i) line(point(i), point(i + 1), color);
    }
}

void GlDebugShapes::box(Vec3 center, Vec3 size, Quat rotation, Color color) {
    std::array<Vec3, 8> corners{};
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks a side of one axis: corner 5 (binary 101) is +x, -y, +z.
        const Vec3 sign{(i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f, (i & 4) != 0 ? 1.0f : -1.0f};
        corners[static_cast<std::size_t>(i)] = center + rotation * (sign * size * kHalf);
    }
    // Corners one bit apart share an edge.
    for (int i = 0; i < 8; ++i)
        for (const int bit : {1, 2, 4})
            if ((i & bit) == 0)
                line(corners[static_cast<std::size_t>(i)], corners[static_cast<std::size_t>(i | bit)], color);
}

void GlDebugShapes::end_frame() {
    // Without a view there is no camera matrix of this frame to place the lines with.
    if (vertices_.empty() || !ready() || !renderer_->has_view()) return;
    const ScreenSize viewport = renderer_->viewport();
    glViewport(0, 0, viewport.width, viewport.height);
    glUseProgram(program_.id());
    glUniformMatrix4fv(view_projection_, 1, GL_FALSE, glm::value_ptr(renderer_->view_projection()));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(LineVertex)),
                    vertices_.data());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Lines are tested against the scene's depth but do not write their own, so a translucent line
    // cannot hide one drawn later.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices_.size()));
    glDisable(GL_BLEND);
    // A depth clear obeys this mask too, so it must be back on before the next one.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glBindVertexArray(0);
    glUseProgram(0);
}

} // namespace fieldops
