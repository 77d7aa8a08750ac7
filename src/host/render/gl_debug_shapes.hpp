#pragma once

#include "host/core/frame_service.hpp"
#include "host/platform/sdl_window.hpp"
#include "host/render/debug_shapes.hpp"
#include "host/render/gl_program.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fieldops {

class GlRenderer;

// The debug shapes of a window: what the frame's on_debug_draw hooks drew, as lines over the renderer's picture
// from the same camera, hidden behind what is nearer. Drawn at end_frame, after the UI and debug hooks; cleared at
// begin_frame. Spheres are three circles, boxes their twelve edges. Lines go through one vertex buffer made
// once; what does not fit in it is dropped and counted. Needs the GL context current for its whole life.
class GlDebugShapes final : public FrameService, public DebugShapes {
public:
    static constexpr std::size_t kMaxLines = 16384; // per frame
    static constexpr int kCircleSegments = 32;      // lines per circle of a sphere

    GlDebugShapes(const GlRenderer& renderer, GlApi api);
    GlDebugShapes(const GlDebugShapes&) = delete;
    GlDebugShapes& operator=(const GlDebugShapes&) = delete;
    ~GlDebugShapes() override;

    bool ready() const { return static_cast<bool>(program_); }
    const std::string& error() const { return error_; }
    // Lines this frame that did not fit.
    std::size_t dropped() const { return dropped_; }

    void begin_frame() override;
    void end_frame() override;

    void line(Vec3 from, Vec3 to, Color color) override;
    void sphere(Vec3 center, float radius, Color color) override;
    void box(Vec3 center, Vec3 size, Quat rotation, Color color) override;

private:
    struct LineVertex {
        Vec3 position; // m, world
        Color color;
    };

    const GlRenderer* renderer_;
    GlProgram program_;
    std::string error_;
    GLint view_projection_ = -1;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::vector<LineVertex> vertices_; // two a line; capacity for kMaxLines from the start
    std::size_t dropped_ = 0;
};

} // namespace fieldops
