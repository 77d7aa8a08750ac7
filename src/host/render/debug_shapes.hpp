#pragma once

#include "host/core/math.hpp"

namespace fieldops {

// Lines and outlines any component may draw in its on_debug_draw hook, reached with
// world().service<DebugShapes>(). Shapes last one frame; a run without debug drawing has no such hook.
// GlDebugShapes draws them over the window's picture at end_frame; RecordingDebugShapes keeps them for tests.
class DebugShapes {
public:
    virtual ~DebugShapes() = default;

    virtual void line(Vec3 from, Vec3 to, Color color) = 0;
    virtual void sphere(Vec3 center, float radius, Color color) = 0;
    // An outlined box of full size `size`, turned by `rotation` about its centre.
    virtual void box(Vec3 center, Vec3 size, Quat rotation, Color color) = 0;
};

} // namespace fieldops
