#pragma once

#include "host/core/frame_service.hpp"
#include "host/render/debug_shapes.hpp"

#include <cstddef>
#include <vector>

namespace fieldops {

// Debug shapes without a screen, for headless runs and tests: keeps what this frame's on_debug_draw hooks drew
// until the next frame begins.
class RecordingDebugShapes final : public FrameService, public DebugShapes {
public:
    enum class Kind { Line, Sphere, Box };
    struct Shape {
        Kind kind = Kind::Line;
        Vec3 a{0.0f}; // the line's start, or the centre
        Vec3 b{0.0f}; // the line's end, or the box's full size
        float radius = 0.0f;
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Color color;
    };

    static constexpr std::size_t kReservedShapes = 1024; // a busy debug frame, kept from the start

    RecordingDebugShapes() { shapes_.reserve(kReservedShapes); }

    const std::vector<Shape>& shapes() const { return shapes_; }

    void begin_frame() override { shapes_.clear(); }

    void line(Vec3 from, Vec3 to, Color color) override {
        shapes_.push_back({.kind = Kind::Line, .a = from, .b = to, .color = color});
    }
    void sphere(Vec3 center, float radius, Color color) override {
        shapes_.push_back({.kind = Kind::Sphere, .a = center, .radius = radius, .color = color});
    }
    void box(Vec3 center, Vec3 size, Quat rotation, Color color) override {
        shapes_.push_back({.kind = Kind::Box, .a = center, .b = size, .rotation = rotation, .color = color});
    }

private:
    std::vector<Shape> shapes_;
};

} // namespace fieldops
