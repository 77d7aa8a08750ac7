#pragma once

#include "host/core/math.hpp"

#include <cstdint>
#include <vector>

namespace fieldops {

// A mesh as the renderer and physics share it, in the game's frame: x right, y up, z forward (left-handed).
// glTF's frame is right-handed with the model's front facing +Z and its right at -X, so x is mirrored on
// reading: the front stays on +Z, which is the object's forward. The mirror would turn every triangle inside
// out; the reader swaps two corners of each, so that cross(b - a, c - a) always points out of the surface.
struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f}; // unit length
    Vec2 uv{0.0f};
};

// One glTF primitive under one node, its node transforms applied.
struct MeshPart {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; // triangles, three per face, each < vertices.size()
    Color base_color;
    Color emission{0, 0, 0, 1};
};

struct MeshData {
    std::vector<MeshPart> parts;
    Vec3 bounds_min{0.0f}, bounds_max{0.0f}; // of every part's vertices; zero for a mesh without any
};

} // namespace fieldops
